// Reading a large parameterised result through Connection/RecordSet, side by side with the
// same work on the SQLite C API, at 10,000 and 100,000 charge lines (six columns, some
// Null) of a unit made by the sandbox's own generator.
//
//   Direct_Text / Layer_Utf8     : every cell's UTF-8 text is looked at (no conversion)
//   Direct_QString / Layer_Value : every cell is read as a QString, as the windows do
//
// The repetitions of all four run shuffled (bench/BenchMain.h): compare the _median rows.
// Counters: text_bytes (the result's text), held_bytes (RecordSet::memoryUsed()), their
// ratio, and the process's peak RSS in MiB.

#include "BenchMain.h"

#include "platform/db/Connection.h"
#include "platform/db/SqliteBackend.h"
#include "sandbox/SandboxCreator.h"
#include "sandbox/SandboxGenerator.h"

#include <QTemporaryDir>
#include <memory>
#include <sqlite3.h>

namespace {
const char *kQuery = "select ChargeID, RefNum, ItemID, Description, Amount, Quantity "
                     "from Clinical_Area..tbEarCareCharges where ChargeID > ? limit ?";
const char *kDirectQuery = "select ChargeID, RefNum, ItemID, Description, Amount, Quantity "
                           "from tbEarCareCharges where ChargeID > ?1 limit ?2";

struct Data
{
    QTemporaryDir dir;
    ConnectionPtr connection;
    QString chargesFile;
};

// One generated unit of 20,000 patients and 200,000 charge lines for every benchmark.
Data &data()
{
    static std::unique_ptr<Data> d;
    if (!d) {
        d = std::make_unique<Data>();
        const QString folder = d->dir.path() + QStringLiteral("/sandbox");
        SandboxCreator::create(folder, QStringLiteral("bench-pass-123"));
        SandboxGenerator::Counts counts;
        counts.patients = 20000;
        counts.charges = 200000;
        counts.revenues = 0;
        SandboxGenerator::generate(folder, counts);
        d->chargesFile = SqliteBackend::databaseFile(folder, QStringLiteral("Clinical_Area"));
        d->connection = Connection::openSandbox(folder);
    }
    return *d;
}

using bench::peakRssMiB;

template <bool AsQString>
void direct(benchmark::State &state)
{
    const Data &d = data();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(d.chargesFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, kDirectQuery, -1, &st, nullptr);
    qint64 cells = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(st, 1, 0);
        sqlite3_bind_int64(st, 2, state.range(0));
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < cols; ++c) {
                const unsigned char *t = sqlite3_column_text(st, c);
                const int n = sqlite3_column_bytes(st, c);
                if constexpr (AsQString) {
                    QString v = t ? QString::fromUtf8(reinterpret_cast<const char *>(t), n) : QString();
                    benchmark::DoNotOptimize(v);
                } else {
                    benchmark::DoNotOptimize(t);
                    benchmark::DoNotOptimize(n);
                }
                ++cells;
            }
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(cells);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

template <bool AsQString>
void layer(benchmark::State &state)
{
    Data &d = data();
    qint64 cells = 0;
    qint64 textBytes = 0, heldBytes = 0;
    for (auto _ : state) {
        const RecordSet rs = d.connection->execute(QString::fromLatin1(kQuery), {0, qlonglong(state.range(0))});
        const int cols = rs.columnCount();
        textBytes = 0;
        for (qsizetype r = 0; r < rs.RecordCount(); ++r) {
            for (int c = 0; c < cols; ++c) {
                if constexpr (AsQString) {
                    QString v = rs.value(r, c);
                    benchmark::DoNotOptimize(v);
                } else {
                    const QByteArrayView v = rs.utf8(r, c);
                    benchmark::DoNotOptimize(v);
                    textBytes += v.size();
                }
                ++cells;
            }
        }
        heldBytes = rs.memoryUsed();
    }
    state.SetItemsProcessed(cells);
    if (!AsQString) {
        state.counters["text_bytes"] = double(textBytes);
        state.counters["held_bytes"] = double(heldBytes);
        state.counters["held_per_text"] = textBytes ? double(heldBytes) / double(textBytes) : 0.0;
    }
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

void Direct_Text(benchmark::State &s) { direct<false>(s); }
void Layer_Utf8(benchmark::State &s) { layer<false>(s); }
void Direct_QString(benchmark::State &s) { direct<true>(s); }
void Layer_Value(benchmark::State &s) { layer<true>(s); }
} // namespace

BENCHMARK(Direct_Text)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(Layer_Utf8)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(Direct_QString)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(Layer_Value)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.2);

int main(int argc, char **argv)
{
    return bench::runInterleaved(argc, argv, 10);
}
