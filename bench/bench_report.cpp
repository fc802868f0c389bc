// Rendering a listing of 1,000 and 10,000 lines of six columns to PDF, three ways in one
// run: drawn straight onto a QPdfWriter with QPainter (the floor), through the engine
// with the lines in columns (how the management reports print), and through the engine
// with each line an HTML section (how the slips print). Run with repetitions; the
// benchmarks interleave so that one run gives the ratios.
#include "platform/db/Connection.h"
#include "platform/report/Report.h"
#include "platform/text/Amount.h"
#include "session/Session.h"

#include <QGuiApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <string>
#include <vector>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Lays out each row through the "columns" list and has no detail section. The widths are
// percentages that add up to 100 (14 + 46 + 10 + 15 + 8 + 7); kTemplate's cells and the fractions
// in BM_DirectPainter repeat them, so a change here belongs in all three or the ratios compare
// different pages.
const char *kColumns = R"({"title": "Bench",
  "parameters": [{"name": "SlipNo", "type": "text"}, {"name": "ChargeDate", "type": "date"}],
  "tables": [{"name": "Lines", "location": "Clinical_Area.dbo.tbBenchLines"}],
  "rows": {"query": "SELECT Code, Particular, Quantity, Amount, Department, Encoder FROM {table:Lines}"},
  "sums": ["Amount"], "formats": {"Amount": "amount"},
  "columns": [{"field": "Code", "width": 14}, {"field": "Particular", "width": 46},
              {"field": "Quantity", "width": 10, "align": "right"}, {"field": "Amount", "width": 15, "align": "right"},
              {"field": "Department", "width": 8}, {"field": "Encoder", "width": 7}]}
---
<!-- section page-header -->
<p align="center"><b>CHARGE SLIP</b> {{SlipNo}} {{ChargeDate}}</p><hr/>
<!-- section report-footer -->
<hr/><p align="right"><b>TOTAL: {{total_Amount}}</b></p>
<!-- section page-footer -->
<hr/><p align="right">Page {{page}} of {{pages}}</p>
)";

// Same query, sums, formats and page sections as kColumns; the difference is the detail section,
// whose one-row table is filled and laid out for each line.
const char *kTemplate = R"({"title": "Bench",
  "parameters": [{"name": "SlipNo", "type": "text"}, {"name": "ChargeDate", "type": "date"}],
  "tables": [{"name": "Lines", "location": "Clinical_Area.dbo.tbBenchLines"}],
  "rows": {"query": "SELECT Code, Particular, Quantity, Amount, Department, Encoder FROM {table:Lines}"},
  "sums": ["Amount"], "formats": {"Amount": "amount"}}
---
<!-- section page-header -->
<p align="center"><b>CHARGE SLIP</b> {{SlipNo}} {{ChargeDate}}</p><hr/>
<!-- section detail -->
<table width="100%" cellspacing="0" cellpadding="1"><tr><td width="14%">{{Code}}</td><td width="46%">{{Particular}}</td>
<td width="10%" align="right">{{Quantity}}</td><td width="15%" align="right">{{Amount}}</td><td width="8%">{{Department}}</td><td width="7%">{{Encoder}}</td></tr></table>
<!-- section report-footer -->
<hr/><p align="right"><b>TOTAL: {{total_Amount}}</b></p>
<!-- section page-footer -->
<hr/><p align="right">Page {{page}} of {{pages}}</p>
)";

struct Fixture
{
    QTemporaryDir dir;
    Fixture()
    {
        // A zero-length file is a valid empty SQLite database, so the benchmark needs no generated
        // data, just the one table created below.
        for (const char *db : {"PATIENT_DATA", "BILLING", "Clinical_Area", "HEMODIALYSIS", "RADIOLOGY", "PASSWORD",
                               "build_file", "INVENTORY", "REPORTS"}) {
            QFile f(dir.path() + QLatin1Char('/') + QLatin1String(db) + QStringLiteral(".db"));
            (void)f.open(QIODevice::WriteOnly);
        }
        session().gConnection = Connection::openSandbox(dir.path());
        session().gConnection->execute(QStringLiteral(
            "CREATE TABLE Clinical_Area..tbBenchLines (Code TEXT, Particular TEXT, Quantity REAL, Amount REAL, Department TEXT, "
            "Encoder TEXT)"));
    }
    // Replaces the whole table, so the row count follows the last call and not the sum of calls.
    void fill(int lines)
    {
        auto &c = *session().gConnection;
        c.execute(QStringLiteral("DELETE FROM Clinical_Area..tbBenchLines"));
        // The recursive query counts i from 1 up to the bound limit. Row 10 becomes HD10 with
        // quantity 10 % 4 + 1 = 3 and amount 125.25 * (10 % 7 + 1) = 501.00. The starting row
        // comes out whatever the limit, so lines must be at least 1 for the count to match.
        c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                 "INSERT INTO Clinical_Area..tbBenchLines SELECT 'HD' || i, 'HEMODIALYSIS SUPPLY ITEM ' || i, "
                                 "i % 4 + 1, 125.25 * (i % 7 + 1), 'HD', 'MLS' FROM n"),
                  {lines});
    }
};

Fixture &fixture()
{
    // Built on first use, which falls inside a benchmark and so after main has made the
    // application object; later calls share the same folder and table.
    static Fixture f;
    return f;
}

// Row count now in the table; -1 matches no size, so the first call fills it.
int filled = -1;
void fillOnce(int lines)
{
    // Interleaved runs switch between 1,000 and 10,000 lines, so the table is refilled only when
    // the size changes. Callers do this before their timed loop.
    if (filled != lines) {
        fixture().fill(lines);
        filled = lines;
    }
}

void engine(benchmark::State &state, const char *text)
{
    const int lines = int(state.range(0));
    fillOnce(lines);
    // Parsing the text and setting the parameters stay outside the timing; the loop measures
    // refresh and export.
    auto report = Report::fromText(QString::fromUtf8(text), QStringLiteral("bench"));
    report->setConnections(QString(), session().gConnection, {});
    // Parameters go by position: 0 is SlipNo and 1 is ChargeDate, in the order of the "parameters"
    // list in both texts.
    report->parameter(0)->AddCurrentValue(QStringLiteral("H1024C"));
    report->parameter(1)->AddCurrentValue(QStringLiteral("12/18/2026"));
    const QString pdf = fixture().dir.path() + QStringLiteral("/bench.pdf");
    for (auto _ : state) {
        report->refresh();
        report->exportPdf(pdf);
    }
    state.counters["pages"] = report->pageCount();
    state.SetItemsProcessed(state.iterations() * lines);
}

// The engine, lines in columns.
void BM_EngineColumns(benchmark::State &state) { engine(state, kColumns); }
// The engine, each line an HTML section.
void BM_EngineHtml(benchmark::State &state) { engine(state, kTemplate); }

// The same lines read the same way and drawn straight: a title and a rule on every
// page, one text call per cell, the page number at the foot.
void BM_DirectPainter(benchmark::State &state)
{
    const int lines = int(state.range(0));
    fillOnce(lines);
    const QString pdf = fixture().dir.path() + QStringLiteral("/direct.pdf");
    int pages = 0;
    for (auto _ : state) {
        // The query is inside the loop so that the floor includes reading the rows too.
        const RecordSet rows = session().gConnection->execute(
            QStringLiteral("SELECT Code, Particular, Quantity, Amount, Department, Encoder FROM Clinical_Area..tbBenchLines"));
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        // Letter less 12.7 mm (half an inch) on each side leaves 7.5 by 10 inches, or 2250 by 3000
        // pixels at 300 dpi. The resolution set above and the one given to paintRectPixels must
        // agree, or the drawing no longer fits the page.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                         QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter));
        QPainter p(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        // A pixel size is tied to the resolution: 37 pixels at 300 dpi is about 8.9 points.
        font.setPixelSize(37);
        p.setFont(font);
        const QRect area = writer.pageLayout().paintRectPixels(300);
        const double lineHeight = std::ceil(QFontMetricsF(font).height() * 1.25);
        const double widths[] = {0.14, 0.46, 0.10, 0.15, 0.08, 0.07};
        const int aligns[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft};
        // Two line heights are kept free at the top for title and rule, and two at the bottom for
        // the page number.
        const double top = lineHeight * 2, bottom = area.height() - lineHeight * 2;
        double y = top;
        int page = 1;
        // Captures by reference, so it prints the current value of page; the number must be raised
        // before the call.
        auto frame = [&] {
            p.drawText(QRectF(0, 0, area.width(), lineHeight), Qt::AlignHCenter, QStringLiteral("CHARGE SLIP H1024C"));
            p.drawLine(QPointF(0, lineHeight * 1.5), QPointF(area.width(), lineHeight * 1.5));
            p.drawText(QRectF(0, bottom + lineHeight, area.width(), lineHeight), Qt::AlignRight,
                       QStringLiteral("Page %1").arg(page));
        };
        frame();
        for (qsizetype r = 0; r < rows.RecordCount(); ++r) {
            // Checked before drawing, so a row that ends exactly at bottom still fits. With a line
            // height of 50, rows run from 100 to 2900, which is 56 a page, and 1,000 lines take 18
            // pages.
            if (y + lineHeight > bottom) {
                writer.newPage();
                ++page;
                y = top;
                frame();
            }
            double x = 0;
            for (int c = 0; c < 6; ++c) {
                const double w = widths[c] * area.width();
                QString v = rows.value(r, c);
                // Column 3 is Amount, which both report texts also format as an amount.
                if (c == 3)
                    v = Amount::fromText(v).toString();
                // Five pixels of padding on each side keep a right-aligned cell off its
                // left-aligned neighbour.
                p.drawText(QRectF(x + 5, y, w - 10, lineHeight), aligns[c] | Qt::AlignVCenter, v);
                x += w;
            }
            y += lineHeight;
        }
        // Ending the painter completes the PDF, so that work is timed as well.
        p.end();
        pages = page;
    }
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * lines);
}

// The iteration count is fixed at two, so each repetition renders the listing twice, whatever its
// speed.
BENCHMARK(BM_DirectPainter)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EngineColumns)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EngineHtml)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin on construction;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Interleaved, with repetitions, unless the caller chose otherwise.
    std::vector<char *> args(argv, argv + argc);
    // args holds pointers into these strings, so they must outlive the Initialize call.
    std::string interleave = "--benchmark_enable_random_interleaving=true", repeat = "--benchmark_repetitions=3";
    bool chosen = false;
    for (int i = 1; i < argc; ++i)
        chosen = chosen || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    // A repetitions flag from the caller drops both defaults, so interleaving must then be asked
    // for as well.
    if (!chosen) {
        args.push_back(interleave.data());
        args.push_back(repeat.data());
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
