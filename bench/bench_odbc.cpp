// The round trip of one procedure call through the ODBC backend and FreeTDS against the
// TDS stand-in server on 127.0.0.1, beside the same call on the sandbox. The call is the
// patient picker's search (Clinical_Area..spEarCare_GetPatient) on a generated unit of
// 200,000 patients; the stand-in answers it with the very rows the sandbox returned, so
// both sides carry the same result. The two run interleaved, with repetitions.
//
//   Sandbox_GetPatient : the procedure on the sandbox (SQLite, in the process)
//   FreeTds_GetPatient : the same call and rows through unixODBC, FreeTDS and TDS 7.4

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
