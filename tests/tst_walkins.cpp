// Walk-in patients: the entry window and the correction window driven with keys and
// clicks against a fresh sandbox, read back from the patient table by column name.

#include "TestSupport.h"

#include "components/clsCodeSearch.h"
#include "components/frmCodeList.h"
#include "patients/frmWalkIn.h"
#include "patients/frmWalkInUpdate.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

namespace {
// Puts each test on a fresh sandbox with the message boxes caught and the code search wired to the
// session's connection. Tests declare it before their window, so the window is destroyed first,
// while the sandbox and the hook still exist.
struct Desk
{
    TestSandbox sb;
    MessageBoxHook boxes;
    Desk()
    {
        // The sandbox has to be in use before the code search is set up, because the lines below
        // copy the session's connection into it.
        TestSupport::useSandbox(sb);
        session().gCodeSearch = std::make_shared<clsCodeSearch>();
        session().gCodeSearch->Connection = session().gConnection;
    }
    // The chooser is static and would outlive the test, so it is emptied here; otherwise a later
    // test could be answered by this one's address choice.
    ~Desk() { clsCodeSearch::setChooser({}); }
    Connection &db() { return *session().gConnection; }
    RecordSet patient(const QString &hosp)
    {
        return db().execute(QStringLiteral("SELECT * FROM PATIENT_DATA.tbPatient WHERE HospNum = ?"), {hosp});
    }
    // Takes the highest hospital number among the walk-ins. The numbers sort as text, which works
    // because they share one width, as in W000102 and W000103, and a new patient gets a higher
    // one.
    RecordSet newest()
    {
        return db().execute(QStringLiteral("SELECT * FROM PATIENT_DATA.tbPatient WHERE PatientKind = 'W' ORDER BY HospNum DESC LIMIT 1"));
    }
    // A count query gives one row even when nothing matches, so reading row 0 needs no check.
    qint64 walkIns()
    {
        return db().execute(QStringLiteral("SELECT count(*) AS n FROM PATIENT_DATA.tbPatient WHERE PatientKind = 'W'")).value(0, 0).toLongLong();
    }
};

// The address pick list answers with the row whose code is given.
void chooseAddress(const QString &code)
{
    // The code is captured by value because the list opens later, when an address button is
    // clicked and this function has already returned.
    clsCodeSearch::setChooser([code](frmCodeList &list) {
        const QAbstractItemModel *lines = list.lstResults->model();
        for (int i = 0; i < lines->rowCount(); ++i) {
            // Every column is compared, so the test need not know which one holds the code. The
            // first matching cell wins, and its whole row is chosen.
            for (int c = 0; c < lines->columnCount(); ++c)
                if (lines->index(i, c).data().toString() == code) {
                    // The row is made current before true is returned, since true says that a
                    // choice has been made; false at the end says no line carries the code.
                    list.lstResults->setCurrentIndex(lines->index(i, 0));
                    return true;
                }
        }
        return false;
    });
}

void enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

QString birthArg(const RecordSet &rs) { return rs.isNull(0, QStringLiteral("BirthDate")) ? QStringLiteral("<none>") : rs.value(0, QStringLiteral("BirthDate")); }
} // namespace

class tst_walkins : public QObject
{
    Q_OBJECT
private slots:
    // Typing, Enter to move, the address lookup and "&Save" with its ten values.
    void entryStoresTheTypedPatient()
    {
        Desk d;
        frmWalkIn w;
        w.show();
        // Keyboard focus exists only in an active window; without this wait the focus check after
        // Enter would see no widget.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.txtSname->setFocus();
        // Typed in small letters on purpose: the next check shows that the box turns them into
        // capitals while typing.
        QTest::keyClicks(w.txtSname, QStringLiteral("dela paz"));
        QCOMPARE(w.txtSname->text(), QStringLiteral("DELA PAZ"));
        enter(w.txtSname);
        QCOMPARE(QApplication::focusWidget(), w.txtFname);
        QTest::keyClicks(w.txtFname, QStringLiteral("rosa"));
        enter(w.txtFname);
        QTest::keyClicks(w.txtMname, QStringLiteral("lim"));
        // The second sex button must be stored as F and the fourth civil status button as code 3,
        // both checked further down.
        w.optSex[1]->click();
        w.optCivil[3]->click();
        // The month comes first: 1/5/1980 is 5 January, stored as 1980-01-05, and not 1 May.
        QTest::keyClicks(w.txtBirth, QStringLiteral("1/5/1980"));
        QTest::keyClicks(w.txtAge, QStringLiteral("46"));
        QTest::keyClicks(w.txtHouse, QStringLiteral("4 luna st."));
        QTest::keyClicks(w.txtBarangay, QStringLiteral("malapit"));
        chooseAddress(QStringLiteral("3100"));
        w.cmdAddress->click();
        chooseAddress(QStringLiteral("3106"));
        w.cmdAddress->click();   // a later choice replaces both
        QCOMPARE(w.txtTown->text(), QStringLiteral("SAN ISIDRO, NUEVA ECIJA"));
        QCOMPARE(w.txtZipCode->text(), QStringLiteral("3106"));

        // Counted just before the click, so the difference of one belongs to this save and not to
        // the seeded walk-ins.
        const qint64 before = d.walkIns();
        QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(d.boxes.count(), 0);
        QCOMPARE(d.walkIns(), before + 1);
        // The test is not told the number the new patient received, so the record is found as the
        // newest walk-in.
        const RecordSet p = d.newest();
        QCOMPARE(p.value(0, QStringLiteral("LastName")), QStringLiteral("DELA PAZ"));
        QCOMPARE(p.value(0, QStringLiteral("FirstName")), QStringLiteral("ROSA"));
        QCOMPARE(p.value(0, QStringLiteral("MiddleName")), QStringLiteral("LIM"));
        QCOMPARE(p.value(0, QStringLiteral("Sex")), QStringLiteral("F"));
        QCOMPARE(p.value(0, QStringLiteral("CivilStatusID")), QStringLiteral("3"));
        QCOMPARE(p.value(0, QStringLiteral("BirthDate")), QStringLiteral("1980-01-05"));   // 1/5/1980 kept
        QCOMPARE(p.value(0, QStringLiteral("Age")), QStringLiteral("46"));
        QCOMPARE(p.value(0, QStringLiteral("HouseStreet")), QStringLiteral("4 LUNA ST."));
        QCOMPARE(p.value(0, QStringLiteral("Barangay")), QStringLiteral("MALAPIT"));
        QCOMPARE(p.value(0, QStringLiteral("ZipCode")), QStringLiteral("3106"));
    }

    // A walk-in needs a last or a first name; "&Save" stores one patient per opening.
    void entryNamesAndOneSave_data()
    {
        // Each row gives the two names as put in the boxes and whether a patient must be stored.
        // Names made of blanks count as missing, while either name alone is enough.
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("stored");
        QTest::newRow("no name") << QString() << QString() << false;
        QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral(" ") << false;
        QTest::newRow("last name alone") << QStringLiteral("SISON") << QString() << true;
        QTest::newRow("first name alone") << QString() << QStringLiteral("ANA") << true;
    }
    void entryNamesAndOneSave()
    {
        QFETCH(QString, last);
        QFETCH(QString, first);
        QFETCH(bool, stored);
        Desk d;
        frmWalkIn w;
        w.show();
        // setText puts the names in without key events, so they are given in capitals already.
        w.txtSname->setText(last);
        w.txtFname->setText(first);
        const qint64 before = d.walkIns();
        w.cmdSave->click();
        w.cmdSave->click();   // a second press never stores a second patient
        // Two presses add one patient when a name is present, not two, and none when both names
        // are missing.
        QCOMPARE(d.walkIns(), before + (stored ? 1 : 0));
        if (stored) {
            QCOMPARE(d.boxes.count(), 0);
            const RecordSet p = d.newest();
            QCOMPARE(p.value(0, QStringLiteral("Sex")), QStringLiteral("M"));             // "Male" at opening
            QCOMPARE(p.value(0, QStringLiteral("CivilStatusID")), QStringLiteral("1"));   // "Single" at opening
            QCOMPARE(birthArg(p), QStringLiteral("<none>"));
        } else {
            // Each refused press shows its own message, hence two for the two clicks, and the
            // window stays open so the names can still be entered.
            QCOMPARE(d.boxes.count(), 2);
            QCOMPARE(d.boxes.last(), QStringLiteral("Please enter the Patient`s lastname and firstname!"));
            QCOMPARE(d.boxes.shown().last().title, QStringLiteral("Message"));
            QCOMPARE(d.boxes.shown().last().icon, MessageBox::NoIcon);
            QVERIFY(w.isVisible());
        }
    }

    void entryCloseStoresNothing()
    {
        Desk d;
        frmWalkIn w;
        w.show();
        // A last name alone would be enough to save, so the unchanged count shows that closing
        // stores nothing even when the entry is complete enough.
        w.txtSname->setText(QStringLiteral("CRUZ"));
        chooseAddress(QStringLiteral("3106"));
        w.cmdAddress->click();
        const qint64 before = d.walkIns();
        w.cmdClose->click();
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(d.walkIns(), before);
    }

    // The sandbox's walk-in procedures: birth-date forms kept, codes outside their lists
    // refused, an update that matches no record reported.
    void walkInProcedures_data()
    {
        // The three code and date columns go to both procedures; the last column says what must
        // come of them. A bad date and a bad code are treated differently: the first is dropped,
        // the second stops the whole call.
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("civil");
        QTest::addColumn<QString>("stored");   // the birth date stored, "<none>", or "refused"
        QTest::newRow("mm/dd/yyyy") << QStringLiteral("01/05/1980") << QStringLiteral("M") << QStringLiteral("1") << QStringLiteral("1980-01-05");
        QTest::newRow("m/d/yyyy") << QStringLiteral("1/5/1980") << QStringLiteral("F") << QStringLiteral("0") << QStringLiteral("1980-01-05");
        // 2000 was a leap year, so 29 February exists; the blanks around the text must not spoil
        // the date.
        QTest::newRow("m/dd/yyyy, blanks") << QStringLiteral(" 2/29/2000 ") << QStringLiteral("F") << QStringLiteral("5") << QStringLiteral("2000-02-29");
        // February has no 30th, so no date is stored, yet the patient is still added. The date
        // must not roll over to 1 March.
        QTest::newRow("no such day") << QStringLiteral("2/30/2000") << QStringLiteral("M") << QStringLiteral("1") << QStringLiteral("<none>");
        QTest::newRow("not a date") << QStringLiteral("ABC") << QStringLiteral("M") << QStringLiteral("1") << QStringLiteral("<none>");
        QTest::newRow("empty") << QString() << QStringLiteral("M") << QStringLiteral("2") << QStringLiteral("<none>");
        // The refused rows leave the birth date empty, so the sex or civil status code is the sole
        // reason for the refusal.
        QTest::newRow("sex X") << QString() << QStringLiteral("X") << QStringLiteral("1") << QStringLiteral("refused");
        QTest::newRow("sex empty") << QString() << QString() << QStringLiteral("1") << QStringLiteral("refused");
        QTest::newRow("civil 7") << QString() << QStringLiteral("M") << QStringLiteral("7") << QStringLiteral("refused");
    }
    void walkInProcedures()
    {
        QFETCH(QString, birth);
        QFETCH(QString, sex);
        QFETCH(QString, civil);
        QFETCH(QString, stored);
        Desk d;
        const qint64 before = d.walkIns();
        // Adds one patient and returns the record set that carries the new hospital number. The
        // values go by position: here civil status, sex and birth date follow the names, in that
        // order.
        auto add = [&] {
            return d.db().callProcedure(QStringLiteral("PATIENT_DATA..spAddCashPatient"),
                                        {QStringLiteral("TESTER"), QStringLiteral("ONE"), QString(), civil, sex, birth,
                                         QStringLiteral("30"), QString(), QString(), QString()});
        };
        if (stored == QLatin1String("refused")) {
            // A refusal must come as an exception and leave no half-made patient, so the walk-ins
            // are counted again.
            QVERIFY_THROWS_EXCEPTION(DbError, add());
            QCOMPARE(d.walkIns(), before);
        } else {
            // The new number is read from the procedure's own answer, so the checks look at
            // exactly the record just added.
            const QString hosp = add().value(0, QStringLiteral("HospNum"));
            QCOMPARE(birthArg(d.patient(hosp)), stored);
            QCOMPARE(d.patient(hosp).value(0, QStringLiteral("Sex")), sex);
        }
        // The correction: the same birth-date rules and refusals.
        auto update = [&](const QString &hosp) {
            // The order differs from the adding procedure: birth date, age, sex, civil status. An
            // empty sex is sent as Q, a code outside the list, because a correction may save a
            // record without a sex, as correctionStoredCodes shows.
            d.db().callProcedure(QStringLiteral("PATIENT_DATA..spGlobal_UpdateWalkIn"),
                                 {hosp, QStringLiteral("SISON"), QStringLiteral("ARTURO"), QString(), birth, QStringLiteral("48"),
                                  sex.isEmpty() ? QStringLiteral("Q") : sex, civil, QString(), QString(), QString()});
        };
        if (stored == QLatin1String("refused")) {
            // W000102 starts as M, and a refused correction must leave it so; with sex X, for
            // instance, nothing of the X may remain.
            QVERIFY_THROWS_EXCEPTION(DbError, update(QStringLiteral("W000102")));
            QCOMPARE(d.patient(QStringLiteral("W000102")).value(0, QStringLiteral("Sex")), QStringLiteral("M"));
        } else {
            update(QStringLiteral("W000102"));
            QCOMPARE(birthArg(d.patient(QStringLiteral("W000102"))), stored);
        }
        // In the accepted rows the same values have just gone through for W000102, so there the
        // unknown number alone causes the exception.
        QVERIFY_THROWS_EXCEPTION(DbError, update(QStringLiteral("W999999")));   // matched no record
    }

    // Search, edit, save: the record corrected, the message, the fields cleared and the
    // list searched again.
    void correctionMainPath()
    {
        Desk d;
        frmWalkInUpdate w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The focus may arrive a little after the window becomes active, so this check is retried
        // instead of made once.
        QTRY_COMPARE(QApplication::focusWidget(), w.txtSearch);
        QTest::keyClicks(w.txtSearch, QStringLiteral("mag"));
        QCOMPARE(w.txtSearch->text(), QStringLiteral("MAG"));
        enter(w.txtSearch);
        // The header is counted as a row: 3 means the header and two patients whose last names
        // begin with MAG.
        QCOMPARE(w.grdTable->Rows(), 3);
        QCOMPARE(w.grdTable->TextMatrix(0, 1), QStringLiteral("Hospital #"));
        QCOMPARE(w.grdTable->TextMatrix(1, 2), QStringLiteral("MAGBANUA"));
        QCOMPARE(w.grdTable->TextMatrix(2, 1), QStringLiteral("W000103"));
        QVERIFY(w.cmdEdit->isEnabled());
        // Down leads from the search box into the list, so a patient can be picked without the
        // mouse.
        QTest::keyClick(w.txtSearch, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w.grdTable);
        // Row 0 is the header, so row 2 is the second match, W000103. Enter then loads it and
        // turns to the edit page, index 1.
        w.grdTable->setRow(2);
        enter(w.grdTable);
        QCOMPARE(w.ssWalkIn->currentIndex(), 1);
        QCOMPARE(w.txtHospNum->text(), QStringLiteral("W000103"));
        QCOMPARE(w.txtLastName->text(), QStringLiteral("MAGSAYSAY"));
        QCOMPARE(w.dtpBirthDate->date(), QDate(1988, 3, 3));
        QCOMPARE(w.cmbSex->currentText(), QStringLiteral("FEMALE"));
        QCOMPARE(w.cmbCivil->currentText(), QStringLiteral("SINGLE"));
        QCOMPARE(w.txtAddress3->text(), QStringLiteral("CABANATUAN CITY, NUEVA ECIJA"));
        QCOMPARE(w.txtZipCode->text(), QStringLiteral("3100"));

        w.txtFirstName->setFocus();
        // The old first name is selected so that typing replaces it instead of adding to it.
        w.txtFirstName->selectAll();
        QTest::keyClicks(w.txtFirstName, QStringLiteral("perlita"));
        enter(w.txtFirstName);
        QCOMPARE(QApplication::focusWidget(), w.txtMiddleName);
        // The position in this list equals the stored code here, so index 2 must come back as
        // CivilStatusID 2.
        w.cmbCivil->setCurrentIndex(2);
        chooseAddress(QStringLiteral("3106"));
        w.cmdZipCode->click();
        // Choosing an address moves the focus on to the save button, so that Enter or Space can
        // follow at once.
        QCOMPARE(QApplication::focusWidget(), w.cmdSave);
        w.cmdSave->click();

        // The whole list of messages is compared, so a second box of any kind would fail the test
        // too.
        QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("Patient's information has been updated.")});
        QCOMPARE(d.boxes.shown().last().icon, MessageBox::Information);
        QCOMPARE(w.ssWalkIn->currentIndex(), 0);
        // The number must go as well as the names: it decides which record a later save would
        // change.
        QVERIFY(w.txtHospNum->text().isEmpty());
        QVERIFY(w.txtLastName->text().isEmpty());
        QVERIFY(!w.dtpBirthDate->hasDate());
        QCOMPARE(w.grdTable->TextMatrix(2, 3), QStringLiteral("PERLITA"));   // the list searched again
        const RecordSet p = d.patient(QStringLiteral("W000103"));
        QCOMPARE(p.value(0, QStringLiteral("FirstName")), QStringLiteral("PERLITA"));
        QCOMPARE(p.value(0, QStringLiteral("CivilStatusID")), QStringLiteral("2"));
        // Sex and birth date were not touched on the page, so they must come back from the save as
        // they were loaded.
        QCOMPARE(p.value(0, QStringLiteral("Sex")), QStringLiteral("F"));
        QCOMPARE(p.value(0, QStringLiteral("BirthDate")), QStringLiteral("1988-03-03"));
        QCOMPARE(p.value(0, QStringLiteral("ZipCode")), QStringLiteral("3106"));
    }

    void correctionSearchModes_data()
    {
        // The mode is the position in the search-by list, 0 for the last name and 1 for the
        // hospital number. The rows column counts patients without the header.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::newRow("last name") << 0 << QStringLiteral("SISON") << 1;
        // Part of a number is enough: W00010 finds the four seeded walk-ins whose numbers begin
        // with it.
        QTest::newRow("hospital number") << 1 << QStringLiteral("W00010") << 4;
        QTest::newRow("last name nobody has") << 0 << QStringLiteral("ZZZ") << 0;
        QTest::newRow("a registered patient is no walk-in") << 1 << QStringLiteral("100201") << 0;
    }
    void correctionSearchModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(int, rows);
        Desk d;
        frmWalkInUpdate w;
        w.show();
        w.cmbSearchBy->setCurrentIndex(mode);
        w.txtSearch->setText(text);
        enter(w.txtSearch);
        // The header stays when nothing is found, so an empty result still has one row. Edit is
        // enabled only when there is a patient below it.
        QCOMPARE(w.grdTable->Rows(), rows + 1);
        QCOMPARE(w.cmdEdit->isEnabled(), rows > 0);
    }

    // Nothing loaded, or a load that finds no row: the save is refused, nothing is
    // reported as updated and no earlier record receives the edits.
    void correctionRefusals()
    {
        Desk d;
        frmWalkInUpdate w;
        w.show();
        // The edit page is opened by hand, without a search or a load, so there is no hospital
        // number to save to.
        w.ssWalkIn->setCurrentIndex(1);
        w.txtLastName->setText(QStringLiteral("NOBODY"));
        w.cmdSave->click();
        QCOMPARE(d.boxes.count(), 1);
        QVERIFY(d.boxes.last() != QStringLiteral("Patient's information has been updated."));
        QCOMPARE(d.boxes.shown().last().icon, MessageBox::Exclamation);

        // Load SISON, then the record of the next choice vanishes before it is loaded.
        w.ssWalkIn->setCurrentIndex(0);
        w.txtSearch->setText(QStringLiteral("MAG"));
        enter(w.txtSearch);
        // Row 1 of the MAG search is W000101, MAGBANUA. It is loaded first so that the window
        // holds a number which a later failed load has to drop.
        w.grdTable->setRow(1);
        w.cmdEdit->click();
        QCOMPARE(w.txtHospNum->text(), QStringLiteral("W000101"));
        w.ssWalkIn->setCurrentIndex(0);
        // Deleted straight in the table, so the list on the window still shows a line for W000103
        // and lets it be chosen.
        d.db().execute(QStringLiteral("DELETE FROM PATIENT_DATA.tbPatient WHERE HospNum = 'W000103'"));
        w.grdTable->setRow(2);
        // Emptied so that the counts below start at zero: one message for the failed load, a
        // second for the refused save.
        d.boxes.clear();
        w.cmdEdit->click();
        QCOMPARE(d.boxes.count(), 1);
        QCOMPARE(w.ssWalkIn->currentIndex(), 0);
        // An old number left here would send the next save to W000101, the patient loaded before.
        QVERIFY(w.txtHospNum->text().isEmpty());
        w.ssWalkIn->setCurrentIndex(1);
        w.txtLastName->setText(QStringLiteral("EDITED"));
        w.cmdSave->click();
        QCOMPARE(d.boxes.count(), 2);
        QVERIFY(!d.boxes.texts().contains(QStringLiteral("Patient's information has been updated.")));
        // The last name typed after the failed load must not reach the earlier patient.
        QCOMPARE(d.patient(QStringLiteral("W000101")).value(0, QStringLiteral("LastName")), QStringLiteral("MAGBANUA"));
    }

    // How stored sex and civil status show, and that saving without touching them keeps them.
    void correctionStoredCodes_data()
    {
        // The two codes are variants so that a row can hold a database NULL as well as an empty
        // text. An index of -1 means nothing is selected, and 6 is the entry used for no civil
        // status.
        QTest::addColumn<QVariant>("sex");
        QTest::addColumn<QVariant>("civil");
        QTest::addColumn<int>("sexIndex");
        QTest::addColumn<int>("civilIndex");
        QTest::newRow("M, married") << QVariant(QStringLiteral("M")) << QVariant(QStringLiteral("2")) << 0 << 2;
        QTest::newRow("F, child") << QVariant(QStringLiteral("F")) << QVariant(QStringLiteral("0")) << 1 << 0;
        QTest::newRow("no sex, no civil status") << QVariant() << QVariant() << -1 << 6;
        QTest::newRow("empty civil status") << QVariant(QStringLiteral("M")) << QVariant(QString()) << 0 << 6;
        QTest::newRow("civil status outside the list") << QVariant(QStringLiteral("F")) << QVariant(QStringLiteral("9")) << 1 << -1;
    }
    void correctionStoredCodes()
    {
        QFETCH(QVariant, sex);
        QFETCH(QVariant, civil);
        QFETCH(int, sexIndex);
        QFETCH(int, civilIndex);
        Desk d;
        // The seeded patient is changed before the window searches, so the codes are loaded as
        // they would be from any stored record. The birth date is cleared to check that a missing
        // date survives as well.
        d.db().execute(QStringLiteral("UPDATE PATIENT_DATA.tbPatient SET Sex = ?, CivilStatusID = ?, BirthDate = NULL WHERE HospNum = 'W000104'"),
                       {sex, civil});
        frmWalkInUpdate w;
        w.show();
        w.cmbSearchBy->setCurrentIndex(1);
        w.txtSearch->setText(QStringLiteral("W000104"));
        enter(w.txtSearch);
        w.cmdEdit->click();
        QCOMPARE(w.cmbSex->currentIndex(), sexIndex);
        QCOMPARE(w.cmbCivil->currentIndex(), civilIndex);
        QVERIFY(!w.dtpBirthDate->hasDate());
        if (civilIndex < 0)
            return;   // an unknown code is left for the user to choose; the database refuses it back
        w.cmdSave->click();
        QCOMPARE(d.boxes.last(), QStringLiteral("Patient's information has been updated."));
        const RecordSet p = d.patient(QStringLiteral("W000104"));
        // NULL and empty text read alike through value, so the missing sex is checked with isNull
        // first.
        QCOMPARE(p.isNull(0, QStringLiteral("Sex")), sex.isNull());
        QCOMPARE(p.value(0, QStringLiteral("Sex")), sex.toString());
        // Entry 6 stands for both the NULL and the empty civil status, and either way the saved
        // value reads as empty text.
        QCOMPARE(p.value(0, QStringLiteral("CivilStatusID")), civilIndex == 6 ? QString() : civil.toString());
        QVERIFY(p.isNull(0, QStringLiteral("BirthDate")));
        QCOMPARE(p.value(0, QStringLiteral("Age")), QStringLiteral("64"));   // as typed
    }

    // Leaving the birth-date picker: the age in whole calendar years.
    void correctionAgeRule_data()
    {
        // The birth dates are worked out from the current day, because the age depends on it.
        const QDate today = QDate::currentDate();
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("after");
        QTest::newRow("31 December last year, age 0") << QDate(today.year() - 1, 12, 31) << QStringLiteral("0") << QStringLiteral("0");
        QTest::newRow("forty today, age 39") << today.addYears(-40) << QStringLiteral("39") << QStringLiteral("40");
        // The years alone differ by 40, but the birthday is tomorrow, so the age is still 39 and
        // no message appears.
        QTest::newRow("forty tomorrow, age 39") << today.addYears(-40).addDays(1) << QStringLiteral("39") << QStringLiteral("39");
        // The same birth date with 40 in the box: the age is corrected downwards too, to 39.
        QTest::newRow("forty tomorrow, age 40") << today.addYears(-40).addDays(1) << QStringLiteral("40") << QStringLiteral("39");
        QTest::newRow("age box empty") << today.addYears(-5) << QString() << QStringLiteral("5");
    }
    void correctionAgeRule()
    {
        QFETCH(QDate, birth);
        QFETCH(QString, age);
        QFETCH(QString, after);
        Desk d;
        frmWalkInUpdate w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The picker lies on the edit page, and a widget on a hidden page cannot take the focus.
        w.ssWalkIn->setCurrentIndex(1);
        w.txtAge->setText(age);
        w.dtpBirthDate->setDate(birth);
        // The rule runs when the picker loses the focus, so the focus is put into its inner edit
        // box and then moved to another field.
        w.dtpBirthDate->edit()->setFocus();
        w.cmbSex->setFocus();
        QCOMPARE(w.txtAge->text(), after);
        // A message is due only when the age really changes; a box that already holds the right
        // age is left without one.
        if (after == age) {
            QCOMPARE(d.boxes.count(), 0);
        } else {
            QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("The patient's age will be updated to %1.").arg(after)});
            QCOMPARE(d.boxes.shown().last().icon, MessageBox::NoIcon);
        }
        // A picker without a date leaves the age alone.
        d.boxes.clear();
        // 77 fits no date in the test, so it would be overwritten if leaving an empty picker still
        // worked out an age.
        w.txtAge->setText(QStringLiteral("77"));
        w.dtpBirthDate->clear();
        w.dtpBirthDate->edit()->setFocus();
        w.cmbSex->setFocus();
        QCOMPARE(d.boxes.count(), 0);
        QCOMPARE(w.txtAge->text(), QStringLiteral("77"));
    }
};

QTEST_MAIN(tst_walkins)
#include "tst_walkins.moc"
