// Posted charges at the size of a hospital, on units made by the sandbox's own generator:
//
// - One tick of the pending-request poll (the main window's 250 ms check, with its record
//   set and its indicator) with 0, 4 and 10,000 requests pending among 1,000,000, beside
//   a bare count on the same index through the same connection. "ui_share" is the part
//   of each second of the interface thread that four ticks take.
// - The charge list of one admission with 50 and with 1,000 lines, on a unit of 100,000
//   and one of 1,000,000 charge lines: an indexed list costs the same on both.
// - A cancellation's round trip: the check, then the check again, the reversal and the
//   commit in one transaction.
//
// Both sides of each comparison run interleaved, with repetitions (the defaults below),
// so that one run gives the ratio.

#include "components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "requests/PendingPoll.h"
#include "sandbox/SandboxCreator.h"
#include "sandbox/SandboxGenerator.h"
#include "session/Session.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

namespace {
const QString kPassword = QStringLiteral("bench-pass-123");
constexpr qint64 kRequests = 1000000;

struct Unit
{
    QTemporaryDir dir;
    std::shared_ptr<Connection> db;
    QString hosp50, adm50, hosp1000, adm1000;
    QString hospCancel, admCancel;   // an admission of its own for the cancellations
};

// An admission of the generated unit given n more lines, posted as the desk posts them.
void postLines(Connection &db, const QString &hosp, const QString &adm, int n)
{
    db.BeginTrans();
    for (int i = 0; i < n; ++i)
        db.callProcedure(QStringLiteral("Clinical_Area..spEarCare_Append_Charging"),
                         {hosp, adm, "12/18/2026 02:05:09 PM", i % 3 ? "HB" : "HC", "D", i % 3 ? "M0101" : "HC001", "1",
                          QStringLiteral("H9%1C").arg(i / 6, 5, 10, QLatin1Char('0')), "185.00", "1001", "305", "D003",
                          "", "I", "BENCH LINE"});
    db.CommitTrans();
}

Unit &unit(qint64 charges)
{
    static std::map<qint64, std::unique_ptr<Unit>> units;
    auto &u = units[charges];
    if (!u) {
        u = std::make_unique<Unit>();
        const QString folder = u->dir.path() + QStringLiteral("/sandbox");
        SandboxCreator::create(folder, kPassword);
        SandboxGenerator::Counts counts;
        counts.charges = charges;
        counts.patients = charges / 5;
        counts.revenues = 2000;
        SandboxGenerator::generate(folder, counts);
        SandboxGenerator::generateRequests(folder, kRequests, 0);
        u->db = Connection::openSandbox(folder);
        const RecordSet a = u->db->execute(
            QStringLiteral("select HospNum, IdNum from PATIENT_DATA..tbAdmission order by IdNum limit 3"));
        u->hosp50 = a.value(0, 0);
        u->adm50 = a.value(0, 1);
        u->hosp1000 = a.value(1, 0);
        u->adm1000 = a.value(1, 1);
        u->hospCancel = a.value(2, 0);
        u->admCancel = a.value(2, 1);
        // The generated lines of these two admissions first, then each made up to its size.
        auto fill = [&](const QString &hosp, const QString &adm, int size) {
            const int have = u->db->execute(QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges where IdNum = ?"),
                                            {adm}).value(0, 0).toInt();
            postLines(*u->db, hosp, adm, qMax(0, size - have));
        };
        fill(u->hosp50, u->adm50, 50);
        fill(u->hosp1000, u->adm1000, 1000);
        fill(u->hospCancel, u->admCancel, 1000);
    }
    return *u;
}

// The big unit, signed in, with a poll on widgets of its own (its timers held).
struct PollDesk
{
    Unit &u = unit(1000000);
    QWidget square, picture;
    QLabel label{&picture};
    std::unique_ptr<PendingPoll> poll;
    int pending = -1;
    PollDesk()
    {
        auto user = std::make_shared<clsCurrentUser>();
        user->setConnection(u.db);
        user->logOn(QStringLiteral("1001"), kPassword);
        session().gCurrentUser = user;
        poll = std::make_unique<PendingPoll>(&square, &picture, &label);
        poll->holdTimers();
    }
    void setPending(int n)
    {
        if (n == pending)
            return;
        pending = n;
        u.db->execute(QStringLiteral("update RADIOLOGY..tbNurseRequest set Status = 'D' where Status = 'P'"));
        u.db->execute(QStringLiteral("update RADIOLOGY..tbNurseRequest set Status = 'P' where rowid in "
                                     "(select rowid from RADIOLOGY..tbNurseRequest where DeptCode = 'HC' "
                                     "order by rowid desc limit ?)"),
                      {n});
    }
};

PollDesk &pollDesk()
{
    static PollDesk desk;
    return desk;
}

void uiShare(benchmark::State &state)
{
    // Four ticks a second: the seconds they take out of each second.
    state.counters["ui_share"] = benchmark::Counter(double(state.iterations()) / 4.0,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PollTick(benchmark::State &state)
{
    PollDesk &d = pollDesk();
    d.setPending(int(state.range(0)));
    for (auto _ : state)
        d.poll->tmrCheckPending_Timer();
    if (d.poll->lastCount() != state.range(0))
        state.SkipWithError("the poll did not count the pending requests");
    uiShare(state);
}

void BM_BareCount(benchmark::State &state)
{
    PollDesk &d = pollDesk();
    d.setPending(int(state.range(0)));
    int count = -1;
    for (auto _ : state) {
        count = d.u.db->execute(QStringLiteral("select count(*) from RADIOLOGY..tbNurseRequest where DeptCode = ? and Status = 'P'"),
                                {QStringLiteral("HC")}).value(0, 0).toInt();
        benchmark::DoNotOptimize(count);
    }
    if (count != state.range(0))
        state.SkipWithError("the count is wrong");
}

void BM_ListCharges(benchmark::State &state)
{
    Unit &u = unit(state.range(0));
    const bool big = state.range(1) == 1000;
    qsizetype rows = 0;
    for (auto _ : state) {
        const RecordSet rs = u.db->callProcedure(QStringLiteral("Clinical_Area..SpEarCare_List_AllCharges"),
                                                 {big ? u.hosp1000 : u.hosp50, big ? u.adm1000 : u.adm50, QStringLiteral("HC")});
        rows = rs.RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The check, the question answered, the check again with the reversal in one
// transaction: each iteration cancels another "HC" line of an admission of its own.
void BM_CancelRoundTrip(benchmark::State &state)
{
    Unit &u = unit(1000000);
    const RecordSet list = u.db->callProcedure(QStringLiteral("Clinical_Area..SpEarCare_List_AllCharges"),
                                               {u.hospCancel, u.admCancel, QStringLiteral("HC")});
    std::vector<qsizetype> lines;
    for (qsizetype r = 0; r < list.RecordCount(); ++r)
        if (list.value(r, 0) == QLatin1String("HC"))
            lines.push_back(r);
    size_t next = 0;
    for (auto _ : state) {
        if (next == lines.size()) {
            state.PauseTiming();
            u.db->execute(QStringLiteral("delete from Clinical_Area..tbEarCareCharges where TransType = 'C' and IdNum = ?"), {u.admCancel});
            next = 0;
            state.ResumeTiming();
        }
        const qsizetype r = lines[next++];
        const QVariantList verify{u.admCancel, list.value(r, 1), list.value(r, 5), list.value(r, 0), list.value(r, 8)};
        u.db->callProcedure(QStringLiteral("Clinical_Area..spEarCare_VerifyCharges"), verify);
        u.db->BeginTrans();
        const RecordSet left = u.db->callProcedure(QStringLiteral("Clinical_Area..spEarCare_VerifyCharges"), verify);
        if (left.RecordCount() == 1 && left.value(0, 0).toDouble() > 0)
            u.db->callProcedure(QStringLiteral("Clinical_ARea..spEarCare_UpdateCharging"),
                                {u.hospCancel, u.admCancel, list.value(r, 1), list.value(r, 4), list.value(r, 3),
                                 "12/18/2026 03:00:00 PM", list.value(r, 0), "1001", "I", "C", "305", list.value(r, 5), "",
                                 list.value(r, 8)});
        u.db->CommitTrans();
    }
}
} // namespace

BENCHMARK(BM_PollTick)->Arg(0)->Arg(4)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCount)->Arg(0)->Arg(4)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListCharges)->Args({100000, 50})->Args({1000000, 50})->Args({100000, 1000})->Args({1000000, 1000})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CancelRoundTrip)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Interleaved repetitions unless the command line says otherwise.
    std::vector<char *> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, interleave, aggregates});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
