// Rendering a charge-slip-like report of 1,000 and 10,000 lines to PDF: the cost should
// grow with the number of lines and no more (compare the two times per line).
#include "platform/db/Connection.h"
#include "platform/report/Report.h"
#include "session/Session.h"

#include <QGuiApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
const char *kTemplate = R"({"title": "Bench",
  "parameters": [{"name": "SlipNo", "type": "text"}, {"name": "ChargeDate", "type": "date"}],
  "tables": [{"name": "Lines", "location": "Clinical_Area.dbo.tbBenchLines"}],
  "rows": {"query": "SELECT Code, Particular, Quantity, Amount, Department FROM {table:Lines}"},
  "sums": ["Amount"], "formats": {"Amount": "amount"}}
---
<!-- section page-header -->
<p align="center"><b>CHARGE SLIP</b> {{SlipNo}} {{ChargeDate}}</p><hr/>
<!-- section detail -->
<table width="100%" cellspacing="0" cellpadding="1"><tr><td width="14%">{{Code}}</td><td width="46%">{{Particular}}</td>
<td width="10%" align="right">{{Quantity}}</td><td width="15%" align="right">{{Amount}}</td><td width="15%">{{Department}}</td></tr></table>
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
        for (const char *db : {"PATIENT_DATA", "BILLING", "Clinical_Area", "HEMODIALYSIS", "RADIOLOGY", "PASSWORD",
                               "build_file", "INVENTORY", "REPORTS"}) {
            QFile f(dir.path() + QLatin1Char('/') + QLatin1String(db) + QStringLiteral(".db"));
            (void)f.open(QIODevice::WriteOnly);
        }
        session().gConnection = Connection::openSandbox(dir.path());
        session().gConnection->execute(QStringLiteral(
            "CREATE TABLE Clinical_Area..tbBenchLines (Code TEXT, Particular TEXT, Quantity REAL, Amount REAL, Department TEXT)"));
    }
    void fill(int lines)
    {
        auto &c = *session().gConnection;
        c.execute(QStringLiteral("DELETE FROM Clinical_Area..tbBenchLines"));
        c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                 "INSERT INTO Clinical_Area..tbBenchLines SELECT 'HD' || i, 'HEMODIALYSIS SUPPLY ITEM ' || i, "
                                 "i % 4 + 1, 125.25 * (i % 7 + 1), 'HD' FROM n"),
                  {lines});
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_RenderPdf(benchmark::State &state)
{
    const int lines = int(state.range(0));
    fixture().fill(lines);
    auto report = Report::fromText(QString::fromUtf8(kTemplate), QStringLiteral("bench"));
    report->parameter(0)->AddCurrentValue(QStringLiteral("H1024C"));
    report->parameter(1)->AddCurrentValue(QStringLiteral("12/18/2026"));
    const QString pdf = fixture().dir.path() + QStringLiteral("/bench.pdf");
    for (auto _ : state) {
        report->refresh();
        report->exportPdf(pdf);
    }
    state.counters["pages"] = report->pageCount();
    state.counters["us_per_line"] = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_RenderPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
