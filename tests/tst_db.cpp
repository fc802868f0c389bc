/*
 * Checks the database layer from the text of a statement down to the files on disk. The parsing
 * tests call static functions of SqliteBackend and Connection and need no database; the others
 * build a TestSandbox of their own, so tables and damage made by one test do not reach the next.
 * Where it matters what was really committed, a second connection to the same sandbox reads it
 * back. Expected failures go through expectError, which turns the thrown DbError into a value
 * whose number and words can be compared. The program also has a second role: started with
 * --hold-lock it runs no tests and serves as the other process in the lock test.
 */
#include "TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/SqliteBackend.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <cstdio>
#include <sqlite3.h>

namespace {
// The values that must travel untouched and never change the statement around them.
void addHostileValues()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << QStringLiteral("O'Brien");
    // Pasted into a statement, this value would close the literal and drop the scratch table. The
    // test therefore also compares the number of schema entries before and after.
    QTest::newRow("quotes closing a literal") << QStringLiteral("x'); drop table REPORTS.tbScratch; --");
    QTest::newRow("semicolon") << QStringLiteral("a; delete from REPORTS.tbScratch");
    QTest::newRow("line comment") << QStringLiteral("-- not a comment");
    QTest::newRow("block comment") << QStringLiteral("/* not a comment */ x");
    // Marks inside a value are plain text. If they were counted as places, the number of values
    // would no longer fit the statement.
    QTest::newRow("placeholder mark") << QStringLiteral("? and ?1");
    QTest::newRow("double quote") << QStringLiteral("say \"hi\"");
    QTest::newRow("unicode") << QStringLiteral("Ñiño 医院 😀");
    // The text is 10001 characters long and ends in a letter outside ASCII, so a cut at 10000, or
    // a length counted in characters where bytes are meant, would lose or damage the end.
    QTest::newRow("10000 characters") << QString(10000, QLatin1Char('x')) + QStringLiteral("é");
    QTest::newRow("blanks kept") << QStringLiteral("  padded  ");
    // Text decoders may drop a U+FEFF at the start of a text. The three rows put it in front of a
    // name, on its own, where losing it would leave an empty value, and doubled in front with one
    // more at the end.
    QTest::newRow("byte-order mark first") << QStringLiteral("\uFEFFDELA CRUZ");
    QTest::newRow("byte-order mark alone") << QStringLiteral("\uFEFF");
    QTest::newRow("two byte-order marks") << QStringLiteral("\uFEFF\uFEFFx\uFEFF");
}

int tableCount(Connection &c, const QString &db)
{
    // In SQLite, sqlite_master has a row for each table, index, view and trigger, so the count
    // moves on other schema changes too. It is used only to compare a before with an after.
    return c.execute(QStringLiteral("select count(*) from %1..sqlite_master").arg(db)).value(0, 0).toInt();
}

// Runs the call and hands back the DbError it threw. A call that succeeds gives number 0 and no
// text, so a comparison with a real error number then fails the test. Exceptions of other types
// are not caught here.
DbError expectError(const std::function<void()> &call)
{
    try {
        call();
    } catch (const DbError &e) {
        return e;
    }
    return DbError(0, QString());
}
} // namespace

// Qt Test runs each private slot as a test. Where a slot of the same name ending in _data exists,
// that one fills a table first and the test runs once per row.
class tst_db : public QObject
{
    Q_OBJECT
private slots:
    void translatesNames_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("double dot") << "select * from PATIENT_DATA..tbhospitalInfo" << "select * from PATIENT_DATA.tbhospitalInfo";
        QTest::newRow("owner") << "select * from Clinical_Area.dbo.tbX" << "select * from Clinical_Area.tbX";
        // SQLite demands FROM after DELETE, so the short form gets it added and the word comes out
        // in capitals. The next row already has its from and keeps its small letters.
        QTest::newRow("delete without from") << "Delete Clinical_Area..tbEarCareChargePrint" << "DELETE FROM Clinical_Area.tbEarCareChargePrint";
        QTest::newRow("delete with from") << "delete from Clinical_Area..tbX where a = ?" << "delete from Clinical_Area.tbX where a = ?";
        // The text between the quotes looks like a table name but is data, so its two dots must
        // stay.
        QTest::newRow("literal untouched") << "select 'PATIENT_DATA..x'" << "select 'PATIENT_DATA..x'";
        QTest::newRow("alias untouched") << "select t.a from PATIENT_DATA..tb t" << "select t.a from PATIENT_DATA.tb t";
        QTest::newRow("letter case kept") << "select * from CLinical_Area..tbX" << "select * from CLinical_Area.tbX";
    }
    void translatesNames()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(SqliteBackend::translate(in), out);
    }

    // Texts where a quote, a comment mark or a ".." stands where a simple search would
    // misread it: every reader of statements (name translation, statement ends, places)
    // sees the same tokens.
    void scansTrickyTexts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("translated");
        QTest::addColumn<bool>("several");
        // The number of values the statement needs. For numbered marks this is the highest number,
        // not how many marks there are: the first row holds a single ?2 and still has 2 places.
        QTest::addColumn<int>("places");
        // If the apostrophe in the comment opened a literal, the rest would be taken as text: the
        // table name would keep its two dots and ?2 would not be counted.
        QTest::newRow("quote inside a line comment")
            << "select a -- it's\nfrom PATIENT_DATA..tbX where b = ?2"
            << "select a -- it's\nfrom PATIENT_DATA.tbX where b = ?2" << false << 2;
        QTest::newRow("quote inside a block comment")
            << "/* don't */ select * from PATIENT_DATA..tbX where b = ?1"
            << "/* don't */ select * from PATIENT_DATA.tbX where b = ?1" << false << 1;
        // Here the comment marks are data. Taken as real comments they would hide ?3, the table
        // name and the second statement; read rightly, the text has 3 places and several
        // statements.
        QTest::newRow("comment marks inside a text")
            << "select '--', '/*', ?3 from Clinical_Area..tbX; select 2"
            << "select '--', '/*', ?3 from Clinical_Area.tbX; select 2" << true << 3;
        QTest::newRow("bracketed name holding ..")
            << "select [PATIENT_DATA..x] from PATIENT_DATA..tbY"
            << "select [PATIENT_DATA..x] from PATIENT_DATA.tbY" << false << 0;
        // The doubled quote does not end the literal, so it runs on as a';-- and closes at the
        // next quote. Neither the semicolon nor the dashes count.
        QTest::newRow("doubled quote then a comment mark")
            << "select 'a'';--' from BILLING.dbo.tbX where c = ?1"
            << "select 'a'';--' from BILLING.tbX where c = ?1" << false << 1;
        // Of the five marks only ?1 stands in the statement itself. The ?9 is in a text, ?8 in a
        // quoted name, ?7 and ?6 in comments, so the answer is 1 and not 9.
        QTest::newRow("places inside texts and comments")
            << "select '?9', \"?8\" -- ?7\n, ?1 /* ?6 */"
            << "select '?9', \"?8\" -- ?7\n, ?1 /* ?6 */" << false << 1;
        QTest::newRow("statement end inside names")
            << "select [a;b], \"c\"\";\", `d;` from x" << "select [a;b], \"c\"\";\", `d;` from x" << false << 0;
        // Both statements are translated, and the short Delete is recognised although a comment
        // and a line break stand between it and the semicolon.
        QTest::newRow("second statement after a comment")
            << "delete from REPORTS..x; -- done\nDelete REPORTS..y"
            << "delete from REPORTS.x; -- done\nDELETE FROM REPORTS.y" << true << 0;
        // What follows the semicolon is comment to the end, including the words select 2, so this
        // is still one statement.
        QTest::newRow("only a comment after the end")
            << "select 1; /* it's the end */ -- ; select 2" << "select 1; /* it's the end */ -- ; select 2" << false << 0;
        // A literal that is never closed reaches the end of the text. Nothing after the quote is
        // translated, split off or counted, and the scan must still come to an end.
        QTest::newRow("unclosed text")
            << "select 'PATIENT_DATA..x; select ?4" << "select 'PATIENT_DATA..x; select ?4" << false << 0;
    }
    void scansTrickyTexts()
    {
        QFETCH(QString, sql);
        QFETCH(QString, translated);
        QFETCH(bool, several);
        QFETCH(int, places);
        // The same text goes through the three readers, so a disagreement between them about where
        // a token starts or ends shows up in one row.
        QCOMPARE(SqliteBackend::translate(sql), translated);
        QCOMPARE(SqliteBackend::holdsSeveralStatements(sql), several);
        QCOMPARE(SqliteBackend::argumentCount(sql), places);
    }

    void parsesProcedureStatements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("one literal") << "RADIOLOGY..spRadio_CheckPending 'HC'" << QVariantList{}
                                     << "RADIOLOGY..spRadio_CheckPending" << QVariantList{QStringLiteral("HC")};
        // The empty literal is an argument in its own right: two come back, the second one empty,
        // so the positions of later arguments would not shift.
        QTest::newRow("literal and empty") << "Clinical_Area..spEarCare_AssessmentStatus '1',''" << QVariantList{}
                                           << "Clinical_Area..spEarCare_AssessmentStatus"
                                           << QVariantList{QStringLiteral("1"), QString()};
        // The doubled quote becomes a single one in the value, and the comma inside the second
        // literal does not split it. Two arguments come back, not three.
        QTest::newRow("doubled quote") << "RADIOLOGY..spX 'O''Brien', 'a,b'" << QVariantList{}
                                       << "RADIOLOGY..spX" << QVariantList{QStringLiteral("O'Brien"), QStringLiteral("a,b")};
        // Marks take the bound values from left to right while literals keep their own position:
        // the first mark gets 1, the literal stays x, the second mark gets two.
        QTest::newRow("bound marks") << "exec HEMODIALYSIS.dbo.spY ?, 'x', ?" << QVariantList{1, QStringLiteral("two")}
                                     << "HEMODIALYSIS.dbo.spY" << QVariantList{1, QStringLiteral("x"), QStringLiteral("two")};
        QTest::newRow("no arguments") << "Clinical_Area..spZ" << QVariantList{} << "Clinical_Area..spZ" << QVariantList{};
        // The comment after the comma holds a comma itself, and the one before it an apostrophe.
        // Both comments are skipped whole, which leaves exactly two arguments.
        QTest::newRow("comment between arguments") << "RADIOLOGY..spX 'a' /* it's */, -- b, c\n 'd'" << QVariantList{}
                                                   << "RADIOLOGY..spX" << QVariantList{QStringLiteral("a"), QStringLiteral("d")};
        QTest::newRow("comment marks inside literals") << "RADIOLOGY..spX '--x', '/*y'" << QVariantList{}
                                                       << "RADIOLOGY..spX" << QVariantList{QStringLiteral("--x"), QStringLiteral("/*y")};
        // Unquoted numbers are expected with the digits as written, so 2.50 keeps its last zero.
        // The bare word NULL gives an empty QVariant, not the text NULL.
        QTest::newRow("bare numbers") << "RADIOLOGY..spX -1, 2.50, NULL" << QVariantList{}
                                      << "RADIOLOGY..spX" << QVariantList{QStringLiteral("-1"), QStringLiteral("2.50"), QVariant()};
    }
    void parsesProcedureStatements()
    {
        QFETCH(QString, statement);
        QFETCH(QVariantList, values);
        QFETCH(QString, procedure);
        QFETCH(QVariantList, arguments);
        ObjectName name;
        QVariantList args;
        QVERIFY(Connection::parseProcedureStatement(statement, values, &name, &args));
        // The expected name goes through ObjectName::parse as well, so database, owner and name
        // are compared part by part.
        const ObjectName want = ObjectName::parse(procedure);
        QCOMPARE(name.database, want.database);
        QCOMPARE(name.owner, want.owner);
        QCOMPARE(name.name, want.name);
        // The sizes are compared first because a failed QCOMPARE leaves the slot. The loop below
        // can then index both lists with the same number.
        QCOMPARE(args.size(), arguments.size());
        // Arguments are compared as text, so the number 1 and the text 1 count as equal here.
        for (int i = 0; i < args.size(); ++i)
            QCOMPARE(args.at(i).toString(), arguments.at(i).toString());
    }

    void statementsAreNotProcedureCalls_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("select") << "select * from PATIENT_DATA..tbhospitalInfo";
        QTest::newRow("update") << "update Clinical_Area..tbX set a = ?";
        // This has the same shape as a procedure call, a word followed by a dotted name, yet it
        // must be left to the statement path.
        QTest::newRow("delete without from") << "Delete Clinical_Area..tbEarCareChargePrint";
        // A broken argument list is refused as a whole; the parser does not hand over a call with
        // the arguments it could read so far. The next two rows ask the same for a missing comma
        // and for text after the call.
        QTest::newRow("unclosed literal") << "RADIOLOGY..spRadio_CheckPending 'HC";
        QTest::newRow("two arguments without a comma") << "RADIOLOGY..spX 'a' 'b'";
        QTest::newRow("a second statement") << "RADIOLOGY..spX 'a'; delete from REPORTS..tbX";
    }
    void statementsAreNotProcedureCalls()
    {
        QFETCH(QString, statement);
        ObjectName name;
        QVariantList args;
        QVERIFY(!Connection::parseProcedureStatement(statement, {}, &name, &args));
    }

    void literalProcedureStatement()
    {
        TestSandbox sb;
        auto c = sb.connect();
        int calls = 0;
        QVariantList seen;
        // The observer is called with the statement text and its values. Both locals are captured
        // by reference, so they have to outlive the calls made below.
        c->setObserver([&](const QString &, const QVariantList &v) { ++calls; seen = v; });
        const RecordSet rs = c->execute(QStringLiteral("RADIOLOGY..spRadio_CheckPending 'HC'"));
        QCOMPARE(calls, 1);
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.field(QStringLiteral("totalpending")), QStringLiteral("4"));   // the seeded pending requests
        // Columns are found whatever the letter case asked for, while columnNames below gives the
        // name back in its own spelling.
        QCOMPARE(rs.field(QStringLiteral("TOTALPENDING")), QStringLiteral("4"));
        QCOMPARE(rs.columnNames(), QStringList{QStringLiteral("TotalPending")});
    }

    void hospitalInfo()
    {
        TestSandbox sb;
        auto c = sb.connect();
        const RecordSet rs = c->execute(QStringLiteral("select * from PATIENT_DATA..tbhospitalInfo"));
        QVERIFY(rs.RecordCount() >= 1);
        QVERIFY(!rs.field(QStringLiteral("company")).isEmpty());
    }

    // Only the shared rows are added here, so the list of awkward values stays in one place.
    void hostileValuesTravelUnchanged_data() { addHostileValues(); }
    void hostileValuesTravelUnchanged()
    {
        QFETCH(QString, value);
        TestSandbox sb;
        auto c = sb.connect();
        c->execute(QStringLiteral("create table REPORTS..tbScratch(id integer, txt text, other text)"));
        // Counted after the scratch table is made, so the later comparison expects exactly the
        // same number.
        const int tables = tableCount(*c, QStringLiteral("REPORTS"));
        // The literal stands directly behind the bound mark. A value that broke out of its place
        // would disturb the other column, which is why that column is read back too.
        const RecordSet ins = c->execute(QStringLiteral("insert into REPORTS..tbScratch(id, txt, other) values (?, ?, 'fixed')"),
                                         {1, value});
        QCOMPARE(ins.rowsAffected(), 1);
        // The value is bound a second time as the search key. One row is found only if the stored
        // text and the key went through in the same form.
        const RecordSet rs = c->execute(QStringLiteral("select id, txt, other from REPORTS..tbScratch where txt = ?"), {value});
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.value(0, QStringLiteral("txt")), value);
        QCOMPARE(rs.value(0, QStringLiteral("other")), QStringLiteral("fixed"));
        // Counts without a condition, so a row deleted or added by the text of a value would be
        // noticed as well.
        QCOMPARE(c->execute(QStringLiteral("select count(*) from REPORTS..tbScratch")).value(0, 0), QStringLiteral("1"));
        QCOMPARE(tableCount(*c, QStringLiteral("REPORTS")), tables);

        // Through a procedure, also in the statement form with a bound mark.
        QCOMPARE(c->callProcedure(QStringLiteral("RADIOLOGY..spRadio_CheckPending"), {value}).value(0, 0), QStringLiteral("0"));
        QCOMPARE(c->execute(QStringLiteral("RADIOLOGY..spRadio_CheckPending ?"), {value}).value(0, 0), QStringLiteral("0"));
        QCOMPARE(tableCount(*c, QStringLiteral("RADIOLOGY")), tableCount(*sb.connect(), QStringLiteral("RADIOLOGY")));
    }

    void nullIsNotEmpty()
    {
        TestSandbox sb;
        auto c = sb.connect();
        c->execute(QStringLiteral("create table REPORTS..tbScratch(id integer, txt text, amount real)"));
        // A default QVariant is bound as Null. The next line binds an empty text instead, and the
        // checks below keep the two apart.
        c->execute(QStringLiteral("insert into REPORTS..tbScratch values (?, ?, ?)"), {1, QVariant(), QVariant()});
        c->execute(QStringLiteral("insert into REPORTS..tbScratch values (?, ?, ?)"), {2, QString(""), 12.5});
        c->execute(QStringLiteral("insert into REPORTS..tbScratch values (3, zeroblob(0), 0)"));   // has no text either
        // The aliases are given in mixed case, so the test can check that names come back as
        // written and are still found as txt or TXT. The order by id ties the row numbers 0, 1 and
        // 2 to the ids 1, 2 and 3.
        RecordSet rs = c->execute(QStringLiteral("select id as ID, txt as Txt, amount as Amount from REPORTS..tbScratch order by id"));
        QCOMPARE(rs.RecordCount(), 3);
        // The empty blob of the third row has no bytes, but it is still a value: it must not be
        // reported as Null and reads as empty text.
        QVERIFY(!rs.isNull(2, 1));
        QCOMPARE(rs.value(2, 1), QLatin1String(""));
        QCOMPARE(rs.columnNames(), (QStringList{QStringLiteral("ID"), QStringLiteral("Txt"), QStringLiteral("Amount")}));
        QVERIFY(rs.isNull(0, QStringLiteral("txt")));
        // A Null reads as empty text, just as the real empty text in the next row does. Only
        // isNull tells them apart, so callers who care must ask it.
        QCOMPARE(rs.value(0, QStringLiteral("txt")), QString());
        QVERIFY(!rs.isNull(1, QStringLiteral("TXT")));
        QCOMPARE(rs.value(1, QStringLiteral("txt")), QString());
        QCOMPARE(rs.value(1, 2), QStringLiteral("12.5"));
        QVERIFY(!rs.flag(QStringLiteral("amount")));   // Null flag is false
        // Field and flag calls without a row number read the current row, which is the first after
        // execute. One step leads to the row with id 2, and two more pass the third row and reach
        // the end.
        rs.MoveNext();
        QCOMPARE(rs.field(QStringLiteral("id")), QStringLiteral("2"));
        rs.MoveNext();
        rs.MoveNext();
        QVERIFY(rs.Eof());
        // A column that is not there counts as Null and raises no error. The row is given by
        // number, so it does not matter that the record set stands at its end.
        QVERIFY(rs.isNull(0, QStringLiteral("no such column")));
    }

    // Each row pairs one spelling of the table with one of the procedure. Case of the database
    // name, an owner part and case of the procedure name must make no difference.
    void nameFormsReachOneDatabase_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("as created") << "Clinical_Area..tbScratch" << "RADIOLOGY..spRadio_CheckPending";
        QTest::newRow("upper") << "CLINICAL_AREA..tbScratch" << "radiology..spRadio_CheckPending";
        QTest::newRow("mixed") << "Clinical_ARea..tbScratch" << "Radiology..SPRADIO_CHECKPENDING";
        QTest::newRow("odd") << "CLinical_Area..tbScratch" << "RADIOLOGY.dbo.spRadio_CheckPending";
        QTest::newRow("owner") << "Clinical_Area.dbo.tbScratch" << "RADIOLOGY.dbo.spradio_checkpending";
    }
    void nameFormsReachOneDatabase()
    {
        QFETCH(QString, table);
        QFETCH(QString, procedure);
        TestSandbox sb;
        auto c = sb.connect();
        c->execute(QStringLiteral("create table Clinical_Area..tbScratch(a text)"));
        c->execute(QStringLiteral("insert into %1(a) values (?)").arg(table), {QStringLiteral("one")});
        // The row was written under the spelling being tested and is read under the one the table
        // was created with. This shows that both lead to the same table, which reading back under
        // one spelling could not.
        QCOMPARE(c->execute(QStringLiteral("select a from Clinical_Area..tbScratch")).RecordCount(), 1);
        QCOMPARE(c->execute(QStringLiteral("select a from %1").arg(table)).value(0, 0), QStringLiteral("one"));
        // The short delete is used on purpose of the spelling: the added FROM and the translated
        // name have to work together for the owner form too.
        c->execute(QStringLiteral("delete %1").arg(table));
        QCOMPARE(c->execute(QStringLiteral("select a from Clinical_Area..tbScratch")).RecordCount(), 0);
        // The direct call and the statement form must resolve the name alike. Both give 4, the
        // pending count of HC in the seeded data.
        QCOMPARE(c->callProcedure(procedure, {QStringLiteral("HC")}).value(0, 0), QStringLiteral("4"));
        QCOMPARE(c->execute(procedure + QStringLiteral(" 'HC'")).value(0, 0), QStringLiteral("4"));
    }

    void failuresAreClearErrors_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("words");
        // An unknown procedure is named as the caller wrote it, with two dots. The unknown table
        // in the next row is named in its translated form with one dot.
        QTest::newRow("unknown procedure") << "Clinical_Area..spNoSuchThing 'x'" << int(DbError::UnknownProcedure)
                                           << "The stored procedure Clinical_Area..spNoSuchThing does not exist";
        QTest::newRow("unknown table") << "select * from BILLING..tbNoSuchTable" << int(DbError::Statement)
                                       << "the table BILLING.tbNoSuchTable does not exist";
        QTest::newRow("unknown column") << "select NoSuchColumn from PATIENT_DATA..tbhospitalInfo" << int(DbError::Statement)
                                        << "the column NoSuchColumn does not exist";
        // The database's own explanation is carried along in the description, so the user sees
        // which word was refused.
        QTest::newRow("refused statement") << "selec * from PATIENT_DATA..tbhospitalInfo" << int(DbError::Statement)
                                           << "was refused by the database: near \"selec\": syntax error";
    }
    void failuresAreClearErrors()
    {
        QFETCH(QString, statement);
        QFETCH(int, number);
        QFETCH(QString, words);
        TestSandbox sb;
        auto c = sb.connect();
        // The number is for code that has to tell kinds of failure apart, the words are for
        // people; both are checked.
        const DbError e = expectError([&] { c->execute(statement); });
        QCOMPARE(e.Number(), number);
        QVERIFY2(e.Description().contains(words), qPrintable(e.Description()));
        // The connection stays usable after a failure.
        QCOMPARE(c->execute(QStringLiteral("select 1")).value(0, 0), QStringLiteral("1"));
    }

    void rolledBackTransactionLeavesNothing()
    {
        TestSandbox sb;
        auto c = sb.connect();
        c->execute(QStringLiteral("create table REPORTS..tbScratch(a text)"));
        c->BeginTrans();
        QVERIFY(c->inTransaction());
        c->execute(QStringLiteral("insert into REPORTS..tbScratch values (?)"), {QStringLiteral("a")});
        c->BeginTrans();   // nested: one transaction
        c->execute(QStringLiteral("insert into REPORTS..tbScratch values (?)"), {QStringLiteral("b")});
        // This ends only the inner level. The transaction stays open and nothing is on disk yet,
        // which the next check confirms.
        c->CommitTrans();
        QVERIFY(c->inTransaction());
        // The rollback takes back both rows, a and b, although the commit of the inner level had
        // already been called for b.
        c->RollbackTrans();
        QVERIFY(!c->inTransaction());
        // The second connection sees only what was committed; the line below asks the first
        // connection, which would also see changes of its own that were still pending.
        QCOMPARE(sb.connect()->execute(QStringLiteral("select * from REPORTS..tbScratch")).RecordCount(), 0);
        QCOMPARE(c->execute(QStringLiteral("select * from REPORTS..tbScratch")).RecordCount(), 0);

        // A new transaction after the rollback must start again at the outer level, so that this
        // single commit really writes.
        c->BeginTrans();
        c->execute(QStringLiteral("insert into REPORTS..tbScratch values (?)"), {QStringLiteral("kept")});
        c->CommitTrans();
        QCOMPARE(sb.connect()->execute(QStringLiteral("select a from REPORTS..tbScratch")).value(0, 0), QStringLiteral("kept"));
    }

    void failingHalfWayLeavesNothing()
    {
        TestSandbox sb;
        auto c = sb.connect();
        // The not null rule makes the second insert below fail after the first one has already
        // run.
        c->execute(QStringLiteral("create table REPORTS..tbScratch(a text not null)"));
        const DbError e = expectError([&] {
            c->execute(QStringLiteral("insert into REPORTS..tbScratch values (?); insert into REPORTS..tbScratch values (null)"),
                       {QStringLiteral("first")});
        });
        QCOMPARE(e.Number(), int(DbError::Statement));
        // No BeginTrans was called, yet the row named first is gone. A text of several statements
        // counts as one unit: either it runs whole or it leaves nothing.
        QCOMPARE(c->execute(QStringLiteral("select * from REPORTS..tbScratch")).RecordCount(), 0);
        // A ';' inside a value or a literal is no second statement.
        c->execute(QStringLiteral("insert into REPORTS..tbScratch values ('x;y')"));
        QCOMPARE(c->execute(QStringLiteral("select a from REPORTS..tbScratch")).value(0, 0), QStringLiteral("x;y"));
    }

    void failedProcedureLeavesNothing_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("alone") << false;
        QTest::newRow("inside the caller's transaction") << true;
    }
    void failedProcedureLeavesNothing()
    {
        QFETCH(bool, inTransaction);
        TestSandbox sb;
        auto c = sb.connect();
        const QString count = QStringLiteral("select count(*) from PATIENT_DATA..tbPatient");
        // Taken before the trigger is made. The seeded number of patients is not assumed, only
        // that it is the same at the end.
        const QString before = c->execute(count).value(0, 0);
        // The walk-in registration adds the patient, then fails on raising its number.
        c->execute(QStringLiteral("create trigger PATIENT_DATA.trStop before update on tbWalkInNum "
                                  "begin select raise(abort, 'numbers are closed'); end"));
        const QVariantList args{QStringLiteral("HALFWAY"), QStringLiteral("ONE"), QString(), QStringLiteral("1"),
                                QStringLiteral("M"), QString(), QString(), QString(), QString(), QString()};
        if (inTransaction) {
            // The caller's own work goes to REPORTS while the procedure writes PATIENT_DATA, so
            // the two can be told apart afterwards. Creating a table is part of a transaction in
            // SQLite as well.
            c->BeginTrans();
            c->execute(QStringLiteral("create table REPORTS..tbScratch(a text)"));
            c->execute(QStringLiteral("insert into REPORTS..tbScratch values (?)"), {QStringLiteral("kept")});
        }
        const DbError e = expectError([&] { c->callProcedure(QStringLiteral("PATIENT_DATA..spAddCashPatient"), args); });
        // The text raised in the trigger has to reach the caller. It also proves that the
        // procedure failed at the intended step and not earlier over its arguments.
        QVERIFY2(e.Description().contains(QLatin1String("numbers are closed")), qPrintable(e.Description()));
        if (inTransaction) {
            c->CommitTrans();   // the caller goes on: its own work is kept, the procedure's is not
            QCOMPARE(sb.connect()->execute(QStringLiteral("select a from REPORTS..tbScratch")).value(0, 0), QStringLiteral("kept"));
        }
        // Read through a fresh connection, so the check covers what is on disk in both cases,
        // after the caller's commit as well as without one.
        QCOMPARE(sb.connect()->execute(count).value(0, 0), before);
    }

    void valuesMustFitThePlaces_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("values");
        QTest::addColumn<int>("places");
        QTest::newRow("one too few") << "insert into REPORTS..tbScratch values (?)" << 0 << 1;
        QTest::newRow("one too many") << "insert into REPORTS..tbScratch values (?)" << 2 << 1;
        // Places are added up over the whole text: two inserts with one mark each make 2, and 1
        // value is too few although it would do for the first insert.
        QTest::newRow("several, too few") << "insert into REPORTS..tbScratch values (?); insert into REPORTS..tbScratch values (?)" << 1 << 2;
        // The semicolon at the end starts no third statement, so the text still has 2 places for
        // the 3 values.
        QTest::newRow("several, too many") << "insert into REPORTS..tbScratch values (?); insert into REPORTS..tbScratch values (?);" << 3 << 2;
    }
    void valuesMustFitThePlaces()
    {
        QFETCH(QString, statement);
        QFETCH(int, values);
        QFETCH(int, places);
        TestSandbox sb;
        auto c = sb.connect();
        c->execute(QStringLiteral("create table REPORTS..tbScratch(a text)"));
        QVariantList given;
        for (int i = 0; i < values; ++i)
            given << QStringLiteral("v%1").arg(i);
        const DbError e = expectError([&] { c->execute(statement, given); });
        QCOMPARE(e.Number(), int(DbError::Statement));
        // Both numbers appear in the message. For the first row it must contain: has 1 places for
        // values, but 0 were given.
        QVERIFY2(e.Description().contains(QStringLiteral("has %1 places for values, but %2 were given").arg(places).arg(values)),
                 qPrintable(e.Description()));
        // The count is checked before anything runs. In the row with two inserts and one value,
        // even the first insert must not have left a row.
        QCOMPARE(c->execute(QStringLiteral("select count(*) from REPORTS..tbScratch")).value(0, 0), QStringLiteral("0"));
    }

    void severalStatements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("several");
        QTest::newRow("one") << "select 1" << false;
        // Blanks and a line break after the semicolon are no statement, so this text can still be
        // treated as a single one.
        QTest::newRow("trailing semicolon") << "select 1;  \n" << false;
        QTest::newRow("semicolon in literal") << "select ';select 2'" << false;
        QTest::newRow("semicolon in comment") << "select 1 -- ; select 2" << false;
        QTest::newRow("two") << "select 1; select 2" << true;
        // The first semicolon belongs to the literal; the second one, behind the closing quote, is
        // what separates the statements.
        QTest::newRow("two after literal") << "select 'a;'; delete from x" << true;
    }
    void severalStatements()
    {
        QFETCH(QString, sql);
        QFETCH(bool, several);
        QCOMPARE(SqliteBackend::holdsSeveralStatements(sql), several);
    }

    // A desk's transaction locks only the database it writes, and another desk meets
    // that lock for a few seconds at most, whatever its command time-out.
    void lockedDatabaseIsBusy()
    {
        TestSandbox sb;
        auto holder = sb.connect();
        auto writer = sb.connect();
        // Both tables are made before the transaction begins, so no creation runs into the lock
        // that is tested.
        holder->execute(QStringLiteral("create table REPORTS..tbScratch(a text)"));
        writer->execute(QStringLiteral("create table BILLING..tbScratch(a text)"));
        // Set far apart from the lock wait: if waiting for a lock followed the command time-out,
        // the limit on the elapsed time below would be broken.
        writer->setCommandTimeout(120);
        holder->BeginTrans();
        holder->execute(QStringLiteral("insert into REPORTS..tbScratch values ('holder')"));   // locks REPORTS only
        QElapsedTimer waited;
        waited.start();
        // The refused text has two statements, so this also covers the lock being met by a unit
        // that opens a transaction of its own.
        const DbError e = expectError([&] {
            writer->execute(QStringLiteral("insert into REPORTS..tbScratch values (?); insert into REPORTS..tbScratch values (?)"),
                            {QStringLiteral("w1"), QStringLiteral("w2")});
        });
        QCOMPARE(e.Number(), int(DbError::Busy));
        QVERIFY2(e.Description().contains(QLatin1String("another desk is writing")), qPrintable(e.Description()));
        // The limit is the layer's own lock wait plus 3 seconds for slow machines, times 1000
        // because elapsed gives milliseconds.
        QVERIFY2(waited.elapsed() < (SqliteBackend::kLockWaitSeconds + 3) * 1000, qPrintable(QString::number(waited.elapsed())));
        // Another database is free, inside a transaction as outside one.
        writer->execute(QStringLiteral("insert into BILLING..tbScratch values ('free')"));
        // The holder still has REPORTS locked here. Beginning a transaction must therefore not
        // lock the databases that it does not write.
        writer->BeginTrans();
        writer->execute(QStringLiteral("insert into BILLING..tbScratch values ('free in a transaction')"));
        writer->CommitTrans();
        holder->RollbackTrans();
        // Zero rows, because the holder's insert was rolled back and the writer's two were
        // refused. BILLING below has both of its rows, as the refusal did not touch them.
        QCOMPARE(writer->execute(QStringLiteral("select * from REPORTS..tbScratch")).RecordCount(), 0);
        QCOMPARE(holder->execute(QStringLiteral("select * from BILLING..tbScratch")).RecordCount(), 2);
        // The same connection that was told to wait can write as soon as the lock is gone; the
        // earlier error left nothing behind on it.
        writer->execute(QStringLiteral("insert into REPORTS..tbScratch values (?)"), {QStringLiteral("later")});
        QCOMPARE(holder->execute(QStringLiteral("select a from REPORTS..tbScratch")).value(0, 0), QStringLiteral("later"));
    }

    // Another process holds a database locked: a write, and a start-up that must read the
    // sign-in database, say so within the short wait.
    void lockHeldByAnotherProcess_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("startUp");
        QTest::newRow("write") << "REPORTS" << false;
        QTest::newRow("start-up") << "PASSWORD" << true;
    }
    void lockHeldByAnotherProcess()
    {
        QFETCH(QString, database);
        QFETCH(bool, startUp);
        TestSandbox sb;
        auto c = sb.connect();
        c->setCommandTimeout(120);
        QProcess holder;
        // Starts this very program again with the flag that main looks for and the path of the
        // file to lock. Locks between processes are thus tested with a real second process.
        holder.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--hold-lock"), SqliteBackend::databaseFile(sb.folder(), database)});
        // The timing may start only once the lock is held. The child prints a line when it has it,
        // and the test waits up to 10 seconds for that.
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
        QElapsedTimer waited;
        waited.start();
        const DbError e = expectError([&] {
            if (startUp)
                Connection::openSandbox(sb.folder());
            else
                c->execute(QStringLiteral("insert into REPORTS..tbReportInfo(Name, Value) values (?, ?)"), {1, 2});
        });
        // Read before the child is stopped, so the time for ending the process is not counted as
        // lock wait.
        const qint64 ms = waited.elapsed();
        // Done ahead of the checks, because a failing check leaves the slot at once. The final
        // count also needs the lock released, which is sure only after the process has ended.
        holder.kill();
        holder.waitForFinished();
        QVERIFY2(e.Number() == DbError::Busy, qPrintable(e.Description()));
        QVERIFY2(ms < (SqliteBackend::kLockWaitSeconds + 3) * 1000, qPrintable(QString::number(ms)));
        // At start-up the message must name the locked database, as the user has given no
        // statement to go by. For the write, the count shows that the refused row was not stored
        // later.
        if (startUp)
            QVERIFY2(e.Description().contains(database) && e.Description().contains(QLatin1String("locked by another desk")),
                     qPrintable(e.Description()));
        else
            QCOMPARE(c->execute(QStringLiteral("select count(*) from REPORTS..tbReportInfo where Name = '1'")).value(0, 0),
                     QStringLiteral("0"));
    }

    // A database file that goes away while the program runs: the next write says so and
    // names it, and nothing is reported as saved.
    void lostFileFailsTheNextWrite_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::addColumn<QString>("database");
        QTest::newRow("file removed") << "remove" << "BILLING";
        // The copy has the same name and content but is another file. The open connection still
        // holds the removed one, so looking only whether the path exists would not notice the
        // loss.
        QTest::newRow("file replaced by a copy") << "replace" << "BILLING";
        QTest::newRow("sandbox folder removed") << "folder" << "PATIENT_DATA";
        QTest::newRow("removed inside a transaction") << "transaction" << "BILLING";
        QTest::newRow("removed before a procedure") << "procedure" << "PATIENT_DATA";
    }
    void lostFileFailsTheNextWrite()
    {
        QFETCH(QString, loss);
        QFETCH(QString, database);
        TestSandbox sb;
        auto c = sb.connect();
        c->execute(QStringLiteral("create table BILLING..tbScratch(a text)"));
        const QString file = SqliteBackend::databaseFile(sb.folder(), database);
        if (loss == QLatin1String("transaction")) {
            // The insert succeeds while the file is still there. This leaves the commit as the
            // step that has to discover the loss.
            c->BeginTrans();
            c->execute(QStringLiteral("insert into BILLING..tbScratch values ('in the transaction')"));
        }
        if (loss == QLatin1String("folder")) {
            QVERIFY(QDir(sb.folder()).removeRecursively());
        } else if (loss == QLatin1String("replace")) {
            QVERIFY(QFile::copy(file, file + QStringLiteral(".copy")));
            // QFile::rename does not overwrite, so the old file has to go before the copy can take
            // its name.
            QVERIFY(QFile::remove(file));
            QVERIFY(QFile::rename(file + QStringLiteral(".copy"), file));
        } else {
            QVERIFY(QFile::remove(file));
        }
        // Each kind of loss is followed by a write that reaches the lost database: the commit, the
        // patient procedure, an update of PATIENT_DATA, or an insert into BILLING.
        const DbError e = expectError([&] {
            if (loss == QLatin1String("transaction"))
                c->CommitTrans();
            else if (loss == QLatin1String("procedure"))
                c->callProcedure(QStringLiteral("PATIENT_DATA..spAddCashPatient"),
                                 {QStringLiteral("LOST"), QStringLiteral("A"), QString(), QStringLiteral("1"), QStringLiteral("M"),
                                  QString(), QStringLiteral("30"), QString(), QString(), QString()});
            else if (loss == QLatin1String("folder"))
                c->execute(QStringLiteral("update PATIENT_DATA..tbWalkInNum set NextNum = NextNum + 1"));
            else
                c->execute(QStringLiteral("insert into BILLING..tbScratch values (?)"), {QStringLiteral("lost")});
        });
        // The failure is reported as a database that is not open, not as a bad statement, since
        // the statement itself is in order.
        QCOMPARE(e.Number(), int(DbError::NotOpen));
        QVERIFY2(e.Description().contains(database) && e.Description().contains(QLatin1String("Nothing was saved")),
                 qPrintable(e.Description()));
    }

    // A sandbox kept with write-ahead logs (as an earlier version made it) commits each
    // file on its own: it is switched to rollback journals when opened, and refused while
    // a desk of the earlier version still holds it open that way.
    void earlierSandboxIsSwitchedToJournals()
    {
        TestSandbox sb;
        // sqlite3_open takes the file name as UTF-8, so the path is converted before the handle is
        // opened past the Connection class.
        const QByteArray file = SqliteBackend::databaseFile(sb.folder(), QStringLiteral("BILLING")).toUtf8();
        sqlite3 *earlier = nullptr;
        QCOMPARE(sqlite3_open(file.constData(), &earlier), SQLITE_OK);
        // The WAL setting is stored in the file and outlasts the connection that made it. The
        // handle stays open for now, because this is what must keep the sandbox from being
        // switched.
        QCOMPARE(sqlite3_exec(earlier, "PRAGMA journal_mode=WAL; CREATE TABLE tbEarlier(a); INSERT INTO tbEarlier VALUES (1)",
                              nullptr, nullptr, nullptr), SQLITE_OK);
        const DbError e = expectError([&] { Connection::openSandbox(sb.folder()); });
        // Closed before the result is checked, so a failing check does not leave the file held.
        // SQLite also needs the other connection gone before it can leave WAL mode.
        sqlite3_close(earlier);
        QVERIFY2(e.Number() == DbError::Busy && e.Description().contains(QLatin1String("BILLING")), qPrintable(e.Description()));
        auto c = sb.connect();
        // SQLite calls the rollback journal mode delete, since the journal is deleted at commit.
        // The row read below shows that content written under WAL came through the switch.
        QCOMPARE(c->execute(QStringLiteral("PRAGMA BILLING.journal_mode")).value(0, 0), QStringLiteral("delete"));
        QCOMPARE(c->execute(QStringLiteral("select a from BILLING..tbEarlier")).value(0, 0), QStringLiteral("1"));
    }

    // Statements are kept prepared between calls; a kept statement still sees the tables
    // as they are now, and a text of several statements runs whole each time.
    void preparedStatementsFollowTheTables()
    {
        TestSandbox sb;
        auto c = sb.connect();
        // The insert cannot be prepared until the create before it has run, so the statements of
        // such a text have to be prepared one after another.
        const QString make = QStringLiteral("create table REPORTS..tbScratch(a text, b text); insert into REPORTS..tbScratch values (?, ?)");
        const QString read = QStringLiteral("select * from REPORTS..tbScratch");
        c->execute(make, {QStringLiteral("1"), QStringLiteral("2")});
        QCOMPARE(c->execute(read).columnNames(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        c->execute(QStringLiteral("drop table REPORTS..tbScratch"));
        c->execute(QStringLiteral("create table REPORTS..tbScratch(x text)"));
        // The text is the same as in the read above, but the table now has one column x. A kept
        // statement that still answered with a and b would be caught here.
        const RecordSet changed = c->execute(read);
        QCOMPARE(changed.columnNames(), QStringList{QStringLiteral("x")});
        QCOMPARE(changed.RecordCount(), 0);
        c->execute(QStringLiteral("drop table REPORTS..tbScratch"));
        c->execute(make, {QStringLiteral("3"), QStringLiteral("4")});
        // Column 1 is b again, holding the second value of the repeated text. Both of its
        // statements have thus run anew, with the new values.
        QCOMPARE(c->execute(read).value(0, 1), QStringLiteral("4"));
        // More texts than are kept: each still runs with its own values.
        for (int i = 0; i < 200; ++i)
            QCOMPARE(c->execute(QStringLiteral("select ? || '%1'").arg(i), {QStringLiteral("v")}).value(0, 0),
                     QStringLiteral("v%1").arg(i));
        // A text used before comes back with another value. The answer must be w7; v7 would mean
        // that the old binding was still in place.
        QCOMPARE(c->execute(QStringLiteral("select ? || '7'"), {QStringLiteral("w")}).value(0, 0), QStringLiteral("w7"));
    }

    void longStatementTimesOut()
    {
        TestSandbox sb;
        auto c = sb.connect();
        c->setCommandTimeout(1);
        QElapsedTimer t;
        t.start();
        const DbError e = expectError([&] {
            // The recursion has no end and no x is below zero, so the count never finishes. Only
            // the time-out can stop this statement.
            c->execute(QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n) "
                                      "select count(*) from n where x < 0"));
        });
        QCOMPARE(e.Number(), int(DbError::Timeout));
        QVERIFY2(e.Description().contains(QLatin1String("did not answer in time")), qPrintable(e.Description()));
        // The limit is generous, as it only has to show that the statement was broken off and not
        // how exactly the time was kept.
        QVERIFY(t.elapsed() < 30000);
        QCOMPARE(c->execute(QStringLiteral("select 2")).value(0, 0), QStringLiteral("2"));
    }

    void badSandboxes_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("words");
        QTest::newRow("missing folder") << "missing" << "does not exist";
        QTest::newRow("missing database") << "remove" << "the database BILLING is missing";
        // The words stop after cannot be, so the test does not fix how the reason goes on.
        QTest::newRow("not a database") << "garbage" << "The sandbox database BILLING cannot be";
    }
    void badSandboxes()
    {
        QFETCH(QString, damage);
        QFETCH(QString, words);
        TestSandbox sb;
        QString folder = sb.folder();
        const QString billing = folder + QStringLiteral("/BILLING.db");
        // The sandbox itself stays whole; only the path given to openSandbox points to a folder
        // inside it that does not exist.
        if (damage == QLatin1String("missing")) {
            folder += QStringLiteral("/nowhere");
        } else {
            // The side files of SQLite are removed together with the database, so that no log of
            // the old file lies beside the missing or replaced one.
            for (const QString &extra : {QStringLiteral("-wal"), QStringLiteral("-shm"), QString()})
                QFile::remove(billing + extra);
            if (damage == QLatin1String("garbage")) {
                // A file full of one letter lacks the header that SQLite expects. Opening may
                // succeed at first, as SQLite reads the header only when it needs it, so the check
                // has to touch the content.
                QFile f(billing);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(QByteArray(8192, 'z'));
            }
        }
        const DbError e = expectError([&] { Connection::openSandbox(folder); });
        QCOMPARE(e.Number(), int(DbError::NotOpen));
        QVERIFY2(e.Description().contains(words), qPrintable(e.Description()));
    }

    void failedCommitCanStillBeRolledBack()
    {
        TestSandbox sb;
        auto c = sb.connect();
        // SQLite checks foreign keys only where this is switched on for the connection, and
        // ignores the switch inside a transaction. It therefore comes before BeginTrans.
        c->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        c->execute(QStringLiteral("create table REPORTS..tbParent(id integer primary key)"));
        // A deferred reference is checked at commit. The insert of 5 below passes although no
        // parent 5 exists, and the failure falls on CommitTrans, where it is wanted.
        c->execute(QStringLiteral("create table REPORTS..tbChild(pid integer references tbParent(id) deferrable initially deferred)"));
        c->BeginTrans();
        c->execute(QStringLiteral("insert into REPORTS..tbChild values (?)"), {5});
        // The database refuses the commit; the transaction is still open and the caller's
        // rollback must undo it.
        const DbError e = expectError([&] { c->CommitTrans(); });
        QCOMPARE(e.Number(), int(DbError::Statement));
        // A refused commit must not count the transaction as ended, or the caller's rollback would
        // find nothing to undo and the row would stay pending.
        QVERIFY(c->inTransaction());
        c->RollbackTrans();
        QVERIFY(!c->inTransaction());
        QCOMPARE(c->execute(QStringLiteral("select * from REPORTS..tbChild")).RecordCount(), 0);
        // This row is written without a transaction. That another connection sees it proves that
        // the database, too, has closed the earlier one.
        c->execute(QStringLiteral("insert into REPORTS..tbParent values (?)"), {1});
        QCOMPARE(sb.connect()->execute(QStringLiteral("select * from REPORTS..tbParent")).RecordCount(), 1);
    }
};

// With the flag and a file name, argc is 3 and the process only holds the lock, without running a
// test. Otherwise the arguments go on to Qt Test, so its usual options work. The application
// object must exist before the tests, because the lock test asks it for the path of this program.
int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0)
        return TestSupport::holdLock(argv[2]);
    QCoreApplication app(argc, argv);
    tst_db tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_db.moc"
