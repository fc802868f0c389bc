// The pick lists: cash patients (walk-ins, out- and in-patients), the registered
// out-patient validation with its list, and the billed-patient list, driven with keys and
// clicks against a fresh sandbox.

#include "TestSupport.h"

#include "components/clsPatientSearch.h"
#include "patients/clsOutpatientSearch.h"
#include "patients/frmARPatients.h"
#include "patients/frmCashPatients.h"
#include "patients/frmRegisteredOPD.h"
#include "patients/frmWalkIn.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace {
// The surroundings that a form needs: a sandbox placed in the session, a hook on message boxes and
// a record of the statements sent. Tests declare it before the form, so the form is destroyed
// first, while the desk still stands.
struct Desk
{
    TestSandbox sb;
    MessageBoxHook boxes;
    // Statement text and bound values, oldest first.
    QList<QPair<QString, QVariantList>> calls;
    // The sandbox comes first because the lines after it take the session's connection. The
    // observer is set last, so whatever InitConnection() sends is not recorded. It captures this,
    // so a Desk must stay where it was built and not be copied or moved.
    Desk()
    {
        TestSupport::useSandbox(sb);
        session().gPatientSearch = std::make_shared<clsPatientSearch>();
        session().gPatientSearch->InitConnection(session().gConnection, QString());
        session().gConnection->setObserver([this](const QString &s, const QVariantList &v) { calls.append({s, v}); });
    }
    Connection &db() { return *session().gConnection; }
    // The values of the last call of a procedure.
    QVariantList lastCall(const QString &procedure) const
    {
        // Walks from the newest call backwards and matches the name anywhere in the statement, in
        // either case. If nothing matches, the empty list differs from the expected values, so a
        // procedure that was never called fails the comparison.
        for (auto it = calls.crbegin(); it != calls.crend(); ++it)
            if (it->first.contains(procedure, Qt::CaseInsensitive))
                return it->second;
        return {};
    }
    int callsOf(const QString &procedure) const
    {
        int n = 0;
        // The bool from contains() counts as 0 or 1.
        for (const auto &c : calls)
            n += c.first.contains(procedure, Qt::CaseInsensitive);
        return n;
    }
};

using TestSupport::onModal;

void enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

// Grid rows count the header as row 0, while the model starts at the first data row, so grid row 2
// is model row 1. The row must be 1 or more and in view, as the click lands on the centre of its
// first cell. It goes to the viewport, where item views receive their mouse events.
void doubleClickRow(FlexGrid *g, int row)
{
    g->setRow(row);
    const QRect r = g->visualRect(g->model()->index(row - 1, 0));
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
}

// Builds a result in memory, so that the row limit can be tested without filling a table with tens
// of thousands of people.
RecordSet walkInRows(int n)
{
    RecordSet rs;
    rs.setColumns({QStringLiteral("HospNum"), QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("MiddleName")});
    rs.reserveRows(n);
    for (int i = 0; i < n; ++i) {
        rs.beginRow();
        // Zero-padded to six digits and counted from 0: i = 7 gives W000007, and the last of 500
        // rows is W000499.
        rs.appendText(QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0')));
        rs.appendText(QStringLiteral("SANTOS"));
        rs.appendText(QStringLiteral("ANA"));
        rs.appendText(QString());
        rs.endRow();
    }
    return rs;
}
} // namespace

class tst_picklists : public QObject
{
    Q_OBJECT
private slots:
    // The type is the index in the patient type box: 0 walk-ins, 1 out-patients, 2 in-patients.
    // Adding a patient is offered for walk-ins alone.
    void cashTypeKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("addEnabled");
        QTest::newRow("o") << int(Qt::Key_O) << 1 << false;
        QTest::newRow("I") << int(Qt::Key_I) << 2 << false;
        QTest::newRow("w") << int(Qt::Key_W) << 0 << true;
        QTest::newRow("Enter keeps the type") << int(Qt::Key_Return) << 0 << true;
    }
    void cashTypeKeys()
    {
        QFETCH(int, key);
        QFETCH(int, type);
        QFETCH(bool, addEnabled);
        Desk d;
        frmCashPatients w;
        w.setPatientRecord(QStringLiteral("Search record of SANTOS"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Focus may arrive a little after the window becomes active, so this check is retried
        // instead of being made once.
        QTRY_COMPARE(QApplication::focusWidget(), w.cmbPatientType);
        QCOMPARE(w.lblPatient->text(), QStringLiteral("Search record of SANTOS"));
        // Setting an index that is already current emits no change signal. Going to 2 and back to
        // 0 makes the form react and leaves it on walk-ins before the key is pressed.
        w.cmbPatientType->setCurrentIndex(2);
        w.cmbPatientType->setCurrentIndex(0);
        QTest::keyClick(w.cmbPatientType, Qt::Key(key), key == Qt::Key_I ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(w.cmbPatientType->currentIndex(), type);
        QCOMPARE(w.cmdAdd->isEnabled(), addEnabled);
        // Each of these keys, Enter included, moves on to the search field.
        QCOMPARE(QApplication::focusWidget(), w.txtSearch);
    }

    // Walk-ins by last name or cash-patient number; the choice answers "C" and the row's
    // hospital number.
    void cashWalkInSearchAndChoice()
    {
        Desk d;
        frmCashPatients w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(!w.cmdSelect->isEnabled());
        // The heading of the grid before any search has been made.
        QCOMPARE(w.grdTable->TextMatrix(0, 1), QStringLiteral("Adm #"));
        w.txtSearch->setFocus();
        QTest::keyClicks(w.txtSearch, QStringLiteral("  mag "));
        enter(w.txtSearch);
        // The first value follows the search box, "0" for the last name and "1" for the number.
        // The typed text was "  mag " and reaches the procedure trimmed and in capitals.
        QCOMPARE(d.lastCall(QStringLiteral("spGlobal_WalkIn")), (QVariantList{QStringLiteral("0"), QStringLiteral("MAG")}));
        // Rows() includes the header, so 3 means two people found.
        QCOMPARE(w.grdTable->Rows(), 3);
        QCOMPARE(w.grdTable->TextMatrix(0, 4), QStringLiteral("Middle Name"));
        QCOMPARE(w.grdTable->TextMatrix(1, 1), QStringLiteral("W000101"));
        QCOMPARE(w.grdTable->TextMatrix(2, 2), QStringLiteral("MAGSAYSAY"));
        QVERIFY(w.cmdSelect->isEnabled());

        w.cmbSearch->setCurrentIndex(1);
        // Set by the program instead of typed, this text loses its blanks but keeps its small
        // letter, as the next check shows.
        w.txtSearch->setText(QStringLiteral(" w00010 "));
        enter(w.txtSearch);
        QCOMPARE(d.lastCall(QStringLiteral("spGlobal_WalkIn")), (QVariantList{QStringLiteral("1"), QStringLiteral("w00010")}));
        // Four numbers start with W00010, and the header makes five rows.
        QCOMPARE(w.grdTable->Rows(), 5);
        // Down in the search field goes into the list and lands on its first data row.
        QTest::keyClick(w.txtSearch, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w.grdTable);
        QCOMPARE(w.grdTable->Row(), 1);
        QCOMPARE(w.grdTable->TextMatrix(2, 2), QStringLiteral("MAGBANUA"));   // by last name
        // Row 2 is MAGBANUA, number W000101, which is the code expected below. A double click
        // answers without use of the select button.
        doubleClickRow(w.grdTable, 2);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(w.Valid());
        QCOMPARE(w.PatientType(), QStringLiteral("C"));
        QCOMPARE(w.ResultCode(), QStringLiteral("W000101"));
    }

    // "Chosen" only for a real choice: not for an empty list, nor after a search that found
    // nothing (the earlier rows are gone), nor for the header row, nor after "&Close".
    void cashNoChoiceWithoutARow()
    {
        Desk d;
        frmCashPatients w;
        w.show();
        // A disabled button ignores click(), so Enter in the grid on the next line is tried as a
        // second way in.
        w.cmdSelect->click();
        enter(w.grdTable);
        QVERIFY(!w.Valid());
        w.txtSearch->setText(QStringLiteral("MAG"));
        enter(w.txtSearch);
        // The search found rows, so the select button is enabled and its click does reach the
        // form. The form itself has to refuse the header row.
        w.grdTable->setRow(0);
        w.cmdSelect->click();
        QVERIFY(!w.Valid());
        QVERIFY(w.isVisible());
        w.txtSearch->setText(QStringLiteral("ZZZ"));
        enter(w.txtSearch);
        // An empty list still has two rows, the header and one blank. The row count alone cannot
        // tell it from a single hit, so the tests also read the number in the row.
        QCOMPARE(w.grdTable->Rows(), 2);
        QVERIFY(w.grdTable->TextMatrix(1, 1).isEmpty());
        QVERIFY(!w.cmdSelect->isEnabled());
        // A double click gets past the disabled button, so the blank row must be refused
        // separately.
        doubleClickRow(w.grdTable, 1);
        QVERIFY(!w.Valid());
        // None of the refusals above shows a message.
        QCOMPARE(d.boxes.count(), 0);
        w.cmdClose->click();
        QVERIFY(!w.Valid());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // Out- and in-patients by admission number: a confirmed number chooses at once.
    void cashAdmissionNumbers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("patientType");
        // The admission number of an out-patient visit ends in B here, while the in-patient number
        // is digits alone.
        QTest::newRow("out-patient") << 1 << QStringLiteral("260501B") << QStringLiteral("O");
        QTest::newRow("in-patient") << 2 << QStringLiteral("261001") << QStringLiteral("I");
    }
    void cashAdmissionNumbers()
    {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QString, patientType);
        Desk d;
        frmCashPatients w;
        w.show();
        w.cmbPatientType->setCurrentIndex(type);
        w.txtSearch->setText(typed);
        // Enter is the last action: no row is picked and the select button is not pressed, yet the
        // form closes as accepted.
        enter(w.txtSearch);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(w.Valid());
        QCOMPARE(w.PatientType(), patientType);
        QCOMPARE(w.ResultCode(), typed);
    }

    // A number nobody has, and a "&Select" for a type never confirmed in this showing.
    void cashUnconfirmedNumbers()
    {
        Desk d;
        frmCashPatients w;
        w.show();
        w.txtSearch->setText(QStringLiteral("MAG"));
        enter(w.txtSearch);   // "&Select" is enabled by the walk-in rows
        w.cmbPatientType->setCurrentIndex(2);
        w.txtSearch->setText(QStringLiteral("999999"));
        enter(w.txtSearch);
        QVERIFY(w.isVisible());
        // The walk-in rows were found under another type, so neither they nor the unconfirmed
        // number may be taken as the answer.
        w.cmdSelect->click();
        QVERIFY(!w.Valid());
        w.cmbPatientType->setCurrentIndex(1);
        // Must be set up before Enter is sent. An unknown out-patient number opens the registered
        // list as a modal window, and enter() does not return until that window is closed.
        onModal([](QWidget *m) {
            QVERIFY(qobject_cast<frmRegisteredOPD *>(m));
            qobject_cast<frmRegisteredOPD *>(m)->cmdClose->click();
        });
        w.txtSearch->setText(QStringLiteral("999999B"));
        enter(w.txtSearch);
        QVERIFY(w.isVisible());
        w.cmdSelect->click();
        QVERIFY(!w.Valid());
    }

    void cashRowLimitIsSaid_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("said");
        QTest::newRow("below the limit") << 500 << false;
        // At exactly the limit no row is dropped, yet the message is expected: a full list cannot
        // be told from one that was cut.
        QTest::newRow("at the limit") << frmCashPatients::kMaxRows << true;
        QTest::newRow("beyond it") << frmCashPatients::kMaxRows + 10 << true;
    }
    void cashRowLimitIsSaid()
    {
        QFETCH(int, rows);
        QFETCH(bool, said);
        Desk d;
        frmCashPatients w;
        w.show();
        // The rows are handed straight to the form, so no search runs.
        w.fillWalkIns(walkInRows(rows));
        // The extra row is the header: 500 records give 501 rows.
        QCOMPARE(w.grdTable->Rows(), std::min(rows, frmCashPatients::kMaxRows) + 1);
        // The last row kept is number limit - 1, as numbering starts at 0. This shows that the
        // surplus is cut from the end.
        QCOMPARE(w.grdTable->TextMatrix(w.grdTable->Rows() - 1, 1),
                 QStringLiteral("W%1").arg(std::min(rows, frmCashPatients::kMaxRows) - 1, 6, 10, QLatin1Char('0')));
        QCOMPARE(d.boxes.count(), said ? 1 : 0);
        if (said)
            QVERIFY(d.boxes.last().contains(QStringLiteral("32,767")));
    }

    void cashAddPatientOpensTheEntry()
    {
        Desk d;
        frmCashPatients w;
        w.show();
        w.txtSearch->setText(QStringLiteral("MAG"));
        enter(w.txtSearch);
        // Counted before the button is pressed, so that a search caused by returning from the
        // entry form would show.
        const int searches = d.callsOf(QStringLiteral("spGlobal_WalkIn"));
        bool entry = false;
        // Closes whatever window appears, so a wrong one fails the check on entry instead of
        // leaving the test waiting. The handler runs while click() is still on the stack, which
        // keeps the captured reference valid.
        onModal([&entry](QWidget *m) {
            entry = qobject_cast<frmWalkIn *>(m) != nullptr;
            m->close();
        });
        w.cmdAdd->click();
        QVERIFY(entry);
        QCOMPARE(d.callsOf(QStringLiteral("spGlobal_WalkIn")), searches);   // not searched again
        QCOMPARE(w.grdTable->Rows(), 3);
    }

    // One registered visit with the number: taken at once, the twenty values filled.
    void outpatientOneMatch()
    {
        Desk d;
        clsOutpatientSearch s;
        // No modal handler is set, as a single match is expected to be taken without opening the
        // list.
        QVERIFY(s.ValidatePatient(QStringLiteral("260502B")));
        QCOMPARE(s.IDNumber(), QStringLiteral("260502B"));
        QCOMPARE(s.HospitalNumber(), QStringLiteral("100210"));
        QCOMPARE(s.LastName(), QStringLiteral("AQUINO"));
        QCOMPARE(s.FirstName(), QStringLiteral("TERESITA"));
        QCOMPARE(s.MiddleName(), QStringLiteral("RAMOS"));
        QCOMPARE(s.AccountNum(), QStringLiteral("O-7002"));
        QCOMPARE(s.Company(), QStringLiteral("PHILHEALTH"));
        // The date and the hour of admission are given as two separate texts.
        QCOMPARE(s.AdmDate(), QStringLiteral("12/18/2026"));
        QCOMPARE(s.AdmTime(), QStringLiteral("08:45AM"));
        // QCOMPARE treats a null and an empty QString as equal, so these checks accept either for
        // a visit not yet discharged or billed.
        QCOMPARE(s.DcrDate(), QString());
        QCOMPARE(s.DcrTime(), QString());
        QCOMPARE(s.BillingDate(), QString());
        QCOMPARE(s.Sex(), QStringLiteral("F"));
        QCOMPARE(s.HouseStreet(), QStringLiteral("14 Jacinto St."));
        QCOMPARE(s.Barangay(), QStringLiteral("San Nicolas"));
        QVERIFY(!s.Town().isEmpty());
        QVERIFY(!s.Province().isEmpty());
        QCOMPARE(s.CivilStatus(), QStringLiteral("2"));
        // The values are the current-only flag, the kind of search ("1" for admission number, "0"
        // for last name) and the text. Validation sends "0" for the flag, so billed visits are
        // found as well, such as 260505B below.
        QCOMPARE(d.lastCall(QStringLiteral("spGlobal_RegisteredOPD")),
                 (QVariantList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("260502B")}));

        // A billed visit: discharge and billing dates and the hour forms.
        QVERIFY(s.ValidatePatient(QStringLiteral("260505B")));
        QCOMPARE(s.DcrDate(), QStringLiteral("12/05/2026"));
        QCOMPARE(s.DcrTime(), QStringLiteral("04:30PM"));
        QCOMPARE(s.BillingDate(), QStringLiteral("12/05/2026"));
        QCOMPARE(s.AdmTime(), QStringLiteral("01:00PM"));

        // No civil status reads as "1".
        d.db().execute(QStringLiteral("UPDATE PATIENT_DATA.tbPatient SET CivilStatusID = NULL WHERE HospNum = '100210'"));
        QVERIFY(s.ValidatePatient(QStringLiteral("260502B")));
        QCOMPARE(s.CivilStatus(), QStringLiteral("1"));
    }

    void hourForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("hour");
        QTest::newRow("afternoon") << QStringLiteral("2026-12-11 14:05:00") << QStringLiteral("02:05PM");
        QTest::newRow("morning") << QStringLiteral("2026-12-10 08:30:00") << QStringLiteral("08:30AM");
        // Hour 0 is written as 12 AM and hour 12 as 12 PM, so 00:05 becomes 12:05AM.
        QTest::newRow("after midnight") << QStringLiteral("2026-12-10 00:05:00") << QStringLiteral("12:05AM");
        QTest::newRow("noon") << QStringLiteral("2026-12-10 12:00:00") << QStringLiteral("12:00PM");
        // Seconds are dropped, not rounded: 11:59:59 PM stays 11:59PM. The input may also have the
        // month first and its own AM or PM.
        QTest::newRow("desk form") << QStringLiteral("12/10/2026 11:59:59 PM") << QStringLiteral("11:59PM");
        QTest::newRow("none") << QString() << QString();
    }
    void hourForms()
    {
        QFETCH(QString, stored);
        QFETCH(QString, hour);
        // The function is static and works on text alone, so no Desk is needed.
        QCOMPARE(clsOutpatientSearch::hourText(stored), hour);
    }

    // No registered visit with the number: the list opens searching by that admission
    // number; a choice there is confirmed again, closing it answers False.
    void outpatientNoneOrSeveral()
    {
        Desk d;
        clsOutpatientSearch s;
        // Fills the object first, so that the refused call further down has earlier values to
        // preserve.
        QVERIFY(s.ValidatePatient(QStringLiteral("260501B")));
        onModal([](QWidget *m) {
            auto *list = qobject_cast<frmRegisteredOPD *>(m);
            QVERIFY(list);
            QCOMPARE(list->windowTitle(), QStringLiteral("Registered Outpatients"));
            // The list opens with the number that failed already in its search field and the
            // search set to admission numbers.
            QCOMPARE(list->txtSearch->text(), QStringLiteral("2605"));
            QCOMPARE(list->cmbSearch->currentText(), QStringLiteral("Admission #"));
            QVERIFY(list->chkCurrent->isChecked());
            // The header and one blank row: 2605 is the beginning of real numbers but no whole
            // one, so nothing is found.
            QCOMPARE(list->grdTable->Rows(), 2);
            QVERIFY(!list->cmdSelect->isEnabled());
            list->cmdClose->click();
        });
        QVERIFY(!s.ValidatePatient(QStringLiteral("2605")));
        QCOMPARE(s.IDNumber(), QStringLiteral("260501B"));   // the earlier values stay
        QCOMPARE(d.lastCall(QStringLiteral("spGlobal_RegisteredOPD")),
                 (QVariantList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2605")}));

        // Several matches by last name in the list; the second is chosen.
        onModal([&d](QWidget *m) {
            auto *list = qobject_cast<frmRegisteredOPD *>(m);
            QVERIFY(list);
            list->cmbSearch->setCurrentIndex(0);
            list->txtSearch->setText(QStringLiteral("santos"));
            enter(list->txtSearch);
            QCOMPARE(d.lastCall(QStringLiteral("spGlobal_RegisteredOPD")),
                     (QVariantList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("santos")}));
            QCOMPARE(list->grdTable->Rows(), 3);
            QCOMPARE(list->grdTable->TextMatrix(0, 5), QStringLiteral("Adm. Date"));
            // Row 1 holds the visit of 9 December; the double click below takes the other one.
            QCOMPARE(list->grdTable->TextMatrix(1, 5), QStringLiteral("12/09/2026"));
            doubleClickRow(list->grdTable, 2);
        });
        // NONE matches no visit, so the list opens. The values below come from the visit chosen
        // there, not from the text passed in.
        QVERIFY(s.ValidatePatient(QStringLiteral("NONE")));
        QCOMPARE(s.IDNumber(), QStringLiteral("260508B"));
        QCOMPARE(s.FirstName(), QStringLiteral("MARIA"));
        QCOMPARE(s.MiddleName(), QStringLiteral("DIAZ"));
    }

    // "Current Registration Only" cleared searches again with "0"; a search that finds
    // nothing empties the list.
    void registeredCurrentOnly()
    {
        Desk d;
        frmRegisteredOPD list;
        // Given before show(), because the list searches with this text as it opens.
        list.setPatientRecord(QStringLiteral("FLORES"));
        list.show();
        // Two rows here are the header and a blank one, which is why the select button is
        // disabled. After the box is cleared the count is again 2, but the row then holds a visit
        // and the button is enabled.
        QCOMPARE(list.grdTable->Rows(), 2);   // the billed visit is not current
        QVERIFY(!list.cmdSelect->isEnabled());
        list.chkCurrent->click();
        QCOMPARE(d.lastCall(QStringLiteral("spGlobal_RegisteredOPD")),
                 (QVariantList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("FLORES")}));
        QCOMPARE(list.grdTable->Rows(), 2);
        QCOMPARE(list.grdTable->TextMatrix(1, 1), QStringLiteral("260505B"));
        QVERIFY(list.cmdSelect->isEnabled());
        list.txtSearch->setText(QStringLiteral("ZZZ"));
        enter(list.txtSearch);
        QVERIFY(list.grdTable->TextMatrix(1, 1).isEmpty());
        list.cmdSelect->click();
        QVERIFY(!list.Valid());
    }

    // The billed-patient list: opens filled, headers over their own columns, the second
    // row's admission number chosen; the texts travel as given, trimmed type only.
    void billedList()
    {
        Desk d;
        // Gives admission 261001 a billing date so that it belongs in the billed list and a second
        // row can be chosen.
        d.db().execute(QStringLiteral("UPDATE PATIENT_DATA.tbAdmission SET BillingDate = '2026-12-18 10:00:00' WHERE IdNum = '261001'"));
        frmARPatients w;
        w.setPatientType(QStringLiteral(" I "));
        w.setSearchText(QStringLiteral("dela"));
        w.show();
        // The blanks around the type are gone by the time the procedure is called.
        QCOMPARE(d.lastCall(QStringLiteral("spKidney_SearchPatient")), (QVariantList{QStringLiteral("I"), QStringLiteral("dela")}));
        QCOMPARE(w.windowTitle(), QStringLiteral("Search Billed Patients"));
        QCOMPARE(w.cmbSearch->currentText(), QStringLiteral("LastName"));
        QCOMPARE(w.grdTable->Rows(), 3);
        QCOMPARE(w.grdTable->TextMatrix(0, 0), QString());
        QCOMPARE(w.grdTable->TextMatrix(0, 1), QStringLiteral("Hospital Num"));
        QCOMPARE(w.grdTable->TextMatrix(0, 2), QStringLiteral("Adm. Num"));
        QCOMPARE(w.grdTable->TextMatrix(0, 6), QStringLiteral("Discharge Date"));
        QCOMPARE(w.grdTable->TextMatrix(1, 1), QStringLiteral("100201"));
        // The order of the two admissions is not fixed, so the test remembers which one stands in
        // row 2 and expects that number at the end.
        const QString second = w.grdTable->TextMatrix(2, 2);
        QVERIFY(second == QLatin1String("261001") || second == QLatin1String("260988"));
        w.txtSearch->setFocus();
        w.txtSearch->clear();
        QTest::keyClicks(w.txtSearch, QStringLiteral("zz"));
        // Unlike the cash list, where typed letters reach the search in capitals.
        QCOMPARE(w.txtSearch->text(), QStringLiteral("zz"));   // not upper-cased
        enter(w.txtSearch);
        QCOMPARE(w.grdTable->Rows(), 2);
        QVERIFY(w.grdTable->TextMatrix(1, 2).isEmpty());
        // After the empty search there is no admission left to choose, so the click must not count
        // as a choice.
        w.cmdSelect->click();
        QVERIFY(!w.Valid());
        // The same search in capitals must bring the rows back, with the remembered number again
        // in row 2.
        w.txtSearch->setText(QStringLiteral("DELA"));
        enter(w.txtSearch);
        doubleClickRow(w.grdTable, 2);
        QVERIFY(w.Valid());
        QCOMPARE(w.IdNum(), second);
    }

    void billedListClosed()
    {
        Desk d;
        frmARPatients w;
        w.setPatientType(QStringLiteral("O"));
        w.setSearchText(QStringLiteral("FLORES"));
        w.show();
        // Confirms that a billed visit is listed, so the empty answer below comes from closing the
        // form and not from an empty list.
        QCOMPARE(w.grdTable->TextMatrix(1, 2), QStringLiteral("260505B"));
        w.cmdClose->click();
        QVERIFY(!w.Valid());
        QVERIFY(w.IdNum().isEmpty());
    }
};

// Supplies main() with the application object that the widgets in these tests need.
QTEST_MAIN(tst_picklists)
#include "tst_picklists.moc"
