// The sandbox at hospital size (the generator's default unit: 200,000 patients, 1,000,000
// charge lines, 20,000 other revenues):
//
//   PendingPoll, PatientByLastNamePrefix, ChargeListOfAnAdmission: the busiest procedures.
//   Save100_*: a 100-line charge save over two databases (counter take and print buffer,
//     then per line the charge-line procedure, which also closes the admission's pending
//     nursing request in RADIOLOGY, and the print-buffer procedure) in one transaction:
//       Save100_PerFileWal    the files in write-ahead-log mode under an in-memory main
//                             database, as the sandbox was opened before: each file
//                             commits on its own
//       Save100_Atomic        rollback journals and a main database file, as the sandbox
//                             is opened now: one commit over both files
//       Save100_Connection    the same save through Connection, as a window makes it
//     The first two run the same prepared statements on the SQLite C API, so their ratio
//     is the cost of the atomic commit alone.
//   GenerateDefaultUnit: `talvenkel-sandbox generate` of the default unit as a child
//     process, with its wall time and peak memory (the fill's page cache is set on every
//     attached file).
//
// Repetitions of everything run shuffled (bench/BenchMain.h): compare the _median rows.

#include "BenchMain.h"

#include "platform/db/Connection.h"
#include "platform/db/SqliteBackend.h"
#include "sandbox/SandboxCreator.h"
#include "sandbox/SandboxGenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {
struct LargeUnit
{
    QTemporaryDir dir;
    QString folder;
    QString walFolder;   // a copy for the write-ahead-log side of the save
    std::shared_ptr<Connection> connection;
    LargeUnit()
    {
        folder = dir.path() + QStringLiteral("/sandbox");
        SandboxCreator::create(folder, QStringLiteral("bench-pass-1"));
        SandboxGenerator::generate(folder, SandboxGenerator::Counts{});
        walFolder = dir.path() + QStringLiteral("/wal");
        QDir().mkpath(walFolder);
        for (const QString &db : SqliteBackend::databaseNames())
            QFile::copy(SqliteBackend::databaseFile(folder, db), SqliteBackend::databaseFile(walFolder, db));
        connection = Connection::openSandbox(folder);
    }
};

LargeUnit &large()
{
    static LargeUnit unit;
    return unit;
}

Connection &unit() { return *large().connection; }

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

// ---- the 100-line save ---------------------------------------------------------------
const QString kAdmission = QStringLiteral("261003");   // a seeded admission with a nursing request
const int kLines = 100;

QStringList lineArguments(int line)
{
    return {QStringLiteral("100204"), kAdmission, QStringLiteral("12/18/2026 09:30:00 AM"), QStringLiteral("HC"),
            QStringLiteral("D"), QStringLiteral("HC00%1").arg(1 + line % 7), QStringLiteral("1"), QStringLiteral("H99C"),
            QStringLiteral("1500.00"), QStringLiteral("1001"), QStringLiteral("305"), QStringLiteral("D003"),
            QStringLiteral("DR. X"), QStringLiteral("I"), QStringLiteral("HEMODIALYSIS SERVICE")};
}

QStringList printArguments(int line)
{
    return {QStringLiteral("HC00%1").arg(1 + line % 7), QStringLiteral("1500.00"), QStringLiteral("1"), QStringLiteral("HC"),
            QStringLiteral("HEMODIALYSIS SERVICE"), QStringLiteral("O")};
}

// The sandbox's files on the SQLite C API, opened in one of the two forms.
class RawDesk
{
public:
    RawDesk(const QString &folder, bool atomic)
    {
        const QByteArray main = atomic ? SqliteBackend::mainFile(folder).toUtf8() : QByteArray(":memory:");
        sqlite3_open(main.constData(), &m_db);
        sqlite3_busy_timeout(m_db, 3000);
        for (const QString &db : SqliteBackend::databaseNames()) {
            const QString file = SqliteBackend::databaseFile(folder, db);
            exec(QStringLiteral("ATTACH DATABASE '%1' AS \"%2\"").arg(file, db));
            exec(QStringLiteral("PRAGMA \"%1\".journal_mode=%2").arg(db, atomic ? QStringLiteral("DELETE") : QStringLiteral("WAL")));
            exec(QStringLiteral("PRAGMA \"%1\".synchronous=NORMAL").arg(db));
        }
        m_take = prepare(QStringLiteral("UPDATE Clinical_Area.tbEarCareChargeSlip SET ChargeSlip = ChargeSlip + 1"));
        m_empty = prepare(QStringLiteral("DELETE FROM Clinical_Area.tbEarCareChargePrint"));
        m_pending = prepare(QStringLiteral("UPDATE RADIOLOGY.tbNurseRequest SET Status = 'P' WHERE IdNum = '%1'").arg(kAdmission));
        m_append = prepareProcedure(QStringLiteral("spEarCare_Append_Charging"));
        m_print = prepareProcedure(QStringLiteral("spEarCare_SaveChargePrint"));
    }
    ~RawDesk()
    {
        for (sqlite3_stmt *st : m_all)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    void reopenRequest() { step(m_pending); }
    void save()
    {
        exec(QStringLiteral("BEGIN"));
        step(m_take);
        step(m_empty);
        for (int line = 0; line < kLines; ++line) {
            run(m_append, lineArguments(line));
            run(m_print, printArguments(line));
        }
        exec(QStringLiteral("COMMIT"));
    }

private:
    void exec(const QString &sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string msg = err ? err : "";
            sqlite3_free(err);
            throw std::runtime_error(msg);
        }
    }
    sqlite3_stmt *prepare(const QString &sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        m_all.push_back(st);
        return st;
    }
    std::vector<sqlite3_stmt *> prepareProcedure(const QString &name)
    {
        const QByteArray sql = SqliteBackend::translate(SqliteBackend::procedureText(QStringLiteral("Clinical_Area"), name)).toUtf8();
        std::vector<sqlite3_stmt *> pieces;
        for (const char *tail = sql.constData(); *tail;) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(m_db, tail, -1, &st, &tail) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(m_db));
            if (st) {
                pieces.push_back(st);
                m_all.push_back(st);
            }
        }
        return pieces;
    }
    void step(sqlite3_stmt *st)
    {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    void run(const std::vector<sqlite3_stmt *> &pieces, const QStringList &args)
    {
        for (sqlite3_stmt *st : pieces) {
            for (int p = 1; p <= sqlite3_bind_parameter_count(st); ++p) {
                const QByteArray v = args.value(p - 1).toUtf8();
                sqlite3_bind_text(st, p, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            }
            step(st);
        }
    }

    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_all;
    sqlite3_stmt *m_take = nullptr, *m_empty = nullptr, *m_pending = nullptr;
    std::vector<sqlite3_stmt *> m_append, m_print;
};

void rawSave(benchmark::State &state, bool atomic)
{
    LargeUnit &u = large();
    RawDesk desk(atomic ? u.folder : u.walFolder, atomic);
    for (auto _ : state) {
        state.PauseTiming();
        desk.reopenRequest();   // so that every save really writes RADIOLOGY too
        state.ResumeTiming();
        desk.save();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_Save100_PerFileWal(benchmark::State &state) { rawSave(state, false); }
void BM_Save100_Atomic(benchmark::State &state) { rawSave(state, true); }

void BM_Save100_Connection(benchmark::State &state)
{
    Connection &c = unit();
    for (auto _ : state) {
        state.PauseTiming();
        c.execute(QStringLiteral("update RADIOLOGY..tbNurseRequest set Status = 'P' where IdNum = ?"), {kAdmission});
        state.ResumeTiming();
        c.BeginTrans();
        c.takeCounter(QStringLiteral("Clinical_Area..tbEarCareChargeSlip"), QStringLiteral("ChargeSlip"));
        c.execute(QStringLiteral("Delete Clinical_Area..tbEarCareChargePrint"));
        for (int line = 0; line < kLines; ++line) {
            const QStringList a = lineArguments(line), p = printArguments(line);
            c.callProcedure(QStringLiteral("Clinical_Area..spEarCare_Append_Charging"), QVariantList(a.begin(), a.end()));
            c.callProcedure(QStringLiteral("Clinical_Area..spEarCare_SaveChargePrint"), QVariantList(p.begin(), p.end()));
        }
        c.CommitTrans();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BM_Save100_PerFileWal)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Save100_Atomic)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Save100_Connection)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// ---- generating -----------------------------------------------------------------------
void BM_GenerateDefaultUnit(benchmark::State &state)
{
    const QByteArray tool = QByteArray(TALVENKEL_BINARY_DIR) + "/talvenkel-sandbox";
    double peak = 0, seconds = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QByteArray folder = (dir.path() + QStringLiteral("/sandbox")).toUtf8();
        qputenv("TALVENKEL_SANDBOX_PASSWORD", "bench-pass-1");
        char *argv[] = {const_cast<char *>(tool.constData()), const_cast<char *>("generate"), const_cast<char *>(folder.constData()), nullptr};
        QElapsedTimer t;
        t.start();
        pid_t pid = 0;
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid, tool.constData(), &quiet, nullptr, argv, environ) != 0) {
            state.SkipWithError("talvenkel-sandbox cannot be started");
            break;
        }
        posix_spawn_file_actions_destroy(&quiet);
        int status = 0;
        rusage used{};
        wait4(pid, &status, 0, &used);
        seconds = double(t.elapsed()) / 1000.0;
        peak = double(used.ru_maxrss) / 1024.0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("talvenkel-sandbox generate failed");
    }
    state.counters["child_peak_rss_MiB"] = peak;
    state.counters["seconds"] = seconds;
}
BENCHMARK(BM_GenerateDefaultUnit)->Iterations(1)->Repetitions(2)->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char **argv)
{
    return bench::runInterleaved(argc, argv, 5);
}
