// The walk-in lists and the pick-list searches on the generator's unit.
//
// Filling: the cash-patient list shows a walk-in search of 20,000 and 32,767 rows (its row
// limit) at once, beside the same rows added one grid row at a time as the list was once
// filled. Searching: the walk-in, registered out-patient and billed-patient searches for a
// common last name on 200,000 patients beside the same on 20,000 (index use keeps the
// cost near the rows found: a common name matches ten times the people among ten times
// the patients), the registered out-patient list's own current-only search, the least a
// name search joined to the visits can cost (its patients probed among their visits,
// counted), and the same searches for one seeded patient by number.
//
// Both sides of each pair run in one process, interleaved at random with repetitions.

#include "patients/frmCashPatients.h"
#include "platform/db/Connection.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBox.h"
#include "sandbox/SandboxCreator.h"
#include "sandbox/SandboxGenerator.h"
#include "session/Session.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <vector>

namespace {
const QString kCommonName = QStringLiteral("SANTOS");

struct Unit
{
    QTemporaryDir dir;
    std::shared_ptr<Connection> db;
    Unit(qint64 patients, qint64 walkIns)
    {
        const QString folder = dir.path() + QStringLiteral("/sandbox");
        SandboxCreator::create(folder, QStringLiteral("bench-pass-1"));
        SandboxGenerator::Counts counts;
        counts.patients = patients;
        counts.charges = 0;
        counts.revenues = 0;
        SandboxGenerator::generate(folder, counts);
        if (walkIns > 0)
            SandboxGenerator::addWalkIns(folder, walkIns);
        db = Connection::openSandbox(folder);
    }
};

Unit &unit(int which)   // 0: 20,000 patients; 1: 200,000; 2: 200,000 and 15,000 more walk-ins
{
    static std::unique_ptr<Unit> units[3];
    if (!units[which])
        units[which] = std::make_unique<Unit>(which == 0 ? 20000 : 200000, which == 2 ? 15000 : 0);
    return *units[which];
}

RecordSet firstRows(const RecordSet &rs, qsizetype n)
{
    RecordSet out;
    out.setColumns(rs.columnNames());
    n = std::min(n, rs.RecordCount());
    out.reserveRows(n);
    for (qsizetype r = 0; r < n; ++r) {
        out.beginRow();
        for (int c = 0; c < rs.columnCount(); ++c)
            out.appendText(rs.value(r, c));
        out.endRow();
    }
    return out;
}

// The walk-in search result with every walk-in (32,767 at the list's limit), and its first rows.
const RecordSet &walkIns(qsizetype rows)
{
    static RecordSet all = unit(2).db->callProcedure(QStringLiteral("PATIENT_DATA..spGlobal_WalkIn"), {QStringLiteral("0"), QString()});
    static RecordSet part = firstRows(all, 20000);
    return rows <= 20000 ? part : all;
}

void BM_WalkInListAtOnce(benchmark::State &state)
{
    const RecordSet &rs = walkIns(state.range(0));
    session().gConnection = unit(2).db;
    frmCashPatients w;
    w.show();
    for (auto _ : state) {
        w.fillWalkIns(rs);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.grdTable->Rows());
    }
    state.counters["rows"] = double(w.grdTable->Rows() - 1);
}
BENCHMARK(BM_WalkInListAtOnce)->Arg(20000)->Arg(32767)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The list as it was filled: one grid row added for each patient after the first.
void BM_WalkInListRowByRow(benchmark::State &state)
{
    const RecordSet &rs = walkIns(state.range(0));
    frmCashPatients w;
    w.show();
    FlexGrid *g = w.grdTable;
    for (auto _ : state) {
        g->Clear();
        g->setRows(2);
        g->setRedraw(false);
        for (qsizetype r = 0; r < rs.RecordCount(); ++r) {
            if (r > 0)
                g->setRows(g->Rows() + 1);
            const int row = g->Rows() - 1;
            for (int c = 0; c < 4; ++c)
                g->setTextMatrix(row, c + 1, rs.value(r, c));
        }
        g->setRedraw(true);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(g->Rows());
    }
    state.counters["rows"] = double(g->Rows() - 1);
}
BENCHMARK(BM_WalkInListRowByRow)->Arg(20000)->Arg(32767)->Unit(benchmark::kMillisecond)->Repetitions(5);

// state.range(0): 0 for 20,000 patients, 1 for 200,000.
void search(benchmark::State &state, const char *procedure, const QVariantList &args)
{
    Connection &db = *unit(int(state.range(0))).db;
    qsizetype rows = 0;
    for (auto _ : state) {
        const RecordSet rs = db.callProcedure(QLatin1String(procedure), args);
        rows = rs.RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    state.counters["patients"] = state.range(0) == 0 ? 20000 : 200000;
}

void BM_WalkInSearch(benchmark::State &state)
{
    search(state, "PATIENT_DATA..spGlobal_WalkIn", {QStringLiteral("0"), kCommonName});
}
BENCHMARK(BM_WalkInSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_RegisteredOPDSearch(benchmark::State &state)
{
    search(state, "BILLING..spGlobal_RegisteredOPD", {QStringLiteral("0"), QStringLiteral("0"), kCommonName});
}
BENCHMARK(BM_RegisteredOPDSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The list's own first search: current registrations only, which finds few visits among
// the same patients.
void BM_RegisteredOPDCurrent(benchmark::State &state)
{
    search(state, "BILLING..spGlobal_RegisteredOPD", {QStringLiteral("1"), QStringLiteral("0"), kCommonName});
}
BENCHMARK(BM_RegisteredOPDCurrent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// What any search by name that joins the visits must do at least: the patients of the name
// found in the name index and each one's visits looked up in the visit index, counted
// without reading a row. Its growth from 20,000 to 200,000 patients is the least growth
// the two joining searches can have.
void BM_NameJoinCount(benchmark::State &state)
{
    Connection &db = *unit(int(state.range(0))).db;
    const QString sql = QStringLiteral("SELECT count(*) AS n FROM PATIENT_DATA..tbPatient p "
                                       "JOIN PATIENT_DATA..tboutpatient o ON o.HospNum = p.HospNum "
                                       "WHERE p.LastName >= ?1 AND p.LastName < ?1 || char(1114111)");
    qint64 visits = 0;
    for (auto _ : state) {
        const RecordSet rs = db.execute(sql, {kCommonName});
        visits = rs.value(0, 0).toLongLong();
        benchmark::DoNotOptimize(visits);
    }
    state.counters["rows"] = double(visits);
    state.counters["patients"] = state.range(0) == 0 ? 20000 : 200000;
}
BENCHMARK(BM_NameJoinCount)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_BilledPatientSearch(benchmark::State &state)
{
    search(state, "HEMODIALYSIS..spKidney_SearchPatient", {QStringLiteral("I"), kCommonName});
}
BENCHMARK(BM_BilledPatientSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);
// The same three searches for one seeded patient by number: the same one row at both
// sizes, so what is left of the cost is the search itself.
void BM_WalkInByNumber(benchmark::State &state)
{
    search(state, "PATIENT_DATA..spGlobal_WalkIn", {QStringLiteral("1"), QStringLiteral("W000101")});
}
BENCHMARK(BM_WalkInByNumber)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_RegisteredOPDByNumber(benchmark::State &state)
{
    search(state, "BILLING..spGlobal_RegisteredOPD", {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("260502B")});
}
BENCHMARK(BM_RegisteredOPDByNumber)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_BilledPatientByNumber(benchmark::State &state)
{
    search(state, "HEMODIALYSIS..spKidney_SearchPatient", {QStringLiteral("I"), QStringLiteral("261005")});
}
BENCHMARK(BM_BilledPatientByNumber)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    MessageBoxHook messages;   // the list's row-limit message answers itself
    // Both sides of a pair interleaved in one run, unless the caller says otherwise.
    std::vector<char *> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given |= std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    if (!given)
        args.push_back(interleave);
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    session().gConnection.reset();
    return 0;
}
