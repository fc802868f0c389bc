// The eight management reports on a unit made by the sandbox's generator (1,000,000
// charge lines over three years, 2% of them reversed): for a month (about 28,000 lines)
// and for the whole unit, the time to the viewer's first page, the time to a PDF of
// every page and the peak memory of the run, two ways interleaved: the rows read whole
// first and then laid out (how the engine read them before), and streamed, laid out on
// the layout's own thread while they arrive, as the viewer now does. Then the summaries'
// aggregation with an index on the posting time alone and with the index that also holds
// the columns they read. Then the cost of a one-day range on a unit of 100,000 and of
// 1,000,000 lines, interleaved with repetitions: it must not grow with the table.
//
// The generated units are kept in build/bench-data/ between runs.
#include "platform/db/Connection.h"
#include "platform/db/SqliteBackend.h"
#include "platform/report/Report.h"
#include "sandbox/SandboxCreator.h"
#include "sandbox/SandboxGenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {
QString dataFolder(qint64 charges)
{
    const QString folder = QStringLiteral(TALVENKEL_BINARY_DIR "/bench-data/unit-%1").arg(charges);
    if (!SandboxCreator::exists(folder) || !QFile::exists(folder + QStringLiteral("/.complete"))) {
        QDir(folder).removeRecursively();
        SandboxCreator::create(folder, QStringLiteral("bench-pass-1"));
        SandboxGenerator::Counts counts;
        counts.charges = charges;
        counts.patients = charges / 5;
        counts.reversalsPerThousand = 20;
        SandboxGenerator::generate(folder, counts);
        QFile done(folder + QStringLiteral("/.complete"));
        (void)done.open(QIODevice::WriteOnly);
    }
    return folder;
}

std::shared_ptr<Connection> unit(qint64 charges)
{
    static std::map<qint64, std::shared_ptr<Connection>> open;
    auto &c = open[charges];
    if (!c)
        c = Connection::openSandbox(dataFolder(charges));
    return c;
}

// Resets the peak that "VmHWM" reports to the memory in use now (Linux).
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The process's resident memory now ("VmRSS") or at its peak ("VmHWM"), in MB (Linux).
double memoryMb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Spec
{
    const char *file;
    const char *type;   // first value for the shared templates, else nullptr
    bool dated;
};
const Spec kReports[] = {
    {"AuditReport.RPT", nullptr, true},      {"IncomeReport.RPT", "I", true},    {"IncomeReportCash.RPT", nullptr, true},
    {"StatisticsReport.RPT", nullptr, true}, {"CompanyReport.RPT", "O", true},    {"CensusAll.rpt", nullptr, false},
    {"CensusStation.rpt", nullptr, false},   {"Calderwick_Ledger.rpt", nullptr, false},
};

std::shared_ptr<Report> openReport(const Spec &spec, const QString &start, const QString &end, const QString &admission)
{
    auto r = Report::open(QStringLiteral(TALVENKEL_BINARY_DIR "/Reports/") + QLatin1String(spec.file));
    r->setConnections(QString(), unit(1000000), {});
    for (int i = 0; i < r->parameterCount(); ++i) {
        ReportParameter *p = r->parameter(i);
        const QString n = p->Name();
        p->AddCurrentValue(n == QLatin1String("StartDate")     ? start
                           : n == QLatin1String("EndDate")     ? end
                           : n == QLatin1String("PatientType") ? QString::fromLatin1(spec.type ? spec.type : "I")
                           : n == QLatin1String("IdNum")       ? admission
                                                               : QStringLiteral("BENCH"));
    }
    return r;
}

// range(0): the report; range(1): 0 a month, 1 the whole unit; range(2): 0 the rows read
// whole, then laid out; 1 streamed on the layout's own thread.
void BM_Report(benchmark::State &state)
{
    const Spec &spec = kReports[state.range(0)];
    const bool whole = state.range(1) == 1;
    const bool streamed = state.range(2) == 1;
    const QString start = whole ? QStringLiteral("01/01/2020") : QStringLiteral("11/01/2026");
    const QString end = whole ? QStringLiteral("12/31/2027") : QStringLiteral("11/30/2026");
    // The ledger of the admission with the most lines.
    static const QString busiest = unit(1000000)
                                       ->execute(QStringLiteral("SELECT IdNum FROM Clinical_Area..tbEarCareCharges "
                                                                "GROUP BY IdNum ORDER BY count(*) DESC LIMIT 1"))
                                       .value(0, 0);
    const QString pdf = QDir::tempPath() + QStringLiteral("/bench_reports.pdf");
    double firstMs = 0, laidOutMs = 0, pdfMs = 0, held = 0, peak = 0;
    qsizetype lines = 0;
    int pages = 0;
    for (auto _ : state) {
        resetPeak();
        const double before = memoryMb("VmRSS:");
        QElapsedTimer t;
        t.start();
        auto r = openReport(spec, start, end, busiest);
        if (streamed) {
            r->startLayout();
            r->waitForPages(1);
        } else {
            r->fetchRows();
            r->layOut();
        }
        QImage page(QSizeF(r->layoutPageSize() * (96.0 / 300)).toSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter p(&page);
            p.scale(96.0 / 300, 96.0 / 300);
            p.translate(r->layoutPageOrigin());
            r->drawPage(p, 0);
        }
        firstMs = double(t.nsecsElapsed()) / 1e6;
        pages = r->layOut();
        laidOutMs = double(t.nsecsElapsed()) / 1e6;
        // The whole unit's audit (24,000 pages) goes to a PDF once, streamed.
        const bool pdfToo = !(whole && state.range(0) == 0 && !streamed);
        if (pdfToo)
            r->exportPdf(pdf);
        pdfMs = pdfToo ? double(t.nsecsElapsed()) / 1e6 : 0;
        // What the open report holds after every page went to the PDF: the rows read
        // whole, or the page index of the spool; no drawn page.
        held = memoryMb("VmRSS:") - before;
        peak = memoryMb("VmHWM:") - before;
        lines = r->renderedFragments().filter(QStringLiteral("\t")).size();
    }
    state.SetLabel(std::string(spec.file) + (spec.dated ? (whole ? " whole unit" : " month") : "")
                   + (streamed ? ", streamed" : ", read whole"));
    state.counters["first_page_ms"] = firstMs;
    state.counters["laid_out_ms"] = laidOutMs;
    state.counters["to_pdf_ms"] = pdfMs;
    state.counters["held_MB"] = held;
    state.counters["peak_MB"] = peak;   // above what the process held before
    state.counters["lines"] = double(lines);
    state.counters["pages"] = pages;
}

// One day's audit lines, on a unit of range(0) charge lines: range(1) 0 a day of the
// unit (its lines grow with the unit, as both spread over the same three years), 1 a day
// after the last posting (no line: what is left is the cost of finding the day).
void BM_OneDayRange(benchmark::State &state)
{
    auto db = unit(state.range(0));
    const QDate day = state.range(1) == 0 ? QDate(2026, 11, 18) : QDate(2031, 1, 6);
    qsizetype rows = 0;
    for (auto _ : state) {
        const RecordSet r = db->callProcedure(QStringLiteral("Clinical_Area..spEarCare_AuditReport"), {day, day});
        rows = r.RecordCount();
    }
    state.counters["lines"] = double(rows);
}

// The summaries' aggregation over the whole unit (range(1) 1) or a month (0), read
// through an index on the posting time alone (range(2) 0) or through the index that also
// holds every column they read (1), forced with INDEXED BY on the procedure's own text.
const char *const kSummaries[] = {"spEarCare_IncomeReport", "spEarCare_CompanyReport", "spEarCare_StatisticsReport"};
void BM_SummaryIndex(benchmark::State &state)
{
    auto db = unit(1000000);
    static const bool made = [&] {
        db->execute(QStringLiteral("CREATE INDEX IF NOT EXISTS Clinical_Area.ixBenchDateOnly ON tbEarCareCharges (TransDate)"));
        db->execute(QStringLiteral("CREATE INDEX IF NOT EXISTS Clinical_Area.ixBenchCovering ON tbEarCareCharges "
                                   "(TransDate, PatientType, RevenueID, TransType, IdNum, RefNum, Amount)"));
        return true;
    }();
    (void)made;
    const QString name = QLatin1String(kSummaries[state.range(0)]);
    QString sql = SqliteBackend::procedureText(QStringLiteral("Clinical_Area"), name);
    sql.replace(QStringLiteral("FROM Clinical_Area.tbEarCareCharges c"),
                QStringLiteral("FROM Clinical_Area.tbEarCareCharges c INDEXED BY %1")
                    .arg(state.range(2) == 1 ? QStringLiteral("ixBenchCovering") : QStringLiteral("ixBenchDateOnly")));
    const bool whole = state.range(1) == 1;
    const QString start = whole ? QStringLiteral("2020-01-01") : QStringLiteral("2026-11-01");
    const QString end = whole ? QStringLiteral("2027-12-31") : QStringLiteral("2026-11-30");
    QVariantList values = name.contains(QLatin1String("Statistics")) ? QVariantList{start, end}
                                                                       : QVariantList{QStringLiteral("I"), start, end};
    if (name.contains(QLatin1String("Company")))
        values[0] = QStringLiteral("O");
    qsizetype rows = 0;
    for (auto _ : state)
        rows = db->execute(sql, values).RecordCount();
    state.SetLabel(name.toStdString() + (whole ? " whole unit" : " month")
                   + (state.range(2) == 1 ? ", covering index" : ", date index"));
    state.counters["rows"] = double(rows);
}

void reports(benchmark::internal::Benchmark *b)
{
    for (int r = 0; r < 8; ++r) {
        for (int streamed : {0, 1}) {
            b->Args({r, 0, streamed});
            if (kReports[r].dated)
                b->Args({r, 1, streamed});
        }
    }
}
BENCHMARK(BM_Report)->Apply(reports)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_SummaryIndex)->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OneDayRange)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMicrosecond)->Repetitions(5);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<char *> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
