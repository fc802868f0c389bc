// The management reports as the desk prints them: the date-range window with its range
// check, titles, templates and parameters; the day boundaries and exact totals of the
// range reports against the sandbox; the census (by name and by station, with the group
// tree); the ledger's values; and a report that fails.

#include "ShellFixture.h"

#include "platform/report/Report.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportViewer.h"
#include "platform/text/Amount.h"
#include "reports/frmCensus.h"
#include "reports/frmReportRange.h"
#include "patients/frmLedger.h"
#include "reports/frmReport.h"
#include "reports/frmReportviewer.h"
#include "reports/modReport.h"
#include "shell/modMain.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace ShellFixture;

namespace {
void copyTemplates(const QString &appFolder)
{
    QDir().mkpath(appFolder + QStringLiteral("/Reports"));
    const QString from = QStringLiteral(TALVENKEL_BINARY_DIR "/Reports");
    for (const QString &f : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + f, appFolder + QStringLiteral("/Reports/") + f);
}

// What the viewer was handed when a report was shown.
struct Shown
{
    QString title, path, file;
    QStringList values;   // each parameter field's value as printed, in the template's order
    QStringList lines;    // the report's sections as laid out
    int pages = 0;
};

// The census's report window, wherever the frame put it.
frmReport *reportWindow()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *r = qobject_cast<frmReport *>(w))
            return r;
    return nullptr;
}

struct ViewerSpy
{
    QList<Shown> shown;
    ViewerSpy()
    {
        frmReportviewer::modalHook() = [this](frmReportviewer *v) {
            Shown s;
            s.title = v->windowTitle();
            const auto &r = session().gReport;
            s.path = r->openedPath();
            s.file = r->filePath();
            for (const auto &p : r->ParameterFields())
                s.values << p->displayText();
            s.lines = r->renderedFragments();
            s.pages = v->CRViewer1->pageCount();
            shown << s;
            v->reject();   // as the close box does
        };
    }
    ~ViewerSpy() { frmReportviewer::modalHook() = {}; }
};

// A desk window test on a fresh sandbox with the templates beside the program.
struct Desk
{
    TestSandbox sb;
    MessageBoxHook boxes;
    ViewerSpy viewer;
    Desk()
    {
        TestSupport::useSandbox(sb);
        copyTemplates(sb.appFolder());
        session().gHospitalName = QStringLiteral("SAN ISIDRO GENERAL HOSPITAL");
        session().gHospitalAddress = QStringLiteral("12 Rizal Avenue");
    }
    Connection &db() { return *session().gConnection; }
    // One charge ('D') or reversal ('C') line.
    void charge(const QString &when, const QString &type, const QString &dept, const QString &amount,
                const QString &kind = QStringLiteral("D"), const QString &idNum = QStringLiteral("261001"))
    {
        db().execute(QStringLiteral("INSERT INTO Clinical_Area..tbEarCareCharges (HospNum, IdNum, TransDate, RevenueID, "
                                    "TransType, ItemID, Quantity, RefNum, Amount, UserID, PatientType, Description) "
                                    "VALUES ('100201', ?, ?, ?, ?, 'X1', 1, 'H9C', ?, '1001', ?, 'TEST LINE')"),
                     {idNum, when, dept, kind, amount, type});
    }
    frmReportRange *range(int type, const QDate &start, const QDate &end)
    {
        frmReportRange *w = session().window<frmReportRange>();
        w->ReportType = qint16(type);
        w->show();
        w->dtpStartDate->setDate(start);
        w->dtpEndDate->setDate(end);
        return w;
    }
};

} // namespace

class tst_reports_management : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        session().reset();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A start after the end is refused with the window left as it was; corrected, the
    // same window prints and closes. Start = end is accepted.
    void rangeCheck()
    {
        Desk desk;
        frmReportRange *w = desk.range(6, QDate(2026, 12, 12), QDate(2026, 12, 11));
        QPointer<frmReportRange> alive(w);
        QTest::mouseClick(w->cmdView, Qt::LeftButton);
        QCOMPARE(desk.boxes.last(), QStringLiteral("End date must be greater than start date."));
        QCOMPARE(desk.boxes.shown().last().icon, MessageBox::Exclamation);
        QCOMPARE(desk.boxes.shown().last().title, QStringLiteral("TALVEN KEL"));
        QVERIFY(desk.viewer.shown.isEmpty());
        QVERIFY(alive && w->isVisible());
        QCOMPARE(w->dtpStartDate->date(), QDate(2026, 12, 12));

        w->dtpStartDate->setDate(QDate(2026, 12, 11));
        QTest::mouseClick(w->cmdView, Qt::LeftButton);
        QCOMPARE(desk.boxes.count(), 1);
        QCOMPARE(desk.viewer.shown.size(), 1);
        QCOMPARE(desk.viewer.shown[0].values.mid(0, 2), QStringList({"12/11/2026", "12/11/2026"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QVERIFY(!session().gReport);
    }

    void titlePerType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("audit") << 1 << "Audit Report";
        QTest::newRow("income, no report") << 2 << "Income Report";
        for (int t = 3; t <= 8; ++t)
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(t))) << t << "Report Date";
    }
    // The title follows the type the window was loaded with: the window is created
    // before the type is set, a later type does not retitle an open window, and a new
    // showing after a close takes the new type.
    void titlePerType()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        Desk desk;
        frmReportRange *w = session().window<frmReportRange>();
        QCOMPARE(w->windowTitle(), QStringLiteral("Report Date"));
        w->ReportType = qint16(type);
        session().showChild(w);
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->dtpStartDate->date(), QDate::currentDate());
        QCOMPARE(w->dtpEndDate->date(), QDate::currentDate());
        w->ReportType = qint16(type == 1 ? 2 : 1);
        session().showChild(w);
        QCOMPARE(w->windowTitle(), title);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmReportRange *again = session().window<frmReportRange>();
        again->ReportType = 1;
        session().showChild(again);
        QCOMPARE(again->windowTitle(), QStringLiteral("Audit Report"));
    }

    void templateAndParameters_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("title");
        const QString h = QStringLiteral("SAN ISIDRO GENERAL HOSPITAL"), a = QStringLiteral("12 Rizal Avenue");
        const QString s = QStringLiteral("12/01/2026"), e = QStringLiteral("12/31/2026");
        QTest::newRow("1 audit") << 1 << "/Reports/AuditReport.RPT" << QStringList{s, e, h, a, ""} << "Audit Report";
        QTest::newRow("3 out-patient income") << 3 << "\\Reports\\IncomeReport.RPT" << QStringList{"O", s, e, h, a}
                                              << "Out-Patient Income Report";
        QTest::newRow("4 in-patient income") << 4 << "/Reports/IncomeReport.RPT" << QStringList{"I", s, e, h, a}
                                             << "In-Patient Income Report";
        QTest::newRow("5 cash income") << 5 << "\\Reports\\IncomeReportCash.RPT" << QStringList{s, e, h, a}
                                       << "Cash Patient Income Report";
        QTest::newRow("6 statistics") << 6 << "/Reports/StatisticsReport.RPT" << QStringList{s, e, h, a}
                                      << "Monthly Statistical Report";
        QTest::newRow("7 in-patient company") << 7 << "\\Reports\\CompanyReport.RPT" << QStringList{"I", s, e, h, a}
                                              << "In-Patient Company Report";
        QTest::newRow("8 out-patient company") << 8 << "\\Reports\\CompanyReport.RPT" << QStringList{"O", s, e, h, a}
                                               << "Out-Patient Company Report";
    }
    // Each type opens its template (path as written after the program's folder) with its
    // values in order, read back from the engine's parameter fields, and prints.
    void templateAndParameters()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        QFETCH(QStringList, values);
        QFETCH(QString, title);
        Desk desk;
        desk.range(type, QDate(2026, 12, 1), QDate(2026, 12, 31))->cmdView->click();
        QCOMPARE(desk.boxes.texts(), QStringList());
        QCOMPARE(desk.viewer.shown.size(), 1);
        const Shown &s = desk.viewer.shown[0];
        QCOMPARE(s.title, title);
        QCOMPARE(s.path, session().appPath() + path);
        QVERIFY(QFileInfo(s.file).isFile());
        QCOMPARE(s.values, values);
        QVERIFY(s.pages >= 1);
    }

    // Type 2 prints nothing and closes.
    void typeTwoPrintsNothing()
    {
        Desk desk;
        QPointer<frmReportRange> w = desk.range(2, QDate(2026, 12, 1), QDate(2026, 12, 1));
        w->cmdView->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(desk.viewer.shown.isEmpty());
        QVERIFY(!w);
    }

    // The end date is the whole day: 23:59:59 on it is in, 00:00:00 the day after is out,
    // as is 23:59:59 the day before the start. A one-day range is that day.
    void dayBoundaries_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("in");
        QTest::newRow("two days") << QDate(2027, 1, 10) << QDate(2027, 1, 11)
                                  << QStringList{"01/10/2027 00:00", "01/11/2027 23:59"};
        QTest::newRow("one day") << QDate(2027, 1, 11) << QDate(2027, 1, 11) << QStringList{"01/11/2027 23:59"};
    }
    void dayBoundaries()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, in);
        Desk desk;
        desk.charge("2027-01-09 23:59:59", "I", "HC", "1.00");
        desk.charge("2027-01-10 00:00:00", "I", "HC", "10.00");
        desk.charge("2027-01-11 23:59:59", "I", "HC", "100.00");
        desk.charge("2027-01-12 00:00:00", "I", "HC", "1000.00");
        desk.range(1, start, end)->cmdView->click();
        QCOMPARE(desk.viewer.shown.size(), 1);
        QStringList printed;
        for (const QString &l : desk.viewer.shown[0].lines)
            if (l.contains(QLatin1Char('\t')))
                printed << l.section(QLatin1Char('\t'), 0, 0);
        QCOMPARE(printed, in);
    }

    // Income and company totals are charges less reversals, to the centavo, equal to the
    // database's own sum of the same rows; reversals show apart and are never added.
    void totalsNetReversals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("patientType");
        QTest::newRow("in-patient income") << 4 << "I";
        QTest::newRow("out-patient income") << 3 << "O";
        QTest::newRow("in-patient company") << 7 << "I";
        QTest::newRow("out-patient company") << 8 << "O";
    }
    void totalsNetReversals()
    {
        QFETCH(int, type);
        QFETCH(QString, patientType);
        Desk desk;
        const QString id = patientType == QLatin1String("I") ? QStringLiteral("261001") : QStringLiteral("260501B");
        // Amounts whose sum in binary floating point is not exact.
        desk.charge("2027-02-01 08:00:00", patientType, "HC", "0.10", "D", id);
        desk.charge("2027-02-01 08:00:01", patientType, "HC", "0.20", "D", id);
        desk.charge("2027-02-02 09:00:00", patientType, "HD", "1250.35", "D", id);
        desk.charge("2027-02-03 09:00:00", patientType, "HD", "250.10", "C", id);
        desk.charge("2027-02-03 10:00:00", patientType, "MD", "0.05", "D", id);
        desk.charge("2027-02-03 10:00:00", patientType == QLatin1String("I") ? "O" : "I", "HC", "999.99", "D", id);
        desk.range(type, QDate(2027, 2, 1), QDate(2027, 2, 28))->cmdView->click();
        QCOMPARE(desk.viewer.shown.size(), 1);
        const RecordSet sum = desk.db().execute(
            QStringLiteral("SELECT sum(CASE TransType WHEN 'C' THEN -round(Amount * 100) ELSE round(Amount * 100) END) "
                           "FROM Clinical_Area..tbEarCareCharges WHERE PatientType = ? AND TransDate >= '2027-02-01' "
                           "AND TransDate < '2027-03-01'"),
            {patientType});
        const Amount expected = Amount::fromCentavos(qint64(sum.value(0, 0).toDouble()));
        QCOMPARE(expected.toString(), QStringLiteral("1000.60"));
        const QString footer = desk.viewer.shown[0].lines.filter(QStringLiteral("TOTAL:")).value(0);
        QVERIFY2(footer.contains(QStringLiteral(">1250.70<")), qPrintable(footer));   // charges
        QVERIFY2(footer.contains(QStringLiteral(">250.10<")), qPrintable(footer));    // reversals
        QVERIFY2(footer.contains(QStringLiteral(">") + expected.toString() + QStringLiteral("<")), qPrintable(footer));
    }

    // The census lists every admitted in-patient, also those without a room or a station;
    // by station it groups them with a count, shows the group tree, and a click on a
    // group moves the viewer to the group's page.
    void censusByStation()
    {
        Desk desk;
        Connection &db = desk.db();
        // Enough patients on one station to push the next stations to later pages.
        for (int i = 0; i < 120; ++i)
            db.execute(QStringLiteral("INSERT INTO PATIENT_DATA..tbAdmission (IdNum, HospNum, AdmDate, RoomID) "
                                      "VALUES (?, '100201', '2026-12-01 08:00:00', '101')"),
                       {QString::number(300000 + i)});
        db.execute(QStringLiteral("INSERT INTO PATIENT_DATA..tbAdmission (IdNum, HospNum, AdmDate, RoomID) "
                                  "VALUES ('399998', '100202', '2026-12-01 08:00:00', NULL)"));
        db.execute(QStringLiteral("INSERT INTO PATIENT_DATA..tbAdmission (IdNum, HospNum, AdmDate, RoomID) "
                                  "VALUES ('399999', '100203', '2026-12-01 08:00:00', 'NOWHERE')"));
        const int admitted = int(db.execute(QStringLiteral("SELECT count(*) FROM PATIENT_DATA..tbAdmission "
                                                           "WHERE BillingDate IS NULL AND DcrDate IS NULL"))
                                     .value(0, 0)
                                     .toInt());

        frmCensus *census = session().window<frmCensus>();
        census->show();
        QVERIFY(census->optCensus[0]->isChecked());
        QTest::mouseClick(census->optCensus[1], Qt::LeftButton);
        QTest::mouseClick(census->cmdView, Qt::LeftButton);
        QCOMPARE(desk.boxes.texts(), QStringList());
        QVERIFY(!session().gReport);   // the report window holds its own report
        frmReport *report = reportWindow();
        QVERIFY(report);
        QCOMPARE(report->windowTitle(), QStringLiteral("Census Report"));
        ReportViewer *v = report->crvReport;
        v->waitForLayout();
        QVERIFY(v->groupTreeShown());
        const auto &r = v->ReportSource();
        for (const auto &t : r->Tables())
            QVERIFY2(t->Location().startsWith(QLatin1String("PATIENT_DATA.")), qPrintable(t->Location()));
        QStringList groups;
        for (const ReportGroup &g : r->groups())
            groups << g.value;
        QVERIFY2(groups.contains(QStringLiteral("(NO STATION)")), qPrintable(groups.join(',')));
        QCOMPARE(r->renderedFragments().filter(QStringLiteral("\t")).size(), admitted);
        QVERIFY(r->renderedFragments().filter(QStringLiteral("(NO ROOM)")).size() >= 1);

        // The group tree moves to a group on a later page.
        QListWidget *tree = v->groupTree();
        QCOMPARE(tree->count(), groups.size());
        int later = -1;
        for (int i = 0; i < tree->count(); ++i)
            if (tree->item(i)->data(Qt::UserRole).toInt() > 0)
                later = i;
        QVERIFY(later >= 0);
        report->resize(900, 700);
        report->show();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->item(later)).center());
        QCOMPARE(v->currentPage(), tree->item(later)->data(Qt::UserRole).toInt() + 1);
        report->close();
    }

    // The alphabetical census shows no group tree.
    void censusAlphabetical()
    {
        Desk desk;
        frmCensus *census = session().window<frmCensus>();
        census->show();
        census->cmdView->click();
        QCOMPARE(desk.boxes.texts(), QStringList());
        frmReport *report = reportWindow();
        QVERIFY(report);
        QVERIFY(!report->crvReport->groupTreeShown());
        QVERIFY(report->crvReport->ReportSource()->groups().isEmpty());
        report->close();
    }

    void ledgerValues_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("type");
        QTest::newRow("numeric") << "261001" << "I";
        QTest::newRow("numeric with blanks, sent untrimmed") << " 261001 " << "I";
        QTest::newRow("out-patient visit") << "260501B" << "O";
        QTest::newRow("empty") << "" << "O";
    }
    // The eleven values by position; the type comes from the number alone, whatever the
    // combo says.
    void ledgerValues()
    {
        QFETCH(QString, number);
        QFETCH(QString, type);
        Desk desk;
        session().gRoomID = QStringLiteral("101");
        session().gAdmissionDate = QStringLiteral("12/10/2026");
        frmLedger *w = session().window<frmLedger>();
        session().showChild(w);
        w->cmbPatientCode->setCurrentIndex(1);   // "Outpatient"
        w->txtLastName->setText(QStringLiteral("DELA CRUZ"));
        w->txtFirstName->setText(QStringLiteral("JUAN"));
        w->txtMiddleName->setText(QString());
        w->txtHospNum->setText(QStringLiteral("100201"));
        w->txtIDNum->setText(number);
        QTest::mouseClick(w->cmdView, Qt::LeftButton);
        QCOMPARE(desk.boxes.texts(), QStringList());
        QCOMPARE(desk.viewer.shown.size(), 1);
        const Shown &s = desk.viewer.shown[0];
        QCOMPARE(s.title, QStringLiteral("Patients Ledger!"));
        QCOMPARE(s.path, session().appPath() + QStringLiteral("\\Reports\\Calderwick_Ledger.rpt"));
        QCOMPARE(s.values, QStringList({type, number, "SAN ISIDRO GENERAL HOSPITAL", "DELA CRUZ, JUAN ", "100201", "101",
                                        "12/10/2026", "", "", "12 Rizal Avenue", ""}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!session().existing<frmLedger>());
    }

    // The ledger lists the admission's charges and reversals with a running balance.
    void ledgerRunningBalance()
    {
        Desk desk;
        desk.charge("2027-03-01 08:00:00", "I", "HC", "100.10", "D", "555001");
        desk.charge("2027-03-01 09:00:00", "I", "HD", "50.05", "D", "555001");
        desk.charge("2027-03-02 08:00:00", "I", "HD", "50.05", "C", "555001");
        frmLedger *w = session().window<frmLedger>();
        session().showChild(w);
        w->txtIDNum->setText(QStringLiteral("555001"));
        w->cmdView->click();
        QCOMPARE(desk.viewer.shown.size(), 1);
        QStringList balances;
        for (const QString &l : desk.viewer.shown[0].lines.filter(QStringLiteral("\t")))
            balances << l.section(QLatin1Char('\t'), -1);
        QCOMPARE(balances, QStringList({"100.10", "150.15", "100.10"}));
    }

    // A number typed by hand after a patient was picked clears what belonged to the
    // earlier patient, so the ledger does not print that patient's room and date.
    void ledgerNumberTypedAfterAPick()
    {
        Desk desk;
        frmLedger *w = session().window<frmLedger>();
        session().showChild(w);
        PatientContext picked;
        picked.lastName = QStringLiteral("DELA CRUZ");
        picked.hospitalNumber = QStringLiteral("100201");
        picked.admissionNumber = QStringLiteral("261001");
        picked.roomId = QStringLiteral("101");
        picked.admissionDate = QStringLiteral("12/10/2026");
        w->receivePatient(picked);
        // What other windows' hand-overs leave behind does not belong to this patient.
        session().gRoomID = QStringLiteral("999");
        QCOMPARE(w->ledgerValues().at(5).toString(), QStringLiteral("101"));
        QCOMPARE(w->ledgerValues().at(6).toString(), QStringLiteral("12/10/2026"));

        w->txtIDNum->setFocus();
        QTest::keyClick(w->txtIDNum, Qt::Key_End);
        QTest::keyClick(w->txtIDNum, Qt::Key_Backspace);
        QTest::keyClicks(w->txtIDNum, QStringLiteral("9"));
        const QVariantList v = w->ledgerValues();
        QCOMPARE(v.at(1).toString(), QStringLiteral("261009"));
        QCOMPARE(v.at(3).toString(), QStringLiteral(",  "));
        QCOMPARE(v.at(4).toString(), QString());
        QCOMPARE(v.at(5).toString(), QString());
        QCOMPARE(v.at(6).toString(), QString());
        // A new hand-over makes the patient whole again.
        picked.roomId = QStringLiteral("202");
        w->receivePatient(picked);
        QCOMPARE(w->ledgerValues().at(5).toString(), QStringLiteral("202"));
    }

    // A report that fails says what failed, restores the pointer and keeps the range
    // window with its dates.
    void failedReportKeepsTheWindow_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing template") << "template" << "cannot be found";
        QTest::newRow("unreadable data") << "data" << "cannot be read";
    }
    void failedReportKeepsTheWindow()
    {
        QFETCH(QString, broken);
        QFETCH(QString, said);
        Desk desk;
        if (broken == QLatin1String("template"))
            QVERIFY(QFile::remove(desk.sb.appFolder() + QStringLiteral("/Reports/StatisticsReport.RPT")));
        else
            desk.db().execute(QStringLiteral("DROP TABLE Clinical_Area..tbEarCareCharges"));
        QPointer<frmReportRange> w = desk.range(6, QDate(2026, 12, 1), QDate(2026, 12, 2));
        w->cmdView->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(desk.boxes.count(), 1);
        QVERIFY2(desk.boxes.last().contains(said), qPrintable(desk.boxes.last()));
        QCOMPARE(desk.boxes.shown().last().icon, MessageBox::Critical);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->dtpEndDate->date(), QDate(2026, 12, 2));
        QVERIFY(desk.viewer.shown.isEmpty());
    }

    // From the signed-in main window: each report item opens the range window with its
    // type, the audit carries the signed-in user's code, and "Inpatient Census" opens the
    // census window.
    void menusOpenTheLaunchers()
    {
        TestSandbox sb;
        Logins logins;
        MessageBoxHook boxes;
        ViewerSpy viewer;
        prepare(sb);
        copyTemplates(sb.appFolder());
        logins.good();
        QCOMPARE(Main(false), 0);
        frmMain *main = qobject_cast<frmMain *>(session().mainForm.data());
        QVERIFY(main);
        const QList<QPair<QString, int>> items = {{"mnuReportAudit", 1}, {"mnuOPDIncome", 3}, {"mnuIPDIncomeReport", 4},
                                                  {"mnuCashIncome", 5},  {"mnuReportMonthly", 6}, {"mnuIn", 7},
                                                  {"mnuOut", 8}};
        for (const auto &item : items) {
            main->findChild<QAction *>(item.first)->trigger();
            frmReportRange *w = session().existing<frmReportRange>();
            QVERIFY2(w && w->isVisible(), qPrintable(item.first));
            QCOMPARE(int(w->ReportType), item.second);
        }
        session().existing<frmReportRange>()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main->findChild<QAction *>(QStringLiteral("mnuReportAudit"))->trigger();
        frmReportRange *audit = session().existing<frmReportRange>();
        QCOMPARE(audit->windowTitle(), QStringLiteral("Audit Report"));
        audit->cmdView->click();
        QCOMPARE(viewer.shown.size(), 1);
        QCOMPARE(viewer.shown[0].values.value(4), QStringLiteral("1001"));

        main->findChild<QAction *>(QStringLiteral("mnuCensus"))->trigger();
        QVERIFY(session().existing<frmCensus>() && session().existing<frmCensus>()->isVisible());
        QCOMPARE(boxes.texts(), QStringList());
        closeMain();
    }

    // A long report: the viewer draws the pages in view and no others, holds a few page
    // images whatever the length, and pages through to "M of M" with the footer's count.
    void viewerDrawsOnlyThePagesInView()
    {
        Desk desk;
        desk.db().execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
            "INSERT INTO Clinical_Area..tbEarCareCharges (HospNum, IdNum, TransDate, RevenueID, TransType, ItemID, "
            "Quantity, RefNum, Amount, UserID, PatientType, Description) "
            "SELECT '100201', '261001', datetime('2027-04-01 08:00:00', '+' || i || ' seconds'), 'HC', 'D', 'X' || i, 1, "
            "'H1C', 10.25, '1001', 'I', 'LINE ' || i FROM n"));
        OpenReport(session().appPath() + QStringLiteral("/Reports/AuditReport.RPT"),
                   {"04/01/2027", "04/01/2027", "H", "A", "1001"});
        ReportViewer v;
        v.resize(900, 700);
        v.setReportSource(session().gReport);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        v.ViewReport();
        v.waitForLayout();
        QCoreApplication::processEvents();
        const int pages = v.pageCount();
        QVERIFY2(pages > 60, qPrintable(QString::number(pages)));
        ReportPageView *view = v.pageView();
        view->viewport()->repaint();
        QVERIFY2(view->pagesDrawn() >= 1 && view->pagesDrawn() <= 3, qPrintable(QString::number(view->pagesDrawn())));
        for (int p = 2; p <= pages; p += pages / 7) {
            v.setCurrentPage(p);
            view->viewport()->repaint();
        }
        v.setCurrentPage(pages);
        view->viewport()->repaint();
        QVERIFY2(view->pagesDrawn() < 30, qPrintable(QString::number(view->pagesDrawn())));
        QVERIFY(view->imagesHeld() <= 4);
        QCOMPARE(v.findChildren<QLabel *>().first()->text(), QStringLiteral("%1 of %1").arg(pages));
        QCOMPARE(session().gReport->pageCount(), pages);
        session().gReport.reset();
    }

    // The range window, and the first page of every report, for the walkthrough.
    void walkthrough()
    {
        Desk desk;
        desk.charge(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 09:00:00")), "I", "HC", "2500.00");
        desk.charge(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 09:05:00")), "I", "HD", "1850.00", "C");
        frmReportRange *w = session().window<frmReportRange>();
        w->ReportType = 1;
        w->show();
        TestSupport::saveShot(w, QStringLiteral("reports_range"));
        w->close();
        frmCensus *c = session().window<frmCensus>();
        c->show();
        TestSupport::saveShot(c, QStringLiteral("reports_census"));
        c->close();
        const QStringList files = {"AuditReport.RPT",   "IncomeReport.RPT", "IncomeReportCash.RPT", "StatisticsReport.RPT",
                                   "CompanyReport.RPT", "CensusAll.rpt",    "CensusStation.rpt",    "Calderwick_Ledger.rpt"};
        const QString day = QDate::currentDate().addDays(-40).toString(QStringLiteral("MM/dd/yyyy"));
        const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
        for (const QString &f : files) {
            auto r = Report::open(session().appPath() + QStringLiteral("/Reports/") + f);
            ConnectReport(*r);
            QVariantList values;
            for (const auto &p : r->ParameterFields()) {
                const QString n = p->Name();
                values << (n == QLatin1String("StartDate")   ? day
                           : n == QLatin1String("EndDate")   ? today
                           : n == QLatin1String("PatientType") ? QStringLiteral("I")
                           : n == QLatin1String("IdNum")       ? QStringLiteral("261001")
                           : n == QLatin1String("HospitalName") ? session().gHospitalName
                           : n == QLatin1String("HospitalAddress") ? session().gHospitalAddress
                                                                     : QStringLiteral("X"));
            }
            for (int i = 0; i < r->parameterCount(); ++i)
                r->parameter(i)->AddCurrentValue(values.at(i));
            ReportViewer v;
            v.resize(900, 1000);
            v.setReportSource(r);
            v.setDisplayGroupTree(r->hasGroups());
            v.setEnableGroupTree(r->hasGroups());   // as the census shows it
            v.show();
            v.ViewReport();
            v.waitForLayout();
            QVERIFY(v.pageCount() >= 1);
            TestSupport::saveShot(&v, QStringLiteral("reports_") + QFileInfo(f).baseName());
        }
    }
};

QTEST_MAIN(tst_reports_management)
#include "tst_reports_management.moc"
