// Eight desk processes on one sandbox at once, each through the real windows: posting and
// printing a slip, saving and printing an assessment, cancelling a line and re-printing a
// slip. Every document gets its own number, is complete, shows its own desk's lines only,
// no line is cancelled twice, and the sandbox passes the consistency check afterwards.
// TALVENKEL_DESKS_SECONDS runs each desk for that many seconds in place of the short round.

#include "Consistency.h"
#include "DeskEndToEnd.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QtTest>

#include <cstdio>

class tst_desks_e2e : public QObject
{
    Q_OBJECT
private slots:
    void eightDesksEndToEnd()
    {
        TestSandbox sb;
        const int desks = 8, rounds = 3;
        const int seconds = qEnvironmentVariableIntValue("TALVENKEL_DESKS_SECONDS");
        QElapsedTimer clock;
        clock.start();
        const QStringList lines = DeskRun::runDesks(QCoreApplication::applicationFilePath(), sb.folder(), desks,
                                                    rounds, {QStringLiteral("--seconds"), QString::number(seconds)},
                                                    (seconds + 600) * 1000);
        const double elapsed = clock.elapsed() / 1000.0;

        QHash<QString, QSet<QString>> numbers;   // kind -> numbers given
        QHash<QString, int> counts;
        for (const QString &l : lines) {
            QVERIFY2(l.endsWith(QStringLiteral(" ok")), qPrintable(l));
            const QString kind = l.section(QLatin1Char(' '), 0, 0);
            const QString number = l.section(QLatin1Char(' '), 1, 1);
            ++counts[kind];
            // A slip is re-printed once per round; everything else is one number, once.
            if (kind != QLatin1String("reprint"))
                QVERIFY2(!numbers[kind].contains(number), qPrintable(QStringLiteral("given twice: ") + l));
            numbers[kind].insert(number);
        }
        QVERIFY(counts.value(QStringLiteral("post")) >= desks * rounds);
        QCOMPARE(counts.value(QStringLiteral("assess")), counts.value(QStringLiteral("post")));
        QCOMPARE(counts.value(QStringLiteral("cancel")), counts.value(QStringLiteral("post")));
        // One line of five is cancelled per round: the slip just posted is always listed.
        QCOMPARE(counts.value(QStringLiteral("reprint")), counts.value(QStringLiteral("post")));
        const int documents = counts.value(QStringLiteral("post")) + counts.value(QStringLiteral("assess"))
                              + counts.value(QStringLiteral("cancel")) + counts.value(QStringLiteral("reprint"));
        std::fprintf(stderr, "%d desks: %d slips, %d assessments, %d cancellations, %d re-prints in %.1f s: %.1f documents/s\n",
                     desks, counts.value(QStringLiteral("post")), counts.value(QStringLiteral("assess")),
                     counts.value(QStringLiteral("cancel")), counts.value(QStringLiteral("reprint")), elapsed,
                     documents / elapsed);

        auto c = sb.connect();
        // Every slip whole under its number, every assessment one line under its number.
        const auto eachWhole = [&](const QString &sql, const QString &kind, const QString &lines) {
            const RecordSet per = c->execute(sql);
            QCOMPARE(int(per.RecordCount()), numbers.value(kind).size());
            for (qsizetype r = 0; r < per.RecordCount(); ++r) {
                QCOMPARE(per.value(r, 1), lines);
                QVERIFY(numbers.value(kind).contains(per.value(r, 0)));
            }
        };
        eachWhole(QStringLiteral("select RefNum, count(*) from Clinical_Area..tbEarCareCharges "
                                 "where TransType = 'D' and Description like 'DESK-%' group by RefNum"),
                  QStringLiteral("post"), QStringLiteral("5"));
        if (QTest::currentTestFailed())
            return;
        eachWhole(QStringLiteral("select AssessNum, count(*) from BILLING..tbCashAssessment "
                                 "where Name like 'DESK%' group by AssessNum"),
                  QStringLiteral("assess"), QStringLiteral("1"));
        if (QTest::currentTestFailed())
            return;
        // Each cancelled line is credited back once.
        const RecordSet credited = c->execute(QStringLiteral(
            "select count(distinct LineRef) from INVENTORY..tbInvStockCard where TransType = 'C'"));
        QCOMPARE(credited.value(0, 0).toInt(), numbers.value(QStringLiteral("cancel")).size());
        Consistency::check(*c);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 7 && qstrcmp(argv[1], "--desk") == 0) {
        QApplication app(argc, argv);
        return DeskRun::runEndToEnd(QString::fromLocal8Bit(argv[2]), QStringLiteral(TALVENKEL_BINARY_DIR),
                                    QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]).toInt(),
                                    QString::fromLocal8Bit(argv[6]).toInt());
    }
    // QtTest stops a test function after five minutes unless told otherwise.
    const int seconds = qEnvironmentVariableIntValue("TALVENKEL_DESKS_SECONDS");
    if (seconds > 0 && !qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((seconds + 600) * 1000));
    QApplication app(argc, argv);
    tst_desks_e2e t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_desks_e2e.moc"
