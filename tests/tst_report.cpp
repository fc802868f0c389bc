// The report engine and the report service: opening templates, parameters by position and
// by name, log-on and re-pointing of tables, reading through bound statements, escaping,
// the viewer windows and the charge slip rendered to PDF.
#include "TestSupport.h"

#include "components/clsCurrentUser.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"
#include "shell/frmMain.h"
#include "reports/frmReport.h"
#include "reports/frmReportviewer.h"
#include "reports/modReport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// A signed-in user whose report credentials are known.
class ReportUser : public clsCurrentUser
{
public:
    // The log-on tests compare each table's server, database and user with the literals set here,
    // so a change to one of them has to be made in those checks too.
    ReportUser()
    {
        m_serverName = QStringLiteral("HOSPSRV");
        m_database = QStringLiteral("BILLING");
        m_userId = QStringLiteral("deskuser");
        m_serverPassword = QStringLiteral("s3cret!");
        m_employeeName = QStringLiteral("DELA CRUZ, ANA");
    }
};

// Returns the full path, making missing folders first. Writing the same name again replaces the
// earlier text, which lets several tests share names such as listing.rpt in one folder.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.path() + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Opened without QIODevice::Text, so line ends reach the disk exactly as given;
    // windowsSavedTemplateOpens needs that for its CRLF rows. The file is closed when f goes out
    // of scope, before the caller opens the path.
    QFile f(path);
    // QFAIL holds a plain return and cannot be used in a function that returns a value, so a
    // failed write ends the whole run through qFatal.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(text.toUtf8());
    return path;
}

// A template of three parameter fields of the given types, printing them.
QString threeFields(const QString &t1 = QStringLiteral("text"), const QString &t2 = QStringLiteral("text"),
                    const QString &t3 = QStringLiteral("text"))
{
    // The text is a JSON header, a line of three dashes, then the body. One arg() call with three
    // strings fills %1 to %3 in a single pass. The header has no rows query, so the tests that use
    // it create no tbX.
    return QStringLiteral(R"({"title": "Three",
  "parameters": [{"name": "A", "type": "%1"}, {"name": "B", "type": "%2"}, {"name": "C", "type": "%3"}],
  "tables": [{"name": "T", "location": "Clinical_Area.dbo.tbX"}]}
---
<p>A={{A}} B={{B}} C={{C}}</p>
)").arg(t1, t2, t3);
}

// A grouped listing of Clinical_Area..tbReportLines, with a bound filter value.
const char *kListing = R"({"title": "Listing",
  "parameters": [{"name": "MinQty", "type": "number"}, {"name": "Who", "type": "text"}],
  "tables": [{"name": "Lines", "location": "Clinical_Area.dbo.tbReportLines"}],
  "rows": {"query": "SELECT Dept, Item, Qty, Amount FROM {table:Lines} WHERE Qty >= ? ORDER BY Dept, Item", "bind": ["MinQty"]},
  "group": {"field": "Dept"},
  "sums": ["Amount"],
  "formats": {"Amount": "amount"}}
---
<!-- section page-header -->
<p>Listing for {{Who}}</p>
<!-- section group-header -->
<h3>Department {{group}}</h3>
<!-- section detail -->
<table width="100%"><tr><td width="50%">{{Item}}</td><td width="20%">{{Qty}}</td><td width="30%" align="right">{{Amount}}</td></tr></table>
<!-- section group-footer -->
<p>Subtotal {{group}}: {{sum_Amount}} ({{count}})</p>
<!-- section report-footer -->
<p>Total: {{total_Amount}} in {{total_count}} lines</p>
<!-- section page-footer -->
<p>Page {{page}} of {{pages}}</p>
)";
// The page count of a PDF file, read with pdfinfo.
int pdfPages(const QString &file)
{
    // Gives -1 when pdfinfo cannot be started, does not finish within 30 seconds or prints no page
    // line. No real page count is -1, so a caller's comparison then fails. Output with "Pages:"
    // followed by blanks and 2 gives 2.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(30000))
        return -1;
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch m = pages.match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Clicks the viewer's tool button of the action with that text.
void clickTool(ReportViewer &v, const QString &text)
{
    // The text must match in full, so ">" does not pick ">|". The click goes to the button widget
    // rather than to QAction::trigger(), so it takes the same way as a user's click. For an action
    // that opens a modal dialog, the call comes back after that dialog has closed.
    for (QAction *a : v.findChild<QToolBar *>()->actions())
        if (a->text() == text) {
            QTest::mouseClick(v.findChild<QToolBar *>()->widgetForAction(a), Qt::LeftButton);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no tool ") + text));
}
} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data exists, with init() before and cleanup() after every run. The tests talk to the report
// code mainly through the global session: OpenReport() fills session().gReport and ShowReport()
// empties it.
class tst_report : public QObject
{
    Q_OBJECT

    TestSandbox *m_sb = nullptr;
    // Lives as long as the test object, not one test, so template files stay between tests until
    // they are overwritten. The folder is removed at the end.
    QTemporaryDir m_dir;

    // Fills the table that kListing reads with perDept rows for each of three departments.
    // Quantities run 1, 2, 3, 1 and so on, and every amount is 10.5. So fillLines(2) gives 6 rows
    // with quantities 1 and 2 in each department and a total of 63.00.
    void fillLines(int perDept)
    {
        auto &c = *session().gConnection;
        c.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS Clinical_Area..tbReportLines (Dept TEXT, Item TEXT, Qty INTEGER, Amount REAL)"));
        // Emptying the table lets a test call this again to stand for a changed table, as
        // fetchedRowsAreKeptForTheViewer does.
        c.execute(QStringLiteral("DELETE FROM Clinical_Area..tbReportLines"));
        // The item number is padded to three digits so that the query's text order equals the
        // number order: "Item 002" sorts before "Item 010".
        for (const char *dept : {"HD", "LAB", "XR"})
            for (int i = 0; i < perDept; ++i)
                c.execute(QStringLiteral("INSERT INTO Clinical_Area..tbReportLines VALUES (?, ?, ?, ?)"),
                          {QString::fromLatin1(dept), QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')), i % 3 + 1, 10.5});
    }

private slots:
    void init()
    {
        m_sb = new TestSandbox();
        TestSupport::useSandbox(*m_sb);
        // Both hooks are static and the tests put lambdas in them that capture local variables by
        // reference. They are cleared before each test so that a hook left by an earlier one, even
        // one that stopped at a failed check, is not called with dead references.
        ReportViewer::printerSetup() = nullptr;
        frmReportviewer::modalHook() = nullptr;
    }
    void cleanup()
    {
        // The session was set up on this sandbox, so it is reset while the sandbox still exists
        // and the sandbox is deleted afterwards.
        session().reset();
        delete m_sb;
        m_sb = nullptr;
    }

    // Covers more values than fields, fewer, and none. A surplus value is dropped without an
    // error, and a field beyond the last value stays unset, which is different from holding an
    // empty text.
    void valuesByPosition_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("expected");   // "-" for a field with no value
        QTest::newRow("four values, three fields") << QVariantList{"x", "y", "z", "surplus"} << QStringList{"x", "y", "z"};
        QTest::newRow("two values") << QVariantList{"x", "y"} << QStringList{"x", "y", "-"};
        QTest::newRow("no values") << QVariantList{} << QStringList{"-", "-", "-"};
    }
    void valuesByPosition()
    {
        QFETCH(QVariantList, values);
        QFETCH(QStringList, expected);
        OpenReport(writeFile(m_dir, QStringLiteral("three.rpt"), threeFields()), values);
        Report &r = *session().gReport;
        QCOMPARE(r.parameterCount(), 3);
        for (int i = 0; i < 3; ++i) {
            // In the row "two values" the third expectation is "-", so field C must report that it
            // has no current value and its content is not looked at.
            const ReportParameter *p = r.parameter(i);
            QCOMPARE(p->hasCurrentValue(), expected[i] != QLatin1String("-"));
            if (p->hasCurrentValue())
                QCOMPARE(p->currentValue().toString(), expected[i]);
        }
    }

    void datesConvertTextStaysText()
    {
        // The same text goes to a date field and to a text field to show that the field's type,
        // not the look of the value, decides the conversion. The third value, 01/02/2026, is read
        // month first as January 2.
        OpenReport(writeFile(m_dir, QStringLiteral("d.rpt"), threeFields("date", "text", "date-time")),
                   {"12/18/2026", "12/18/2026", "01/02/2026"});
        Report &r = *session().gReport;
        QCOMPARE(r.parameter(0)->currentValue().typeId(), int(QMetaType::QDate));
        QCOMPARE(r.parameter(0)->currentValue().toDate(), QDate(2026, 12, 18));
        QCOMPARE(r.parameter(1)->currentValue(), QVariant(QStringLiteral("12/18/2026")));
        QCOMPARE(r.parameter(2)->currentValue().toDateTime().date(), QDate(2026, 1, 2));
        // A date prints in the month/day/year form it came in. The date-time field got no time, so
        // it prints midnight, 12:00:00 AM.
        QCOMPARE(r.renderedFragments().join(QString()), QStringLiteral("<p>A=12/18/2026 B=12/18/2026 C=01/02/2026 12:00:00 AM</p>"));
    }

    void valueThatDoesNotConvertIsAnError_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::newRow("impossible date") << "date" << "13/45/2020";
        QTest::newRow("date-time") << "date-time" << "soon";
        // Leading digits are not enough for a number: the whole text has to convert.
        QTest::newRow("number") << "number" << "12abc";
    }
    void valueThatDoesNotConvertIsAnError()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        // The type under test goes to field A, and one value is passed, so A is the field that can
        // fail. The message must name both the field, in quotes, and the value refused.
        const QString path = writeFile(m_dir, QStringLiteral("bad.rpt"), threeFields(type));
        try {
            OpenReport(path, {value});
            // QFAIL returns from the test and throws nothing, so the handler below cannot swallow
            // it.
            QFAIL("no error");
        } catch (const ReportError &e) {
            QVERIFY2(e.Description().contains(value) && e.Description().contains(QLatin1String("\"A\"")),
                     qPrintable(e.Description()));
        }
    }

    void parameterByNameIgnoresCase()
    {
        const QString path = writeFile(m_dir, QStringLiteral("RadioConsultation.rpt"), QStringLiteral(R"({
  "parameters": [{"name": "Other", "type": "text"}, {"name": "@RequestNum", "type": "text"}]}
---
<p>{{@RequestNum}}|{{RequestNum}}|{{Other}}</p>)"));
        // Opened with a backslash path and another letter case, as the callers write it.
        auto r = Report::open(m_dir.path() + QStringLiteral("\\radioconsultation.RPT"));
        // Both spellings must give the very same parameter object, the second in the template, and
        // not a copy.
        for (const QString &name : {QStringLiteral("@REQUESTNUM"), QStringLiteral("@requestnum")})
            QCOMPARE(r->parameter(name), r->parameter(1));
        // The @ is part of the name for a lookup in code, so the name without it finds nothing. In
        // the body, by contrast, {{RequestNum}} prints the value of @RequestNum, as the check on
        // the fragments shows.
        QVERIFY(!r->parameter(QStringLiteral("REQUESTNUM")));
        r->parameter(QStringLiteral("@REQUESTNUM"))->AddCurrentValue(QStringLiteral("R-77"));
        // Other was given no value and prints as nothing, which leaves the fragment ending in a
        // bare bar.
        QCOMPARE(r->renderedFragments(), QStringList{QStringLiteral("<p>R-77|R-77|</p>")});
        // The path reported is that of the file on disk, with its own letter case and slashes, not
        // the spelling passed to open().
        QCOMPARE(r->filePath(), path);
    }

    // The same template saved with Windows line ends and a byte-order mark opens alike.
    void windowsSavedTemplateOpens_data()
    {
        QTest::addColumn<bool>("crlf");
        QTest::addColumn<bool>("bom");
        QTest::newRow("CRLF") << true << false;
        QTest::newRow("byte-order mark") << false << true;
        QTest::newRow("both") << true << true;
    }
    void windowsSavedTemplateOpens()
    {
        QFETCH(bool, crlf);
        QFETCH(bool, bom);
        // A date in the first field makes the test depend on the header being read properly and
        // not just on the body: if the type were lost, the value would stay plain text.
        QString text = threeFields(QStringLiteral("date"));
        if (crlf)
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // Prepended after the line ends are changed, so it is the very first character. toUtf8()
        // in writeFile() turns it into the three bytes EF BB BF. The expected fragment has neither
        // this mark nor a carriage return.
        if (bom)
            text.prepend(QChar(0xFEFF));
        OpenReport(writeFile(m_dir, QStringLiteral("win.rpt"), text), {"12/18/2026", "b", "c"});
        QCOMPARE(session().gReport->parameterCount(), 3);
        QCOMPARE(session().gReport->renderedFragments(), QStringList{QStringLiteral("<p>A=12/18/2026 B=b C=c</p>")});
    }

    void openReportLogsEveryTableOnWithTheUsersCredentials()
    {
        // The user has to be in place before OpenReport(), because opening is the step that logs
        // the tables on with the user's credentials.
        session().gCurrentUser = std::make_shared<ReportUser>();
        const QString path = writeFile(m_dir, QStringLiteral("two.rpt"), QStringLiteral(R"({
  "tables": [{"name": "A", "location": "Clinical_Area.dbo.tbA"}, {"name": "B", "location": "PATIENT_DATA.dbo.tbB"}]}
---
x)"));
        OpenReport(path, {});
        const auto &tables = session().gReport->Tables();
        QCOMPARE(int(tables.size()), 2);
        // Both tables get the user's database BILLING as log-on database, although their locations
        // name Clinical_Area and PATIENT_DATA. The log-on and the location are separate data.
        for (const auto &t : tables) {
            QVERIFY(t->loggedOn());
            QCOMPARE(t->logOnServer(), QStringLiteral("HOSPSRV"));
            QCOMPARE(t->logOnDatabase(), QStringLiteral("BILLING"));
            QCOMPARE(t->logOnUser(), QStringLiteral("deskuser"));
            QVERIFY(t->hasPassword());
        }
        // The locations stay as the template writes them.
        QCOMPARE(tables[0]->Location(), QStringLiteral("Clinical_Area.dbo.tbA"));
    }

    void logOnReportTableRepointsWhatIsRead_data()
    {
        // The database part is replaced and the owner part is kept, even when it is empty. A bare
        // table name gets the new database and an empty owner, so tbPick becomes
        // RADIOLOGY..tbPick.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("repointed");
        QTest::newRow("database.owner.table") << "Clinical_Area.dbo.tbPick" << "RADIOLOGY.dbo.tbPick";
        QTest::newRow("database..table") << "Clinical_Area..tbPick" << "RADIOLOGY..tbPick";
        QTest::newRow("no dot") << "tbPick" << "RADIOLOGY..tbPick";
    }
    void logOnReportTableRepointsWhatIsRead()
    {
        QFETCH(QString, location);
        QFETCH(QString, repointed);
        session().gCurrentUser = std::make_shared<ReportUser>();
        auto &c = *session().gConnection;
        // The table exists in both databases, and its one row holds the name of its own database,
        // so the printed text tells which of the two was read.
        for (const char *db : {"Clinical_Area", "RADIOLOGY"}) {
            c.execute(QStringLiteral("CREATE TABLE %1..tbPick (Name TEXT)").arg(QLatin1String(db)));
            c.execute(QStringLiteral("INSERT INTO %1..tbPick VALUES (?)").arg(QLatin1String(db)), {QString::fromLatin1(db)});
        }
        auto r = Report::fromText(QStringLiteral(R"({"tables": [{"name": "P", "location": "%1"}],
  "rows": {"query": "SELECT Name FROM {table:P}"}}
---
<!-- section detail -->
<p>{{Name}}</p>)").arg(location), QStringLiteral("pick"));
        // fromText() does not go through OpenReport(), so the report is put into the session and
        // logged on by hand.
        session().gReport = r;
        ConnectReport(*r);
        // The row "no dot" names no database, so there is nothing to check for it until the table
        // has been re-pointed.
        if (location.contains(QLatin1Char('.')))
            QCOMPARE(r->renderedFragments(), QStringList{QStringLiteral("<p>Clinical_Area</p>")});

        LogOnReportTable(r->table(QStringLiteral("P")), QStringLiteral("RADIOLOGY"));
        // Looked up as "p" although the template says "P": table names ignore case as parameter
        // names do.
        const ReportTable *t = r->table(QStringLiteral("p"));
        QCOMPARE(t->Location(), repointed);
        QCOMPARE(t->logOnDatabase(), QStringLiteral("RADIOLOGY"));
        // Re-pointing changes the log-on database and leaves the server from the first log-on as
        // it was.
        QCOMPARE(t->logOnServer(), QStringLiteral("HOSPSRV"));
        // The dotted rows have already been rendered once from Clinical_Area. The refresh makes
        // the next render read from the new location.
        r->refresh();
        QCOMPARE(r->renderedFragments(), QStringList{QStringLiteral("<p>RADIOLOGY</p>")});
    }

    void tableOnAnotherServerIsNotReadThroughTheSession()
    {
        // The user's server is HOSPSRV, so the log-on to OTHERSRV further down makes the table
        // differ from the session's own server.
        session().gCurrentUser = std::make_shared<ReportUser>();
        fillLines(1);
        QStringList sent;
        // Set after fillLines() so that the list holds just what the report sends. Opening the
        // template must send nothing either, since the list has to be empty at the end.
        session().gConnection->setObserver([&](const QString &s, const QVariantList &) { sent << s; });
        OpenReport(writeFile(m_dir, QStringLiteral("listing.rpt"), QString::fromUtf8(kListing)), {"1", "me"});
        // Done after OpenReport(), which logs the table on with the user's credentials and would
        // otherwise have the last word.
        session().gReport->table(QStringLiteral("Lines"))->SetLogOnInfo(QStringLiteral("OTHERSRV"), QStringLiteral("Clinical_Area"),
                                                                       QStringLiteral("u"), QStringLiteral("pw-secret"));
        try {
            session().gReport->renderedFragments();
            QFAIL("read through the session connection");
        } catch (const ReportError &e) {
            QVERIFY2(e.Description().contains(QLatin1String("cannot be read")), qPrintable(e.Description()));
            // The message may reach the screen, so the password of the log-on must not appear in
            // it.
            QVERIFY(!e.Description().contains(QLatin1String("pw-secret")));
        }
        QVERIFY(sent.isEmpty());
    }

    void errorsReachTheCaller_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing template") << "" << "" << "cannot be found";
        QTest::newRow("no header") << "h.rpt" << "<p>only a body</p>" << "has no header";
        QTest::newRow("bad JSON") << "j.rpt" << "{\"parameters\": [}\n---\nx" << "bad header";
        QTest::newRow("unknown type") << "u.rpt" << "{\"parameters\": [{\"name\": \"A\", \"type\": \"money\"}]}\n---\nx" << "unknown type";
        QTest::newRow("unreadable table") << "t.rpt"
            << "{\"tables\": [{\"name\": \"T\", \"location\": \"Clinical_Area.dbo.tbNothere\"}], \"rows\": {\"query\": \"SELECT * FROM {table:T}\"}}\n---\nx"
            << "cannot be read";
        // A table name cannot be bound as a parameter; it becomes part of the statement text. A
        // location that is anything other than a name therefore has to be refused before a
        // statement is built from it.
        QTest::newRow("location that is not a name") << "l.rpt"
            << "{\"tables\": [{\"name\": \"T\", \"location\": \"tbA; DELETE FROM tbB\"}], \"rows\": {\"query\": \"SELECT * FROM {table:T}\"}}\n---\nx"
            << "location that cannot be read";
    }
    void errorsReachTheCaller()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The row without a file name writes nothing and points to a path that does not exist in
        // the folder.
        const QString path = file.isEmpty() ? m_dir.path() + QStringLiteral("/Reports/Nothing.RPT")
                                            : writeFile(m_dir, file, text);
        // Opening and rendering share one try block because the errors come at different times: a
        // missing template or an unreadable header can show on opening, an unreadable table not
        // before its rows are read.
        try {
            OpenReport(path, {});
            session().gReport->renderedFragments();
            QFAIL("no error");
        } catch (const ReportError &e) {
            QVERIFY2(e.Description().contains(expected), qPrintable(e.Description()));
        }
    }

    void valuesPrintAsTextAndTravelBound()
    {
        // Each department gets quantities 1 and 2. MinQty 2 keeps one row in each, so the total is
        // 3 times 10.50, that is 31.50 in 3 lines.
        fillLines(2);
        QStringList sent;
        QVariantList bound;
        // bound keeps the values of the last statement alone. The check that exactly one statement
        // was sent makes them the values of the listing query.
        session().gConnection->setObserver([&](const QString &s, const QVariantList &v) { sent << s; bound = v; });
        const QString hostile = QStringLiteral("<b>O'Neil & \"Sons\"</b>");
        OpenReport(writeFile(m_dir, QStringLiteral("listing.rpt"), QString::fromUtf8(kListing)), {"2", hostile});
        QVERIFY(session().gReport->renderedFragments().join(QString()).contains(QLatin1String("Total: 31.50 in 3 lines")));
        // The number travels bound, never spliced into the statement.
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent[0].contains(QLatin1String("Qty >= ?")));
        // The value was passed as the text "2" and arrives as 2.0, because MinQty is declared as a
        // number.
        QCOMPARE(bound, QVariantList{2.0});
        ReportViewer v;
        // The source has to be set before ViewReport(), and the layout must be complete before the
        // picture is taken and the pages are counted.
        v.setReportSource(session().gReport);
        v.ViewReport();
        v.waitForLayout();
        const QString shot = TestSupport::saveShot(&v, QStringLiteral("report_listing"));
        QVERIFY(QFile::exists(shot));
        QVERIFY(v.pageCount() >= 1);
        // The page header carries the value: escaped, so it prints as the text it is.
        auto r = Report::fromText(QStringLiteral("{\"parameters\": [{\"name\": \"Who\"}]}\n---\n<p>{{Who}}</p>"), QStringLiteral("esc"));
        // The text holds all five characters that need escaping in markup: both angle brackets,
        // the ampersand, the apostrophe and the double quote.
        r->parameter(0)->AddCurrentValue(hostile);
        QCOMPARE(r->renderedFragments(), QStringList{QStringLiteral("<p>&lt;b&gt;O&apos;Neil &amp; &quot;Sons&quot;&lt;/b&gt;</p>")});
    }

    void groupsSubtotalsAndTotals()
    {
        fillLines(2);   // per department: quantities 1 and 2
        OpenReport(writeFile(m_dir, QStringLiteral("listing.rpt"), QString::fromUtf8(kListing)), {"1", "me"});
        // Two rows of 10.50 give each department a subtotal of 21.00, and three departments give
        // 63.00 in 6 lines.
        const QString all = session().gReport->renderedFragments().join(QLatin1Char('\n'));
        QVERIFY(all.contains(QLatin1String("<h3>Department HD</h3>")));
        QVERIFY(all.contains(QLatin1String("Subtotal LAB: 21.00 (2)")));
        QVERIFY(all.contains(QLatin1String("Total: 63.00 in 6 lines")));
        // The heading of LAB must come after the subtotal of HD: a group is closed with its footer
        // before the next one opens.
        QVERIFY(all.indexOf(QLatin1String("Department LAB")) > all.indexOf(QLatin1String("Subtotal HD")));
    }

    // Rows fetched at once are the rows printed: a viewer opened after another desk
    // changed the table still shows what was read, and reads nothing again.
    void fetchedRowsAreKeptForTheViewer()
    {
        fillLines(2);
        OpenReport(writeFile(m_dir, QStringLiteral("listing.rpt"), QString::fromUtf8(kListing)), {"1", "me"});
        // Reads the 6 rows now. The table is then refilled with 3 rows worth 31.50, so a later
        // read would show in the total as well as in the list of statements.
        session().gReport->fetchRows();
        fillLines(1);
        QStringList sent;
        session().gConnection->setObserver([&](const QString &statement, const QVariantList &) { sent << statement; });
        // A refresh after fetchRows() must keep the fetched rows, whereas in
        // logOnReportTableRepointsWhatIsRead, where rows were read by rendering, it leads to a new
        // read.
        session().gReport->refresh();
        const QString all = session().gReport->renderedFragments().join(QLatin1Char('\n'));
        // The observer writes to a local list, so it is removed once the render is over.
        session().gConnection->setObserver({});
        QVERIFY(all.contains(QLatin1String("Total: 63.00 in 6 lines")));
        QVERIFY(sent.isEmpty());
    }

    void showReportViewsAndReleasesTheReport()
    {
        // 180 rows, enough to spread over at least three pages and to put the last department on a
        // later page than the first.
        fillLines(60);
        OpenReport(writeFile(m_dir, QStringLiteral("listing.rpt"), QString::fromUtf8(kListing)), {"1", "me"});
        // A weak pointer lets the test see whether the report is released without keeping it alive
        // itself.
        std::weak_ptr<Report> opened = session().gReport;
        bool ran = false;
        // The hook is handed the viewer window while ShowReport() is running, so the window can be
        // checked and closed without a user. The flag ran is tested afterwards because checks
        // inside a hook that was not called would go unnoticed.
        frmReportviewer::modalHook() = [&](frmReportviewer *w) {
            ran = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("Listing Report"));
            QCOMPARE(w->CRViewer1->ReportSource(), opened.lock());
            QCOMPARE(w->CRViewer1->zoomLevel(), 1);
            // The window must be shown and the layout finished before sizes, the group tree and
            // the page count mean anything.
            w->show();
            w->CRViewer1->waitForLayout();
            QVERIFY(w->isMaximized() || w->windowState() & Qt::WindowMaximized);
            QCOMPARE(w->CRViewer1->geometry(), w->rect());
            QCOMPARE(w->CRViewer1->groupTree()->isVisible(), true);
            QCOMPARE(w->CRViewer1->groupTree()->count(), 3);
            const int pages = w->CRViewer1->pageCount();
            QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
            // A click on the last group moves to its page.
            QListWidget *tree = w->CRViewer1->groupTree();
            QListWidgetItem *xr = tree->item(2);
            QCOMPARE(xr->text(), QStringLiteral("XR"));
            // The click goes to the list's viewport because visualItemRect() gives coordinates
            // relative to it.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(xr).center());
            // A group's page counts from 0 and currentPage() from 1, hence the added 1.
            QCOMPARE(w->CRViewer1->currentPage(), session().gReport->groups().at(2).page + 1);
            QVERIFY(w->CRViewer1->currentPage() > 1);
            TestSupport::saveShot(w, QStringLiteral("report_viewer"));
            w->close();
        };
        // The first argument asks for the group tree, the last for printing directly.
        ShowReport(true, QStringLiteral("Listing Report"), false);
        QVERIFY(ran);
        QVERIFY(!session().gReport);
        // Expired means that nothing holds the report any more, neither the session nor the closed
        // window and its viewer.
        QVERIFY(opened.expired());
    }

    // A grouped report shown without the group tree: no tree to see or use.
    void groupTreeOnlyWhenAsked()
    {
        fillLines(2);
        OpenReport(writeFile(m_dir, QStringLiteral("listing.rpt"), QString::fromUtf8(kListing)), {"1", "me"});
        bool ran = false;
        frmReportviewer::modalHook() = [&](frmReportviewer *w) {
            ran = true;
            w->show();
            w->CRViewer1->waitForLayout();
            QVERIFY(w->CRViewer1->pageCount() >= 1);
            // The listing does have groups, so it is the false passed to ShowReport() that hides
            // and disables the tree.
            QVERIFY(!w->CRViewer1->groupTree()->isVisible());
            QVERIFY(!w->CRViewer1->groupTree()->isEnabled());
            QVERIFY(!w->CRViewer1->groupTreeShown());
            w->close();
        };
        ShowReport(false, QStringLiteral("Listing"), false);
        QVERIFY(ran);
        QVERIFY(!session().gReport);
    }

    void directPrintPrintsWithoutPreview()
    {
        fillLines(3);
        const QString pdf = m_dir.path() + QStringLiteral("/printed.pdf");
        // The hook sends the print to a PDF file, so the test needs no printer and leaves a file
        // to look at.
        ReportViewer::printerSetup() = [&](QPrinter &p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
        };
        OpenReport(writeFile(m_dir, QStringLiteral("listing.rpt"), QString::fromUtf8(kListing)), {"1", "me"});
        frmReportviewer::modalHook() = [&](frmReportviewer *w) {
            QCOMPARE(w->CRViewer1->pageCount(), 0);   // never previewed
            // The window is not shown yet, so isVisible() would be false in any case.
            // isVisibleTo() tells whether the tree would appear once the window does.
            QCOMPARE(w->CRViewer1->groupTree()->isVisibleTo(w), false);
            // The window shows after the print, still without a preview of the report.
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QCOMPARE(w->CRViewer1->pageView()->pageCount(), 0);
            w->close();
        };
        ShowReport(false, QStringLiteral("Print"), true);
        QVERIFY(QFileInfo(pdf).size() > 1000);
        // Without a printer the print is refused, not silently lost.
        ReportViewer::printerSetup() = nullptr;
        // Opened again because ShowReport() has released the report printed above.
        OpenReport(writeFile(m_dir, QStringLiteral("listing.rpt"), QString::fromUtf8(kListing)), {"1", "me"});
        ReportViewer v;
        v.setReportSource(session().gReport);
        // QPrinter falls back to PDF output when the system has no printer. The refusal can be
        // checked on such a machine alone; elsewhere this print would go to a real printer.
        if (QPrinter().outputFormat() == QPrinter::PdfFormat)
            QVERIFY_THROWS_EXCEPTION(ReportError, v.PrintReport());
    }

    // The tool bar as the user drives it: zoom, page navigation, print through the print
    // dialog (a page range) and save as PDF through the file dialog.
    void viewerToolBarControls()
    {
        fillLines(60);
        OpenReport(writeFile(m_dir, QStringLiteral("listing.rpt"), QString::fromUtf8(kListing)), {"1", "me"});
        ReportViewer v;
        v.resize(900, 700);
        v.setReportSource(session().gReport);
        // Zoom levels 1 and 2 are codes for page width and whole page, while 50 is a percentage
        // and gives a factor of 0.5.
        v.Zoom(1);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        v.ViewReport();
        v.waitForLayout();
        const int pages = v.pageCount();
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // Takes the viewer's first label to be the page counter, so a label created ahead of it
        // would break the checks below.
        auto *label = v.findChildren<QLabel *>().first();
        QCOMPARE(label->text(), QStringLiteral("1 of %1").arg(pages));

        // Zoom: the box moves from page width to whole page, then to a percentage.
        auto *zoom = v.findChild<QComboBox *>();
        QCOMPARE(v.pageView()->zoomMode(), ReportPageView::FitToWidth);
        // The keys walk the entries of the box in order: page width, whole page, then 50 percent.
        // Home returns to the first entry.
        QTest::keyClick(zoom, Qt::Key_Down);
        QCOMPARE(v.zoomLevel(), 2);
        QCOMPARE(v.pageView()->zoomMode(), ReportPageView::FitInView);
        QTest::keyClick(zoom, Qt::Key_Down);
        QCOMPARE(v.zoomLevel(), 50);
        QCOMPARE(v.pageView()->zoomMode(), ReportPageView::CustomZoom);
        QCOMPARE(v.pageView()->zoomFactor(), 0.5);
        QTest::keyClick(zoom, Qt::Key_Home);
        QCOMPARE(v.pageView()->zoomMode(), ReportPageView::FitToWidth);

        // Page navigation.
        clickTool(v, QStringLiteral(">"));
        QCOMPARE(v.currentPage(), 2);
        QCOMPARE(label->text(), QStringLiteral("2 of %1").arg(pages));
        clickTool(v, QStringLiteral(">|"));
        QCOMPARE(v.currentPage(), pages);
        // A step past the last page has no effect.
        clickTool(v, QStringLiteral(">"));
        QCOMPARE(v.currentPage(), pages);
        clickTool(v, QStringLiteral("<"));
        QCOMPARE(v.currentPage(), pages - 1);
        clickTool(v, QStringLiteral("|<"));
        QCOMPARE(v.currentPage(), 1);
        QCOMPARE(label->text(), QStringLiteral("1 of %1").arg(pages));
        // Scrolling through the pages keeps the page shown in the tool bar.
        auto *view = v.pageView();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCOMPARE(v.currentPage(), pages);
        // arg() replaces every %1, so both numbers become the page count.
        QCOMPARE(label->text(), QStringLiteral("%1 of %1").arg(pages));

        // Print: the print dialog, pages 2 to 3, printed to a PDF file.
        const QString printed = m_dir.path() + QStringLiteral("/dialog.pdf");
        ReportViewer::printerSetup() = [&](QPrinter &p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(printed);
        };
        bool dialogSeen = false;
        // The click on "Print..." does not return while the dialog is open. The timer is therefore
        // started first and fires inside the dialog's own event loop, where it can fill in the
        // fields and accept.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            dialogSeen = dialog != nullptr;
            if (!dialog)
                return;
            // As the user chooses them: "Pages from 2 to 3".
            QTest::mouseClick(dialog->findChild<QRadioButton *>(QStringLiteral("printRange")), Qt::LeftButton);
            dialog->findChild<QSpinBox *>(QStringLiteral("to"))->setValue(3);
            dialog->findChild<QSpinBox *>(QStringLiteral("from"))->setValue(2);
            dialog->accept();
        });
        clickTool(v, QStringLiteral("Print..."));
        QVERIFY(dialogSeen);
        QCOMPARE(pdfPages(printed), 2);
        const QString printedText = TestSupport::pdfText(printed, false);
        // The printed pages keep their numbers in the full report: the two-page file starts with
        // page 2 of the full count, not with page 1 of 2.
        QVERIFY(printedText.contains(QStringLiteral("Page 2 of %1").arg(pages)));
        QVERIFY(printedText.contains(QStringLiteral("Page 3 of %1").arg(pages)));
        QVERIFY(!printedText.contains(QStringLiteral("Page 1 of")));

        // Save as PDF: the file dialog; a name typed without ".pdf" gets it.
        const QString saved = m_dir.path() + QStringLiteral("/saved");
        bool fileDialogSeen = false;
        // Same order as for printing: the timer is set before the click that opens the modal
        // dialog.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            fileDialogSeen = dialog != nullptr;
            if (!dialog)
                return;
            dialog->selectFile(saved);
            // accept() is protected in QFileDialog and public in QDialog, so it is called through
            // the base class. It is virtual, and the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();
        });
        clickTool(v, QStringLiteral("Save as PDF..."));
        QVERIFY(fileDialogSeen);
        // Saving takes no page range, so the file holds the whole report.
        QCOMPARE(pdfPages(saved + QStringLiteral(".pdf")), pages);
    }

    void closingFrmReportEnablesPatientsLedger()
    {
        auto *main = new frmMain();
        main->show();
        // Disabled by hand so that the check after closing shows that the close itself enabled it.
        main->mnuMLedger->setEnabled(false);
        OpenReport(writeFile(m_dir, QStringLiteral("three.rpt"), threeFields()), {"a", "b", "c"});
        auto *w = new frmReport();
        w->crvReport->setReportSource(session().gReport);
        w->crvReport->ViewReport();
        w->setWindowTitle(QStringLiteral("Census Report"));
        // Puts the form into the main window's MDI area, so a frmMain has to exist by now. The
        // sub-window takes over the title set on the form.
        session().showChild(w);
        QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
        QVERIFY(sub);
        QCOMPARE(sub->widget(), w);
        QCOMPARE(sub->windowTitle(), QStringLiteral("Census Report"));
        // Becomes null when the form is destroyed, so the deletion can be watched without touching
        // a dead object.
        QPointer<frmReport> alive(w);
        sub->close();
        QVERIFY(main->mnuMLedger->isEnabled());
        // The menu entry must be enabled as soon as close() returns, while the deletion may wait
        // for the event loop. QTRY_VERIFY keeps processing events until it has happened.
        QTRY_VERIFY(!alive);
        delete main;
    }

    void frmReportShownModally()
    {
        OpenReport(writeFile(m_dir, QStringLiteral("three.rpt"), threeFields()), {"a"});
        auto *w = new frmReport();
        w->crvReport->setReportSource(session().gReport);
        w->crvReport->ViewReport();
        bool wasModal = false;
        // Runs inside the modal loop that showModal() starts, so it has to be set up before that
        // call. The result goes into a local variable because the form may no longer exist once it
        // has closed.
        QTimer::singleShot(0, w, [&] { wasModal = w->isModal() && w->isWindow(); w->close(); });
        w->showModal();   // returns once the window has closed
        QVERIFY(wasModal);
    }

    void chargeSlipToPdf()
    {
        auto &c = *session().gConnection;
        // Removes lines left in the print table so that the slip and its total hold just the three
        // lines added below.
        c.execute(QStringLiteral("Delete Clinical_Area..tbEarCareChargePrint"));
        // Filled as the posting window fills it: code, amount, quantity, department, particular.
        const QList<QVariantList> lines = {
            {"HD001", "1,250.00", "2", "HD", "HEMODIALYSIS SESSION"},
            {"LB014", "350.00", "1", "LAB", "CBC <with> PLATELET & DIFF"},
            {"MD220", "480.50", "2", "PH", "HEPARIN 5000 IU/ML VIAL"},
        };
        for (const QVariantList &l : lines)
            c.callProcedure(QStringLiteral("Clinical_Area..spEarCare_SaveChargePrint"), QVariantList(l) << QStringLiteral("O"));
        session().gCurrentUser = std::make_shared<ReportUser>();
        // Takes the template from the build folder, not from the temporary one. The ten values go
        // to the template's ten parameters by position; index 1 is the date checked below.
        OpenReport(QStringLiteral(TALVENKEL_BINARY_DIR) + QStringLiteral("/Reports/Charge_Slip.RPT"),
                   {"H1024C", "12/18/2026", "O'NEIL-SANTOS, MARIA  LOPEZ", "A-000123", "0045678", "OPD", "10:15:02 AM",
                    "PHILHEALTH", "HEMODIALYSIS", "DELA CRUZ, ANA"});
        Report &r = *session().gReport;
        QCOMPARE(r.parameterCount(), 10);
        QCOMPARE(r.parameter(1)->currentValue().toDate(), QDate(2026, 12, 18));
        const QString all = r.renderedFragments().join(QLatin1Char('\n'));
        // The total is 1250.00 + 350.00 + 480.50 = 2080.50. The amounts are not multiplied by the
        // quantities, and "1,250.00" has to be read with its thousands comma.
        QVERIFY(all.contains(QLatin1String("2080.50")));
        QVERIFY(all.indexOf(QLatin1String("HD001")) < all.indexOf(QLatin1String("LB014")));
        // The fragments are markup, so the particular appears escaped here. In the text taken from
        // the PDF it must read as it was entered.
        QVERIFY(all.contains(QLatin1String("CBC &lt;with&gt; PLATELET &amp; DIFF")));
        QVERIFY(all.contains(QLatin1String("480.50")));

        const QString pdf = QStringLiteral(TALVENKEL_BINARY_DIR) + QStringLiteral("/walkthrough/charge_slip.pdf");
        QDir().mkpath(QFileInfo(pdf).absolutePath());
        r.exportPdf(pdf);
        QCOMPARE(r.pageCount(), 1);
        const QString printed = TestSupport::pdfText(pdf);
        for (const char *s : {"CHARGE SLIP", "H1024C", "O'NEIL-SANTOS, MARIA", "12/18/2026", "HEMODIALYSIS SESSION",
                              "CBC <with> PLATELET & DIFF", "1250.00", "2080.50", "DELA CRUZ, ANA", "Page 1 of 1"})
            QVERIFY2(printed.contains(QLatin1String(s)), s);
        // The hospital's name is not among the ten values passed, so the slip has to get it
        // elsewhere. It must not be empty, because contains() is true for an empty text and the
        // next check would prove nothing.
        const QString hospital = c.execute(QStringLiteral("select company from PATIENT_DATA..tbhospitalInfo")).value(0, 0);
        QVERIFY(!hospital.isEmpty());
        QVERIFY2(printed.contains(hospital), qPrintable(hospital));
        // With -singlefile, pdftoppm adds no page number, so the picture is named charge_slip.png,
        // the name checked next.
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
                                                        QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                                        QStringLiteral(TALVENKEL_BINARY_DIR) + QStringLiteral("/walkthrough/charge_slip")});
        QVERIFY(QFile::exists(QStringLiteral(TALVENKEL_BINARY_DIR) + QStringLiteral("/walkthrough/charge_slip.png")));
        // The same slip in the viewer window, as the posting window shows it.
        frmReportviewer::modalHook() = [](frmReportviewer *w) {
            // Sized and shown as a normal window, not maximized, so that the picture has a fixed
            // size of 1000 by 700.
            w->resize(1000, 700);
            w->showNormal();
            w->CRViewer1->waitForLayout();
            QCOMPARE(w->CRViewer1->pageCount(), 1);
            TestSupport::saveShot(w, QStringLiteral("charge_slip_viewer"));
            w->close();
        };
        // Releases the report, so the reference r must not be used after this call.
        ShowReport(false, QStringLiteral("Print ChargeSlip"), false);
        QVERIFY(!session().gReport);
    }
};

// Supplies main() with the QApplication that the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(tst_report)
#include "tst_report.moc"
