// The round trip of one procedure call through the ODBC backend and FreeTDS against the
// TDS stand-in server on 127.0.0.1, beside the same call on the sandbox. The call is the
// patient picker's search (Clinical_Area..spEarCare_GetPatient) on a generated unit of
// 200,000 patients; the stand-in answers it with the very rows the sandbox returned, so
// both sides carry the same result. The two run interleaved, with repetitions.
//
//   Sandbox_GetPatient : the procedure on the sandbox (SQLite, in the process)
//   FreeTds_GetPatient : the same call and rows through unixODBC, FreeTDS and TDS 7.4
//
// And the posting window's save of a 100-line slip, statement for statement: in one
// transaction the charge-slip counter is taken, the print buffer emptied, and each line
// stored and copied to the print buffer (two procedure calls a line, 202 statements).
//
//   Sandbox_Save100Lines / FreeTds_Save100Lines

#include "components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "sandbox/SandboxCreator.h"
#include "sandbox/SandboxGenerator.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {
const QString kProcedure = QStringLiteral("Clinical_Area..spEarCare_GetPatient");
const QString kPassword = QStringLiteral("bench-pass-1");
const QString kCounterTable = QStringLiteral("Clinical_Area..tbEarCareChargeSlip");
const QString kEmptyPrintBuffer = QStringLiteral("Delete Clinical_Area..tbEarCareChargePrint");

struct Sides
{
    QTemporaryDir dir;
    QProcess server;
    ConnectionPtr sandbox;
    ConnectionPtr odbc;
    QVariantList args;
    qsizetype rows = 0;

    Sides()
    {
        const QString folder = dir.path() + QStringLiteral("/sandbox");
        SandboxCreator::create(folder, kPassword);
        SandboxGenerator::Counts counts;
        counts.charges = 100000;
        SandboxGenerator::generate(folder, counts);
        sandbox = Connection::openSandbox(folder);
        args = {QStringLiteral("I"), SandboxGenerator::lastName(7).left(5)};
        const RecordSet rs = sandbox->callProcedure(kProcedure, args);
        rows = rs.RecordCount();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("STANDIN_PASSWORD"), kPassword);
        server.setProcessEnvironment(env);
        server.start(QStandardPaths::findExecutable(QStringLiteral("python3")),
                     {QStringLiteral(TALVENKEL_SOURCE_DIR "/tests/tds_standin.py"), QStringLiteral("--lifetime"),
                      QStringLiteral("3600")});
        if (!server.waitForStarted(5000) || !server.waitForReadyRead(5000))
            qFatal("the TDS stand-in did not start");
        clsCurrentUser::OdbcSettings s;
        s.driver = QStringLiteral("FreeTDS");
        s.server = QStringLiteral("127.0.0.1");
        s.port = QString::fromLatin1(server.readLine()).trimmed();
        s.database = QStringLiteral("Clinical_Area");
        s.user = QStringLiteral("talvenkel");
        s.password = kPassword;
        odbc = Connection::openOdbc(clsCurrentUser::odbcConnectionString(s));

        // The stand-in answers the call with the sandbox's own rows.
        QJsonArray columns, data;
        for (const QString &c : rs.columnNames())
            columns.append(c);
        for (qsizetype r = 0; r < rs.RecordCount(); ++r) {
            QJsonArray row;
            for (int c = 0; c < rs.columnCount(); ++c)
                row.append(rs.isNull(r, c) ? QJsonValue() : QJsonValue(rs.value(r, c)));
            data.append(row);
        }
        const QString json = QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("columns"), columns}, {QStringLiteral("rows"), data}}).toJson(QJsonDocument::Compact));
        odbc->execute(QStringLiteral("standin canned spEarCare_GetPatient ?"), {json});
        if (odbc->callProcedure(kProcedure, args).RecordCount() != rows)
            qFatal("the stand-in does not answer with the sandbox's rows");

        // The save's statements, answered as the server answers them: no rows.
        const QString none = QStringLiteral("{\"columns\": [], \"rows\": []}");
        odbc->execute(QStringLiteral("standin canned spEarCare_Append_Charging ?"), {none});
        odbc->execute(QStringLiteral("standin canned spEarCare_SaveChargePrint ?"), {none});
        odbc->execute(QStringLiteral("standin canned statement ?"),
                      {QStringLiteral("{\"statement\": \"%1\", \"columns\": [], \"rows\": []}").arg(kEmptyPrintBuffer)});
        odbc->execute(QStringLiteral("standin counter clinical_area..tbearcarechargeslip chargeslip 1024"));
        const RecordSet line = sandbox->execute(
            QStringLiteral("select HospNum, IdNum from Clinical_Area..tbEarCareCharges where ChargeID = 50000"));
        hospNum = line.value(0, 0);
        idNum = line.value(0, 1);
    }

    QString hospNum, idNum;

    // One save of a 100-line slip through a connection.
    void save(Connection &c) const
    {
        c.BeginTrans();
        const QString slip = QStringLiteral("H") + c.takeCounter(kCounterTable, QStringLiteral("ChargeSlip")) + QStringLiteral("C");
        c.execute(kEmptyPrintBuffer);
        for (int i = 0; i < 100; ++i) {
            const QString code = QStringLiteral("%1").arg(1000 + i);
            const QString amount = QStringLiteral("%1.00").arg(150 + i);
            c.callProcedure(QStringLiteral("Clinical_Area..spEarCare_Append_Charging"),
                            {hospNum, idNum, QStringLiteral("12/18/2026 02:05:09 PM"), QStringLiteral("HC"), QStringLiteral("D"),
                             code, QStringLiteral("1"), slip, amount, QStringLiteral("1001"), QStringLiteral("301"),
                             QStringLiteral("D014"), QStringLiteral("DR. SANTOS"), QStringLiteral("I"),
                             QStringLiteral("HEMODIALYSIS SESSION ") + code});
            c.callProcedure(QStringLiteral("Clinical_Area..spEarCare_SaveChargePrint"),
                            {code, amount, QStringLiteral("1"), QStringLiteral("HC"),
                             QStringLiteral("HEMODIALYSIS SESSION ") + code, QStringLiteral("O")});
        }
        c.CommitTrans();
    }
    ~Sides()
    {
        odbc.reset();
        server.closeWriteChannel();
        server.waitForFinished(3000);
    }
};

Sides &sides()
{
    static Sides s;
    return s;
}

void Sandbox_GetPatient(benchmark::State &state)
{
    Sides &s = sides();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.sandbox->callProcedure(kProcedure, s.args));
    state.counters["rows"] = double(s.rows);
}
BENCHMARK(Sandbox_GetPatient)->Unit(benchmark::kMicrosecond);

void FreeTds_GetPatient(benchmark::State &state)
{
    Sides &s = sides();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.odbc->callProcedure(kProcedure, s.args));
    state.counters["rows"] = double(s.rows);
}
BENCHMARK(FreeTds_GetPatient)->Unit(benchmark::kMicrosecond);

void Sandbox_Save100Lines(benchmark::State &state)
{
    Sides &s = sides();
    for (auto _ : state)
        s.save(*s.sandbox);
}
BENCHMARK(Sandbox_Save100Lines)->Unit(benchmark::kMillisecond);

void FreeTds_Save100Lines(benchmark::State &state)
{
    Sides &s = sides();
    for (auto _ : state)
        s.save(*s.odbc);
}
BENCHMARK(FreeTds_Save100Lines)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Both sides in one run, interleaved, with repetitions, so that one run gives the ratio.
    std::vector<char *> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(repetitions.data());
    args.push_back(interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
