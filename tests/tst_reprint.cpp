// The charge-slip reprint: the admission validated, its charge lines listed, one slip's
// lines copied into the print buffer and printed, driven with keys and clicks against a
// fresh sandbox.

#include "TestSupport.h"

#include "charges/frmReprint.h"
#include "patients/frmWalkInUpdate.h"
#include "shell/frmMain.h"
#include "components/clsPatientSearch.h"
#include "patients/frmRegisteredOPD.h"
#include "platform/db/RecordSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"
#include "reports/frmReportviewer.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Each test declares a Desk first and its window after it, so the window is destroyed before the
// sandbox and the viewer hook it works with. The viewer hook answers every slip by itself: it
// records what the report and the buffer hold, then closes the viewer, so a test can click "Print"
// and go straight on to compare.
struct Desk
{
    TestSandbox sb;
    MessageBoxHook boxes;
    int printed = 0;
    QStringList parameters;       // the slip's values as the report prints them
    QString title;
    bool rowsKept = false;        // the slip's rows were read before the viewer opened
    RecordSet bufferWhileShown;   // what the buffer held while the slip was shown
    Desk()
    {
        // The sandbox has to come first: the lines below use session().gConnection and the
        // sandbox's program folder.
        TestSupport::useSandbox(sb);
        session().gPatientSearch = std::make_shared<clsPatientSearch>();
        session().gPatientSearch->InitConnection(session().gConnection, QString());
        // QFile::copy does not create missing folders, so the Reports folder must exist before the
        // template is copied into it.
        QDir().mkpath(sb.appFolder() + QStringLiteral("/Reports"));
        QFile::copy(QStringLiteral(TALVENKEL_BINARY_DIR "/Reports/Charge_Slip.RPT"),
                    sb.appFolder() + QStringLiteral("/Reports/Charge_Slip.RPT"));
        // Runs with the viewer in hand while session().gReport is still set; the values are copied
        // out here because the report may be gone once the print returns. parameters is cleared
        // each time and so describes the latest slip, while printed counts them all. Without the
        // reject() the test would wait on a window nobody closes.
        frmReportviewer::modalHook() = [this](frmReportviewer *v) {
            ++printed;
            title = v->windowTitle();
            parameters.clear();
            for (const auto &p : session().gReport->ParameterFields())
                parameters << p->displayText();
            bufferWhileShown = buffer();
            rowsKept = session().gReport->rowsKept();
            v->reject();
        };
        // Ten lines on three slips of admission 261003: the slip H2002C has three lines,
        // one of them a quantity of 1.5 and one with quantity and amount 0.
        const char *lines[][6] = {
            {"H2001C", "2026-12-12 10:00:00", "HC", "HC001", "1", "2500"},
            {"H2001C", "2026-12-12 10:00:01", "HC", "HC003", "1", "370"},
            {"H2001C", "2026-12-12 10:00:02", "MD", "D003", "0", "1500"},
            {"H2002C", "2026-12-13 14:05:00", "HB", "M0103", "1.5", "675"},
            {"H2001C", "2026-12-12 10:00:03", "HD", "S5201", "1", "1850"},
            {"H2002C", "2026-12-13 14:05:01", "HC", "HC002", "0", "0"},
            {"H2003C", "2026-12-14 09:00:00", "HC", "HC001", "1", "2500"},
            {"H2002C", "2026-12-13 14:05:02", "HD", "S5202", "2", "900.5"},
            {"H2003C", "2026-12-14 09:00:01", "HC", "HC003", "1", "370"},
            {"H2003C", "2026-12-14 09:00:02", "HD", "S5201", "1", "1850"},
        };
        // The slips are inserted interleaved: the lines of H2002C go in fourth, sixth and eighth,
        // with lines of H2001C and H2003C between them. A reprint must therefore pick lines by
        // slip number and cannot count on a slip's lines having been stored together.
        for (const auto &l : lines)
            addCharge(QStringLiteral("261003"), l[0], l[1], l[2], l[3], l[4], l[5]);
    }
    // The hook's lambda holds this Desk's address, so it must not outlive it.
    ~Desk() { frmReportviewer::modalHook() = {}; }
    Connection &db() { return *session().gConnection; }
    // Quantity and amount are turned into numbers before they are bound, so "0" is stored as a
    // zero and not as a Null. The values are bound in the order of the question marks, which puts
    // ref after the quantity although it is the second argument. The description is built from the
    // item: M0103 gives "LINE M0103", the text the buffer test looks for.
    void addCharge(const QString &id, const char *ref, const char *when, const char *dept, const char *item, const char *qty,
                   const char *amount)
    {
        db().execute(QStringLiteral("INSERT INTO Clinical_Area.tbEarCareCharges (HospNum, IdNum, TransDate, RevenueID, TransType, ItemID, "
                                    "Quantity, RefNum, Amount, UserID, Description) VALUES ('', ?, ?, ?, 'D', ?, ?, ?, ?, '1002', ?)"),
                     {id, QLatin1String(when), QLatin1String(dept), QLatin1String(item), QString::fromLatin1(qty).toDouble(),
                      QLatin1String(ref), QString::fromLatin1(amount).toDouble(), QStringLiteral("LINE ") + QLatin1String(item)});
    }
    // The order by LineNo is what lets the tests address the buffer's rows by index.
    RecordSet buffer()
    {
        return db().execute(QStringLiteral("SELECT Code, Particular, Quantity, Amount, Department, Flag "
                                           "FROM Clinical_Area.tbEarCareChargePrint ORDER BY LineNo"));
    }
};

using TestSupport::onModal;

// Type 0 is the in-patient entry and 1 the out-patient one. The type is set before Return is
// pressed, since the key starts the lookup and the number is looked up under the type chosen then.
void lookUp(frmReprint &w, int type, const QString &number)
{
    w.cmbPatientCode->setCurrentIndex(type);
    w.txtIDNum->setText(number);
    QTest::keyClick(w.txtIDNum, Qt::Key_Return);
}

// Counts from zero and skips row 0, the headers. nth goes down only on a matching row, because &&
// stops at a different slip: with nth = 1 the first match compares 1 with 0 and leaves 0, and the
// second match is returned. With too few matches the result is -1, which callers do not test for.
int rowOf(FlexGrid *g, const QString &ref, int nth)
{
    for (int r = 1; r < g->Rows(); ++r)
        if (g->TextMatrix(r, 1) == ref && nth-- == 0)
            return r;
    return -1;
}
} // namespace

class tst_reprint : public QObject
{
    Q_OBJECT
private slots:
    void patientCodeKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("o") << int(Qt::Key_O) << QStringLiteral("Outpatient");
        QTest::newRow("i") << int(Qt::Key_I) << QStringLiteral("Inpatient");
        // Enter must keep the entry the test has set, which is "Outpatient"; the letter "i" must
        // change it.
        QTest::newRow("Enter") << int(Qt::Key_Return) << QStringLiteral("Outpatient");
    }
    void patientCodeKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, chosen);
        Desk d;
        frmReprint w;
        w.show();
        // Without an active window QApplication::focusWidget() could be null, and the focus check
        // below would fail for a reason unrelated to the keys.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.cmbPatientCode->currentText(), QStringLiteral("Inpatient"));
        QVERIFY(!w.cmdPrint->isEnabled());
        // Moves away from the "Inpatient" the window opens with, so the "i" row has a change to
        // make and the Enter row shows that the choice is kept and not reset.
        w.cmbPatientCode->setCurrentIndex(1);
        w.cmbPatientCode->setFocus();
        QTest::keyClick(w.cmbPatientCode, Qt::Key(key));
        QCOMPARE(w.cmbPatientCode->currentText(), chosen);
        // Any of the three keys also moves on to the number field, so the desk can type the number
        // at once.
        QCOMPARE(QApplication::focusWidget(), w.txtIDNum);
        QTest::keyClicks(w.txtIDNum, QStringLiteral("ab"));
        QCOMPARE(w.txtIDNum->text(), QStringLiteral("AB"));
    }

    // A slip of three lines among ten: exactly its lines, in grid order, as listed, and
    // the slip printed once with the reprint's values.
    void reprintsOneSlip()
    {
        Desk d;
        frmReprint w;
        w.show();
        lookUp(w, 0, QStringLiteral("261003"));
        QCOMPARE(w.txtHospNum->text(), QStringLiteral("100204"));
        QCOMPARE(w.txtLastName->text(), QStringLiteral("SANTIAGO"));
        // The header row and the ten charge lines.
        QCOMPARE(w.grdTable->Rows(), 11);
        const QStringList headers{"REF. #", "DATE", "CODE", "DESCRIPTION", "QTY", "AMOUNT", "ENCODER", "REVENUEID"};
        for (int c = 0; c < headers.size(); ++c)
            QCOMPARE(w.grdTable->TextMatrix(0, c + 1), headers.at(c));
        const int first = rowOf(w.grdTable, QStringLiteral("H2002C"), 0);
        // The stored 14:05:00 is listed on the twelve-hour clock without its seconds. The amount
        // 675 gains two decimals, while the quantity keeps the form it was stored in.
        QCOMPARE(w.grdTable->TextMatrix(first, 2), QStringLiteral("12/13/2026 02:05PM"));
        QCOMPARE(w.grdTable->TextMatrix(first, 5), QStringLiteral("1.5"));   // as stored
        QCOMPARE(w.grdTable->TextMatrix(first, 6), QStringLiteral("675.00"));
        // The slip's second line has quantity 0 and amount 0; both are listed as blanks, not as
        // "0" or "0.00".
        const int zero = rowOf(w.grdTable, QStringLiteral("H2002C"), 1);
        QVERIFY(w.grdTable->TextMatrix(zero, 5).isEmpty());
        QVERIFY(w.grdTable->TextMatrix(zero, 6).isEmpty());
        QCOMPARE(w.grdTable->TextMatrix(zero, 7), QStringLiteral("1002"));

        // The chosen row is the middle one of the slip's three, so printing has to gather the
        // lines above and below it as well.
        w.grdTable->setRow(zero);
        QVERIFY(w.cmdPrint->isEnabled());
        w.cmdPrint->click();
        QCOMPARE(d.printed, 1);
        QCOMPARE(d.title, QStringLiteral("Print ChargeSlip"));
        // Printing takes these three from the chosen row; the date loses its time of day, so
        // 12/13/2026 02:05PM becomes 12/13/2026.
        QCOMPARE(w.mRefNum, QStringLiteral("H2002C"));
        QCOMPARE(w.mChargeDate, QStringLiteral("12/13/2026"));
        QCOMPARE(w.mEncoder, QStringLiteral("1002"));
        // The slip's second value is the day of the reprint, not the day of the charge, which is
        // 12/13/2026.
        const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
        QCOMPARE(d.parameters.mid(0, 6), (QStringList{"H2002C", today, "SANTIAGO, ELENA CRUZ", "261003", "100204", "305"}));
        // The value at index 6 is left out of both comparisons.
        QCOMPARE(d.parameters.mid(7, 2), (QStringList{"MAXICARE", "HEMODIALYSIS"}));
        const RecordSet b = d.buffer();
        QCOMPARE(b.RecordCount(), 3);
        QCOMPARE(d.bufferWhileShown.RecordCount(), 3);
        QVERIFY(d.rowsKept);
        // The buffer's code is the department followed by the item: HB and M0103 give HBM0103, HC
        // and HC002 give HCHC002. The Department column still carries HB by itself.
        const QStringList codes{b.value(0, QStringLiteral("Code")), b.value(1, QStringLiteral("Code")), b.value(2, QStringLiteral("Code"))};
        QCOMPARE(codes, (QStringList{"HBM0103", "HCHC002", "HDS5202"}));
        QCOMPARE(b.value(0, QStringLiteral("Quantity")), QStringLiteral("1.5"));
        QCOMPARE(b.value(0, QStringLiteral("Department")), QStringLiteral("HB"));
        QCOMPARE(b.value(0, QStringLiteral("Particular")), QStringLiteral("LINE M0103"));
        // The zero line is copied as the grid lists it, with blanks; the next line's 900.5
        // likewise arrives as 900.50.
        QCOMPARE(b.value(1, QStringLiteral("Quantity")), QString());
        QCOMPARE(b.value(1, QStringLiteral("Amount")), QString());
        QCOMPARE(b.value(2, QStringLiteral("Amount")), QStringLiteral("900.50"));
        QCOMPARE(b.value(2, QStringLiteral("Flag")), QStringLiteral("K"));
        QCOMPARE(d.boxes.count(), 0);
        QVERIFY(w.isVisible());
    }

    // A failed lookup empties the list and disables "Print": the earlier patient's slip is
    // never printed under the newly typed number.
    void failedLookupForgetsThePatient_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("number");
        QTest::newRow("in-patient") << 0 << QStringLiteral("999999");
        QTest::newRow("out-patient") << 1 << QStringLiteral("999999B");
    }
    void failedLookupForgetsThePatient()
    {
        QFETCH(int, type);
        QFETCH(QString, number);
        Desk d;
        frmReprint w;
        w.show();
        lookUp(w, 0, QStringLiteral("261003"));
        // Shows that "Print" was enabled for the first patient, so finding it disabled further
        // down proves that the failed lookup did it.
        QVERIFY(w.cmdPrint->isEnabled());
        // Set up before the lookup, because the modal list holds up lookUp() until something
        // closes it.
        onModal([](QWidget *m) { m->close(); });   // the out-patient list, closed without a choice
        lookUp(w, type, number);
        // An emptied list keeps the header and one blank row.
        QCOMPARE(w.grdTable->Rows(), 2);
        QVERIFY(w.grdTable->TextMatrix(1, 1).isEmpty());
        QVERIFY(w.txtHospNum->text().isEmpty());
        QVERIFY(w.txtLastName->text().isEmpty());
        QVERIFY(!w.cmdPrint->isEnabled());
        // Choosing a row enables nothing here, since the blank row carries no slip number.
        w.grdTable->setRow(1);
        QVERIFY(!w.cmdPrint->isEnabled());
        // A double-click and PrintChosen() both reach printing without the button, so a disabled
        // "Print" is not enough: each has to refuse the blank row itself.
        const QRect r = w.grdTable->visualRect(w.grdTable->model()->index(0, 0));
        QTest::mouseDClick(w.grdTable->viewport(), Qt::LeftButton, {}, r.center());
        w.PrintChosen();
        QCOMPARE(d.printed, 0);
    }

    // Fewer lines than the earlier patient: one row more than the new lines; none at all:
    // "Print" disabled over emptied rows.
    void listFollowsThePatient()
    {
        Desk d;
        frmReprint w;
        w.show();
        lookUp(w, 0, QStringLiteral("261003"));
        lookUp(w, 0, QStringLiteral("261001"));
        // The header and the three lines of 261001; rows left over from the ten lines of 261003
        // would make it 11.
        QCOMPARE(w.grdTable->Rows(), 4);
        QCOMPARE(w.grdTable->TextMatrix(1, 1), QStringLiteral("H1021C"));
        QCOMPARE(w.grdTable->TextMatrix(2, 5), QString());   // a Null quantity reads as none
        // This admission is found but has no charges. Unlike after a failed lookup the name is
        // filled in, yet there is still nothing to print.
        lookUp(w, 0, QStringLiteral("261004"));
        QCOMPARE(w.txtLastName->text(), QStringLiteral("REYES"));
        QVERIFY(!w.cmdPrint->isEnabled());
        QVERIFY(w.grdTable->TextMatrix(1, 1).isEmpty());
    }

    void outPatientSlip()
    {
        Desk d;
        // Added before the lookup, which is when the list is read.
        d.addCharge(QStringLiteral("260502B"), "H3001C", "2026-12-18 09:00:00", "HC", "HC001", "1", "2500");
        frmReprint w;
        w.show();
        lookUp(w, 1, QStringLiteral("260502B"));
        QCOMPARE(w.txtLastName->text(), QStringLiteral("AQUINO"));
        // The room and the name are set by the lookup, before anything is printed. An out-patient
        // gets the fixed text "OPD" for the room, and the name shows no trailing blank when there
        // is no middle name.
        QCOMPARE(w.mRoom, QStringLiteral("OPD"));
        QCOMPARE(w.mPatientName, QStringLiteral("AQUINO, TERESITA"));
        QCOMPARE(w.grdTable->Rows(), 2);
        const QRect r = w.grdTable->visualRect(w.grdTable->model()->index(0, 0));
        // Prints without the button being touched; the slip then carries the number with its
        // letter.
        QTest::mouseDClick(w.grdTable->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(d.printed, 1);
        QCOMPARE(d.parameters.at(3), QStringLiteral("260502B"));
        QCOMPARE(d.parameters.at(5), QStringLiteral("OPD"));
        QCOMPARE(d.parameters.at(7), QStringLiteral("PHILHEALTH"));
    }

    // The buffer is filled and the slip opened in one transaction: a slip that cannot be
    // opened leaves the buffer as it was.
    void failedPrintLeavesTheBuffer()
    {
        Desk d;
        // Starts from an empty buffer, so the one row added next is known to be all it holds.
        d.db().execute(QStringLiteral("DELETE FROM Clinical_Area.tbEarCareChargePrint"));
        d.db().callProcedure(QStringLiteral("Clinical_Area..spEarCare_SaveChargePrint"),
                             {"HC001", "2500.00", "1", "HC", "ANOTHER DESK'S LINE", "O"});
        // With the template gone the slip cannot be opened, and whatever was done to the buffer
        // for it has to be rolled back.
        QFile::remove(d.sb.appFolder() + QStringLiteral("/Reports/Charge_Slip.RPT"));
        frmReprint w;
        w.show();
        lookUp(w, 0, QStringLiteral("261003"));
        w.grdTable->setRow(1);
        w.cmdPrint->click();
        QCOMPARE(d.printed, 0);
        QCOMPARE(d.boxes.count(), 1);
        QCOMPARE(d.boxes.shown().last().icon, MessageBox::Critical);
        const RecordSet b = d.buffer();
        // The count and the text are both needed: the count would show lines of the failed slip
        // left behind, the text shows that the surviving row is the other desk's.
        QCOMPARE(b.RecordCount(), 1);
        QCOMPARE(b.value(0, QStringLiteral("Particular")), QStringLiteral("ANOTHER DESK'S LINE"));
        // A transaction left open here would take the next statements on this connection into it.
        QVERIFY(!d.db().inTransaction());
    }

    // The two operations no control invokes: the employee's name, and the slip printed
    // with the second form straight to the printer, its tables read from REPORTS.
    void directPrintAndEmployeeName()
    {
        Desk d;
        frmReprint w;
        // An unknown user gives an empty name and no message.
        QCOMPARE(w.GetEmployeeName(QStringLiteral("no such user")), QString());
        // The user is read from the sandbox, so the expected "last name, first name" follows the
        // data and is not fixed in the test.
        const RecordSet user = d.db().execute(QStringLiteral("SELECT EmployeeID, LastName, FirstName FROM PASSWORD..tbPasswordMain LIMIT 1"));
        const QString issuer = user.value(0, QStringLiteral("LastName")) + QStringLiteral(", ") + user.value(0, QStringLiteral("FirstName"));
        QCOMPARE(w.GetEmployeeName(user.value(0, QStringLiteral("EmployeeID"))), issuer);
        // Done before the lookup, so the list's encoder column holds an employee number that has a
        // name; that name is expected as the form's Issuer.
        d.db().execute(QStringLiteral("UPDATE Clinical_Area.tbEarCareCharges SET UserID = ? WHERE RefNum = 'H2002C'"),
                       {user.value(0, QStringLiteral("EmployeeID"))});

        // The second form lies in the program's folder itself, not under Reports. Its table is
        // written here with a Clinical_Area location, so finding REPORTS at the end proves that
        // printing moved it. The order of its parameters is the order of the values compared
        // below.
        QFile form(d.sb.appFolder() + QStringLiteral("/ChargeSlip.rpt"));
        QVERIFY(form.open(QIODevice::WriteOnly));
        form.write(R"({ "title": "Charge Slip Form",
  "page": { "size": "half-letter", "margin_mm": 8, "font": "DejaVu Sans", "font_pt": 8.5 },
  "parameters": [ { "name": "Title", "type": "text" }, { "name": "patient", "type": "text" },
                  { "name": "Company", "type": "text" }, { "name": "AdmNo", "type": "text" },
                  { "name": "Issuer", "type": "text" }, { "name": "Remarks", "type": "text" },
                  { "name": "ChargeDate", "type": "date" }, { "name": "Other", "type": "text" } ],
  "tables": [ { "name": "Info", "location": "Clinical_Area.dbo.tbReportInfo" } ],
  "rows": { "query": "SELECT Name, Value FROM {table:Info}" } }
---
<!-- section detail -->
{{Name}}
)");
        // Closing writes out what is still buffered; the form must be complete on disk before it
        // is opened for printing.
        form.close();
        session().gDeptDesc = QStringLiteral("Hemodialysis");
        const QString pdf = d.sb.appFolder() + QStringLiteral("/direct.pdf");
        QStringList printed;
        QString location;
        // Sends the output to a PDF file, so no printer is needed, and reads the report's values
        // and table location while it is still open; session().gReport is empty by the time the
        // call returns.
        ReportViewer::printerSetup() = [&](QPrinter &p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            for (const auto &par : session().gReport->ParameterFields())
                printed << par->displayText();
            location = session().gReport->Tables().front()->Location();
        };
        w.show();
        lookUp(w, 0, QStringLiteral("261003"));
        w.grdTable->setRow(rowOf(w.grdTable, QStringLiteral("H2002C"), 0));
        // These are normally filled when a chosen row is printed. The operation is called directly
        // here, so the test sets them; the patient's name and company come from the lookup.
        w.mRefNum = QStringLiteral("H2002C");
        w.mChargeDate = QStringLiteral("12/13/2026");
        w.mEncoder = w.grdTable->TextMatrix(w.grdTable->Row(), 7);
        w.PrintChargeSlipDirect();
        // The lambda refers to this test's local variables and must be removed before they go out
        // of scope.
        ReportViewer::printerSetup() = {};
        QCOMPARE(d.printed, 1);   // the slip itself, through the viewer
        QCOMPARE(d.buffer().RecordCount(), 3);
        // The title is the department's description in capitals, then " CC NO. " and the slip
        // number: "Hemodialysis" and H2002C give "HEMODIALYSIS CC NO. H2002C".
        QCOMPARE(printed, (QStringList{"HEMODIALYSIS CC NO. H2002C", "SANTIAGO, ELENA CRUZ", "MAXICARE", "261003", issuer, "/",
                                       "12/13/2026", QString()}));
        QVERIFY(location.startsWith(QLatin1String("REPORTS.")));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(!session().gReport);
        QCOMPARE(d.boxes.count(), 0);
    }

    // How the main window reaches the two windows no control of it opens: the disabled
    // "Charge Slip Duplicate" item's action, and the walk-in correction's operation.
    void reachedFromTheMainWindow()
    {
        Desk d;
        frmMain m;
        m.show();
        QVERIFY(!m.mnuDuplicate->isEnabled());
        QCOMPARE(m.mnuDuplicate->text().remove(QLatin1Char('&')), QStringLiteral("Charge Slip Duplicate"));
        // Called directly because triggering a disabled QAction does nothing.
        m.mnuDuplicate_Click();
        QVERIFY(session().existing<frmReprint>());
        QVERIFY(session().existing<frmReprint>()->isVisible());
        bool correction = false;
        // Prepared before the call, as the correction window is modal. Its type is noted before it
        // is closed, and any other window would leave correction false.
        onModal([&correction](QWidget *w) {
            correction = qobject_cast<frmWalkInUpdate *>(w) != nullptr;
            w->close();
        });
        m.showWalkInUpdate();
        QVERIFY(correction);
        session().reset();
    }
};

QTEST_MAIN(tst_reprint)
#include "tst_reprint.moc"
