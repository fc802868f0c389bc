// Reports read forward only and laid out while their rows arrive: the data layer's row
// stream, a long report streamed on its own thread giving the same pages, groups, totals
// and "Page N of M" as one read whole, the first page shown before the end with its page
// count drawn again once known, closing the viewer part way, and an error part way.
#include "TestSupport.h"

#include "platform/report/Report.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportViewer.h"
#include "platform/text/Amount.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/MessageBox.h"
#include "reports/frmReport.h"
#include "reports/frmReportviewer.h"
#include "session/Session.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <semaphore>

namespace {
// Lines 1..n in groups of 500, amounts whose floating-point sum is not exact, and a line
// that raises a database error when it is read (0: none).
const char *kStream = R"({"title": "Stream",
  "parameters": [{"name": "Lines", "type": "number"}, {"name": "FailAt", "type": "number"}],
  "tables": [{"name": "T", "location": "Clinical_Area.dbo.tbEarCareCharges"}],
  "rows": {"query": "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) SELECT printf('G%03d', i / 500) AS Grp, 'LINE ' || i AS Item, printf('%.2f', (i % 7) * 0.1 + 0.2) AS Amount, CASE WHEN i = ? THEN raise_error('the disk is gone') ELSE '' END AS Note FROM n",
           "bind": ["Lines", "FailAt"]},
  "group": {"field": "Grp"},
  "sums": ["Amount"],
  "formats": {"Amount": "amount"},
  "columns": [{"field": "Item", "title": "Item", "width": 50}, {"field": "Amount", "title": "Amount", "width": 30, "align": "right"}]}
---
<!-- section page-header -->
<p>Stream</p>
<!-- section group-header -->
<p><b>Group {{group}}</b></p>
<!-- section group-footer -->
<p>Subtotal {{group}}: {{sum_Amount}} ({{count}})</p>
<!-- section report-footer -->
<p>Total: {{total_Amount}} in {{total_count}} lines</p>
<!-- section page-footer -->
<p>Page {{page}} of {{pages}}</p>
)";

// Files of the temporary folder this process holds open: the test's sandbox files for each
// connection, and a report's spool (which may have no name).
int spoolFiles()
{
    int open = 0;
    const QString temp = QDir(QDir::tempPath()).canonicalPath();
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        open += fd.symLinkTarget().startsWith(temp + QLatin1Char('/')) ? 1 : 0;
    return open;
}

} // namespace

class tst_report_stream : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSandbox> m_sb;
    QTemporaryDir m_dir;

    std::shared_ptr<Report> open(int lines, int failAt = 0)
    {
        auto r = Report::fromText(QString::fromUtf8(kStream), QStringLiteral("stream.rpt"));
        r->setConnections(QString(), session().gConnection, {});
        r->parameter(0)->AddCurrentValue(lines);
        r->parameter(1)->AddCurrentValue(failAt);
        return r;
    }

private slots:
    void init()
    {
        m_sb = std::make_unique<TestSandbox>();
        TestSupport::useSandbox(*m_sb);
    }
    void cleanup()
    {
        frmReportviewer::modalHook() = {};
        session().gReport.reset();
        session().gConnection.reset();
        m_sb.reset();
    }

    // The data layer hands a result over one row at a time, the same rows as a buffered
    // read, for a statement and for a procedure; a sink that throws stops the read.
    void rowsStreamOneAtATime()
    {
        Connection &db = *session().gConnection;
        struct Collect : RowSink
        {
            QStringList names;
            QList<QStringList> rows;
            int stopAfter = -1;
            void columns(const RecordSet &r) override { names = r.columnNames(); }
            void row(const RecordSet &r) override
            {
                QCOMPARE(r.RecordCount(), 1);
                QStringList cells;
                for (int c = 0; c < r.columnCount(); ++c)
                    cells << (r.isNull(0, c) ? QStringLiteral("<null>") : r.value(0, c));
                rows << cells;
                if (stopAfter >= 0 && rows.size() >= stopAfter)
                    throw std::runtime_error("enough");
            }
        };
        auto same = [](const RecordSet &whole, const Collect &c) {
            QCOMPARE(c.names, whole.columnNames());
            QCOMPARE(c.rows.size(), whole.RecordCount());
            for (qsizetype r = 0; r < whole.RecordCount(); ++r)
                for (int col = 0; col < whole.columnCount(); ++col)
                    QCOMPARE(c.rows[r][col], whole.isNull(r, col) ? QStringLiteral("<null>") : whole.value(r, col));
        };
        const QString sql = QStringLiteral("SELECT IdNum, HospNum, BillingDate FROM PATIENT_DATA..tbAdmission WHERE IdNum >= ? ORDER BY IdNum");
        Collect statement;
        db.stream(sql, {QStringLiteral("0")}, statement);
        QVERIFY(statement.rows.size() > 3);
        same(db.execute(sql, {QStringLiteral("0")}), statement);

        Collect procedure;
        db.streamProcedure(QStringLiteral("PATIENT_DATA..spGlobal_CensusAll"), {}, procedure);
        same(db.callProcedure(QStringLiteral("PATIENT_DATA..spGlobal_CensusAll")), procedure);

        Collect stopped;
        stopped.stopAfter = 2;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, db.stream(sql, {QStringLiteral("0")}, stopped));
        QCOMPARE(stopped.rows.size(), 2);
        // The connection is free again at once.
        QCOMPARE(db.execute(QStringLiteral("SELECT 1")).value(0, 0), QStringLiteral("1"));
    }

    // A long report laid out in the viewer while its rows stream on their own thread
    // prints what the same report read whole prints: lines, groups and their pages,
    // subtotals, the exact total, and "Page N of M" on every page.
    void streamedReportMatchesOneReadWhole()
    {
        const int lines = 6000;
        auto whole = open(lines);
        whole->fetchRows();
        const int pages = whole->layOut();
        QVERIFY2(pages > 50, qPrintable(QString::number(pages)));

        auto streamed = open(lines);
        ReportViewer v;
        v.resize(800, 600);
        v.setReportSource(streamed);
        v.show();
        v.ViewReport();
        v.waitForLayout();
        QCOMPARE(v.pageCount(), pages);
        QCOMPARE(streamed->renderedFragments(), whole->renderedFragments());
        QCOMPARE(streamed->groups().size(), whole->groups().size());
        for (qsizetype g = 0; g < whole->groups().size(); ++g) {
            QCOMPARE(streamed->groups()[g].value, whole->groups()[g].value);
            QCOMPARE(streamed->groups()[g].page, whole->groups()[g].page);
        }
        QCOMPARE(v.groupTree()->count(), int(whole->groups().size()));
        Amount expected;
        for (int i = 1; i <= lines; ++i)
            expected += Amount::fromText(QString::number(((i % 7) * 10 + 20) / 100.0, 'f', 2));
        QVERIFY(streamed->renderedFragments().last().contains(
            QStringLiteral("Total: %1 in %2 lines").arg(expected.toString()).arg(lines)));

        const QString pdf = m_dir.path() + QStringLiteral("/stream.pdf");
        v.exportPdf(pdf);
        const QString text = TestSupport::pdfText(pdf);
        for (int p : {1, 2, pages / 2, pages})
            QVERIFY2(text.contains(QStringLiteral("Page %1 of %2").arg(p).arg(pages)), qPrintable(QString::number(p)));
        QVERIFY(!text.contains(QLatin1String("of ...")));
    }

    // The first page shows while the rest is still read, with print and save held back,
    // "..." for the page count and the groups laid out so far in the tree; once the
    // layout has ended the page is drawn again with the count, print and save are
    // offered and the tree holds every group.
    void firstPageShowsBeforeTheEnd()
    {
        auto r = open(5000);
        std::binary_semaphore reached(0), proceed(0);
        r->setLineHook([&](qint64 line) {
            if (line == 2500) {
                reached.release();
                proceed.acquire();
            }
        });
        ReportViewer v;
        v.resize(800, 600);
        v.setReportSource(r);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        v.ViewReport();
        QVERIFY(reached.try_acquire_for(std::chrono::seconds(30)));
        v.waitForFirstPage();
        QTRY_VERIFY(v.pageView()->pageCount() >= 1);
        QTRY_VERIFY(v.groupTree()->count() >= 1);   // the groups laid out so far
        QVERIFY(!v.layoutEnded());
        QVERIFY(!v.findChild<QAction *>(QStringLiteral("actPdf"))->isEnabled());
        QVERIFY(v.findChild<QLabel *>(QStringLiteral("lblProgress"))->text().contains(QLatin1String("lines")));
        QImage before(v.pageView()->viewport()->size(), QImage::Format_RGB32);
        v.pageView()->viewport()->render(&before);
        const int drawn = v.pageView()->pagesDrawn();
        QVERIFY(drawn >= 1);
        QVERIFY(v.findChildren<QLabel *>().first()->text().endsWith(QLatin1String("...")));
        TestSupport::saveShot(&v, QStringLiteral("report_viewer_reading"));

        proceed.release();
        QTRY_VERIFY_WITH_TIMEOUT(v.layoutEnded(), 30000);
        QVERIFY(v.findChild<QAction *>(QStringLiteral("actPdf"))->isEnabled());
        v.pageView()->viewport()->repaint();
        QVERIFY2(v.pageView()->pagesDrawn() > drawn, "the first page is drawn again with its page count");
        QCOMPARE(v.findChildren<QLabel *>().first()->text(), QStringLiteral("1 of %1").arg(r->pageCount()));
        QCOMPARE(v.groupTree()->count(), int(r->groups().size()));
    }

    // Inside a transaction of the session, a report is read on the session's connection,
    // where it sees that transaction's own rows (and waits for no lock of its own).
    void insideATransactionTheSessionReads()
    {
        Connection &db = *session().gConnection;
        auto r = Report::fromText(QStringLiteral(R"({"title": "T", "tables": [{"name": "P", "location": "Clinical_Area.dbo.tbEarCareChargePrint"}],
  "rows": {"query": "SELECT count(*) AS N FROM {table:P}"}, "columns": [{"field": "N", "width": 20}]}
---
<p>x</p>)"), QStringLiteral("t.rpt"));
        r->setConnections(QString(), session().gConnection, {});
        const QString before = db.execute(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbEarCareChargePrint")).value(0, 0);
        db.BeginTrans();
        db.execute(QStringLiteral("INSERT INTO Clinical_Area..tbEarCareChargePrint (Code) VALUES ('X1')"));
        ReportViewer v;
        v.setReportSource(r);
        v.ViewReport();
        QVERIFY(v.layoutEnded());   // laid out at once, on this thread
        const QString inside = r->renderedFragments().last();
        db.RollbackTrans();
        QCOMPARE(inside.toInt(), before.toInt() + 1);
    }

    // Closing the viewer while the rows are read stops the reading: no crash, the
    // reading connection is closed and lets go of the database (a write gets in at
    // once), and the spooled pages are removed.
    void closingTheViewerPartWayStopsTheRead()
    {
        const int spoolsBefore = spoolFiles();
        std::binary_semaphore reached(0), proceed(0);
        bool lastLineReached = false;
        {
            auto r = open(200000);
            r->setLineHook([&](qint64 line) {
                if (line == 1000) {
                    reached.release();
                    proceed.acquire();
                }
                if (line == 200000)
                    lastLineReached = true;
            });
            session().gReport = r;
            frmReportviewer::modalHook() = [&](frmReportviewer *w) {
                const bool partWay = reached.try_acquire_for(std::chrono::seconds(30));
                const int spools = spoolFiles();
                proceed.release();
                w->reject();   // the close box, part way through
                QVERIFY(partWay);
                QVERIFY(spools > spoolsBefore);   // the reading connection's files and the spool
            };
            r.reset();
            MessageBoxHook boxes;
            QVERIFY(guarded([] {
                auto viewer = std::make_unique<frmReportviewer>();
                viewer->setWindowTitle(QStringLiteral("Stream"));
                viewer->runModal();
            }));
            QCOMPARE(boxes.texts(), QStringList());
        }
        QVERIFY(!session().gReport);
        QVERIFY(!lastLineReached);
        QCOMPARE(spoolFiles(), spoolsBefore);
        // Nothing holds the charges' database any more: a write goes through at once.
        session().gConnection->execute(QStringLiteral("UPDATE Clinical_Area..tbEarCareCharges SET Quantity = Quantity WHERE 1 = 0"));
        session().gConnection->BeginTrans();
        session().gConnection->execute(QStringLiteral("DELETE FROM Clinical_Area..tbEarCareChargePrint"));
        session().gConnection->CommitTrans();
    }

    // A database error after the first pages were shown: the modal viewer closes and
    // its caller says what failed, once; the census-style report window says it once and
    // closes.
    void errorPartWayIsSaidOnce_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modal viewer") << true;
        QTest::newRow("report window") << false;
    }
    void errorPartWayIsSaidOnce()
    {
        QFETCH(bool, modal);
        MessageBoxHook boxes;
        auto r = open(20000, 15000);
        if (modal) {
            session().gReport = r;
            r.reset();
            QTimer safety;   // never leaves the test waiting on a modal window
            safety.setSingleShot(true);
            QObject::connect(&safety, &QTimer::timeout, [] {
                if (QWidget *w = QApplication::activeModalWidget())
                    w->close();
            });
            safety.start(60000);
            const bool ran = guarded([] {
                auto viewer = std::make_unique<frmReportviewer>();
                viewer->runModal();   // the real modal run: the failure closes it
            });
            QVERIFY(!ran);
            QVERIFY(safety.isActive());
            QVERIFY(!session().gReport);
        } else {
            QPointer<frmReport> w = new frmReport();
            w->crvReport->setReportSource(r);
            r.reset();
            w->crvReport->ViewReport();
            w->show();
            QTRY_VERIFY_WITH_TIMEOUT(!w || !w->isVisible(), 60000);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!w);
        }
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.texts().value(0).contains(QLatin1String("the disk is gone")), qPrintable(boxes.texts().value(0)));
        QVERIFY(boxes.texts().value(0).contains(QLatin1String("cannot be read")));
    }
};

QTEST_MAIN(tst_report_stream)
#include "tst_report_stream.moc"
