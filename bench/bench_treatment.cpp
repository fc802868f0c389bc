// Saving and loading one hemodialysis treatment record on a unit with 1,000 treatment
// records and on one with 100,000, both made by the sandbox's generator. The two sides
// run interleaved in every iteration, so one run gives their ratio.
#include "components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "sandbox/SandboxCreator.h"
#include "sandbox/SandboxGenerator.h"
#include "session/Session.h"
#include "treatment/clsSaveTreatmentRecord.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {
struct Unit
{
    QTemporaryDir dir;
    std::shared_ptr<Connection> connection;
    std::vector<std::pair<QString, QString>> records;   // admission and request of stored rows

    explicit Unit(qint64 treatments)
    {
        const QString folder = dir.path() + QStringLiteral("/sandbox");
        SandboxCreator::create(folder, QStringLiteral("bench-pass-1"));
        SandboxGenerator::Counts counts;
        counts.patients = 50000;
        counts.charges = 0;
        counts.revenues = 0;
        counts.treatments = treatments;
        SandboxGenerator::generate(folder, counts);
        connection = Connection::openSandbox(folder);
        const RecordSet rs = connection->execute(QStringLiteral(
            "select IdNum, RequestNum from HEMODIALYSIS..tbHemodialysisResultEntry order by random() limit 200"));
        for (qsizetype r = 0; r < rs.RecordCount(); ++r)
            records.emplace_back(rs.value(r, 0), rs.value(r, 1));
    }
};

Unit &small()
{
    static Unit unit(1000);
    return unit;
}
Unit &large()
{
    static Unit unit(100000);
    return unit;
}

// One save of the session's record over a stored row and one load of it back.
double saveAndLoad(Unit &unit, size_t i)
{
    session().gCurrentUser->setConnection(unit.connection);
    const auto &[idNum, requestNum] = unit.records[i % unit.records.size()];
    clsSaveTreatmentRecord loaded;
    const auto start = std::chrono::steady_clock::now();
    loaded.UpdateDialysisTreatmentRecord(idNum, requestNum);
    TreatmentRecord() = loaded;
    TreatmentRecord().setPostHDRemarks(QStringLiteral("STABLE, SEEN AFTER SESSION %1").arg(i));
    TreatmentRecord().SaveDialysisTreatmentRecord();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count();
}

void BM_TreatmentSaveAndLoad(benchmark::State &state)
{
    if (!session().gCurrentUser)
        session().gCurrentUser = std::make_shared<clsCurrentUser>();
    Unit &a = small();
    Unit &b = large();
    double smallTotal = 0, largeTotal = 0;
    size_t i = 0;
    for (auto _ : state) {
        // Alternate which side goes first, so neither always finds a warmer cache.
        if (i % 2 == 0) {
            smallTotal += saveAndLoad(a, i);
            largeTotal += saveAndLoad(b, i);
        } else {
            largeTotal += saveAndLoad(b, i);
            smallTotal += saveAndLoad(a, i);
        }
        ++i;
    }
    const double n = double(state.iterations());
    state.counters["us_1k"] = smallTotal / n;
    state.counters["us_100k"] = largeTotal / n;
    state.counters["ratio"] = smallTotal > 0 ? largeTotal / smallTotal : 0;
}
BENCHMARK(BM_TreatmentSaveAndLoad)->Repetitions(5)->Iterations(400)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
