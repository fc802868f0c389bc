// Speed of the sandbox's busiest procedures on a unit of hospital size.
#include "platform/db/Connection.h"
#include "sandbox/SandboxCreator.h"
#include "sandbox/SandboxGenerator.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
struct LargeUnit
{
    QTemporaryDir dir;
    std::shared_ptr<Connection> connection;
    LargeUnit()
    {
        const QString folder = dir.path() + QStringLiteral("/sandbox");
        SandboxCreator::create(folder, QStringLiteral("bench-pass-1"));
        SandboxGenerator::generate(folder, SandboxGenerator::Counts{});
        connection = Connection::openSandbox(folder);
    }
};

Connection &unit()
{
    static LargeUnit large;
    return *large.connection;
}

void BM_PendingPoll(benchmark::State &state)
{
    Connection &c = unit();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.execute(QStringLiteral("RADIOLOGY..spRadio_CheckPending 'HC'")));
}
BENCHMARK(BM_PendingPoll);

void BM_PatientByLastNamePrefix(benchmark::State &state)
{
    Connection &c = unit();
    const QString prefix = SandboxGenerator::lastName(quint32(state.range(0))).left(5);
    qint64 rows = 0;
    for (auto _ : state)
        rows = c.callProcedure(QStringLiteral("Clinical_Area..spEarCare_GetPatient"), {QStringLiteral("I"), prefix}).RecordCount();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PatientByLastNamePrefix)->Arg(7)->Arg(12);   // a native and a Spanish surname

void BM_ChargeListOfAnAdmission(benchmark::State &state)
{
    Connection &c = unit();
    const RecordSet line = c.execute(QStringLiteral("select HospNum, IdNum from Clinical_Area..tbEarCareCharges where ChargeID = 500000"));
    const QVariantList args{line.value(0, 0), line.value(0, 1), QStringLiteral("HC")};
    for (auto _ : state)
        benchmark::DoNotOptimize(c.callProcedure(QStringLiteral("Clinical_Area..SpEarCare_List_AllCharges"), args));
}
BENCHMARK(BM_ChargeListOfAnAdmission);

void BM_GenerateSmallUnit(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/sandbox");
    SandboxCreator::create(folder, QStringLiteral("bench-pass-1"));
    SandboxGenerator::Counts counts;
    counts.patients = 10000;
    counts.charges = 50000;
    counts.revenues = 1000;
    for (auto _ : state)
        SandboxGenerator::generate(folder, counts);
    state.SetItemsProcessed(state.iterations() * (counts.patients + counts.charges + counts.revenues));
}
BENCHMARK(BM_GenerateSmallUnit)->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
