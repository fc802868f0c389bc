// Charge entry on a large generated unit (20,000 other revenues, 5,000 medicines and
// supplies, 100,000 charge lines):
// - a 100-line slip saved in one transaction against the same statements each
//   autocommitted, and the posting window's own save (with the slip read inside it);
// - eight desk processes saving 100 slips each against one sandbox;
// - Enter in the Code cell to the overlay placed, on a 500-line grid; appending 500 rows;
// - one keystroke of the drug pick list against the bare indexed read of the rows it
//   shows; the same for the other-revenue pick list of the code search, typed one key at
//   a time, against the indexed name-range read and the read of exactly the rows shown;
//   opening that list against the bare read of its section.
// Run with repetitions; both sides of each pair are interleaved in one run.

#include "../tests/DeskRun.h"

#include "charges/ChargeGridEditor.h"
#include "charges/ChargeLookups.h"
#include "charges/frmPostCharges.h"
#include "components/clsCodeSearch.h"
#include "components/clsDrug.h"
#include "components/frmCodeList.h"
#include "components/frmDrugList.h"
#include "platform/db/Connection.h"
#include "platform/text/ValueRules.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBox.h"
#include "sandbox/SandboxCreator.h"
#include "sandbox/SandboxGenerator.h"
#include "session/Session.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeView>
#include <QKeyEvent>

#include <array>
#include <cstdio>
#include <memory>

namespace {
constexpr int kSlipLines = 100;

struct Unit
{
    QTemporaryDir dir;
    QString folder() const { return dir.path() + QStringLiteral("/sandbox"); }
    Unit()
    {
        SandboxCreator::create(folder(), QStringLiteral("bench-pass-123"));
        SandboxGenerator::Counts counts;
        counts.patients = 20000;
        counts.charges = 100000;
        counts.revenues = 20000;
        counts.medicines = 5000;
        SandboxGenerator::generate(folder(), counts);
    }
};

Unit &unit()
{
    static Unit u;
    return u;
}

// The session of one desk on the generated unit, with a posting window for a class-C
// in-patient (not shown unless asked).
frmPostCharges *desk(bool shown)
{
    Session &s = session();
    static bool ready = false;
    if (!ready) {
        ready = true;
        s.setAppPath(QStringLiteral(TALVENKEL_BINARY_DIR));
        s.gConnection = Connection::openSandbox(unit().folder());
        s.gConnection->setCommandTimeout(30);
        DeskRun::giveComponents();
        MessageBox::setAnswerer([](const MessageBox::Shown &m) {
            std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
            return MessageBox::OK;
        });
    }
    auto *w = s.window<frmPostCharges>();
    w->receivePatient(DeskRun::inPatient());
    if (shown && !w->isVisible()) {
        w->show();
        w->activateWindow();
        QCoreApplication::processEvents();
    }
    return w;
}

void fillLines(frmPostCharges *w, int lines)
{
    w->grdTable->resizeRows(lines + 1);
    for (int r = 1; r <= lines; ++r) {
        w->grdTable->setTextMatrix(r, 1, QStringLiteral("ER"));
        w->grdTable->setTextMatrix(r, 3, QStringLiteral("EMERGENCY ROOM FEE %1").arg(r));
        w->grdTable->setTextMatrix(r, 4, QStringLiteral("1"));
        w->grdTable->setTextMatrix(r, 6, QStringLiteral("%1.00").arg(100 + r));
    }
}

// The statements of a save, as the posting window sends them, with or without one
// transaction around them.
void saveStatements(Connection &c, bool oneTransaction)
{
    if (oneTransaction)
        c.BeginTrans();
    const QString slip = QStringLiteral("H") + c.takeCounter(QStringLiteral("Clinical_Area..tbEarCareChargeSlip"), QStringLiteral("ChargeSlip"))
        + QStringLiteral("C");
    c.execute(QStringLiteral("Delete Clinical_Area..tbEarCareChargePrint"));
    for (int r = 1; r <= kSlipLines; ++r) {
        const QString amount = QStringLiteral("%1.00").arg(100 + r);
        c.callProcedure(QStringLiteral("Clinical_Area..spEarCare_Append_Charging"),
                        {QStringLiteral("100201"), QStringLiteral("261001"), ValueRules::formatDateTime(QDateTime::currentDateTime()),
                         QStringLiteral("ER"), QStringLiteral("D"), QString(), QStringLiteral("1"), slip, amount, QStringLiteral("1001"),
                         QStringLiteral("101"), QStringLiteral("D001"), QStringLiteral("DR. X"), QStringLiteral("I"),
                         QStringLiteral("EMERGENCY ROOM FEE")});
        c.callProcedure(QStringLiteral("Clinical_Area..spEarCare_SaveChargePrint"),
                        {QString(), amount, QStringLiteral("1"), QStringLiteral("ER"), QStringLiteral("EMERGENCY ROOM FEE"), QStringLiteral("O")});
    }
    if (oneTransaction)
        c.CommitTrans();
}

void BM_Save100_OneTransaction(benchmark::State &state)
{
    desk(false);
    for (auto _ : state)
        saveStatements(*session().gConnection, true);
}
BENCHMARK(BM_Save100_OneTransaction)->Unit(benchmark::kMillisecond);

void BM_Save100_EachAutocommitted(benchmark::State &state)
{
    desk(false);
    for (auto _ : state)
        saveStatements(*session().gConnection, false);
}
BENCHMARK(BM_Save100_EachAutocommitted)->Unit(benchmark::kMillisecond);

// The window's own save: the checks, the transaction and the slip read inside it.
void BM_Save100_PostingWindow(benchmark::State &state)
{
    frmPostCharges *w = desk(false);
    for (auto _ : state) {
        state.PauseTiming();
        fillLines(w, kSlipLines);
        state.ResumeTiming();
        if (!w->SaveCharges())
            state.SkipWithError("the save was refused");
    }
}
BENCHMARK(BM_Save100_PostingWindow)->Unit(benchmark::kMillisecond);

void BM_EightDesks100SlipsEach(benchmark::State &state)
{
    const int desks = 8, slips = 100;
    for (auto _ : state) {
        auto c = Connection::openSandbox(unit().folder());
        const int start = c->execute(QStringLiteral("select ChargeSlip from Clinical_Area..tbEarCareChargeSlip")).value(0, 0).toInt();
        QElapsedTimer t;
        t.start();
        const QStringList lines = DeskRun::runDesks(QApplication::applicationFilePath(), unit().folder(), desks, slips);
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        QSet<QString> numbers;
        int bad = 0;
        for (const QString &l : lines) {
            numbers.insert(l.section(QLatin1Char(' '), 0, 0));
            if (!l.endsWith(QStringLiteral(" ok")))
                ++bad;
        }
        const int end = c->execute(QStringLiteral("select ChargeSlip from Clinical_Area..tbEarCareChargeSlip")).value(0, 0).toInt();
        state.counters["slips_per_s"] = double(lines.size()) / seconds;
        state.counters["distinct_numbers"] = double(numbers.size());
        state.counters["counter_advance"] = double(end - start);
        state.counters["bad_slips"] = double(bad);
        if (numbers.size() != desks * slips || end - start != desks * slips || bad != 0)
            state.SkipWithError("numbers repeated, slips incomplete or mixed");
    }
}
BENCHMARK(BM_EightDesks100SlipsEach)->Iterations(1)->Unit(benchmark::kMillisecond);

// Enter in the Code cell of line 499 of 500 (an exact code: the lookup, the move and the
// overlay placed on the Quantity cell).
void BM_EnterInCodeToOverlay_500Lines(benchmark::State &state)
{
    frmPostCharges *w = desk(true);
    fillLines(w, 500);
    ChargeGridEditor &e = *w->editor();
    w->grdTable->setTextMatrix(499, 1, QStringLiteral("HC"));
    for (auto _ : state) {
        state.PauseTiming();
        w->grdTable->setTextMatrix(499, 2, QStringLiteral("HC001"));
        e.moveTo(499, 2);
        state.ResumeTiming();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(w->txtEntry, &enter);
        if (w->grdTable->Col() != 4)
            state.SkipWithError("the overlay did not move on");
    }
}
BENCHMARK(BM_EnterInCodeToOverlay_500Lines)->Unit(benchmark::kMicrosecond);

void BM_Append500Rows(benchmark::State &state)
{
    frmPostCharges *w = desk(true);
    for (auto _ : state) {
        state.PauseTiming();
        w->grdTable->resizeRows(9);
        state.ResumeTiming();
        for (int i = 0; i < 500; ++i)
            w->grdTable->appendRow();
    }
}
BENCHMARK(BM_Append500Rows)->Unit(benchmark::kMillisecond);

// The narrowing texts a cashier types, one keystroke each, in turn.
const QStringList &drugPrefixes()
{
    static const QStringList p = {QStringLiteral("H"), QStringLiteral("HE"), QStringLiteral("HEP"), QStringLiteral("C"),
                                  QStringLiteral("CAL"), QStringLiteral("I"), QStringLiteral("IN"), QStringLiteral("E")};
    return p;
}

void BM_DrugList_Keystroke(benchmark::State &state)
{
    desk(false);
    frmDrugList list(QStringLiteral("1"), QString());
    list.show();
    qsizetype i = 0, rows = 0;
    for (auto _ : state) {
        list.txtSearch->setText(drugPrefixes().at(i++ % drugPrefixes().size()));
        rows += list.visibleCount();
    }
    state.counters["rows_shown"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrugList_Keystroke)->Unit(benchmark::kMicrosecond);

void BM_DrugList_BareIndexedRead(benchmark::State &state)
{
    desk(false);
    qsizetype i = 0, rows = 0;
    for (auto _ : state) {
        const RecordSet rs = frmDrugList::rowsFor(QStringLiteral("1"), drugPrefixes().at(i++ % drugPrefixes().size()));
        rows += rs.RecordCount();
    }
    state.counters["rows_shown"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrugList_BareIndexedRead)->Unit(benchmark::kMicrosecond);

// The other-revenue pick list of the code search, as LookupItem opens it (section "HC",
// 7,500 of the 20,000 revenues), against the bare reads of the rows it shows.
const QString kSection = QStringLiteral("HC");
const QString kRevenueColumns = QStringLiteral("ItemID as ResultCode, OtherRevenue, RateA, RateB, RateC, RateD, RateE, "
                                               "RateF, RateG, RateH");

// What a cashier types, one key at a time: the first eight characters of names the
// generator gave, taken evenly across the section; each name is typed over the last.
// With `firstLetters`, only each name's first key: the keystrokes that look at every row.
const QStringList &revenueTexts(bool firstLetters)
{
    static const std::array<QStringList, 2> texts = [] {
        const RecordSet names = session().gConnection->execute(
            QStringLiteral("select OtherRevenue from build_file..tbCoOtherRevenue where SectionID = ? order by OtherRevenue"),
            {kSection});
        QStringList every, first;
        const int samples = 6;
        for (int k = 0; k < samples; ++k) {
            const QString name = names.value(names.RecordCount() * (2 * k + 1) / (2 * samples), 0).left(8);
            for (int n = 1; n <= name.size(); ++n)
                every << name.left(n);
            first << name.left(1);
        }
        return std::array<QStringList, 2>{every, first};
    }();
    return texts[firstLetters ? 1 : 0];
}

// One keystroke in the search box: the next character of the text, or, for a text of one
// character, the whole box selected and typed over.
void typeInto(QLineEdit *box, const QString &text)
{
    if (text.size() == 1)
        box->selectAll();
    const QChar ch = text.back();
    const int key = ch == QLatin1Char(' ') ? int(Qt::Key_Space) : int(ch.toUpper().unicode());   // Qt::Key_A is 'A'
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(box, &press);
}

const QStringList &revenueTexts(const benchmark::State &state) { return revenueTexts(state.range(0) != 0); }

void keystrokeCounters(benchmark::State &state, qsizetype rows)
{
    const double keys = double(state.iterations()) * double(revenueTexts(state).size());
    state.counters["per_keystroke"] = benchmark::Counter(keys, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rows_shown"] = double(rows) / keys;
}

// One iteration types every text of revenueTexts() into the list, as the desk opens it
// (argument 0: every key; 1: only the names' first keys).
void BM_OtherRevenueList_Keystroke(benchmark::State &state)
{
    desk(false);
    qsizetype rows = 0;
    clsCodeSearch::setChooser([&](frmCodeList &list) {
        list.show();
        for (auto _ : state)
            for (const QString &text : revenueTexts(state)) {
                typeInto(list.txtSearch, text);
                list.lstResults->viewport()->repaint();   // the lines drawn, too
                rows += list.visibleCount();
                if (list.txtSearch->text() != text)
                    state.SkipWithError("the keystroke did not reach the box");
            }
        return false;
    });
    session().gCodeSearch->OtherSectionID = kSection;
    session().gCodeSearch->SearchListing(QString(), clsCodeSearch::OtherRevenueKind);
    clsCodeSearch::setChooser({});
    keystrokeCounters(state, rows);
}
BENCHMARK(BM_OtherRevenueList_Keystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The cheapest indexed read for a text: the range of names starting with it, along the
// index of section and name, of the three columns shown. Its rows are some of the rows
// the list shows (the list also shows names holding the text further in, and codes
// holding it), never more.
void BM_OtherRevenueList_BareIndexedRead(benchmark::State &state)
{
    desk(false);
    auto c = session().gConnection;
    const QString statement = QStringLiteral("select ItemID as ResultCode, OtherRevenue, RateA"
                                             " from build_file..tbCoOtherRevenue where SectionID = ? and OtherRevenue >= ? and OtherRevenue < ? "
                         "order by OtherRevenue");
    qsizetype rows = 0;
    for (auto _ : state)
        for (const QString &text : revenueTexts(state))
            rows += c->execute(statement, {kSection, text, text + QChar(0xFFFF)}).RecordCount();
    keystrokeCounters(state, rows);
}
BENCHMARK(BM_OtherRevenueList_BareIndexedRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The cheapest read of exactly the rows the list shows: the section along its index, kept
// where a shown column (name, code, rate A as the list shows them) holds the text.
void BM_OtherRevenueList_BareReadOfShownRows(benchmark::State &state)
{
    desk(false);
    auto c = session().gConnection;
    const QString statement = QStringLiteral("select ") + kRevenueColumns
        + QStringLiteral(" from build_file..tbCoOtherRevenue where SectionID = ? and instr(lower(trim(OtherRevenue) || "
                         "char(10) || trim(ItemID) || char(10) || RateA), ?) > 0 order by OtherRevenue");
    qsizetype rows = 0;
    for (auto _ : state)
        for (const QString &text : revenueTexts(state))
            rows += c->execute(statement, {kSection, text.toLower()}).RecordCount();
    keystrokeCounters(state, rows);
}
BENCHMARK(BM_OtherRevenueList_BareReadOfShownRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Opening the list with nothing typed: the section read, the texts folded, every row shown.
void BM_OtherRevenueList_Open(benchmark::State &state)
{
    desk(false);
    clsCodeSearch::setChooser([](frmCodeList &) { return false; });
    session().gCodeSearch->OtherSectionID = kSection;
    for (auto _ : state)
        session().gCodeSearch->SearchListing(QString(), clsCodeSearch::OtherRevenueKind);
    clsCodeSearch::setChooser({});
}
BENCHMARK(BM_OtherRevenueList_Open)->Unit(benchmark::kMillisecond);

void BM_OtherRevenueList_BareSectionRead(benchmark::State &state)
{
    desk(false);
    auto c = session().gConnection;
    const QString statement = QStringLiteral("select ") + kRevenueColumns
        + QStringLiteral(" from build_file..tbCoOtherRevenue where SectionID = ? order by OtherRevenue");
    for (auto _ : state)
        benchmark::DoNotOptimize(c->execute(statement, {kSection}).RecordCount());
}
BENCHMARK(BM_OtherRevenueList_BareSectionRead)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--desk") == 0) {
        QApplication app(argc, argv);
        return DeskRun::run(QString::fromLocal8Bit(argv[2]), QStringLiteral(TALVENKEL_BINARY_DIR),
                            QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]).toInt());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides of every pair in one run, interleaved, several times over.
    std::vector<char *> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!given) {
        args.push_back(reps.data());
        args.push_back(interleave.data());
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    session().reset();
    return 0;
}
