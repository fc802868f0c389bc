/*
 * Checks the ODBC backend in two ways. Call texts, error classification and the removal of
 * passwords are pure functions, tested on strings without a database. The other tests, skipped
 * when Qt has no ODBC plugin, open a connection and follow values, nulls, transactions, locks and
 * errors through it. Each scratch connection gets a new file with an empty table in a shared
 * temporary folder, so the tests do not depend on each other's rows.
 */
#include "platform/db/Connection.h"
#include "platform/db/OdbcBackend.h"
#include "TestSupport.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

// The ODBC backend, bound and read through the SQLite ODBC driver on a scratch file;
// the SQL Server statement texts are checked as text.
class tst_db_odbc : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Number of the scratch file opened last. openScratch raises it before use, and
    // lockedFileIsBusy builds the same path from it again.
    int m_file = 0;

    // Asks only whether Qt has its ODBC plugin; it says nothing about which drivers the ODBC
    // manager knows.
    bool haveDriver() const
    {
        return QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"));
    }
    // The extra text goes to the end of the connection string, which lets a test add a driver
    // option or a password. Throws DbError if the connection or the table cannot be made.
    ConnectionPtr openScratch(const QString &extra = {})
    {
        const QString file = m_dir.filePath(QStringLiteral("scratch%1.db").arg(++m_file));
        auto c = Connection::openOdbc(QStringLiteral("DRIVER={SQLite3};Database=%1;%2").arg(file, extra));
        // One column for each kind of value the tests read back: whole number, text, floating
        // point, fixed decimals, time stamp and date.
        c->execute(QStringLiteral("create table tbScratch(id integer, txt text, amount real, price numeric(12,2), "
                                  "stamp timestamp, day date)"));
        return c;
    }

private slots:
    void procedureCallText_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<int>("arguments");
        QTest::addColumn<QString>("text");
        // An empty owner between the dots becomes dbo, a given owner stays, and a bare name gets
        // neither database nor owner. There is one question mark for each argument, and the
        // parentheses stay when there are none.
        QTest::newRow("double dot") << "Clinical_Area..spEarCare_SearchRevenue" << 2
                                    << "{CALL Clinical_Area.dbo.spEarCare_SearchRevenue(?, ?)}";
        QTest::newRow("owner kept") << "HEMODIALYSIS.billing.spKidney_Rates" << 1 << "{CALL HEMODIALYSIS.billing.spKidney_Rates(?)}";
        QTest::newRow("no arguments") << "RADIOLOGY..spRadio_CheckPending" << 0 << "{CALL RADIOLOGY.dbo.spRadio_CheckPending()}";
        QTest::newRow("bare name") << "spX" << 3 << "{CALL spX(?, ?, ?)}";
    }
    void procedureCallText()
    {
        QFETCH(QString, procedure);
        QFETCH(int, arguments);
        QFETCH(QString, text);
        QCOMPARE(OdbcBackend::procedureCallText(ObjectName::parse(procedure), arguments), text);
    }

    // Every diagnostic record of a failure decides its kind, by SQLSTATE and native code,
    // whichever record comes first.
    void errorKindFromDiagnostics_data()
    {
        QTest::addColumn<QStringList>("records");   // "SQLSTATE native" each
        QTest::addColumn<int>("kind");
        // HY000 is the general state and tells nothing, so the native code 1222 has to decide. The
        // next row holds the same records in reverse and must give the same kind.
        QTest::newRow("lock time-out, then terminated") << QStringList{"HY000 1222", "01000 3621"} << int(DbError::Busy);
        QTest::newRow("terminated first") << QStringList{"01000 3621", "HY000 1222"} << int(DbError::Busy);
        // A deadlock is known by either sign: state 40001, or native code 1205 under the general
        // state.
        QTest::newRow("deadlock by state") << QStringList{"40001 1205"} << int(DbError::Deadlock);
        QTest::newRow("deadlock by number") << QStringList{"HY000 1205"} << int(DbError::Deadlock);
        QTest::newRow("link failure") << QStringList{"08S01 0"} << int(DbError::Connect);
        QTest::newRow("wrong password") << QStringList{"28000 18456"} << int(DbError::LoginFailed);
        // The second record alone would mean Connect. The login failure must win, because it names
        // the cause and the closed link is only its result.
        QTest::newRow("login failed, then link closed") << QStringList{"42000 18456", "08001 0"} << int(DbError::LoginFailed);
        QTest::newRow("query time-out") << QStringList{"HYT00 0"} << int(DbError::Timeout);
        QTest::newRow("connection time-out") << QStringList{"HYT01 0"} << int(DbError::Timeout);
        QTest::newRow("no such procedure") << QStringList{"42000 2812"} << int(DbError::UnknownProcedure);
        // Number 208 has no kind of its own and falls to Statement, as does the error a procedure
        // raises itself; only the missing procedure, 2812, is set apart.
        QTest::newRow("no such table") << QStringList{"42S02 208"} << int(DbError::Statement);
        QTest::newRow("raised by a procedure") << QStringList{"42000 50000"} << int(DbError::Statement);
    }
    void errorKindFromDiagnostics()
    {
        QFETCH(QStringList, records);
        QFETCH(int, kind);
        QList<OdbcBackend::Diagnostic> diagnostics;
        // Cuts each record at the blank: "HY000 1222" becomes state HY000 and native code 1222.
        // The message is the same throughout, so it cannot influence the result.
        for (const QString &r : records)
            diagnostics << OdbcBackend::Diagnostic{r.section(QLatin1Char(' '), 0, 0), r.section(QLatin1Char(' '), 1).toInt(),
                                                   QStringLiteral("words")};
        QCOMPARE(OdbcBackend::classify(diagnostics), kind);
    }

    void secretsAreBlotted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "DRIVER={FreeTDS};Server=db1;UID=sa;PWD=Secret123;Database=PASSWORD";
        // A semicolon inside braces belongs to the value. Cutting at the first semicolon would
        // leave the tail "cret123" in the text.
        QTest::newRow("braced") << "DRIVER={FreeTDS};Server=db1;UID=sa;PWD={Se;cret123};Database=PASSWORD";
        // Inside braces a doubled closing brace stands for one brace and does not end the value,
        // so the password runs on to the single brace before Database.
        QTest::newRow("braced, closing brace doubled") << "DRIVER={FreeTDS};UID={sa};PWD={Se}};cret123};Database=PASSWORD";
        QTest::newRow("lower case, last") << "driver={FreeTDS};uid=sa;pwd=Secret123";
        QTest::newRow("password key") << "Provider=x;User ID=sa;Password=Secret123;";
    }
    void secretsAreBlotted()
    {
        QFETCH(QString, text);
        const QString out = OdbcBackend::withoutSecrets(text);
        // The second search catches a password removed only in part, up to its semicolon or brace.
        QVERIFY2(!out.contains(QLatin1String("Secret123")) && !out.contains(QLatin1String("cret")), qPrintable(out));
        QVERIFY2(!out.contains(QLatin1String("PWD="), Qt::CaseInsensitive), qPrintable(out));
        // The user name must survive, so blanking the whole string would not pass.
        QVERIFY(out.contains(QLatin1String("sa")));
    }

    void valuesTravelUnchanged_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << QStringLiteral("O'Brien");
        // Harmless only as a bound value: pasted into the statement, it would close the literal
        // and drop the table.
        QTest::newRow("quotes closing a literal") << QStringLiteral("x'); drop table tbScratch; --");
        QTest::newRow("semicolon") << QStringLiteral("a; delete from tbScratch");
        QTest::newRow("comments") << QStringLiteral("-- /* not a comment */");
        QTest::newRow("unicode") << QStringLiteral("Ñiño 医院 😀");
        QTest::newRow("10000 characters") << QString(10000, QLatin1Char('y')) + QStringLiteral("ü");
        // Built from an empty literal because a default QString is null, and the backend must keep
        // the two apart.
        QTest::newRow("empty") << QString(QLatin1String(""));
    }
    void valuesTravelUnchanged()
    {
        if (!haveDriver())
            QSKIP("no QODBC driver");
        QFETCH(QString, value);
        auto c = openScratch();
        c->execute(QStringLiteral("insert into tbScratch(id, txt) values (?, ?)"), {7, value});
        // The value is bound a second time as the search key, so it has to arrive unchanged in
        // both directions for the row to be found.
        const RecordSet rs = c->execute(QStringLiteral("select id, txt from tbScratch where txt = ?"), {value});
        QCOMPARE(rs.RecordCount(), 1);
        // Asks for TXT where the statement says txt: column names are found without regard to
        // case.
        QCOMPARE(rs.value(0, QStringLiteral("TXT")), value);
        // Tells a stored empty text from a Null; the comparison above cannot, since an empty and a
        // null QString are equal.
        QVERIFY(!rs.isNull(0, 1));
        QCOMPARE(rs.value(0, QStringLiteral("id")), QStringLiteral("7"));
        // A count of 1 shows that the table still exists and that no SQL inside the value was run.
        QCOMPARE(c->execute(QStringLiteral("select count(*) from tbScratch")).value(0, 0), QStringLiteral("1"));
    }

    void readsNullsNumbersAndDates()
    {
        if (!haveDriver())
            QSKIP("no QODBC driver");
        auto c = openScratch();
        // An invalid QVariant is the way to bind a Null, here in each column but the id.
        c->execute(QStringLiteral("insert into tbScratch values (?, ?, ?, ?, ?, ?)"),
                   {1, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        c->execute(QStringLiteral("insert into tbScratch values (?, ?, ?, ?, '2026-12-18 14:05:09', '2026-01-02')"),
                   {2, QString(QLatin1String("")), 1234.5, QStringLiteral("1234567.25")});
        const RecordSet rs = c->execute(QStringLiteral("select id, txt, amount, price, stamp, day from tbScratch order by id"));
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(rs.columnNames(), (QStringList{QStringLiteral("id"), QStringLiteral("txt"), QStringLiteral("amount"),
                                                QStringLiteral("price"), QStringLiteral("stamp"), QStringLiteral("day")}));
        // Columns 1 to 5 of the first row. A Null reads as a null QString, which compares equal to
        // empty text, so isNull is the check that decides.
        for (int col = 1; col < 6; ++col) {
            QVERIFY(rs.isNull(0, col));
            QCOMPARE(rs.value(0, col), QString());
        }
        QVERIFY(!rs.isNull(1, QStringLiteral("txt")));
        QCOMPARE(rs.value(1, QStringLiteral("txt")), QString());
        QCOMPARE(rs.value(1, QStringLiteral("amount")), QStringLiteral("1234.5"));
        // Compared as a number because the count of decimals in the text is left open; the next
        // check only forbids a thousands comma.
        QCOMPARE(rs.value(1, QStringLiteral("price")).toDouble(), 1234567.25);
        QVERIFY(!rs.value(1, QStringLiteral("price")).contains(QLatin1Char(',')));
        // Stamps and dates come back in year-month-day order, with a blank before the time and no
        // fraction of a second.
        QCOMPARE(rs.value(1, QStringLiteral("stamp")), QStringLiteral("2026-12-18 14:05:09"));
        QCOMPARE(rs.value(1, QStringLiteral("day")), QStringLiteral("2026-01-02"));
    }

    // An empty cell read from one database and written to another stays the empty text;
    // only a Null is written as a Null. So does the '' of a procedure statement.
    void emptyTextIsNotNull()
    {
        if (!haveDriver())
            QSKIP("no QODBC driver");
        TestSandbox sb;
        // The sandbox is the source and the scratch file the destination, so the values cross from
        // one backend to the other.
        const RecordSet read = sb.connect()->execute(QStringLiteral("select '' as e, null as n"));
        QVERIFY(!read.value(0, 0).isNull());
        QVERIFY(read.value(0, 1).isNull());
        auto c = openScratch();
        c->execute(QStringLiteral("insert into tbScratch(id, txt) values (?, ?)"), {1, read.value(0, 0)});
        c->execute(QStringLiteral("insert into tbScratch(id, txt) values (?, ?)"), {2, QVariant()});
        // Only the row bound with an invalid QVariant may match. If the empty text had turned into
        // a Null on the way, there would be two rows.
        const RecordSet rs = c->execute(QStringLiteral("select id from tbScratch where txt is null"));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.value(0, 0), QStringLiteral("2"));
        ObjectName proc;
        QVariantList args;
        // In the parsed arguments '' becomes a valid, empty string and NULL an invalid QVariant,
        // the same two forms that execute takes for binding.
        QVERIFY(Connection::parseProcedureStatement(QStringLiteral("BILLING..spX '', NULL"), {}, &proc, &args));
        QCOMPARE(args.size(), 2);
        QVERIFY(!args.at(0).toString().isNull());
        QVERIFY(!args.at(1).isValid());
    }

    void errorsArePlain()
    {
        if (!haveDriver())
            QSKIP("no QODBC driver");
        // The password is added only to see whether ConnectionString gives it back.
        auto c = openScratch(QStringLiteral("PWD=Secret123"));
        QVERIFY(!c->ConnectionString().contains(QLatin1String("Secret123")));
        try {
            c->execute(QStringLiteral("select * from tbNoSuchTable where a = ?"), {1});
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.Number(), int(DbError::Statement));
            // The message must keep the part that helps, the name of the missing table, and lose
            // the driver manager's prefix.
            QVERIFY2(e.Description().contains(QLatin1String("tbNoSuchTable")), qPrintable(e.Description()));
            QVERIFY(!e.Description().contains(QLatin1String("[unixODBC]")));
        }
        // A database name that is not a plain name never reaches a statement.
        int sent = 0;
        c->setObserver([&](const QString &, const QVariantList &) { ++sent; });
        try {
            c->setDefaultDatabase(QStringLiteral("PASSWORD]; drop table tbScratch; --"));
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.Number(), int(DbError::BadValue));
        }
        // A refused name must not be remembered either, and the query after it shows that the
        // scratch table is still there.
        QVERIFY(c->DefaultDatabase().isEmpty());
        QCOMPARE(c->execute(QStringLiteral("select count(*) from tbScratch")).value(0, 0), QStringLiteral("0"));
    }

    void rolledBackTransactionLeavesNothing()
    {
        if (!haveDriver())
            QSKIP("no QODBC driver");
        auto c = openScratch();
        c->BeginTrans();
        c->execute(QStringLiteral("insert into tbScratch(id) values (?)"), {1});
        c->RollbackTrans();
        QCOMPARE(c->execute(QStringLiteral("select count(*) from tbScratch")).value(0, 0), QStringLiteral("0"));
        // The second transaction on the same connection shows that the rollback ended the first
        // one completely.
        c->BeginTrans();
        c->execute(QStringLiteral("insert into tbScratch(id) values (?)"), {2});
        c->CommitTrans();
        // Reads 2 in the first row, so the committed insert is there and the rolled back 1 has not
        // come back with it.
        QCOMPARE(c->execute(QStringLiteral("select id from tbScratch")).value(0, 0), QStringLiteral("2"));
    }

    void lockedFileIsBusy()
    {
        if (!haveDriver())
            QSKIP("no QODBC driver");
        // This driver waits for a lock as long as its own Timeout says (it takes no query
        // time-out), so the wait is set there.
        auto c = openScratch(QStringLiteral("Timeout=1000"));
        c->setCommandTimeout(1);
        const QString file = m_dir.filePath(QStringLiteral("scratch%1.db").arg(m_file));
        sqlite3 *holder = nullptr;
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &holder), SQLITE_OK);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, and the open transaction holds it
        // until the ROLLBACK below.
        QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE; insert into tbScratch(id) values (9)", nullptr, nullptr, nullptr), SQLITE_OK);
        QElapsedTimer t;
        t.start();
        try {
            c->execute(QStringLiteral("insert into tbScratch(id) values (?)"), {1});
            QFAIL("wrote through another desk's lock");
        } catch (const DbError &e) {
            QCOMPARE(e.Number(), int(DbError::Busy));
            QVERIFY2(e.Description().contains(QLatin1String("busy")), qPrintable(e.Description()));
        }
        // A generous bound: it catches a wait without end, not a slow machine.
        QVERIFY(t.elapsed() < 20000);
        // The holder's row 9 is undone here and row 1 was refused, so the count at the end must be
        // 0. It also shows that the connection still works after Busy.
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        QCOMPARE(c->execute(QStringLiteral("select count(*) from tbScratch")).value(0, 0), QStringLiteral("0"));
    }

    // Two ways to fail before any login: a local port where no server is expected, and a driver
    // name the ODBC manager does not know. Both must come out as Connect with the same opening
    // words.
    void unreachableServer_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::newRow("no server") << "DRIVER={FreeTDS};Server=127.0.0.1;Port=1;Database=PASSWORD;UID=sa;PWD=Secret123;TDS_Version=7.4;";
        QTest::newRow("no driver") << "DRIVER={No Such Driver};Server=x;UID=sa;PWD=Secret123;";
    }
    void unreachableServer()
    {
        if (!haveDriver())
            QSKIP("no QODBC driver");
        QFETCH(QString, connection);
        try {
            Connection::openOdbc(connection);
            QFAIL("connected");
        } catch (const DbError &e) {
            QCOMPARE(e.Number(), int(DbError::Connect));
            QVERIFY2(e.Description().startsWith(QLatin1String("The database server cannot be reached: ")), qPrintable(e.Description()));
            // A failed open must not put the connection string's password into the message shown
            // to the user, neither the key nor its value.
            QVERIFY2(!e.Description().contains(QLatin1String("PWD="), Qt::CaseInsensitive), qPrintable(e.Description()));
            QVERIFY(!e.Description().contains(QLatin1String("Secret123")));
        }
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_db_odbc)
#include "tst_db_odbc.moc"
