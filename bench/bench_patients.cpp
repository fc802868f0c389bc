// The patient picker's search (Clinical_Area..spEarCare_GetPatient) by a last-name prefix
// on a large unit, beside the same rows selected by a bare indexed query, at 200,000 and
// at 20,000 patients. Every unit holds the same 20 patients named "MAGSAYSAY..." among
// generated names that never share that prefix, so both sizes return the same 20 rows:
// a search that uses an index costs about the same at both sizes, a scan ten times more.

#include "platform/db/Connection.h"
#include "platform/db/SqliteBackend.h"
#include "sandbox/SandboxCreator.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

namespace {
const char *kSyllables[] = {"BA", "CO", "DE", "FI", "GU", "HA", "LI", "NO", "PE", "QUI", "RA", "SO", "TU", "VE",
                            "YA", "ZA", "BEL", "CRU", "DON", "GAR", "LOP", "MEN", "NAV", "ORT", "PAS", "REY", "SAN",
                            "TOR", "VIL", "AQU", "BAU", "CAS", "DIZ", "ESP", "FLO", "GON", "JIM", "LUN", "MOR", "PAD"};
constexpr int kSyllableCount = int(sizeof(kSyllables) / sizeof(kSyllables[0]));
const QString kPrefix = QStringLiteral("MAGSAYSAY");
constexpr int kTargets = 20;

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const char *sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

bool hasTable(sqlite3 *db, const char *table)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

// Fills PATIENT_DATA with n patients, each admitted once and every fourth also seen as an
// out-patient, in one transaction.
void generate(const QString &folder, int n)
{
    sqlite3 *db = nullptr;
    const QByteArray file = QDir(folder).filePath(QStringLiteral("PATIENT_DATA.db")).toUtf8();
    check(sqlite3_open(file.constData(), &db), db, "open");
    // A sandbox without the patient tables gets them here, with the indexes a prefix
    // search needs. The sandbox's own tables and indexes are used as they are.
    if (!hasTable(db, "tbPatient"))
        exec(db, "CREATE TABLE tbPatient (HospNum TEXT PRIMARY KEY, LastName TEXT COLLATE NOCASE, FirstName TEXT, "
                 "MiddleName TEXT, Sex TEXT, BirthDate TEXT); CREATE INDEX ixPatientLastName ON tbPatient (LastName)");
    if (!hasTable(db, "tbAdmission"))
        exec(db, "CREATE TABLE tbAdmission (IdNum TEXT PRIMARY KEY, HospNum TEXT, AdmDate TEXT, RoomID TEXT, "
                 "AttendingDoctorID TEXT, AccountNum TEXT, Company TEXT, BillingDate TEXT); "
                 "CREATE INDEX ixAdmissionHospNum ON tbAdmission (HospNum)");
    if (!hasTable(db, "tboutpatient"))
        exec(db, "CREATE TABLE tboutpatient (idnum TEXT PRIMARY KEY, HospNum TEXT, AdmDate TEXT, DoctorID1 TEXT, "
                 "DoctorID2 TEXT, DoctorID3 TEXT, AccountNum TEXT, Company TEXT, BillingDate TEXT)");
    exec(db, "BEGIN");
    sqlite3_stmt *p = nullptr, *a = nullptr, *o = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO tbPatient (HospNum, LastName, FirstName, MiddleName, Sex, BirthDate) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1, &p, nullptr), db, "prepare patient");
    check(sqlite3_prepare_v2(db, "INSERT INTO tbAdmission (IdNum, HospNum, AdmDate, RoomID, AttendingDoctorID, AccountNum, "
                                 "Company, BillingDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'PHILHEALTH', NULL)", -1, &a, nullptr),
          db, "prepare admission");
    check(sqlite3_prepare_v2(db, "INSERT INTO tboutpatient (idnum, HospNum, AdmDate, DoctorID1, DoctorID2, DoctorID3, AccountNum, "
                                 "Company, BillingDate) VALUES (?1, ?2, ?3, '', '', '', ?1, 'PHILHEALTH', NULL)", -1, &o, nullptr),
          db, "prepare out-patient visit");
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> syl(0, kSyllableCount - 1);
    for (int i = 0; i < n; ++i) {
        std::string last;
        if (i % (n / kTargets) == 0 && i / (n / kTargets) < kTargets)
            last = "MAGSAYSAY" + std::string(kSyllables[syl(rng)]);
        else
            last = std::string(kSyllables[syl(rng)]) + kSyllables[syl(rng)] + kSyllables[syl(rng)] + kSyllables[syl(rng)];
        const std::string first = std::string(kSyllables[syl(rng)]) + kSyllables[syl(rng)];
        char hosp[16], id[16], date[16], birth[16];
        std::snprintf(hosp, sizeof hosp, "G%07d", i);
        std::snprintf(id, sizeof id, "%d", 5000000 + i);
        std::snprintf(date, sizeof date, "2026-%02d-%02d", 1 + i % 12, 1 + i % 28);
        std::snprintf(birth, sizeof birth, "19%02d-%02d-%02d", 30 + i % 70, 1 + i % 12, 1 + i % 28);
        sqlite3_bind_text(p, 1, hosp, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 2, last.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 3, first.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 4, "S", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 5, i % 2 ? "F" : "M", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 6, birth, -1, SQLITE_TRANSIENT);
        check(sqlite3_step(p), db, "insert patient");
        sqlite3_reset(p);
        sqlite3_bind_text(a, 1, id, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(a, 2, hosp, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(a, 3, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(a, 4, "301", -1, SQLITE_STATIC);
        sqlite3_bind_text(a, 5, "", -1, SQLITE_STATIC);
        sqlite3_bind_text(a, 6, id, -1, SQLITE_TRANSIENT);
        check(sqlite3_step(a), db, "insert admission");
        sqlite3_reset(a);
        if (i % 4 == 1) {   // every fourth person also came as an out-patient
            char visit[16];
            std::snprintf(visit, sizeof visit, "%07dB", i);
            sqlite3_bind_text(o, 1, visit, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(o, 2, hosp, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(o, 3, date, -1, SQLITE_TRANSIENT);
            check(sqlite3_step(o), db, "insert out-patient visit");
            sqlite3_reset(o);
        }
    }
    sqlite3_finalize(p);
    sqlite3_finalize(a);
    sqlite3_finalize(o);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

struct Unit
{
    QTemporaryDir dir;
    std::shared_ptr<Connection> db;
};

Unit &unit(int patients)
{
    static std::map<int, std::unique_ptr<Unit>> units;
    auto &u = units[patients];
    if (!u) {
        u = std::make_unique<Unit>();
        const QString folder = u->dir.path() + QStringLiteral("/sandbox");
        SandboxCreator::create(folder, QStringLiteral("bench-pass-123"));
        generate(folder, patients);
        u->db = Connection::openSandbox(folder);
    }
    return *u;
}

// Prints the procedure's query plan once, and says so when it scans a table.
void reportPlan(Connection &db)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString sql = SqliteBackend::procedureText(QStringLiteral("Clinical_Area"), QStringLiteral("spEarCare_GetPatient"));
    const RecordSet plan = db.execute(QStringLiteral("EXPLAIN QUERY PLAN ") + sql.trimmed(), {QStringLiteral("I"), kPrefix});
    bool scans = false;
    for (qsizetype r = 0; r < plan.RecordCount(); ++r) {
        const QString detail = plan.value(r, QStringLiteral("detail"));
        std::fprintf(stderr, "plan: %s\n", qPrintable(detail));
        scans = scans || (detail.startsWith(QLatin1String("SCAN")) && !detail.contains(QLatin1String("CONSTANT")));
    }
    std::fprintf(stderr, "spEarCare_GetPatient %s\n", scans ? "SCANS A TABLE" : "uses indexes only");
}

void BM_GetPatient(benchmark::State &state)
{
    Unit &u = unit(int(state.range(0)));
    reportPlan(*u.db);
    qsizetype rows = 0;
    for (auto _ : state) {
        const RecordSet rs = u.db->callProcedure(QStringLiteral("Clinical_Area..spEarCare_GetPatient"), {QStringLiteral("I"), kPrefix});
        rows = rs.RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    if (rows != kTargets)
        state.SkipWithError("the search did not return the 20 prefixed patients");
    state.counters["rows"] = double(rows);
}

void BM_BareIndexedQuery(benchmark::State &state)
{
    Unit &u = unit(int(state.range(0)));
    qsizetype rows = 0;
    // The same rows by a range on the last-name index.
    const QString sql = QStringLiteral(
        "SELECT a.HospNum, a.IdNum, p.LastName || ', ' || p.FirstName || ' ' || p.MiddleName, a.AdmDate, a.BillingDate "
        "FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tbAdmission a ON a.HospNum = p.HospNum "
        "WHERE p.LastName >= ? AND p.LastName < ?");
    for (auto _ : state) {
        const RecordSet rs = u.db->execute(sql, {kPrefix, kPrefix + QChar(0xFFFF)});
        rows = rs.RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    if (rows != kTargets)
        state.SkipWithError("the query did not return the 20 prefixed patients");
    state.counters["rows"] = double(rows);
}
} // namespace

BENCHMARK(BM_GetPatient)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareIndexedQuery)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
