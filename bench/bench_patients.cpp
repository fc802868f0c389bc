// The patient picker's search (Clinical_Area..spEarCare_GetPatient) by a last-name prefix,
// on units made by the sandbox's own generator at 20,000 and 200,000 patients, beside a
// bare indexed read of as many rows (the same join read from the last-name index, no
// order, stopped at the number of rows the search returned). Prefixes: "MA", "D" and "S"
// (thousands of matches at 200,000 patients, of which the search shows 500) and a rare
// surname. A search whose cost follows the rows it returns costs about the same at both
// sizes and stays near the bare read.
//
//   bench_patients                      5 shuffled repetitions of everything; compare the
//                                       _median rows of GetPatient and BareIndexedRead

#include "BenchMain.h"

#include "platform/db/Connection.h"
#include "sandbox/SandboxCreator.h"
#include "sandbox/SandboxGenerator.h"

#include <QTemporaryDir>
#include <map>
#include <memory>

namespace {
struct Unit
{
    QTemporaryDir dir;
    ConnectionPtr db;
};

Unit &unit(int patients)
{
    static std::map<int, std::unique_ptr<Unit>> units;
    auto &u = units[patients];
    if (!u) {
        u = std::make_unique<Unit>();
        const QString folder = u->dir.path() + QStringLiteral("/sandbox");
        SandboxCreator::create(folder, QStringLiteral("bench-pass-123"));
        SandboxGenerator::Counts counts;
        counts.patients = patients;
        counts.charges = 0;    // the search reads patients and admissions only
        counts.revenues = 0;
        SandboxGenerator::generate(folder, counts);
        u->db = Connection::openSandbox(folder);
    }
    return *u;
}

QString prefix(int which)
{
    switch (which) {
    case 0: return QStringLiteral("MA");
    case 1: return QStringLiteral("D");
    case 2: return QStringLiteral("S");
    default: return SandboxGenerator::lastName(7);   // a native surname: a few people
    }
}

RecordSet search(Connection &db, const QString &text)
{
    return db.callProcedure(QStringLiteral("Clinical_Area..spEarCare_GetPatient"), {QStringLiteral("I"), text});
}

void BM_GetPatient(benchmark::State &state)
{
    Connection &db = *unit(int(state.range(0))).db;
    const QString text = prefix(int(state.range(1)));
    qsizetype rows = 0;
    for (auto _ : state) {
        const RecordSet rs = search(db, text);
        rows = rs.RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    state.SetLabel(text.toStdString());
}

void BM_BareIndexedRead(benchmark::State &state)
{
    Connection &db = *unit(int(state.range(0))).db;
    const QString text = prefix(int(state.range(1)));
    const qsizetype want = search(db, text).RecordCount();
    const QString sql = QStringLiteral(
        "SELECT p.HospNum, a.IdNum, p.LastName || ', ' || p.FirstName || ' ' || p.MiddleName, a.AdmDate, a.BillingDate "
        "FROM PATIENT_DATA..tbPatient p JOIN PATIENT_DATA..tbAdmission a ON a.HospNum = p.HospNum "
        "WHERE p.LastName >= ? AND p.LastName < ? LIMIT ?");
    qsizetype rows = 0;
    for (auto _ : state) {
        const RecordSet rs = db.execute(sql, {text, text + QChar(0xFFFF), qlonglong(want)});
        rows = rs.RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    if (rows != want)
        state.SkipWithError("the bare read did not find as many rows as the search");
    state.counters["rows"] = double(rows);
    state.SetLabel(text.toStdString());
}

void sizesAndPrefixes(benchmark::internal::Benchmark *b)
{
    for (int patients : {20000, 200000})
        for (int p = 0; p < 4; ++p)
            b->Args({patients, p});
}
} // namespace

BENCHMARK(BM_GetPatient)->Apply(sizesAndPrefixes)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(BM_BareIndexedRead)->Apply(sizesAndPrefixes)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

int main(int argc, char **argv)
{
    return bench::runInterleaved(argc, argv, 5);
}
