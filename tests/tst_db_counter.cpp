/*
 * Takes numbers from one-row counter tables and checks that each number goes out once, that its
 * width is kept, and that a refused take changes nothing. Most tests use one process and a fresh
 * sandbox; a second connection, called from inside a take, plays the competing desk. The last test
 * starts this program twice in its child mode, where both processes draw from one sandbox and
 * print their numbers. The parent gathers the printed lines in a set, so a number given out twice
 * shows as a missing element.
 */
#include "TestSupport.h"

#include "platform/db/Connection.h"

#include <QProcess>
#include <QSet>
#include <QtTest>
#include <cstdio>

namespace {
// The charge slip counter that comes with the sandbox. Tests that need special contents create a
// scratch table or replace the rows of this one.
const QString kTable = QStringLiteral("Clinical_Area..tbEarCareChargeSlip");
const QString kColumn = QStringLiteral("ChargeSlip");

// One desk taking numbers: retries when another desk took the number first or holds
// the database, as the charge-entry window lets the cashier do.
QString takeWithRetry(Connection &c)
{
    // Ends only with a number or with an error other than the two that competition causes. A
    // failed take gave out no number, so going round again skips none and repeats none.
    for (;;) {
        try {
            return c.takeCounter(kTable, kColumn);
        } catch (const DbError &e) {
            if (e.Number() != DbError::CounterTaken && e.Number() != DbError::Busy)
                throw;
        }
    }
}

// Prints one number a line on standard output for the parent to collect. A database error goes to
// standard error with exit code 2, so it cannot be mistaken for a number.
int runChild(const QString &folder, int count)
{
    try {
        // The other desk may be writing while this one starts: it tries again, as a
        // cashier would.
        ConnectionPtr c;
        // Only Busy is worth another try; any other error leaves through the outer catch. The
        // pointer stays null until an open succeeds, which is what keeps the loop going.
        while (!c) {
            try {
                c = Connection::openSandbox(folder);
            } catch (const DbError &e) {
                if (e.Number() != DbError::Busy)
                    throw;
            }
        }
        c->setCommandTimeout(5);
        for (int i = 0; i < count; ++i)
            std::printf("%s\n", qPrintable(takeWithRetry(*c)));
        // Standard output is a pipe here and is written in blocks, so the last numbers are pushed
        // out before success is reported.
        std::fflush(stdout);
        return 0;
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Description()));
        return 2;
    }
}
} // namespace

class tst_db_counter : public QObject
{
    Q_OBJECT
private slots:
    void takesConsecutiveNumbers()
    {
        TestSandbox sb;
        auto c = sb.connect();
        // The counter holds the next number to give, not the last one given. Starting at 7, the
        // two takes return 7 and 8 and the table is left at 9.
        const qlonglong first = c->execute(QStringLiteral("select ChargeSlip from %1").arg(kTable)).value(0, 0).toLongLong();
        QCOMPARE(c->takeCounter(kTable, kColumn), QString::number(first));
        QCOMPARE(c->takeCounter(kTable, kColumn), QString::number(first + 1));
        QCOMPARE(c->execute(QStringLiteral("select ChargeSlip from %1").arg(kTable)).value(0, 0), QString::number(first + 2));
    }

    void keepsLeadingZeros()
    {
        TestSandbox sb;
        auto c = sb.connect();
        c->execute(QStringLiteral("create table REPORTS..tbScratchCounter(Slip varchar(6))"));
        c->execute(QStringLiteral("insert into REPORTS..tbScratchCounter values (?)"), {QStringLiteral("000099")});
        // The comparison is of text: 000099 must be followed by 000100, still six characters wide,
        // where plain arithmetic would give 100.
        QCOMPARE(c->takeCounter(QStringLiteral("REPORTS..tbScratchCounter"), QStringLiteral("Slip")), QStringLiteral("000099"));
        QCOMPARE(c->takeCounter(QStringLiteral("REPORTS..tbScratchCounter"), QStringLiteral("Slip")), QStringLiteral("000100"));
    }

    void secondDeskInBetweenLosesTheNumber()
    {
        TestSandbox sb;
        auto mine = sb.connect();
        auto other = sb.connect();
        const QString start = mine->execute(QStringLiteral("select ChargeSlip from %1").arg(kTable)).value(0, 0);
        QString otherGot;
        try {
            // The callback runs inside the first desk's take, and the other desk completes a whole
            // take there. The first desk then finds the number gone and must throw CounterTaken.
            mine->takeCounter(kTable, kColumn, [&] { otherGot = other->takeCounter(kTable, kColumn); });
            // QFAIL returns from the test function and throws nothing, so the catch below does not
            // swallow it.
            QFAIL("both desks got a number");
        } catch (const DbError &e) {
            QCOMPARE(e.Number(), int(DbError::CounterTaken));
            QVERIFY2(e.Description().contains(QLatin1String("try again")), qPrintable(e.Description()));
        }
        QCOMPARE(otherGot, start);
        // The loser wrote nothing: the counter moved once, and the next take gets the next number.
        QCOMPARE(mine->takeCounter(kTable, kColumn), QString::number(start.toLongLong() + 1));
    }

    // One row has contents that are no number; the other two carry SQL inside the table or column
    // name. All must end in BadValue.
    void refusesBadCounters_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("content");
        QTest::newRow("not a number") << "REPORTS..tbScratchCounter" << "Slip" << "abc";
        QTest::newRow("table is not a name") << "REPORTS..tbScratchCounter; drop table x" << "Slip" << "1";
        QTest::newRow("column is not a name") << "REPORTS..tbScratchCounter" << "Slip = Slip --" << "1";
    }
    void refusesBadCounters()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, content);
        TestSandbox sb;
        auto c = sb.connect();
        // Made under its plain name whatever the data row says, so in the last two rows a good
        // counter exists and only the name can be the reason for refusal.
        c->execute(QStringLiteral("create table REPORTS..tbScratchCounter(Slip varchar(6))"));
        c->execute(QStringLiteral("insert into REPORTS..tbScratchCounter values (?)"), {content});
        try {
            c->takeCounter(table, column);
            QFAIL("a bad counter gave a number");
        } catch (const DbError &e) {
            QCOMPARE(e.Number(), int(DbError::BadValue));
        }
        // Reading the table back proves that it still exists and that its value was not touched.
        QCOMPARE(c->execute(QStringLiteral("select Slip from REPORTS..tbScratchCounter")).value(0, 0), content);
    }

    // A counter table must hold one row: with none or with two the take is refused,
    // names the table and leaves every row as it was.
    void refusesCounterTablesWithoutOneRow_data()
    {
        // The equal pair matters: a check of the value alone would see one number in two rows that
        // both hold 7.
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("no row") << QStringList{};
        QTest::newRow("two rows") << QStringList{QStringLiteral("7"), QStringLiteral("7")};
        QTest::newRow("two different rows") << QStringList{QStringLiteral("7"), QStringLiteral("12")};
    }
    void refusesCounterTablesWithoutOneRow()
    {
        QFETCH(QStringList, rows);
        TestSandbox sb;
        auto c = sb.connect();
        // Clears the sandbox's own counter row first, so that the table holds exactly the rows of
        // the case.
        c->execute(QStringLiteral("delete from %1").arg(kTable));
        for (const QString &r : rows)
            c->execute(QStringLiteral("insert into %1 (ChargeSlip) values (?)").arg(kTable), {r});
        // The second attempt shows that the first refusal did not repair or alter the table in a
        // way that lets a later take through.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                c->takeCounter(kTable, kColumn);
                QFAIL("a counter table without exactly one row gave a number");
            } catch (const DbError &e) {
                QCOMPARE(e.Number(), int(DbError::BadValue));
                QVERIFY2(e.Description().contains(kTable) && e.Description().contains(QLatin1String("Nothing was saved")),
                         qPrintable(e.Description()));
            }
        }
        // Rows put into an emptied table get rising rowids, so this order is the order of
        // insertion and can be compared index by index.
        const RecordSet after = c->execute(QStringLiteral("select ChargeSlip from %1 order by rowid").arg(kTable));
        QCOMPARE(after.RecordCount(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(after.value(i, 0), rows.at(i));
    }

    void twoProcessesNeverShareANumber()
    {
        TestSandbox sb;
        const int each = 500;
        QList<QProcess *> children;
        for (int i = 0; i < 2; ++i) {
            // Owned by the test object, so a child is still cleaned up when a failed check returns
            // before the delete below.
            auto *p = new QProcess(this);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--take-counter"), sb.folder(), QString::number(each)});
            children << p;
        }
        QSet<QString> numbers;
        for (QProcess *p : children) {
            // Both children were started in the loop above, so waiting for one does not hold back
            // the other; QProcess keeps the output until it is read.
            QVERIFY(p->waitForFinished(240000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), each);
            for (const QString &n : lines)
                numbers.insert(n.trimmed());
            delete p;
        }
        // Two times 500 takes must leave 1000 different numbers. One shared number would leave
        // 999, since the set keeps equal entries once.
        QCOMPARE(numbers.size(), 2 * each);
    }
};

int main(int argc, char **argv)
{
    // The program name plus three arguments selects the child mode: the mode, the sandbox folder
    // and how many numbers to take.
    if (argc == 4 && qstrcmp(argv[1], "--take-counter") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    tst_db_counter tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_db_counter.moc"
