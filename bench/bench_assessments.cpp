// The assessment desk at the size of a real unit, on sandboxes filled by the sandbox's own
// generator:
// - a 100-line assessment stored in one transaction beside the same calls autocommitted
//   (the counter and one spEarCare_Assessment per line, as the save sends them);
// - the assessment status list (spEarCare_AssessmentStatus), every entry and by a last-name
//   prefix, at 20,000 and at 200,000 assessment lines: the prefix search reads an index,
//   so for the same three rows its cost hardly grows with the table;
// - the cash-patient list (spEarCare_GetCashPatient) for a common last name at 20,000 and
//   200,000 patients, in-patients and walk-ins.
// Run with repetitions; the sides are interleaved in one run, so one run gives the ratio.

#include "platform/db/Connection.h"
#include "platform/db/SqliteBackend.h"
#include "sandbox/SandboxCreator.h"
#include "sandbox/SandboxGenerator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
struct Unit
{
    QTemporaryDir dir;
    std::shared_ptr<Connection> db;
};

// One sandbox per size, generated once: `lines` assessment lines on a small unit, or
// `patients` patients without assessments.
Unit &unit(qint64 patients, qint64 lines)
{
    static std::map<std::pair<qint64, qint64>, std::unique_ptr<Unit>> units;
    auto &u = units[{patients, lines}];
    if (!u) {
        u = std::make_unique<Unit>();
        const QString folder = u->dir.path() + QStringLiteral("/sandbox");
        SandboxCreator::create(folder, QStringLiteral("bench-pass-123"));
        SandboxGenerator::Counts counts;
        counts.patients = patients;
        counts.charges = 0;
        counts.revenues = 0;
        counts.assessments = lines;
        SandboxGenerator::generate(folder, counts);
        u->db = Connection::openSandbox(folder);
    }
    return *u;
}

// A last name that the generator gives out often: its first common Spanish surname.
QString commonName() { return SandboxGenerator::lastName(0); }

// Prints a statement's query plan once per name.
void reportPlan(Connection &db, const char *name, const QString &procedure, const QVariantList &values)
{
    static std::map<std::string, bool> done;
    if (done[name])
        return;
    done[name] = true;
    const QString sql = SqliteBackend::procedureText(QStringLiteral("Clinical_Area"), procedure);
    const RecordSet plan = db.execute(QStringLiteral("EXPLAIN QUERY PLAN ") + sql.trimmed(), values);
    for (qsizetype r = 0; r < plan.RecordCount(); ++r)
        std::fprintf(stderr, "%s plan: %s\n", name, qPrintable(plan.value(r, QStringLiteral("detail"))));
}

// ---- Saving ------------------------------------------------------------------------

void saveLines(Connection &db, bool oneTransaction)
{
    if (oneTransaction)
        db.BeginTrans();
    const QString number = db.takeCounter(QStringLiteral("BILLING..tbAssessmentNum"), QStringLiteral("AssessmentNum"));
    for (int line = 0; line < 100; ++line)
        db.callProcedure(QStringLiteral("Clinical_Area..spEarCare_Assessment"),
                         {number, QStringLiteral("DELA CRUZ, JUAN REYES"), QStringLiteral("HC00%1").arg(1 + line % 7),
                          QStringLiteral("HC"), QStringLiteral("1"), QStringLiteral("2500.00"), QStringLiteral("HC"),
                          QStringLiteral("1001"), QStringLiteral("W000101"), QString(), QStringLiteral("D001"),
                          QStringLiteral("DR. RODOLFO ALCANTARA")});
    if (oneTransaction)
        db.CommitTrans();
}

void BM_Save100Lines(benchmark::State &state)
{
    // A unit of its own: the lines it stores must not change what the status list reads.
    Unit &u = unit(2000, 20001);
    const bool oneTransaction = state.range(0) == 1;
    for (auto _ : state)
        saveLines(*u.db, oneTransaction);
    state.SetLabel(oneTransaction ? "one transaction" : "autocommitted");
}

// ---- Assessment status -------------------------------------------------------------

void BM_StatusAll(benchmark::State &state)
{
    Unit &u = unit(2000, state.range(0));
    qsizetype rows = 0;
    for (auto _ : state) {
        const RecordSet rs = u.db->execute(QStringLiteral("Clinical_Area..spEarCare_AssessmentStatus '1',''"));
        rows = rs.RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_StatusByPrefix(benchmark::State &state)
{
    Unit &u = unit(2000, state.range(0));
    // The patient of one three-line assessment at each size, so that both sizes return
    // the same number of rows and only the table's size differs.
    static std::map<qint64, QString> prefixes;
    QString &prefix = prefixes[state.range(0)];
    if (prefix.isEmpty())
        prefix = u.db->execute(QStringLiteral("SELECT Name FROM BILLING..tbCashAssessment WHERE TransNum > 6 GROUP BY Name "
                                              "HAVING count(*) = 3 AND count(DISTINCT AssessNum) = 1 ORDER BY Name LIMIT 1"))
                     .value(0, 0);
    reportPlan(*u.db, "spEarCare_AssessmentStatus by prefix", QStringLiteral("spEarCare_AssessmentStatus"),
               {QStringLiteral("1"), prefix});
    qsizetype rows = 0;
    for (auto _ : state) {
        const RecordSet rs = u.db->callProcedure(QStringLiteral("Clinical_Area..spEarCare_AssessmentStatus"),
                                                 {QStringLiteral("1"), prefix});
        rows = rs.RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    state.SetLabel(prefix.toStdString());
}

// ---- Cash-patient list -------------------------------------------------------------

void BM_CashPatients(benchmark::State &state)
{
    Unit &u = unit(state.range(0), 0);
    static const QString name = commonName();
    const QString kind = QString::number(state.range(1));
    reportPlan(*u.db, "spEarCare_GetCashPatient", QStringLiteral("spEarCare_GetCashPatient"), {name, kind});
    qsizetype rows = 0;
    for (auto _ : state) {
        const RecordSet rs = u.db->callProcedure(QStringLiteral("CLINICAL_AREA..spEarCare_GetCashPatient"), {name, kind});
        rows = rs.RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    state.SetLabel((name + (kind == QLatin1String("1") ? QStringLiteral(", in-patients") : QStringLiteral(", walk-ins"))).toStdString());
}
} // namespace

BENCHMARK(BM_Save100Lines)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_StatusAll)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_StatusByPrefix)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_CashPatients)->Args({20000, 1})->Args({200000, 1})->Args({20000, 3})->Args({200000, 3})
    ->Unit(benchmark::kMicrosecond)->Repetitions(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Both sides of each comparison run interleaved in one run.
    std::vector<char *> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
