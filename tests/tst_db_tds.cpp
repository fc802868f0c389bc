/*
 * Starts a Python server process once, then checks each behaviour from both ends: what the client
 * gets back and what the server wrote to its log. The port read from the process goes into a
 * settings file, which the sign-in component reads to open a connection. Before each test function
 * and data row, init signs in, sends "standin reset" and drops that component again. Many tests
 * note the log's length, run their statements and compare the lines added since, so the mark has
 * to be taken before the step under test.
 */
#include "components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/report/Report.h"
#include "platform/ui/MessageBox.h"
#include "reports/modReport.h"
#include "session/Session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

// SQL Server through the FreeTDS ODBC driver, against the TDS stand-in server
// (tests/tds_standin.py) on 127.0.0.1. Every connection is made the way the program makes
// it: the sign-in component's settings file, its connection-string builder, Connection.
class tst_db_tds : public QObject
{
    Q_OBJECT

    QProcess m_server;
    // Holds both the settings file and the server's log; the directory is deleted with the object.
    QTemporaryDir m_dir;
    // Kept as text because it is only pasted into the settings file. It stays empty until the
    // server has printed it.
    QString m_port;
    // A non-empty reason makes init skip each test instead of failing it.
    QString m_skip;
    // The component of the latest signIn call. A second call replaces it, yet tests go on using
    // the connection they got from the first, so that connection has to work without its
    // component.
    std::unique_ptr<clsCurrentUser> m_user;

    // The server is given both passwords in one variable separated by a line feed, so neither may
    // contain one.
    static QString password() { return QStringLiteral("Desk-Pass 7"); }
    static QString bracePassword() { return QStringLiteral("Desk}Pass 8"); }
    QString logFile() const { return m_dir.filePath(QStringLiteral("standin.log")); }

    // Reads the whole file anew on each call, so lines written by the server since the last call
    // are included. A file that cannot be opened counts as an empty log.
    QStringList log() const
    {
        QFile f(logFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Empty lines are dropped here, so a mark taken as log().size() is the index of the next
        // real line.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The log lines written since the mark, without their connection number.
    QStringList logSince(qsizetype mark) const
    {
        QStringList out;
        const QStringList all = log();
        // Section 1 onwards drops the first word: "4 batch SET X" becomes "batch SET X". A mark at
        // or past the end gives an empty list.
        for (qsizetype i = mark; i < all.size(); ++i)
            out << all.at(i).section(QLatin1Char(' '), 1);
        return out;
    }

    // Replaces the whole settings file, so nothing from an earlier test's extra lines remains. The
    // extra text is added as is and must bring its own line ends. The password is left out; openAs
    // passes it through the environment.
    void writeSettings(const QByteArray &extra = {})
    {
        QFile f(m_dir.filePath(clsCurrentUser::settingsFileName()));
        // A failed check inside a helper leaves only this helper: the test is marked as failed,
        // but the caller carries on.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Backend = odbc\r\nDriver = FreeTDS\r\nServer = 127.0.0.1\r\nPort = " + m_port.toLatin1()
                + "\r\nDatabase = BILLING\r\nUser = talvenkel\r\n" + extra);
    }

    // The sign-in component opens its connection from the settings file, with the server
    // password in the environment as on a desk.
    bool openAs(clsCurrentUser &user, const QString &pass, const QByteArray &extraSettings = {})
    {
        writeSettings(extraSettings);
        // The variable belongs to the whole process, so it is set just for the opening and removed
        // whatever the outcome. A connection that signs in again later, as in droppedConnection,
        // no longer finds it there.
        qputenv("TALVENKEL_DB_PASSWORD", pass.toUtf8());
        const bool opened = user.openConnection();
        qunsetenv("TALVENKEL_DB_PASSWORD");
        return opened;
    }

    // The session connection as the sign-in component opens it.
    ConnectionPtr signIn(const QString &pass = password())
    {
        // Gives null when the sign-in fails, after printing the component's own message as a
        // warning, so callers check the pointer before using it.
        m_user = std::make_unique<clsCurrentUser>();
        MessageBoxHook hook;
        const bool opened = openAs(*m_user, pass);
        if (!opened)
            qWarning("%s", qPrintable(hook.last()));
        return opened ? m_user->SQLConnection() : nullptr;
    }

    // Turns a thrown DbError into its number so that a test can compare it; 0 means the step ended
    // without one. Other exception types pass through, and the description is left untouched when
    // nothing is thrown.
    static int errorOf(const std::function<void()> &step, QString *description = nullptr)
    {
        try {
            step();
        } catch (const DbError &e) {
            if (description)
                *description = e.Description();
            return e.Number();
        }
        return 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            // Returning here without a failed check lets the run end as skipped on a machine
            // without Python.
            m_skip = QStringLiteral("python3 is missing");
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The passwords travel in the child's environment, not among its arguments. It starts from
        // a copy of this process's environment, so that PATH and the like still reach Python.
        env.insert(QStringLiteral("STANDIN_PASSWORD"), password() + QLatin1Char('\n') + bracePassword());
        m_server.setProcessEnvironment(env);
        m_server.start(python, {QStringLiteral(TALVENKEL_SOURCE_DIR "/tests/tds_standin.py"), QStringLiteral("--log"),
                                logFile(), QStringLiteral("--lifetime"), QStringLiteral("300")});
        QVERIFY(m_server.waitForStarted(5000));
        // The first line the server prints is its port. Reading before any output has arrived
        // would give an empty line, which toInt turns into 0 and the check below rejects.
        QVERIFY(m_server.waitForReadyRead(5000));
        m_port = QString::fromLatin1(m_server.readLine()).trimmed();
        QVERIFY2(m_port.toInt() > 0, qPrintable(m_port));
        // Points the session at the directory that writeSettings fills.
        session().setAppPath(m_dir.path());
    }

    void cleanupTestCase()
    {
        // The component goes first, while the server is still there to end the connection with.
        m_user.reset();
        m_server.closeWriteChannel();   // the stand-in stops when its input closes
        // This is also false when the process was never started, in which case kill has nothing to
        // act on.
        if (!m_server.waitForFinished(3000))
            m_server.kill();
    }

    void init()
    {
        // QSKIP inside init skips the test about to run, so the test functions need no check of
        // their own.
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        auto c = signIn();
        QVERIFY(c);
        // The reset goes over a connection made just for it. A sign-in that fails here fails the
        // test before its body runs.
        c->execute(QStringLiteral("standin reset"));
        m_user.reset();
    }

    // The login carries the user, database, program name and language; the password
    // arrives as set; the session is set up for month-first dates and a lock time-out.
    void loginAndSessionSetup()
    {
        // Taken before signing in, because the login itself is the first line to be examined.
        const qsizetype mark = log().size();
        auto c = signIn();
        QVERIFY(c);
        const QStringList lines = logSince(mark);
        // Guards the two at() calls below, which must not be given an index past the end.
        QVERIFY(lines.size() >= 2);
        const QString login = lines.at(0);
        // Each part is looked for separately, so the order of the fields in the login line does
        // not matter.
        for (const char *part : {"tds=74000004", "user=talvenkel", "app=TALVEN KEL", "language=us_english",
                                 "database=BILLING", "password_ok=1"})
            QVERIFY2(login.contains(QLatin1String(part)), qPrintable(login));
        // An exact match: both settings go in one batch directly after the login. LOCK_TIMEOUT is
        // in milliseconds, so a blocked statement gives up after five seconds.
        QCOMPARE(lines.at(1), QStringLiteral("batch SET DATEFORMAT mdy; SET LOCK_TIMEOUT 5000"));
        QVERIFY(!c->ConnectionString().contains(password()));
        QCOMPARE(c->execute(QStringLiteral("select db_name()")).value(0, 0), QStringLiteral("BILLING"));
    }

    void refusedSignIn_data()
    {
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("message");
        // This password reaches the server and is turned down there. The next one never leaves the
        // client: its semicolon would end an unbraced value, so it needs braces, and its "}" rules
        // braces out for FreeTDS.
        QTest::newRow("wrong password") << "not-the-one" << "refused the sign-in";
        // FreeTDS would read a braced "}" as the end of the value: refused before sending.
        QTest::newRow("brace and semicolon") << "a}b;c" << "FreeTDS";
    }
    void refusedSignIn()
    {
        QFETCH(QString, pass);
        QFETCH(QString, message);
        clsCurrentUser user;
        MessageBoxHook hook;
        QVERIFY(!openAs(user, pass));
        // One refusal shows one message, with no second one from a lower layer.
        QCOMPARE(hook.count(), 1);
        QVERIFY2(hook.last().contains(message), qPrintable(hook.last()));
        // The message must not reveal the password that was tried.
        QVERIFY(!hook.last().contains(pass));
    }

    // A "}" alone goes unbraced, which FreeTDS reads as written.
    void passwordWithBrace()
    {
        // Works because the server was started with this password as its second accepted one.
        // Having no semicolon, it can do without braces, unlike the refused "a}b;c".
        QVERIFY(signIn(bracePassword()));
    }

    // Values go bound in their own types and come back unchanged: the empty text stays
    // empty, only a Null is a Null, "PEÑA" survives both ways.
    void parametersRoundTrip_data()
    {
        // The last column is a piece of the server's log line, so each row also fixes the type in
        // which the value was sent.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("null");
        QTest::addColumn<QString>("sentAs");
        QTest::newRow("text with Ñ") << QVariant(QStringLiteral("PEÑA")) << "PEÑA" << false << "varchar='PEÑA'";
        // This text is empty but not null, while the next row's QString is null. Both must go out
        // as varchar=''; only an invalid QVariant becomes NULL.
        QTest::newRow("empty text") << QVariant(QString(QLatin1String(""))) << "" << false << "varchar=''";
        QTest::newRow("null QString is empty text") << QVariant(QString()) << "" << false << "varchar=''";
        QTest::newRow("Null") << QVariant() << "" << true << "=NULL";
        // A plain int is sent as bigint too, the same type as the long long below it.
        QTest::newRow("int") << QVariant(42) << "42" << false << "bigint=42";
        QTest::newRow("long long") << QVariant(qlonglong(9000000000LL)) << "9000000000" << false << "bigint=9000000000";
        QTest::newRow("double") << QVariant(0.25) << "0.25" << false << "float=0.25";
        QTest::newRow("bool") << QVariant(true) << "1" << false << "bit=True";
        QTest::newRow("date") << QVariant(QDate(2026, 1, 2)) << "2026-01-02 00:00:00" << false << "2026-01-02 00:00:00";
        // Characters outside Latin-1 switch the parameter to nvarchar, whereas "PEÑA" above fits
        // in varchar.
        QTest::newRow("beyond Latin-1") << QVariant(QStringLiteral("医院")) << "医院" << false << "nvarchar='医院'";
        // Longer than the 8000 bytes a varchar(n) can hold. Only a run of x's is looked for in the
        // log, so the type that carried the text is left open.
        QTest::newRow("9000 characters") << QVariant(QString(9000, QLatin1Char('x'))) << QString(9000, QLatin1Char('x'))
                                         << false << "xxxxxxxx";
    }
    void parametersRoundTrip()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QFETCH(bool, null);
        QFETCH(QString, sentAs);
        auto c = signIn();
        QVERIFY(c);
        const qsizetype mark = log().size();
        // The second parameter shows that the value under test, whatever its type or length, does
        // not disturb the one bound after it.
        const RecordSet rs = c->execute(QStringLiteral("select ? as v, ? as after"), {value, 7});
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.isNull(0, QStringLiteral("v")), null);
        QCOMPARE(rs.value(0, QStringLiteral("v")), expected);
        // Needed besides the comparison above, since Qt treats a null QString and an empty one as
        // equal. Empty text must come back as a QString that is not null.
        QCOMPARE(rs.value(0, QStringLiteral("v")).isNull(), null);
        QCOMPARE(rs.value(0, QStringLiteral("after")), QStringLiteral("7"));
        const QStringList lines = logSince(mark);
        QVERIFY(!lines.isEmpty());
        // Cut to 300 characters so that a failure in the 9000-character row stays readable.
        QVERIFY2(lines.at(0).contains(sentAs), qPrintable(lines.at(0).left(300)));
    }

    // The server compares "PEÑA" as it was meant, and the literal '' of a procedure
    // statement stays the empty text.
    void textAsTheServerReadsIt()
    {
        auto c = signIn();
        QVERIFY(c);
        // A round trip alone could hide a wrong encoding that is undone on the way back. Here the
        // server itself has to find the name, so the bytes it received must be right.
        QCOMPARE(c->execute(QStringLiteral("select name from standin_names where name = ?"), {QStringLiteral("PEÑA")})
                     .RecordCount(),
                 1);
        const RecordSet rs = c->execute(QStringLiteral("BILLING..spEcho '', NULL, 'O''Neil'"));
        QCOMPARE(rs.columnCount(), 3);
        // Tested apart from the value, because the comparison with QString() on the next line
        // would also pass for a Null.
        QVERIFY(!rs.isNull(0, 0));
        QCOMPARE(rs.value(0, 0), QString());
        QVERIFY(rs.isNull(0, 1));
        QCOMPARE(rs.value(0, 2), QStringLiteral("O'Neil"));
    }

    // Each type reads as the sandbox writes it: money as an amount, decimals with their
    // leading zero, date-times with their milliseconds, char(n) without padding, long
    // text whole.
    void readsEachType()
    {
        auto c = signIn();
        QVERIFY(c);
        // Row 0 holds a value in each checked column and row 1 a Null in the same columns, so the
        // loop below tests both at once.
        const RecordSet rs = c->execute(QStringLiteral("select * from standin_types"));
        QCOMPARE(rs.RecordCount(), 2);
        // Builds 1001 characters: the alphabet over and over, with i = 26 giving "A" again, and
        // then one "Ñ". A cut end loses the "Ñ", and a wrong encoding changes it.
        const QString deep = [] {
            QString s;
            for (int i = 0; i < 1000; ++i)
                s += QChar(u'A' + i % 26);
            return s + QStringLiteral("Ñ");
        }();
        const QList<std::pair<const char *, QString>> expected = {
            {"amount", QStringLiteral("1234.50")}, {"rate", QStringLiteral("0.50")},
            {"negative", QStringLiteral("-0.25")}, {"stamp", QStringLiteral("2026-12-18 14:05:09.500")},
            {"flag", QStringLiteral("1")}, {"id", QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")},
            {"code", QStringLiteral("HC")}, {"name", QStringLiteral("PEÑA")}, {"wide", QStringLiteral("PEÑA")},
            {"remarks", deep}, {"notes", deep}, {"qty", QStringLiteral("12")}, {"ratio", QStringLiteral("0.25")},
        };
        for (const auto &[column, text] : expected) {
            // Both sides are put in upper case, so the letter case of the id does not matter; for
            // the other texts this means case is not checked either.
            QCOMPARE(rs.value(0, QLatin1String(column)).toUpper(), text.toUpper());
            QVERIFY2(rs.isNull(1, QLatin1String(column)), column);
        }
    }

    void procedureResults()
    {
        auto c = signIn();
        QVERIFY(c);
        const qsizetype mark = log().size();
        // A row count comes before the rows.
        RecordSet rs = c->callProcedure(QStringLiteral("BILLING..spRows"), {3});
        QCOMPARE(rs.RecordCount(), 3);
        QCOMPARE(rs.value(2, QStringLiteral("Code")), QStringLiteral("R2"));
        rs = c->execute(QStringLiteral("BILLING..spRows 2"));
        QCOMPARE(rs.RecordCount(), 2);
        // Both forms arrive as a procedure call with the owner filled in as dbo. The bound 3 keeps
        // its number type, while the 2 written in the statement text is sent as varchar. value()
        // gives an empty text for a missing line, which then fails the comparison.
        const QStringList lines = logSince(mark);
        QCOMPARE(lines.value(0), QStringLiteral("call BILLING.dbo.spRows | ? bigint=3"));
        QCOMPARE(lines.value(1), QStringLiteral("call BILLING.dbo.spRows | ? varchar='2'"));

        // Read forward only, the same rows arrive one at a time; a second connection with
        // the same settings (a report's own) reads as well.
        struct Codes : RowSink
        {
            QStringList codes;
            // Each call brings a single row, read at index 0; the sink has to copy what it wants
            // to keep.
            void row(const RecordSet &r) override { codes << r.value(0, QStringLiteral("Code")); }
        };
        Codes streamed;
        c->streamProcedure(QStringLiteral("BILLING..spRows"), {3}, streamed);
        QCOMPARE(streamed.codes, (QStringList{QStringLiteral("R0"), QStringLiteral("R1"), QStringLiteral("R2")}));
        auto twin = c->twin();
        QVERIFY(twin);
        Codes again;
        twin->stream(QStringLiteral("BILLING..spRows 2"), {}, again);
        QCOMPARE(again.codes.size(), 2);
    }

    // Each error reaches the program with its own kind, also one raised after rows.
    void errorKinds_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("words");
        // The rows come first here, so a reader that stopped after them would miss the error.
        QTest::newRow("error after rows") << "BILLING..spRowsThenError" << QVariantList{} << int(DbError::Statement)
                                          << "already posted";
        // The server reports 1222 first and then 3621, its general notice that the statement was
        // ended. The kind has to follow the first, or a busy record would look like an ordinary
        // statement error.
        QTest::newRow("lock time-out 1222 then 3621") << "BILLING..spError" << QVariantList{1222} << int(DbError::Busy)
                                                      << "another desk is working on this; try again";
        QTest::newRow("deadlock") << "BILLING..spError" << QVariantList{1205} << int(DbError::Deadlock) << "try again";
        QTest::newRow("no such procedure") << "BILLING..spNoSuch" << QVariantList{} << int(DbError::UnknownProcedure)
                                           << "does not exist";
        QTest::newRow("raised error") << "BILLING..spError" << QVariantList{50001} << int(DbError::Statement)
                                      << "Error 50001";
    }
    void errorKinds()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        QFETCH(int, kind);
        QFETCH(QString, words);
        auto c = signIn();
        QVERIFY(c);
        QString description;
        QCOMPARE(errorOf([&] { c->callProcedure(procedure, args); }, &description), kind);
        QVERIFY2(description.contains(words), qPrintable(description));
        // The driver's own prefix has to be stripped before the text reaches a user.
        QVERIFY(!description.contains(QLatin1String("[FreeTDS]")));
        // The connection stays usable.
        QCOMPARE(c->execute(QStringLiteral("select db_name()")).value(0, 0), QStringLiteral("BILLING"));
    }

    // After a time-out, a lock time-out or a deadlock inside a save the transaction is
    // undone, the depth is reset and autocommit is back: the next write stands alone.
    void failedStepUndoesTransaction_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<int>("kind");
        QTest::newRow("deadlock") << "BILLING..spError" << QVariantList{1205} << int(DbError::Deadlock);
        QTest::newRow("lock time-out") << "BILLING..spError" << QVariantList{1222} << int(DbError::Busy);
        // The delay of 10 is well above the command time-out of 1 set in the test, so the client
        // is the one that gives up.
        QTest::newRow("time-out") << "BILLING..spDelay" << QVariantList{10} << int(DbError::Timeout);
    }
    void failedStepUndoesTransaction()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        QFETCH(int, kind);
        auto c = signIn();
        QVERIFY(c);
        c->setCommandTimeout(1);
        c->BeginTrans();
        c->execute(QStringLiteral("insert into tbScratch(id) values (?)"), {1});
        QElapsedTimer t;
        t.start();
        // The first insert is still uncommitted at this point, so the failure has something to
        // undo.
        QCOMPARE(errorOf([&] { c->callProcedure(procedure, args); }), kind);
        QVERIFY(t.elapsed() < 8000);
        QVERIFY(!c->inTransaction());
        // Written with no BeginTrans or CommitTrans. The other connection must then count 1: the
        // first insert left in place would make it 2, and autocommit still off would hide this
        // row.
        c->execute(QStringLiteral("insert into tbScratch(id) values (?)"), {2});
        auto other = signIn();
        QVERIFY(other);
        QCOMPARE(other->execute(QStringLiteral("select count(*) from tbScratch")).value(0, 0), QStringLiteral("1"));
        // A new save starts a real transaction again.
        c->BeginTrans();
        c->execute(QStringLiteral("insert into tbScratch(id) values (?)"), {3});
        c->RollbackTrans();
        // Still 1, because the third insert was rolled back. Had BeginTrans not really switched
        // autocommit off, that row would have stayed and the count would be 2.
        QCOMPARE(other->execute(QStringLiteral("select count(*) from tbScratch")).value(0, 0), QStringLiteral("1"));
    }

    void timeoutCancelsTheStatement()
    {
        auto c = signIn();
        QVERIFY(c);
        c->setCommandTimeout(1);
        const qsizetype mark = log().size();
        QElapsedTimer t;
        t.start();
        QString description;
        QCOMPARE(errorOf([&] { c->callProcedure(QStringLiteral("BILLING..spDelay"), {20}); }, &description),
                 int(DbError::Timeout));
        QVERIFY(t.elapsed() < 8000);
        // The attention line is the TDS cancel request. It proves that the server was told to
        // stop, not merely that the client ceased to wait.
        QVERIFY(logSince(mark).contains(QStringLiteral("attention")));
        // The cancelled call must leave no unread reply behind, or this statement could not get
        // its own answer.
        QCOMPARE(c->execute(QStringLiteral("select db_name()")).value(0, 0), QStringLiteral("BILLING"));
    }

    // A statement running on the server is cancelled from another thread (as a report's
    // reading is when its viewer closes); the connection serves the next statement.
    void interruptCancelsTheStatement()
    {
        auto c = signIn();
        QVERIFY(c);
        const qsizetype mark = log().size();
        QElapsedTimer t;
        t.start();
        // callProcedure blocks this thread, so the interrupt has to come from another one. The
        // half second gives the call time to reach the server; an interrupt sent earlier might
        // find nothing to cancel.
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            c->interrupt();
        });
        // Any error number will do, as the test asks only that the call ends early with a DbError.
        QVERIFY(errorOf([&] { c->callProcedure(QStringLiteral("BILLING..spDelay"), {20}); }) != 0);
        other.join();
        QVERIFY(t.elapsed() < 8000);
        QVERIFY(logSince(mark).contains(QStringLiteral("attention")));
        QCOMPARE(c->execute(QStringLiteral("select db_name()")).value(0, 0), QStringLiteral("BILLING"));
    }

    void transactions()
    {
        auto c = signIn();
        // The first connection stays in use although this call replaces m_user.
        auto other = signIn();
        QVERIFY(c && other);
        const QString count = QStringLiteral("select count(*) from tbScratch");
        c->BeginTrans();
        c->execute(QStringLiteral("insert into tbScratch(id) values (?)"), {1});
        // Asked from the second connection while the insert is still open, so 0 shows that
        // uncommitted work stays hidden. After the rollback it is 0 again, and only the committed
        // second insert makes it 1.
        QCOMPARE(other->execute(count).value(0, 0), QStringLiteral("0"));
        c->RollbackTrans();
        QCOMPARE(other->execute(count).value(0, 0), QStringLiteral("0"));
        c->BeginTrans();
        c->execute(QStringLiteral("insert into tbScratch(id) values (?)"), {2});
        c->CommitTrans();
        QCOMPARE(other->execute(count).value(0, 0), QStringLiteral("1"));
    }

    // A dropped connection is reported as lost; the next step signs in again, runs the
    // session set-up again and keeps the chosen database. Inside a save the transaction
    // is gone and the depth says so.
    void droppedConnection_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("outside a transaction") << false;
        QTest::newRow("inside a transaction") << true;
    }
    void droppedConnection()
    {
        QFETCH(bool, inTransaction);
        auto c = signIn();
        QVERIFY(c);
        // Differs from the BILLING of the settings file, so the db_name() check after the drop
        // tells a restored choice from a plain new login.
        c->setDefaultDatabase(QStringLiteral("HEMODIALYSIS"));
        if (inTransaction) {
            c->BeginTrans();
            c->execute(QStringLiteral("insert into tbScratch(id) values (?)"), {1});
        }
        const qsizetype mark = log().size();
        QString description;
        const int dropError = errorOf([&] { c->execute(QStringLiteral("standin drop")); }, &description);
        QVERIFY2(dropError == int(DbError::Connect), qPrintable(description));
        QVERIFY2(description.contains(QLatin1String("connection to the database server was lost")), qPrintable(description));
        QVERIFY(!c->inTransaction());
        // No reopening is asked for: this statement has to bring the connection back by itself.
        QCOMPARE(c->execute(QStringLiteral("select db_name()")).value(0, 0), QStringLiteral("HEMODIALYSIS"));
        QCOMPARE(c->execute(QStringLiteral("select count(*) from tbScratch")).value(0, 0), QStringLiteral("0"));
        const QStringList lines = logSince(mark);
        // Exactly one set-up batch since the mark means one new sign-in, not one for each
        // statement that follows.
        QCOMPARE(lines.count(QStringLiteral("batch SET DATEFORMAT mdy; SET LOCK_TIMEOUT 5000")), 1);
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith(QLatin1String("login ")); }));
    }

    // A server that does not answer the sign-in is given up after the login time-out.
    void loginTimeout()
    {
        auto c = signIn();
        QVERIFY(c);
        // Has to go over a connection that is already open, since the next sign-in is the one left
        // unanswered.
        c->execute(QStringLiteral("standin mute 1"));
        clsCurrentUser user;
        MessageBoxHook hook;
        QElapsedTimer t;
        t.start();
        // The time-out of 2 comes from the settings file through the extra line. The 10000 ms
        // limit leaves room for a slow machine while still catching a wait that ignores the
        // setting.
        QVERIFY(!openAs(user, password(), "LoginTimeout = 2\r\n"));
        QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
        QVERIFY2(hook.last().contains(QLatin1String("cannot be reached")), qPrintable(hook.last()));
    }

    // The current database is the connection's own: it lasts beyond one statement.
    void defaultDatabaseLasts()
    {
        auto c = signIn();
        QVERIFY(c);
        c->setDefaultDatabase(QStringLiteral("HEMODIALYSIS"));
        // Checks the name the client keeps; the two queries after it check what the server holds.
        QCOMPARE(c->DefaultDatabase(), QStringLiteral("HEMODIALYSIS"));
        QCOMPARE(c->execute(QStringLiteral("select db_name()")).value(0, 0), QStringLiteral("HEMODIALYSIS"));
        QCOMPARE(c->execute(QStringLiteral("select db_name()")).value(0, 0), QStringLiteral("HEMODIALYSIS"));
    }

    // The counter's take counts the update itself: a trigger's extra count and a server
    // that sends no counts both leave the take right.
    void counterTake_data()
    {
        QTest::addColumn<QString>("mode");
        // An empty mode sends no extra command, leaving the server as init reset it.
        QTest::newRow("counts sent") << "";
        QTest::newRow("NOCOUNT on at the server") << "standin nocount on";
        QTest::newRow("trigger without NOCOUNT") << "standin trigger 3";
    }
    void counterTake()
    {
        QFETCH(QString, mode);
        auto c = signIn();
        QVERIFY(c);
        c->execute(QStringLiteral("standin counter billing..tbcounter chargeslip 000123"));
        if (!mode.isEmpty())
            c->execute(mode);
        c->BeginTrans();
        // The take returns the number as it stood and stores the next one with its zeros kept:
        // 000123 is handed out and 000124 remains.
        QCOMPARE(c->takeCounter(QStringLiteral("BILLING..tbCounter"), QStringLiteral("ChargeSlip")), QStringLiteral("000123"));
        c->CommitTrans();
        QCOMPARE(c->execute(QStringLiteral("select ChargeSlip from BILLING..tbCounter")).value(0, 0), QStringLiteral("000124"));
        // Another desk takes the number in between: nothing is written, and it says so.
        auto other = signIn();
        QVERIFY(other);
        // The callback runs between reading the number and writing it back. The read gives 000124,
        // the other connection then stores 000125, and so the update no longer finds the value it
        // read and must fail without overwriting it.
        QCOMPARE(errorOf([&] {
                     c->takeCounter(QStringLiteral("BILLING..tbCounter"), QStringLiteral("ChargeSlip"), [&] {
                         other->execute(QStringLiteral("standin counter billing..tbcounter chargeslip 000125"));
                     });
                 }),
                 int(DbError::CounterTaken));
        QCOMPARE(c->execute(QStringLiteral("select ChargeSlip from BILLING..tbCounter")).value(0, 0), QStringLiteral("000125"));
    }

    // A report's table on another server opens with the session's own driver settings.
    void connectionToAnotherServer()
    {
        // The call below is given no driver and no port, so the settings file has to be there
        // first. The password goes in as an argument, with nothing in the environment.
        writeSettings();
        clsCurrentUser user;
        const qsizetype mark = log().size();
        auto c = user.openConnectionTo(QStringLiteral("127.0.0.1"), QStringLiteral("RADIOLOGY"), QStringLiteral("talvenkel"),
                                       password());
        QVERIFY(c);
        QCOMPARE(c->execute(QStringLiteral("select db_name()")).value(0, 0), QStringLiteral("RADIOLOGY"));
        // The first new line is the login, because this test has opened no other connection since
        // the mark.
        const QString login = logSince(mark).value(0);
        QVERIFY2(login.contains(QLatin1String("app=TALVEN KEL")) && login.contains(QLatin1String("password_ok=1")),
                 qPrintable(login));
    }

    // The report service reads a table logged on to another server through such a
    // connection, not through the session's.
    void reportTableOnAnotherServer()
    {
        auto user = std::make_shared<clsCurrentUser>();
        MessageBoxHook hook;
        QVERIFY(openAs(*user, password()));
        session().gCurrentUser = user;
        session().gConnection = user->SQLConnection();
        QStringList sentThroughSession;
        // Records each statement sent over the session's connection; the list must still be empty
        // after the report has run.
        session().gConnection->setObserver([&](const QString &s, const QVariantList &) { sentThroughSession << s; });
        auto report = Report::fromText(QStringLiteral(R"({"tables": [{"name": "P", "location": "RADIOLOGY.dbo.spRows"}],
  "rows": {"procedure": "RADIOLOGY..spRows"}}
---
<!-- section detail -->
<p>{{Code}}</p>)"),
                                       QStringLiteral("other server"));
        ConnectReport(*report);
        report->table(QStringLiteral("P"))->SetLogOnInfo(QStringLiteral("localhost"), QStringLiteral("RADIOLOGY"),
                                                         QStringLiteral("talvenkel"), password());
        // Taken after the session's own sign-in, so the next login in the log is the report's.
        const qsizetype mark = log().size();
        const QStringList fragments = report->renderedFragments();
        // Cleared before the checks, because a failed check returns at once and would leave the
        // session's connection to later tests.
        session().gConnection.reset();
        session().gCurrentUser.reset();
        QCOMPARE(fragments, (QStringList{QStringLiteral("<p>R0</p>"), QStringLiteral("<p>R1</p>")}));
        QVERIFY(sentThroughSession.isEmpty());
        const QString login = logSince(mark).value(0);
        for (const char *part : {"server=localhost", "database=RADIOLOGY", "app=TALVEN KEL", "password_ok=1"})
            QVERIFY2(login.contains(QLatin1String(part)), qPrintable(login));
    }

    // The settings for encryption and certificates: validated, and given in each driver's
    // own words.
    void encryptionSettings_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("encrypt");
        QTest::addColumn<QString>("trust");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");   // empty: refused
        // The words are put in the driver's spelling, "yes" becoming "Yes", and the host name goes
        // in braces.
        QTest::newRow("vendor driver, self-signed certificate")
            << "ODBC Driver 18 for SQL Server" << "yes" << "yes" << "db.hospital.local"
            << "Encrypt=Yes;TrustServerCertificate=Yes;HostNameInCertificate={db.hospital.local};";
        QTest::newRow("vendor driver, strict") << "ODBC Driver 18 for SQL Server" << "Strict" << "" << ""
                                               << "Encrypt=Strict;";
        // FreeTDS has its own key and words: "Mandatory" turns into require and "no" into request.
        QTest::newRow("FreeTDS must encrypt") << "FreeTDS" << "Mandatory" << "" << "" << "Encryption=require;";
        QTest::newRow("FreeTDS may encrypt") << "FreeTDS" << "no" << "" << "" << "Encryption=request;";
        QTest::newRow("unknown word") << "ODBC Driver 18 for SQL Server" << "maybe" << "" << "" << "";
        // Pasted in unchanged, this value would end its own attribute and add a Uid. It has to be
        // refused as a bad value, and so does the host name in the next row.
        QTest::newRow("trust not yes or no") << "ODBC Driver 18 for SQL Server" << "yes" << "1;Uid=sa" << "" << "";
        QTest::newRow("host name with an attribute") << "ODBC Driver 18 for SQL Server" << "yes" << "" << "x;Uid=sa" << "";
    }
    void encryptionSettings()
    {
        QFETCH(QString, driver);
        QFETCH(QString, encrypt);
        QFETCH(QString, trust);
        QFETCH(QString, host);
        QFETCH(QString, expected);
        clsCurrentUser::OdbcSettings s;
        s.driver = driver;
        s.server = QStringLiteral("dbhost");
        s.database = QStringLiteral("PASSWORD");
        s.user = QStringLiteral("desk");
        s.password = QStringLiteral("pw");
        s.encrypt = encrypt;
        s.trustServerCertificate = trust;
        s.hostNameInCertificate = host;
        QString text;
        // The builder only makes text and is called without a component, so drivers can be named
        // here that need not be installed.
        const int error = errorOf([&] { text = clsCurrentUser::odbcConnectionString(s); });
        if (expected.isEmpty()) {
            QCOMPARE(error, int(DbError::BadValue));
            return;
        }
        QCOMPARE(error, 0);
        QVERIFY2(text.contains(expected), qPrintable(text));
        // The fixed ending comes after the encryption settings, whichever driver is chosen.
        QVERIFY(text.endsWith(QLatin1String("APP={TALVEN KEL};Language=us_english;")));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its generated moc code is included right below;
// without it the program would not link.
QTEST_MAIN(tst_db_tds)
#include "tst_db_tds.moc"
