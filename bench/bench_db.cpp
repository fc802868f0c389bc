// Reading a large parameterised result through Connection/RecordSet, side by side with the
// same work on the SQLite C API, at 10,000 and 100,000 rows of six columns.
//
//   Direct_Text / Layer_Utf8     : every cell's UTF-8 text is looked at (no conversion)
//   Direct_QString / Layer_Value : every cell is read as a QString, as the windows do
//
// Counters: text_bytes (the result's text), held_bytes (RecordSet::memoryUsed()), their
// ratio, and the process's peak RSS in MiB.

#include "platform/db/Connection.h"
#include "platform/db/SqliteBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {
const char *kQuery = "select id, code, name, amount, qty, note from REPORTS..tbBench where id > ?";
const char *kDirectQuery = "select id, code, name, amount, qty, note from tbBench where id > ?";

struct Data
{
    std::unique_ptr<QTemporaryDir> dir;
    ConnectionPtr connection;
    QString reportsFile;
};

// A sandbox folder of empty databases with one table of n rows in REPORTS.
Data &data(int rows)
{
    static std::map<int, Data> cache;
    auto it = cache.find(rows);
    if (it != cache.end())
        return it->second;
    Data d;
    d.dir = std::make_unique<QTemporaryDir>();
    for (const QString &db : SqliteBackend::databaseNames()) {
        QFile f(d.dir->filePath(db + QStringLiteral(".db")));
        f.open(QIODevice::WriteOnly);
    }
    d.reportsFile = d.dir->filePath(QStringLiteral("REPORTS.db"));
    d.connection = Connection::openSandbox(d.dir->path());
    Connection &c = *d.connection;
    c.execute(QStringLiteral("create table REPORTS..tbBench(id integer primary key, code text, name text, "
                             "amount real, qty integer, note text)"));
    c.BeginTrans();
    for (int i = 1; i <= rows; ++i) {
        c.execute(QStringLiteral("insert into REPORTS..tbBench values (?, ?, ?, ?, ?, ?)"),
                  {i, QStringLiteral("HC%1").arg(i, 6, 10, QLatin1Char('0')),
                   QStringLiteral("Patient name %1, Ñiño").arg(i), 100.25 + i, i % 17,
                   i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("Charge note for line %1").arg(i))});
    }
    c.CommitTrans();
    return cache.emplace(rows, std::move(d)).first->second;
}

double peakRssMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;   // kilobytes on Linux
}

template <bool AsQString>
void direct(benchmark::State &state)
{
    const Data &d = data(int(state.range(0)));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(d.reportsFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    qint64 cells = 0;
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, kDirectQuery, -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, 0);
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
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(cells);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

template <bool AsQString>
void layer(benchmark::State &state)
{
    Data &d = data(int(state.range(0)));
    qint64 cells = 0;
    qint64 textBytes = 0, heldBytes = 0;
    for (auto _ : state) {
        const RecordSet rs = d.connection->execute(QString::fromLatin1(kQuery), {0});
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

// Short runs by default; pass --benchmark_min_time=2 for steadier figures.
BENCHMARK(Direct_Text)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(Layer_Utf8)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(Direct_QString)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(Layer_Value)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
