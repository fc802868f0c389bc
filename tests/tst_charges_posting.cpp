// Saving and printing in the posting window: one slip number for every line, all or
// nothing, the slip read inside the save, and nothing stored twice.

#include "ChargeFixture.h"

#include "platform/db/DbError.h"
#include "platform/report/Report.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Takes one bound value, the slip number, and counts the charge lines stored under it. The tests
// pass H1024C, the number a save gets while the counter stands at 1024.
const QString kLines = QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges where RefNum = ?");
// The counter holds the next number to give out, not the last one used: at 1024 a save stores
// H1024C and leaves 1025.
const QString kCounter = QStringLiteral("select ChargeSlip from Clinical_Area..tbEarCareChargeSlip");

// Five lines by keyboard alone, and two that are not stored: a package and a line
// without a department.
void typeFiveLines(ChargeDesk &desk)
{
    // The third value is not the same thing on every line. For HC and HB it is the quantity, and
    // the amount follows from the item: 1 gives 2800, 2 gives 780, 10 gives 65. For MD and ER it
    // is the amount itself, 1500 and 250. The five together make 5395.
    desk.line(QStringLiteral("HC"), QStringLiteral("HC001"), QStringLiteral("1"));
    desk.line(QStringLiteral("HC"), QStringLiteral("HC003"), QStringLiteral("2"));
    desk.line(QStringLiteral("MD"), QStringLiteral("D001"), QStringLiteral("1500"));
    desk.line(QStringLiteral("HB"), QStringLiteral("M0104"), QStringLiteral("10"));
    desk.line(QStringLiteral("ER"), QString(), QStringLiteral("250"));
}

// The PDF goes into a temporary folder that is deleted when this function returns, so the text is
// taken out of it before then and only the text is handed back.
QString pdfText(Report &report)
{
    QTemporaryDir dir;
    const QString pdf = dir.path() + QStringLiteral("/slip.pdf");
    report.exportPdf(pdf, 72);
    return TestSupport::pdfText(pdf);
}
} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot it is named after. Nearly every test builds a fresh ChargeDesk, so the counter
// starts at 1024 again and no test depends on the order they run in. Most press cmdPrint, then
// look at the message boxes, the tables and whether the window is still there.
class tst_charges_posting : public QObject
{
    Q_OBJECT
private slots:
    // Counter 1024: every line under H1024C, the counter then 1025; the slip shows exactly
    // the lines stored, in order, in the viewer titled "Print ChargeSlip"; the window goes.
    void savePrintsTheLinesTyped()
    {
        ChargeDesk desk;
        typeFiveLines(desk);
        desk.put(QStringLiteral("YP"));
        // Cells are written directly here, past the typing path. Columns used in these tests are 1
        // department, 2 item, 3 description, 4 quantity and 6 amount.
        desk.grid()->setTextMatrix(6, 6, QStringLiteral("999.00"));
        desk.grid()->setTextMatrix(7, 3, QStringLiteral("NO DEPARTMENT"));
        desk.grid()->setTextMatrix(7, 6, QStringLiteral("77.00"));
        // The direct writes above are followed by an explicit recount. The package's 999 and the
        // 77 on the line without a department must stay out: the total is 5395, not 6471.
        desk.editor().ComputeTotal();
        QCOMPARE(desk.w->txtTAmount->text(), QStringLiteral("5395.00"));   // 2800 + 780 + 1500 + 65 + 250
        desk.w->txtDocID->setText(QStringLiteral("D002"));

        QString title, text;
        bool kept = false;
        // The hook only gathers values, and the checks come after the click. A failing QCOMPARE
        // returns from the function it stands in, so inside the lambda it would leave the hook and
        // not the test.
        frmReportviewer::modalHook() = [&](frmReportviewer *v) {
            title = v->windowTitle();
            kept = session().gReport->rowsKept();
            // Another desk's slip in the buffer now must not change this one.
            session().gConnection->execute(QStringLiteral("delete from Clinical_Area..tbEarCareChargePrint"));
            // The export comes after the print buffer was emptied, so the slip can show its five
            // lines only if the report holds its own rows.
            text = pdfText(*session().gReport);
        };
        // A QPointer turns null when its object is deleted, which lets the end of the test ask
        // whether the window is gone without touching a dead object.
        QPointer<frmPostCharges> w = desk.w;
        QTest::mouseClick(desk.w->cmdPrint, Qt::LeftButton);
        QCOMPARE(desk.boxes.texts(), QStringList());
        QCOMPARE(title, QStringLiteral("Print ChargeSlip"));
        QVERIFY(kept);
        QCOMPARE(session().gChargeSlipNo, QStringLiteral("H1024C"));
        QCOMPARE(desk.count(kCounter), 1025);
        QCOMPARE(desk.count(kLines, {QStringLiteral("H1024C")}), 5);
        // Without an order clause SQL promises no row order, and the loop below matches row i with
        // entry i of the expected list.
        const RecordSet rs = session().gConnection->execute(
            QStringLiteral("select RevenueID, ItemID, Quantity, Amount, RequestDocID, AdmittingDoctor, PatientType, Description, "
                           "HospNum, IdNum, RoomID from Clinical_Area..tbEarCareCharges where RefNum = 'H1024C' order by ChargeID"));
        // Each entry is department, item, quantity and amount. The doctor's fee is stored with an
        // empty quantity, while the emergency room line has no item but a quantity of 1.
        const QStringList expected = {QStringLiteral("HC|HC001|1.0|2800.0"), QStringLiteral("HC|HC003|2.0|780.0"),
                                      QStringLiteral("MD|D001||1500.0"), QStringLiteral("HB|M0104|10.0|65.0"),
                                      QStringLiteral("ER||1.0|250.0")};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(QStringList({rs.value(i, 0), rs.value(i, 1), rs.value(i, 2), rs.value(i, 3)}).join(QLatin1Char('|')),
                     expected.at(i));
            QCOMPARE(rs.value(i, 4), QStringLiteral("D002"));
            QCOMPARE(rs.value(i, 5), QStringLiteral("DR. RODOLFO ALCANTARA"));
            QCOMPARE(rs.value(i, 6), QStringLiteral("I"));
            QCOMPARE(rs.value(i, 8), QStringLiteral("100201"));
            QCOMPARE(rs.value(i, 10), QStringLiteral("101"));
        }
        QCOMPARE(rs.value(2, 7), QStringLiteral("(PF) DR. ALCANTARA, RODOLFO"));
        // The slip: the five lines in the order typed, their total, nothing else.
        QVERIFY2(text.contains(QStringLiteral("H1024C")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("DELA CRUZ, JUAN SANTOS")));
        QVERIFY(text.contains(QStringLiteral("ACC-261001")));
        QVERIFY(text.contains(QStringLiteral("NORTH WING")));
        // Starting at -1 lets a match at position 0 pass. indexOf also gives -1 for a missing
        // text, which is never greater than the last position, so a missing line and one out of
        // order both fail the same check.
        qsizetype at = -1;
        for (const QString &s : {QStringLiteral("HEMODIALYSIS SESSION"), QStringLiteral("DIALYZER REPROCESSING"),
                                 QStringLiteral("(PF) DR. ALCANTARA, RODOLFO"), QStringLiteral("CALCIUM CARBONATE"),
                                 QStringLiteral("EMERGENCY ROOM FEE")}) {
            const qsizetype next = text.indexOf(s);
            QVERIFY2(next > at, qPrintable(s));
            at = next;
        }
        QVERIFY(text.contains(QStringLiteral("5,395.00")) || text.contains(QStringLiteral("5395.00")));
        QVERIFY(!text.contains(QStringLiteral("HEMODIALYSIS PACKAGE")));
        QVERIFY(!text.contains(QStringLiteral("NO DEPARTMENT")));
        // A widget released with deleteLater is deleted only when its event is delivered, and no
        // event loop runs at this point in the test, so the event is sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());   // closed after the viewer
    }

    void patientTypeFromTheAdmissionNumber_data()
    {
        QTest::addColumn<QString>("admission");
        QTest::addColumn<QString>("type");
        // A number made of digits alone gives type I; one with letters, such as OPD-2611, gives O.
        QTest::newRow("digits") << "261001" << "I";
        QTest::newRow("letters") << "OPD-2611" << "O";
    }
    void patientTypeFromTheAdmissionNumber()
    {
        QFETCH(QString, admission);
        QFETCH(QString, type);
        ChargeDesk desk(QStringLiteral("C"), admission);
        // An empty hook is enough here, since the test looks only at what was stored.
        frmReportviewer::modalHook() = [](frmReportviewer *) {};
        desk.line(QStringLiteral("ER"), QString(), QStringLiteral("100"));
        // A leftover type is planted first. The save must work the type out from the admission
        // number and replace W both in the row and in the session.
        session().gPatientType = QStringLiteral("W");
        QVERIFY(desk.w->SaveCharges());
        QCOMPARE(session().gConnection->execute(QStringLiteral("select PatientType from Clinical_Area..tbEarCareCharges "
                                                               "where RefNum = 'H1024C'")).value(0, 0),
                 type);
        QCOMPARE(session().gPatientType, type);
    }

    void emptyGridIsRefused()
    {
        ChargeDesk desk;
        QVERIFY(!desk.w->hasUnsavedWork());
        QTest::mouseClick(desk.w->cmdPrint, Qt::LeftButton);
        QCOMPARE(desk.boxes.texts(), QStringList{QStringLiteral("Please Enter type of Exam.")});
        QCOMPARE(desk.boxes.shown().first().title, QStringLiteral("Assessment"));
        // The refusal must not leave the grid with its repainting switched off.
        QVERIFY(desk.grid()->updatesEnabled());
        QCOMPARE(desk.count(kCounter), 1024);
        QVERIFY(desk.w->isVisible());
    }

    // A fault at any statement of a five-line save leaves nothing stored, the counter as it
    // was and the lines in the window; Save/Print then stores them once.
    void faultAtEachStatementStoresNothing_data()
    {
        QTest::addColumn<int>("k");
        // Each line's department checked again, the counter read and written, the buffer
        // emptied, then two calls per line.
        for (int k = 1; k <= 18; ++k)
            QTest::newRow(qPrintable(QStringLiteral("statement %1").arg(k))) << k;
    }
    void faultAtEachStatementStoresNothing()
    {
        QFETCH(int, k);
        ChargeDesk desk;
        typeFiveLines(desk);
        // Both tables are counted before the save and compared with the same counts afterwards, so
        // rows that were already there do not matter.
        const qlonglong allLines = desk.count(QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges"));
        const qlonglong buffer = desk.count(QStringLiteral("select count(*) from Clinical_Area..tbEarCareChargePrint"));
        int sent = 0;
        QString failedAt;
        session().gConnection->setObserver([&](const QString &statement, const QVariantList &) {
            // The count goes on rising after the fault, so it equals k only once and whatever is
            // sent while the save backs out goes through.
            if (++sent == k) {
                failedAt = statement;
                throw DbError(DbError::Statement, QStringLiteral("injected fault"));
            }
        });
        frmReportviewer::modalHook() = [](frmReportviewer *) {};
        QTest::mouseClick(desk.w->cmdPrint, Qt::LeftButton);
        // The observer refers to local variables and would also see the test's own queries below,
        // so it is taken off first.
        session().gConnection->setObserver({});
        // Shows that the save really reached statement k. With fewer statements than rows, the
        // last rows would otherwise pass without any fault.
        QVERIFY(!failedAt.isEmpty());
        QCOMPARE(desk.boxes.count(), 1);
        // Faults 1 to 5 fall in the department checks, before the number is taken, and show the
        // bare error. From 6 on the save itself has begun and the message says that nothing was
        // saved.
        QVERIFY2(desk.boxes.last().startsWith(k <= 5 ? QStringLiteral("injected fault") : QStringLiteral("Nothing was saved: injected fault")),
                 qPrintable(desk.boxes.last()));
        QVERIFY(desk.w->isVisible());
        QVERIFY(desk.w->hasUnsavedWork());
        QCOMPARE(desk.count(kCounter), 1024);
        QCOMPARE(desk.count(QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges")), allLines);
        QCOMPARE(desk.count(QStringLiteral("select count(*) from Clinical_Area..tbEarCareChargePrint")), buffer);
        QVERIFY(!session().gConnection->inTransaction());
        QCOMPARE(desk.cell(5, 3), QStringLiteral("EMERGENCY ROOM FEE"));

        desk.boxes.clear();
        QTest::mouseClick(desk.w->cmdPrint, Qt::LeftButton);
        QCOMPARE(desk.boxes.texts(), QStringList());
        // The second attempt gets H1024C again, so the failed one used up no number.
        QCOMPARE(desk.count(kLines, {QStringLiteral("H1024C")}), 5);
        QCOMPARE(desk.count(kCounter), 1025);
    }

    // Another desk writes the counter between this desk's read and its write: nothing is
    // stored and the cashier is told.
    void secondDeskTakesTheNumber()
    {
        ChargeDesk desk;
        typeFiveLines(desk);
        bool other = false;
        auto c = session().gConnection;
        c->setObserver([&](const QString &statement, const QVariantList &) {
            if (!other && statement.startsWith(QStringLiteral("update Clinical_Area..tbEarCareChargeSlip"))) {
                // The flag is set before the inner update, which begins with the same text as the
                // statement being watched. Set afterwards, it could let the observer start itself
                // again.
                other = true;
                // This desk has read 1024 by now; the counter moves to 1025 before its own write
                // goes out.
                c->execute(QStringLiteral("update Clinical_Area..tbEarCareChargeSlip set ChargeSlip = ChargeSlip + 1"));
            }
        });
        QTest::mouseClick(desk.w->cmdPrint, Qt::LeftButton);
        c->setObserver({});
        QVERIFY(other);
        QVERIFY2(desk.boxes.last().startsWith(QStringLiteral("Another desk took number 1024")),
                 qPrintable(desk.boxes.last()));
        QCOMPARE(desk.count(kLines, {QStringLiteral("H1024C")}), 0);
        // The save must not quietly go on under the next number either, so H1025C is looked for as
        // well.
        QCOMPARE(desk.count(QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges where RefNum = 'H1025C'")), 0);
        QVERIFY(desk.w->isVisible());
    }

    void counterWithoutItsRow()
    {
        ChargeDesk desk;
        typeFiveLines(desk);
        session().gConnection->execute(QStringLiteral("delete from Clinical_Area..tbEarCareChargeSlip"));
        QTest::mouseClick(desk.w->cmdPrint, Qt::LeftButton);
        // The counter take itself now refuses a table without its row.
        QVERIFY2(desk.boxes.last().contains(QStringLiteral("holds 0 rows instead of one")), qPrintable(desk.boxes.last()));
        // Looks for any slip of the usual H...C form, whatever its number, apart from two that are
        // left out by name.
        QCOMPARE(desk.count(QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges where RefNum like 'H%C' "
                                           "and RefNum not in ('H1021C', 'H1022C')")),
                 0);
        QVERIFY(desk.w->isVisible());
    }

    // Printing fails after the lines were committed: they are stored once, the cashier is
    // told the slip number, and the window goes so that they cannot be stored again.
    void printFailureAfterCommitStoresOnce()
    {
        ChargeDesk desk;
        typeFiveLines(desk);
        // With the report's layout file gone, the save itself can still succeed and only the
        // printing fails.
        QFile::remove(desk.sb.appFolder() + QStringLiteral("/Reports/Charge_Slip.RPT"));
        QPointer<frmPostCharges> w = desk.w;
        bool viewerShown = false;
        frmReportviewer::modalHook() = [&](frmReportviewer *) { viewerShown = true; };
        QTest::mouseClick(desk.w->cmdPrint, Qt::LeftButton);
        QVERIFY(!viewerShown);
        QCOMPARE(desk.boxes.count(), 1);
        // Only the start is compared, because the rest is the reason the printing failed.
        QVERIFY2(desk.boxes.last().startsWith(QStringLiteral("Saved as H1024C; the slip was not printed: ")),
                 qPrintable(desk.boxes.last()));
        QCOMPARE(desk.count(kLines, {QStringLiteral("H1024C")}), 5);
        QCOMPARE(desk.count(kCounter), 1025);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    // A line that would be stored wrong is refused before any number is taken.
    void badLinesRefusedBeforeTheNumber_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown department") << 1 << "QQ" << "Line 2: \"QQ\" is not a department.";
        QTest::newRow("negative amount") << 6 << "-780.00" << "Line 2: " + ChargeGridEditor::negativeMessage();
        QTest::newRow("quantity 1.2.3") << 4 << "1.2.3" << "Line 2: " + ChargeGridEditor::badQuantityMessage();
        QTest::newRow("amount not a number") << 6 << "12x" << "Line 2: The amount is not a number.";
        QTest::newRow("repeated line") << 2 << "HC001" << "Line 2 charges the same item as an earlier line.";
    }
    void badLinesRefusedBeforeTheNumber()
    {
        QFETCH(int, col);
        QFETCH(QString, value);
        QFETCH(QString, message);
        ChargeDesk desk;
        typeFiveLines(desk);
        // Written straight into the grid, the value skips the checks made while typing, so it is
        // the save's own check that has to catch it.
        desk.grid()->setTextMatrix(2, col, value);
        QTest::mouseClick(desk.w->cmdPrint, Qt::LeftButton);
        QVERIFY2(desk.boxes.last().startsWith(message), qPrintable(desk.boxes.last()));
        QCOMPARE(desk.count(kCounter), 1024);
        // The cursor is left on the refused line, so the cashier can correct it at once.
        QCOMPARE(desk.row(), 2);
        QVERIFY(desk.w->isVisible());
    }

    // A department the validation refused stays typed on its line, and the save refuses it.
    void refusedDepartmentIsNotStored()
    {
        ChargeDesk desk;
        desk.put(QStringLiteral("ZZZ"));
        QCOMPARE(desk.boxes.last(), QStringLiteral("Item does not exists."));
        QCOMPARE(desk.cell(1, 1), QStringLiteral("ZZZ"));
        // The cursor stays in the department column instead of moving on to the item.
        QCOMPARE(desk.col(), 1);
        QVERIFY(!desk.w->SaveCharges());
        QVERIFY(desk.boxes.last().startsWith(QStringLiteral("Line 1: \"ZZZ\" is not a department.")));
        QCOMPARE(desk.count(kCounter), 1024);
    }

    // The two ways of naming the requesting doctor, and "0".
    void requestingDoctor()
    {
        ChargeDesk desk;
        desk.w->txtDocID->setFocus();
        QTest::keyClicks(desk.w->txtDocID, QStringLiteral("D002"));
        QTest::keyClick(desk.w->txtDocID, Qt::Key_Return);
        QCOMPARE(desk.w->txtRequestingDoc->text(), QStringLiteral("DR. CECILIA BELTRAN"));
        QVERIFY(!desk.w->txtDocID->hasFocus());   // moved on
        desk.w->txtDocID->setText(QStringLiteral("D003"));
        // The button reads the same code box as the Return key, but the name it fills in is
        // written in another form, so the two expected texts are not interchangeable.
        QTest::mouseClick(desk.w->Command2, Qt::LeftButton);
        QCOMPARE(desk.w->txtRequestingDoc->text(), QStringLiteral("DR. CABRERA,MANUEL DE GUZMAN"));
        QCOMPARE(desk.w->txtDocID->text(), QStringLiteral("D003"));
        // Nothing chosen: both boxes stay.
        desk.w->txtDocID->setText(QStringLiteral("NOBODY"));
        QTest::mouseClick(desk.w->Command2, Qt::LeftButton);
        QCOMPARE(desk.w->txtRequestingDoc->text(), QStringLiteral("DR. CABRERA,MANUEL DE GUZMAN"));

        int sent = 0;
        session().gConnection->setObserver([&](const QString &, const QVariantList &) { ++sent; });
        desk.w->txtDocID->setText(QStringLiteral("0"));
        desk.w->txtDocID->setFocus();
        QTest::keyClick(desk.w->txtDocID, Qt::Key_Return);
        session().gConnection->setObserver({});
        // A code of 0 sends no query at all; the focus just moves to the doctor box for a name to
        // be typed.
        QCOMPARE(sent, 0);
        QVERIFY(desk.w->txtDoctor->hasFocus());
    }

    // Before a patient is chosen the buttons cannot be pressed; the grid can be typed into.
    void buttonsWaitForAPatient()
    {
        // Only the bare sandbox is set up, without ChargeDesk, so the window opens with no patient
        // in it.
        TestSandbox sb;
        TestSupport::useSandbox(sb);
        auto *w = session().window<frmPostCharges>();
        w->show();
        QVERIFY(!w->Frame4->isEnabled());
        QVERIFY(w->Frame2->isEnabled());
        // Filling in the first name is enough to enable the buttons.
        w->txtFirstName->setText(QStringLiteral("JUAN"));
        QVERIFY(w->Frame4->isEnabled());
        // The session is reset while the sandbox still exists.
        session().reset();
    }

    // A nursing request taken over: its lines in the grid, its doctor as the requesting
    // one, and no earlier patient's admitting doctor left behind.
    void requestTakenOver()
    {
        ChargeDesk desk;
        RecordSet lines;
        lines.setColumns({QStringLiteral("Dept"), QStringLiteral("Code"), QStringLiteral("Particular"),
                          QStringLiteral("Qty"), QStringLiteral("Price"), QStringLiteral("Amount")});
        // The values follow the order of the columns set above, and each row is enclosed by
        // beginRow and endRow.
        for (const QStringList &l : {QStringList{"HC", "HC001", "HEMODIALYSIS SESSION", "1", "2800.00", "2800.00"},
                                     QStringList{"HC", "HC005", "CATHETER CARE / DRESSING", "1", "340.00", "340.00"}}) {
            lines.beginRow();
            for (const QString &v : l)
                lines.appendText(v);
            lines.endRow();
        }
        PatientContext p = desk.w->patient();
        // The patient is copied from the window with the admitting doctor emptied. The doctor box
        // must then show a single blank, not the name it held before.
        p.admittingDoctor.clear();
        p.requestNumber = QStringLiteral("NR-77");
        desk.w->takeRequest(p, QStringLiteral("D004"), QStringLiteral("DR. LILIA DE GUZMAN"), lines);
        QCOMPARE(desk.w->txtDoctor->text(), QStringLiteral(" "));
        QCOMPARE(desk.w->txtDocID->text(), QStringLiteral("D004"));
        QCOMPARE(desk.w->patient().requestNumber, QStringLiteral("NR-77"));
        QCOMPARE(desk.cell(2, 2), QStringLiteral("HC005"));
        // The line after the two taken over is blank, yet the grid still has 9 rows, so there is
        // room to add more charges.
        QCOMPARE(desk.cell(3, 1), QString());
        QCOMPARE(desk.grid()->Rows(), 9);
        // 2800.00 and 340.00, so the total is brought up to date by the takeover itself.
        QCOMPARE(desk.w->txtTAmount->text(), QStringLiteral("3140.00"));
    }
};

// Supplies main with the application object that the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_charges_posting)
#include "tst_charges_posting.moc"
