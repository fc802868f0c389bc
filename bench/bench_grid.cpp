// Binding a large result into the grid against filling a QTableWidget item by item, and
// one keystroke's re-query of the revenue lookup (the candidates procedure on 20,000
// revenue rows, then the rebind), each with the peak memory it takes.
#include "platform/db/Connection.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/FlexGrid.h"
#include "sandbox/SandboxCreator.h"
#include "lookups/clsRevenueCode.h"
#include "lookups/frmSearch.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {
constexpr int kBindRows = 50000;
constexpr int kRevenueRows = 20000;

// Peak resident memory since the last reset, in KiB (Linux).
long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A matching line such as "VmHWM:   51234 kB" loses the field name, is trimmed to "51234 kB"
    // and yields 51234. The field must therefore be passed with its colon, or the colon would stay
    // in front of the number.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    // -1 stands both for a file that did not open and for a field that was not found.
    return -1;
}
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs makes the kernel lower the recorded peak (VmHWM) to the current
    // resident size.
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
// Runs fn once and answers how far above the resident size before it the peak went (KiB).
template <typename F>
long peakOf(F &&fn)
{
    // The reset has to come before the reading: otherwise a higher peak from earlier work would be
    // charged to fn. With 80,000 KiB before and a peak of 95,000 during fn, the answer is 15,000.
    resetPeak();
    const long before = statusKb("VmRSS:");
    fn();
    return statusKb("VmHWM:") - before;
}

// Eight letters from A to Z, drawn from the caller's generator, so a fixed seed gives the same
// sequence of words in every process.
QString word(QRandomGenerator &rng)
{
    QString w;
    for (int i = 0; i < 8; ++i)
        w += QChar(u'A' + int(rng.bounded(26)));
    return w;
}

// The peak of one fill measured in a fresh process, so no memory freed by an earlier run
// is reused and hidden: the program is started again with --peak=<what>.
double peakInChild(const char *what)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak=") + QLatin1String(what)});
    // Gives the child two minutes; -1 then marks a child that did not start or did not finish in
    // time.
    if (!p.waitForFinished(120000))
        return -1;
    // The child's whole standard output is read as one number, so it must print nothing else
    // there.
    return p.readAllStandardOutput().trimmed().toDouble();
}

// Built on first use and then shared. The fixed seed gives the benchmark process and its --peak
// children identical rows, so time and memory describe the same data.
const RecordSet &bindRows()
{
    static RecordSet rs = [] {
        RecordSet r;
        r.setColumns({QStringLiteral("Revenue"), QStringLiteral("RevenueID")});
        r.reserveRows(kBindRows);
        QRandomGenerator rng(7);
        for (int i = 0; i < kBindRows; ++i) {
            // Each row takes its texts in the order of setColumns: the name, then the code. Row 42
            // gets the code R00042.
            r.beginRow();
            r.appendText(word(rng) + QStringLiteral(" SERVICE ") + QString::number(i));
            r.appendText(QStringLiteral("R%1").arg(i, 5, 10, QLatin1Char('0')));
            r.endRow();
        }
        return r;
    }();
    return rs;
}

void fillWidget(QTableWidget &w, const RecordSet &rs)
{
    // clear() removes the items but keeps the table's dimensions; dropping the rows as well makes
    // every fill start from an empty table.
    w.clear();
    w.setRowCount(0);
    // The columns must exist before their labels are set, and the rows before setItem, which
    // places items only inside the table's current size. The table takes ownership of each item.
    w.setColumnCount(rs.columnCount());
    w.setHorizontalHeaderLabels(rs.columnNames());
    w.setRowCount(int(rs.RecordCount()));
    for (int r = 0; r < rs.RecordCount(); ++r)
        for (int c = 0; c < rs.columnCount(); ++c)
            w.setItem(r, c, new QTableWidgetItem(rs.value(r, c)));
}

void BM_FlexGridBind50k(benchmark::State &state)
{
    const RecordSet &rs = bindRows();
    FlexGrid grid;
    grid.resize(600, 400);
    grid.show();
    for (auto _ : state) {
        grid.bind(rs);
        // Runs the pending layout and paint events inside the timed loop, so showing the rows
        // counts as well as storing them.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(grid.Rows());
    }
    // Started after the timed loop, so the child's run does not enter the measured time.
    state.counters["peak_KiB"] = peakInChild("flexgrid");
    state.counters["rows"] = double(rs.RecordCount());
}
BENCHMARK(BM_FlexGridBind50k)->Unit(benchmark::kMillisecond);

void BM_TableWidgetItems50k(benchmark::State &state)
{
    const RecordSet &rs = bindRows();
    QTableWidget w;
    w.resize(600, 400);
    w.show();
    for (auto _ : state) {
        fillWidget(w, rs);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.rowCount());
    }
    state.counters["peak_KiB"] = peakInChild("tablewidget");
    state.counters["rows"] = double(rs.RecordCount());
}
BENCHMARK(BM_TableWidgetItems50k)->Unit(benchmark::kMillisecond);

// A sandbox holding 20,000 revenue rows besides its seed.
struct RevenueSandbox
{
    QTemporaryDir dir;
    std::shared_ptr<Connection> connection;
    QString error;
    RevenueSandbox()
    {
        try {
            const QString folder = dir.path() + QStringLiteral("/sandbox");
            SandboxCreator::create(folder, QStringLiteral("bench-pass-1"));
            connection = Connection::openSandbox(folder);
            QRandomGenerator rng(11);
            // One transaction around all the inserts avoids a separate commit for each of the
            // 20,000 rows.
            connection->BeginTrans();
            // Codes run from Z00000 to Z19999. With evenly drawn letters, about 20,000 / 26 = 769
            // names begin with K and about 20,000 / 676 = 30 with KQ.
            for (int i = 0; i < kRevenueRows; ++i)
                connection->execute(QStringLiteral("insert into build_file..tbCoRevenueCode "
                                                   "(RevenueID, Revenue, WithItems, SearchInventory) values (?, ?, 'Y', 0)"),
                                    {QStringLiteral("Z%1").arg(i, 5, 10, QLatin1Char('0')), word(rng)});
            connection->CommitTrans();
        } catch (const DbError &e) {
            error = e.Description();
        }
    }
};
RevenueSandbox &revenueSandbox()
{
    // Made on first use, so a child measuring only the 50,000-row fills does not generate a
    // sandbox. Each process that needs one has its own, in its own temporary folder.
    static RevenueSandbox sb;
    return sb;
}

// state.range(0): length of the typed prefix (0 lists every row).
void BM_RevenueRequery20k(benchmark::State &state)
{
    RevenueSandbox &sb = revenueSandbox();
    if (!sb.connection) {
        state.SkipWithError(sb.error.toStdString().c_str());
        return;
    }
    // Lengths 0, 1 and 2 give an empty prefix, "K" and "KQ".
    const QString prefix = QStringLiteral("KQ").left(int(state.range(0)));
    const QString statement = frmSearch::boundStatement(clsRevenueCode::searchTemplate(), nullptr);
    FlexGrid grid;
    grid.resize(600, 400);
    grid.show();
    qsizetype rows = 0;
    try {
        for (auto _ : state) {
            // The query and the bind are timed together, as one keystroke costs both.
            grid.bind(sb.connection->execute(statement, {prefix}));
            QCoreApplication::processEvents();
            // Rows() also counts the heading row, which is not a result.
            rows = grid.Rows() - 1;
        }
    } catch (const DbError &e) {
        state.SkipWithError(e.Description().toStdString().c_str());
        return;
    }
    state.counters["rows"] = double(rows);
    // The digit in the name is the prefix length, which the child reads back to run the same
    // query.
    state.counters["peak_KiB"] = peakInChild(state.range(0) == 0 ? "requery0" : state.range(0) == 1 ? "requery1" : "requery2");
}
BENCHMARK(BM_RevenueRequery20k)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same re-query shown in a QTableWidget filled item by item.
void BM_RevenueRequeryTableWidget20k(benchmark::State &state)
{
    RevenueSandbox &sb = revenueSandbox();
    if (!sb.connection) {
        state.SkipWithError(sb.error.toStdString().c_str());
        return;
    }
    const QString prefix = QStringLiteral("KQ").left(int(state.range(0)));
    const QString statement = frmSearch::boundStatement(clsRevenueCode::searchTemplate(), nullptr);
    QTableWidget w;
    w.resize(600, 400);
    w.show();
    for (auto _ : state) {
        fillWidget(w, sb.connection->execute(statement, {prefix}));
        QCoreApplication::processEvents();
    }
    // The widget's header lies outside its rows, so nothing is subtracted here.
    state.counters["rows"] = double(w.rowCount());
}
BENCHMARK(BM_RevenueRequeryTableWidget20k)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which picks the platform plugin then. A
    // platform already chosen in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Child mode: performs one fill, prints its peak and exits before the benchmark library is
    // initialised.
    if (argc == 2 && qstrncmp(argv[1], "--peak=", 7) == 0) {
        const QByteArray what(argv[1] + 7);
        long kb = -1;
        if (what == "flexgrid") {
            // The rows are built before peakOf, so their memory belongs to the starting size and
            // only the grid's share is counted.
            const RecordSet &rs = bindRows();
            FlexGrid grid;
            grid.resize(600, 400);
            grid.show();
            // Lets the empty window finish showing first, so that its own cost stays out of the
            // peak.
            QCoreApplication::processEvents();
            kb = peakOf([&] { grid.bind(rs); QCoreApplication::processEvents(); });
        } else if (what == "tablewidget") {
            const RecordSet &rs = bindRows();
            QTableWidget w;
            w.resize(600, 400);
            w.show();
            QCoreApplication::processEvents();
            kb = peakOf([&] { fillWidget(w, rs); QCoreApplication::processEvents(); });
        } else if (what.startsWith("requery")) {
            RevenueSandbox &sb = revenueSandbox();
            // "requery2" leaves "2" after its seven letters, hence the prefix "KQ".
            const QString prefix = QStringLiteral("KQ").left(what.mid(7).toInt());
            const QString statement = frmSearch::boundStatement(clsRevenueCode::searchTemplate(), nullptr);
            FlexGrid grid;
            grid.resize(600, 400);
            grid.show();
            sb.connection->execute(statement, {prefix});   // a dialog already open: warm cache
            QCoreApplication::processEvents();
            // Here the result set is created inside the measured call, so the peak covers both the
            // query's rows and the grid.
            kb = peakOf([&] { grid.bind(sb.connection->execute(statement, {prefix})); QCoreApplication::processEvents(); });
        }
        // An unknown name leaves kb at -1, which is printed like any other answer.
        printf("%ld\n", kb);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
