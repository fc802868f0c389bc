// The main road's first half, from the real start-up: sign in, "In-Patient Trans Entry",
// a last name typed in the posting window and Enter, the picker listing the admissions,
// a closed account refused, and a double-click filling the posting window's header.

#include "ShellFixture.h"

#include "charges/frmListCharges.h"
#include "components/clsCodeSearch.h"
#include "charges/frmPostCharges.h"
#include "patients/frmSearchPatient.h"
#include "patients/frmLedger.h"
#include "shell/modMain.h"
#include "reports/modReport.h"
#include "reports/frmReportviewer.h"
#include "platform/report/Report.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace ShellFixture;

// Drives the program from its real start-up with synthetic keys, clicks and menu actions, then
// reads the results back from the widgets and the shared session. Each test makes a SignedInDesk
// and then calls Main(false), which must return 0 before the main window or the connection is
// used. Windows are not handed from step to step: an action opens one, and the test fetches it
// with session().existing<T>(), which gives null when there is none. The session outlives a test
// body, so hooks set on it or on the window classes have to be cleared again.
class tst_e2e_posting : public QObject
{
    Q_OBJECT

    static QTreeWidgetItem *rowOf(QTreeWidget *list, const QString &admission)
    {
        // Column 1 of the picker holds the admission number. It is compared as whole text, because
        // several patients can share the last name that was searched for.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == admission)
                return list->topLevelItem(i);
        // Null means the admission is not listed. Callers check for it before doubleClick(), which
        // uses the row at once.
        return nullptr;
    }
    static void doubleClick(QTreeWidget *list, QTreeWidgetItem *item)
    {
        // The rectangle is in viewport coordinates, so the mouse events below go to the viewport
        // and not to the tree itself.
        const QPoint at = list->visualItemRect(item).center();
        // A Qt item view treats a double-click on a row that was not the last one pressed as a
        // plain press, so a click on the same point goes first.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    // QtTest calls this after each test, also after one that stopped at a failed check, so the
    // next Main(false) does not meet the previous main window.
    void cleanup() { closeMain(); }

    void inPatientFromTheMenuToTheHeader()
    {
        // The desk comes before Main, and boxes is the desk's own hook, so the count of 0 checked
        // after the pick takes in the start-up as well.
        SignedInDesk desk;
        MessageBoxHook &boxes = desk.boxes;
        QCOMPARE(Main(false), 0);
        frmMain *main = qobject_cast<frmMain *>(session().mainForm.data());
        QVERIFY(main);
        // In this flow the menu entry follows the picker: disabled at the start, enabled when a
        // row is clicked, disabled again once the picker has gone.
        QVERIFY(!main->mnuMLedger->isEnabled());

        main->findChild<QAction *>(QStringLiteral("mnuInTransactionEntry"))->trigger();
        // The patient type and the search mode live in the session, not in the posting window, so
        // they are checked right after the menu action and before the picker opens.
        QCOMPARE(session().gPatientType, QStringLiteral("I"));
        QCOMPARE(session().gSearchMode, QStringLiteral("Post"));
        frmPostCharges *post = session().existing<frmPostCharges>();
        QVERIFY(post && post->isVisible());

        QTest::keyClicks(post->txtLastName, QStringLiteral("dela"));
        // The box turns small letters into capitals as they are typed. Part of a name is enough
        // for the search: "DELA" finds DELA CRUZ.
        QCOMPARE(post->txtLastName->text(), QStringLiteral("DELA"));
        // Enter opens the picker with its list already filled: the row is looked up at once, with
        // no press of the search button.
        QTest::keyClick(post->txtLastName, Qt::Key_Return);
        frmSearchPatient *picker = session().existing<frmSearchPatient>();
        QVERIFY(picker && picker->isVisible());
        QTreeWidgetItem *row = rowOf(picker->ListView1, QStringLiteral("261001"));
        QVERIFY2(row, "the in-patient DELA CRUZ is listed");

        // A single click only selects: it must enable the ledger entry and leave the picker open,
        // since the double-click below still needs the row.
        QTest::mouseClick(picker->ListView1->viewport(), Qt::LeftButton, {},
                          picker->ListView1->visualItemRect(row).center());
        QVERIFY(main->mnuMLedger->isEnabled());
        doubleClick(picker->ListView1, row);
        // The picker may need the event loop to finish closing, so this is retried. Neither picker
        // nor row may be used after it.
        QTRY_VERIFY(!session().existing<frmSearchPatient>());
        QVERIFY(!main->mnuMLedger->isEnabled());
        QCOMPARE(boxes.count(), 0);

        // The full last name has replaced the typed "DELA". Below, txtId takes the admission
        // number, 261001, and txtPno the hospital number, 100201.
        QCOMPARE(post->txtLastName->text(), QStringLiteral("DELA CRUZ"));
        QCOMPARE(post->txtFirstName->text(), QStringLiteral("JUAN"));
        QCOMPARE(post->txtId->text(), QStringLiteral("261001"));
        QCOMPARE(post->txtPno->text(), QStringLiteral("100201"));
        QCOMPARE(post->txtRoom->text(), QStringLiteral("101"));
        QCOMPARE(post->txtDateAdmitted->text(), QStringLiteral("12/10/2026"));
        // Picking a patient also fills the session. The room class only has to be present, while
        // the account number must match exactly.
        QVERIFY(!session().gRoomClassID.isEmpty());
        QCOMPARE(session().gAccountNumber, QStringLiteral("A-55001"));
        TestSupport::saveShot(main, QStringLiteral("e2e_posting_header"));
    }

    void closedAccountRefusedFromTheListWindow()
    {
        SignedInDesk desk;
        MessageBoxHook &boxes = desk.boxes;
        QCOMPARE(Main(false), 0);
        frmMain *main = qobject_cast<frmMain *>(session().mainForm.data());
        // A closed in-patient account of the seed: the first admission with a billing date.
        const RecordSet closed = session().gConnection->execute(QStringLiteral(
            "select a.IdNum, p.LastName from PATIENT_DATA..tbAdmission a join PATIENT_DATA..tbPatient p "
            "on p.HospNum = a.HospNum where a.BillingDate is not null order by a.IdNum"));
        // Without a closed account there would be nothing to refuse. The query's order by IdNum
        // makes the first row the same one on each run.
        QVERIFY(closed.RecordCount() > 0);
        const QString id = closed.value(0, 0);
        const QString last = closed.value(0, 1);

        main->findChild<QAction *>(QStringLiteral("mnuListCharges"))->trigger();
        frmListCharges *list = session().existing<frmListCharges>();
        QVERIFY(list && list->isVisible());
        QTest::keyClicks(list->txtLastName, last);
        QTest::keyClick(list->txtLastName, Qt::Key_Return);
        frmSearchPatient *picker = session().existing<frmSearchPatient>();
        QVERIFY(picker);
        // Looked up by admission number, as the last name read from the database may bring up
        // other patients too.
        QTreeWidgetItem *row = rowOf(picker->ListView1, id);
        QVERIFY(row);
        doubleClick(picker->ListView1, row);
        // The refusal is raised inside the double-click, so it is counted without waiting.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.shown().at(0).text,
                 QStringLiteral("Patient's Account has already been closed, If you have charges to adjust, pls. notify "
                                "the billing for further instructions."));
        QCOMPARE(boxes.shown().at(0).title, QStringLiteral("Message"));
        // The refused admission still ends up in gSelIdNum, although the picker stays open and the
        // list window's number stays blank. A filled gSelIdNum therefore does not show that the
        // patient was accepted.
        QCOMPARE(session().gSelIdNum, id);
        QVERIFY(session().existing<frmSearchPatient>());
        QVERIFY(list->txtId->text().trimmed().isEmpty());
    }

    void ledgerFromTheMenuByAdmissionNumber()
    {
        SignedInDesk desk;
        QCOMPARE(Main(false), 0);
        frmMain *main = qobject_cast<frmMain *>(session().mainForm.data());
        main->findChild<QAction *>(QStringLiteral("mnuLedger"))->trigger();
        frmLedger *ledger = session().existing<frmLedger>();
        QVERIFY(ledger && ledger->isVisible());
        ledger->cmbPatientCode->setFocus();
        QTest::keyClick(ledger->cmbPatientCode, Qt::Key_Down);   // "Inpatient"
        QCOMPARE(session().gPatientType, QStringLiteral("I"));
        QTest::keyClicks(ledger->txtIDNum, QStringLiteral("261002"));
        // Even a complete admission number goes by way of the picker, so the row still has to be
        // double-clicked.
        QTest::keyClick(ledger->txtIDNum, Qt::Key_Return);
        frmSearchPatient *picker = session().existing<frmSearchPatient>();
        QVERIFY(picker);
        QTreeWidgetItem *row = rowOf(picker->ListView1, QStringLiteral("261002"));
        QVERIFY(row);
        doubleClick(picker->ListView1, row);
        QTRY_VERIFY(!session().existing<frmSearchPatient>());
        QCOMPARE(ledger->txtHospNum->text(), QStringLiteral("100202"));
        QCOMPARE(ledger->txtLastName->text(), QStringLiteral("SANTOS"));
        QCOMPARE(session().gAdmissionDate, QStringLiteral("12/11/2026"));
        QCOMPARE(session().gRoomID, QStringLiteral("201"));
        ledger->close();
        // Closing the ledger leaves this entry enabled, unlike the posting flow, where it is
        // disabled after the pick.
        QVERIFY(main->mnuMLedger->isEnabled());
    }

    // The picker's own search: Enter in its box moves to "Search" and searches; Enter on the
    // focused button presses it again, as on the unit's desktops.
    void enterOnTheFocusedSearchButton()
    {
        SignedInDesk desk;
        QCOMPARE(Main(false), 0);
        // hasFocus() below is true only in an active window, so the main window is activated and
        // waited for first.
        session().mainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(session().mainForm.data()));
        session().mainForm->findChild<QAction *>(QStringLiteral("mnuInTransactionEntry"))->trigger();
        frmPostCharges *post = session().existing<frmPostCharges>();
        QTest::keyClick(post->txtLastName, Qt::Key_Return);
        frmSearchPatient *picker = session().existing<frmSearchPatient>();
        QVERIFY(picker);
        int searches = 0;
        // Counting the statements that name the patient procedure shows that a press really
        // searched, which an unchanged list could not. The observer is set after the picker has
        // opened, so only later searches count. It refers to the local counter and must not
        // outlive this function.
        session().gConnection->setObserver([&](const QString &statement, const QVariantList &) {
            if (statement.contains(QStringLiteral("spEarCare_GetPatient")))
                ++searches;
        });
        picker->txtLastName->setFocus();
        QTest::keyClicks(picker->txtLastName, QStringLiteral("santos"));
        QTest::keyClick(picker->txtLastName, Qt::Key_Return);
        QCOMPARE(searches, 1);
        QVERIFY2(picker->cmdSearch->hasFocus(), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() + QStringLiteral(" ") + QString::fromLatin1(QApplication::focusWidget()->metaObject()->className()) : QStringLiteral("none")));
        const int rows = picker->ListView1->topLevelItemCount();
        QVERIFY(rows > 0);
        QTest::keyClick(picker->cmdSearch, Qt::Key_Return);
        QCOMPARE(searches, 2);
        // The second search has the same name typed, so an equal row count shows that the list is
        // refilled and not added to.
        QCOMPARE(picker->ListView1->topLevelItemCount(), rows);
        session().gConnection->setObserver({});
    }

    // The code search on the seeded unit, set up as the main window's load leaves it:
    // exact codes answer without a list, for every kind the windows use.
    void codeSearchOnTheSeededUnit()
    {
        SignedInDesk desk;
        MessageBoxHook &boxes = desk.boxes;
        QCOMPARE(Main(false), 0);
        clsCodeSearch &cs = *session().gCodeSearch;
        // The chooser answers false, so a search that fell back on the list would be given no
        // choice. It is static and so shared by every clsCodeSearch, hence the empty one set at
        // the end.
        clsCodeSearch::setChooser([](frmCodeList &) { return false; });
        // The second argument is the kind of code and decides which record is filled: 1 the
        // doctor, 0 the address, 13 the civil status, 21 the other revenue.
        QVERIFY(cs.SearchListing(QStringLiteral("D001"), 1));
        QCOMPARE(cs.DoctorRecord.ResultCode, QStringLiteral("D001"));
        QVERIFY(!cs.DoctorRecord.LastName.isEmpty());
        QVERIFY(cs.SearchListing(QStringLiteral("3106"), 0));
        QCOMPARE(cs.AddressRecord.Town, QStringLiteral("SAN ISIDRO"));
        QVERIFY(cs.SearchListing(QStringLiteral("5"), 13));
        QCOMPARE(cs.CivilStatusRecord.CivilStatus, QStringLiteral("Divorced"));
        cs.OtherSectionID = QStringLiteral("HC");
        QVERIFY(cs.SearchListing(QStringLiteral("HC001"), 21));
        QCOMPARE(cs.OtherRevenueRecord.OtherRevenue, QStringLiteral("HEMODIALYSIS SESSION"));
        // The rate is compared as text, so its two decimals count: "2800" would fail.
        QCOMPARE(cs.OtherRevenueRecord.rateFor(QStringLiteral("C")).toString(), QStringLiteral("2800.00"));
        QCOMPARE(boxes.count(), 0);
        clsCodeSearch::setChooser({});
    }

    // The charge slip printed the way the posting window prints it: buffer filled by its
    // procedure, the template opened with ten values by position and the signed-in user's
    // credentials, shown in the modal viewer titled "Print ChargeSlip".
    void chargeSlipThroughTheReportService()
    {
        SignedInDesk desk;
        MessageBoxHook &boxes = desk.boxes;
        QDir().mkpath(desk.sb.appFolder() + QStringLiteral("/Reports"));
        QVERIFY(QFile::copy(QStringLiteral(TALVENKEL_BINARY_DIR "/Reports/Charge_Slip.RPT"),
                            desk.sb.appFolder() + QStringLiteral("/Reports/Charge_Slip.RPT")));
        QCOMPARE(Main(false), 0);
        Connection &db = *session().gConnection;
        // The print buffer is emptied first, so that it holds just the two lines saved next.
        db.execute(QStringLiteral("Delete Clinical_Area..tbEarCareChargePrint"));
        db.callProcedure(QStringLiteral("Clinical_Area..spEarCare_SaveChargePrint"),
                         {"HC001", "2500.00", "1", "HC", "HEMODIALYSIS SESSION", "O"});
        db.callProcedure(QStringLiteral("Clinical_Area..spEarCare_SaveChargePrint"),
                         {"D001", "800.00", "", "MD", "(PF) DR. ALCANTARA, RODOLFO", "O"});
        OpenReport(session().appPath() + QStringLiteral("/Reports/Charge_Slip.RPT"),
                   {"H1024C", "12/18/2026", "DELA CRUZ, JUAN REYES", "261001", "100201", "101", "10:15:02 AM",
                    "A-55001", "NORTH WING", "SANTOS, MARIA"});
        // OpenReport only leaves the report in the session; the viewer comes up with ShowReport.
        QVERIFY(session().gReport);
        QString title;
        // The viewer is modal, so ShowReport does not return until it is closed. The hook has to
        // be in place before that call, and its reject() is what ends the viewer.
        frmReportviewer::modalHook() = [&](frmReportviewer *v) {
            title = v->windowTitle();
            QVERIFY(session().gReport);
            v->reject();   // as the close box does while the viewer runs
        };
        ShowReport(false, QStringLiteral("Print ChargeSlip"), false);
        frmReportviewer::modalHook() = {};
        QCOMPARE(title, QStringLiteral("Print ChargeSlip"));
        // The report is still held while the viewer runs and released by the time ShowReport
        // returns.
        QVERIFY(!session().gReport);
        QCOMPARE(boxes.count(), 0);
    }
};

// Supplies main() with a QApplication and runs the private slots in the order declared; the static
// helpers are not slots and do not run as tests.
QTEST_MAIN(tst_e2e_posting)
#include "tst_e2e_posting.moc"
