/*
 * Checks a freshly built sandbox: its databases and seed rows exist, the procedures compile and
 * use indexes, and calls through a Connection return the expected rows, column names and errors.
 * It also runs the data generator and the command line, then reads the results back with SQL.
 * Tests build a TestSandbox, open it with connect() and mostly compare values as text, while
 * RawSandbox opens the same database files without a Connection. The expected numbers rest on the
 * seed rows, so a change to the seed changes numbers here. The test of the 500-row limit shares
 * one generated sandbox among its data rows; the other tests start from a new one.
 */
#include "TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteBackend.h"
#include "sandbox/SandboxCreator.h"
#include "sandbox/SandboxGenerator.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

namespace {
// A raw connection to a sandbox folder with every database attached under its name, for
// looking at what the procedures' statements would do without running them.
struct RawSandbox
{
    // Owned by this object and closed in the destructor, so the struct must not be copied. Public
    // because failedCreationLeavesTheOldSandbox prepares its own statement on it. Such a statement
    // has to be finalized before the object goes, since sqlite3_close refuses a connection that
    // still has open statements.
    sqlite3 *db = nullptr;
    explicit RawSandbox(const QString &folder)
    {
        // The main database is an empty one in memory, so a table is found only through the
        // databases attached below.
        sqlite3_open(":memory:", &db);
        // The procedures may call SQL functions the backend adds to its connections. Without them
        // here, preparing such a statement would end in an unknown-function error although the
        // procedure is right.
        SqliteBackend::addFunctions(db);
        for (const QString &name : SqliteBackend::databaseNames()) {
            const QByteArray sql = QStringLiteral("ATTACH DATABASE '%1' AS \"%2\"")
                                       .arg(QDir(folder).filePath(name + QStringLiteral(".db")), name)
                                       .toUtf8();
            // The result is not looked at, and one database that can't be attached doesn't stop
            // the others. failedCreationLeavesTheOldSandbox relies on this: there BILLING.db is a
            // folder, yet PATIENT_DATA must still be readable. For the procedures, a database that
            // isn't attached shows up as an error from explain().
            sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        }
    }
    ~RawSandbox() { sqlite3_close(db); }

    // Every statement of a script, prefixed with `prefix`, prepared with dummy arguments
    // and stepped through. Returns the first error, or the rows of the plans when asked.
    QString explain(const QString &script, const QString &prefix, QStringList *plan = nullptr)
    {
        // The script is translated first, as SQLite has to parse the result. The bytes must stay
        // alive through the loop, because tail, next and end point into them.
        const QByteArray text = SqliteBackend::translate(script).toUtf8();
        const char *tail = text.constData();
        const char *end = tail + text.size();
        while (tail < end) {
            sqlite3_stmt *probe = nullptr;
            const char *next = nullptr;
            // This first prepare serves to find where the statement ends: SQLite sets next just
            // past it. It must come before the prefix is added, because EXPLAIN covers one
            // statement and a script can hold several.
            if (sqlite3_prepare_v2(db, tail, int(end - tail), &probe, &next) != SQLITE_OK)
                return QString::fromUtf8(sqlite3_errmsg(db));
            // Copies the statement's bytes out before tail moves on, as the text in the script
            // isn't null-terminated at the end of the statement.
            const QByteArray one(tail, int(next - tail));
            tail = next;
            // SQLite gives back no statement for a stretch that holds only blanks or comments,
            // such as a remark after the last semicolon. There is nothing to explain then, and the
            // prefix alone would be a syntax error.
            if (!probe)
                continue;
            sqlite3_finalize(probe);
            // With EXPLAIN or EXPLAIN QUERY PLAN in front, stepping lists the program or the plan
            // and does not run the statement. An insert or delete in a procedure therefore changes
            // nothing in the sandbox.
            const QByteArray sql = prefix.toUtf8() + ' ' + one;
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
                return QString::fromUtf8(sqlite3_errmsg(db));
            // SQLite numbers parameters from 1. The count is the highest parameter number, so a
            // parameter used twice is bound once. SQLITE_STATIC is right for a literal, which
            // outlives the statement.
            for (int p = 1; p <= sqlite3_bind_parameter_count(st); ++p)
                sqlite3_bind_text(st, p, "X", 1, SQLITE_STATIC);
            int rc;
            // A row of EXPLAIN QUERY PLAN has four columns, the last being the readable step, for
            // example one that begins with SEARCH or SCAN. Rows are stepped through to the end
            // even when no plan is wanted, so that an error on the way is still reported.
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                if (plan && sqlite3_column_count(st) >= 4)
                    *plan << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                return QString::fromUtf8(sqlite3_errmsg(db));
        }
        // An empty string means that the whole script went through; callers test isEmpty() for
        // success.
        return QString();
    }
};

// Walks the resources compiled into the program, subfolders included, and returns full resource
// paths that readAll can open. Sorting makes the order, and so the first file to fail, the same in
// each run.
QStringList procedureFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/sandbox/procedures"), {QStringLiteral("*.sql")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QString readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data: the data slot fills a table,
// and the test then runs once for each of its rows. A slot without such a partner runs once.
class tst_sandbox : public QObject
{
    Q_OBJECT
private slots:
    void createsEveryDatabase()
    {
        TestSandbox sb;
        QVERIFY(SandboxCreator::exists(sb.folder()));
        auto c = sb.connect();
        // Each seeded user has a password hash, never the password itself.
        const RecordSet users = c->execute(QStringLiteral("select EmployeeID, PasswordHash from PASSWORD..tbPasswordMain"));
        // The row count is checked first, because the loop below would pass on an empty table.
        QVERIFY(users.RecordCount() >= 3);
        for (int r = 0; r < users.RecordCount(); ++r) {
            const QString hash = users.value(r, 1);
            QVERIFY(hash.startsWith(QLatin1String("$argon2")));
            QVERIFY(!hash.contains(TestSandbox::password()));
        }
        // This counter table and the charge slip one hold a single row. generatorFillsALargeUnit
        // reads the next number from row 0 of each, so a second row would make that reading
        // ambiguous.
        QCOMPARE(c->execute(QStringLiteral("SELECT AssessmentNum FROM BILLING..tbAssessmentNum")).RecordCount(), 1);
        QCOMPARE(c->execute(QStringLiteral("Select * from Clinical_Area..tbEarCareChargeSlip")).RecordCount(), 1);
        const RecordSet treatment = c->execute(QStringLiteral("select * from hemodialysis..tbHemodialysisResultEntry"));
        // The same number as the arguments spKidney_SaveHemodialysisTreatMentRecord takes in
        // argumentCounts_data. A column added to the table has to be matched there.
        QCOMPARE(treatment.columnCount(), 203);
    }

    // Compiles the statements of the procedure files against the real tables. A misspelt table or
    // column, or syntax SQLite doesn't accept, fails here with the file's name, even if no other
    // test calls that procedure.
    void everyProcedurePrepares()
    {
        TestSandbox sb;
        RawSandbox raw(sb.folder());
        const QStringList files = procedureFiles();
        // Guards the loop: if the procedures were missing from the resources, the list would be
        // empty and nothing would be tested.
        QVERIFY(files.size() >= 6);
        for (const QString &file : files) {
            const QString error = raw.explain(readAll(file), QStringLiteral("EXPLAIN"));
            QVERIFY2(error.isEmpty(), qPrintable(QFileInfo(file).fileName() + QStringLiteral(": ") + error));
        }
    }

    // Reads the query plan of the patient search and refuses one that walks through a whole table.
    // The results would be the same without an index, so a lost index shows here and not in the
    // tests that compare rows.
    void patientSearchUsesIndexes()
    {
        TestSandbox sb;
        RawSandbox raw(sb.folder());
        QStringList plan;
        const QString error = raw.explain(SqliteBackend::procedureText(QStringLiteral("Clinical_Area"),
                                                                       QStringLiteral("spEarCare_GetPatient")),
                                          QStringLiteral("EXPLAIN QUERY PLAN"), &plan);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        int searches = 0;
        for (const QString &step : plan) {
            // A step that starts with SCAN reads all rows of its source. That is accepted for a
            // subquery, whose rows have already been narrowed, but not for a table. On failure the
            // message shows the complete plan, one step to a line.
            QVERIFY2(!step.startsWith(QLatin1String("SCAN ")) || step.contains(QLatin1String("SUBQUERY")),
                     qPrintable(plan.join(QLatin1Char('\n'))));
            if (step.startsWith(QLatin1String("SEARCH ")))
                ++searches;
        }
        // Without a lower bound, an empty plan would pass the loop above. Eight index searches or
        // more show that the plan was really collected.
        QVERIFY(searches >= 8);
    }

    // Calls with their expected answers on the seed data: the number of rows, then one column of
    // the first row. Where no rows are expected, column and first stay empty and the test doesn't
    // look at them.
    void answersAsDocumented_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("first");

        QTest::newRow("pending of the unit") << "RADIOLOGY..spRadio_CheckPending" << QStringList{"HC"} << 1 << "TotalPending" << "4";
        // The poll answers with a count, so a unit that has nothing waiting still gets one row,
        // holding 0.
        QTest::newRow("pending elsewhere") << "RADIOLOGY..spRadio_CheckPending" << QStringList{"LB"} << 1 << "TotalPending" << "0";
        // The first argument of this procedure picks the kind of search. With 1 the code must
        // match in full, letter case aside: HC and hd are found, while H, a mere beginning, gives
        // no row. With 2 the text may be the start of a code or part of the name, as LB and x-r
        // show.
        QTest::newRow("revenue exact") << "Clinical_Area..spEarCare_SearchRevenue" << QStringList{"1", "HC"} << 1 << "WithItems" << "Y";
        QTest::newRow("revenue exact any case") << "Clinical_Area..spEarCare_SearchRevenue" << QStringList{"1", "hd"} << 1 << "RevenueID" << "HD";
        QTest::newRow("revenue location") << "Clinical_Area..spEarCare_SearchRevenue" << QStringList{"1", "HB"} << 1 << "LocationID" << "1";
        QTest::newRow("revenue unknown") << "Clinical_Area..spEarCare_SearchRevenue" << QStringList{"1", "ZZ"} << 0 << "" << "";
        QTest::newRow("revenue prefix not exact") << "Clinical_Area..spEarCare_SearchRevenue" << QStringList{"1", "H"} << 0 << "" << "";
        QTest::newRow("revenue search prefix") << "Clinical_Area..spEarCare_SearchRevenue" << QStringList{"2", "LB"} << 2 << "RevenueID" << "LB";
        QTest::newRow("revenue search by name") << "Clinical_Area..spEarCare_SearchRevenue" << QStringList{"2", "x-r"} << 1 << "RevenueID" << "XR";
        QTest::newRow("revenue dialog") << "Clinical_Area..spEarCare_SearchRevenue" << QStringList{"0", "HC"} << 2 << "Revenue" << "HEMODIALYSIS";
        // SANT finds three admissions and "santos " two: a last name is matched by its beginning,
        // without regard to case or blanks at the end. With a comma, the part after it is the
        // beginning of the first name, so "SANTOS, RO" leaves one.
        QTest::newRow("in-patient by last name") << "Clinical_Area..spEarCare_GetPatient" << QStringList{"I", "SANT"} << 3 << "Admission #" << "261003";
        QTest::newRow("in-patient lower case, blanks") << "Clinical_Area..spEarCare_GetPatient" << QStringList{"I", "santos "} << 2 << "Patient Name" << "SANTOS, MARIA GARCIA";
        QTest::newRow("in-patient last, first") << "Clinical_Area..spEarCare_GetPatient" << QStringList{"I", "SANTOS, RO"} << 1 << "hospital #" << "100203";
        QTest::newRow("in-patient admission number") << "Clinical_Area..spEarCare_GetPatient" << QStringList{"I", "261005"} << 1 << "Billing Date" << "12/08/2026";
        // A hospital number stands for the person and an admission number for one stay. 100201
        // therefore gives two rows with the latest first, whereas 261001 below gives just that
        // one.
        QTest::newRow("in-patient hospital number") << "Clinical_Area..spEarCare_GetPatient" << QStringList{"I", "100201"} << 2 << "Admission #" << "261001";
        QTest::newRow("in-patient admission date") << "Clinical_Area..spEarCare_GetPatient" << QStringList{"I", "261001"} << 1 << "admission date" << "12/10/2026";
        QTest::newRow("out-patient by name") << "Clinical_Area..spEarCare_GetPatient" << QStringList{"O", "BAUTISTA"} << 1 << "Admission #" << "260501B";
        QTest::newRow("out-patient closed") << "Clinical_Area..spEarCare_GetPatient" << QStringList{"O", "260505B"} << 1 << "Billing Date" << "12/05/2026";
        QTest::newRow("out-patient not an in-patient") << "Clinical_Area..spEarCare_GetPatient" << QStringList{"I", "260501B"} << 0 << "" << "";
        // Blank text has to stop the search. Taken as a prefix, an empty string would match all
        // names and fill the list.
        QTest::newRow("empty text finds nobody") << "Clinical_Area..spEarCare_GetPatient" << QStringList{"I", " "} << 0 << "" << "";
        QTest::newRow("unknown type") << "Clinical_Area..spEarCare_GetPatient" << QStringList{"X", "SANTOS"} << 0 << "" << "";
        QTest::newRow("rates of HC") << "HEMODIALYSIS..spKidney_Rates" << QStringList{"HC"} << 8 << "RateC" << "2800.00";
        QTest::newRow("rates of none") << "Hemodialysis..spKidney_Rates" << QStringList{"MD"} << 0 << "" << "";
    }
    // Runs one row of the table in a sandbox of its own. Arguments go in as text and the result is
    // compared as text, so "2800.00" must come back with its two decimals.
    void answersAsDocumented()
    {
        QFETCH(QString, procedure);
        QFETCH(QStringList, args);
        QFETCH(int, rows);
        QFETCH(QString, column);
        QFETCH(QString, first);
        TestSandbox sb;
        auto c = sb.connect();
        QVariantList values;
        for (const QString &a : args)
            values << a;
        const RecordSet rs = c->callProcedure(procedure, values);
        QCOMPARE(rs.RecordCount(), rows);
        if (rows > 0)
            QCOMPARE(rs.value(0, column), first);
    }

    // Every procedure the program calls, spelled as it is called, with the number of
    // arguments it sends: the sandbox takes exactly that many and refuses any other number.
    void argumentCounts_data()
    {
        // The spelling of database and procedure names varies in letter case, as in Clinical_ARea
        // or CLinical_Area, and should stay so: it also tests that names are found whatever their
        // case. The full name serves as the row's name in the test output.
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<int>("arguments");
        const QList<QPair<const char *, int>> calls{
            {"PATIENT_DATA..spAddCashPatient", 10}, {"PATIENT_DATA..spGlobal_ListWalkIn", 2},
            {"PATIENT_DATA..spGlobal_LoadWalkIn", 1}, {"PATIENT_DATA..spGlobal_UpdateWalkIn", 11},
            {"PATIENT_DATA..spGlobal_WalkIn", 2}, {"BILLING..spGlobal_RegisteredOPD", 3},
            {"Clinical_Area..spEarCare_SearchRevenue", 2}, {"Clinical_Area..spEarCare_GetPatient", 2},
            {"CLINICAL_AREA..spEarCare_GetCashPatient", 2}, {"CLINICAL_AREA..spEarCare_Add_CashPatient", 10},
            {"Clinical_Area..spEarCare_Append_Charging", 15}, {"Clinical_Area..spEarCare_SaveChargePrint", 6},
            {"Clinical_Area..spEarCare_Assessment", 12}, {"Clinical_Area..spEarCare_GlobalDumpChargeSlip", 6},
            {"Clinical_Area..spEarCare_DumpChargeSlip", 5}, {"Clinical_Area..SpEarCare_List_AllCharges", 3},
            {"Clinical_Area..spEarCare_VerifyCharges", 5}, {"Clinical_ARea..spEarCare_UpdateCharging", 14},
            {"Clinical_Area..spEarCare_ReprintChargeSlip", 1}, {"Clinical_Area..spEarCare_NurseRequest", 0},
            {"CLinical_Area..spEarCare_LoadExamEntry", 1}, {"Clinical_Area..spEarCare_AssessmentStatus", 2},
            {"Clinical_Area..spEarCare_AssessRevoke", 3}, {"HEMODIALYSIS..spKidney_SearchPatient", 2},
            {"Hemodialysis..spKidney_ChargesbyPatient", 1}, {"Hemodialysis..spKidney_SaveChargePrint", 5},
            {"Hemodialysis..spKidney_Rates", 1}, {"Hemodialysis..spKidney_SaveHemodialysisTreatMentRecord", 203},
            {"RADIOLOGY..spRadio_CheckPending", 1}, {"RADIOLOGY..spRadio_RevokeNurseRequest", 2},
            {"Clinical_Area..spEarCare_ChargeNurseRequest", 1},
        };
        for (const auto &call : calls)
            QTest::newRow(call.first) << QString::fromLatin1(call.first) << call.second;
    }
    // Calls the procedure with the listed number of arguments, then with one fewer and one more.
    // For spGlobal_ListWalkIn, which takes 2, the wrong counts are 1 and 3.
    void argumentCounts()
    {
        QFETCH(QString, procedure);
        QFETCH(int, arguments);
        TestSandbox sb;
        auto c = sb.connect();
        auto values = [](int n) {
            QVariantList v;
            for (int i = 0; i < n; ++i)
                v << QStringLiteral("1");
            return v;
        };
        // The right count is taken; a procedure may still refuse the dummy values.
        try {
            c->callProcedure(procedure, values(arguments));
        } catch (const DbError &e) {
            // Errors about the dummy values are let through; one that speaks of "arguments" means
            // that the right count was refused.
            QVERIFY2(!e.Description().contains(QStringLiteral("arguments")), qPrintable(e.Description()));
        }
        for (int wrong : {arguments - 1, arguments + 1}) {
            // spEarCare_NurseRequest takes no arguments, so one fewer would be -1. For it, just
            // the call with one argument is tried.
            if (wrong < 0)
                continue;
            try {
                c->callProcedure(procedure, values(wrong));
                // QFAIL records the failure and returns from the test; it does not throw, so the
                // catch below can't swallow it.
                QFAIL(qPrintable(QStringLiteral("took %1 arguments").arg(wrong)));
            } catch (const DbError &e) {
                QCOMPARE(e.Number(), int(DbError::Statement));
                // The message must give both numbers, for example "takes 2 arguments, but 3 were
                // given". Its wording is part of what is tested.
                QVERIFY2(e.Description().contains(QStringLiteral("takes %1 arguments, but %2 were given").arg(arguments).arg(wrong)),
                         qPrintable(e.Description()));
            }
        }
    }

    void patientPickerColumns()
    {
        TestSandbox sb;
        auto c = sb.connect();
        const RecordSet rs = c->callProcedure(QStringLiteral("Clinical_Area..spEarCare_GetPatient"), {QStringLiteral("I"), QStringLiteral("DELA")});
        // Names are compared in order and letter for letter, "hospital #" in lower case included,
        // because the checks below and the limit test read these columns by position.
        QCOMPARE(rs.columnNames(), (QStringList{"hospital #", "Admission #", "Patient Name", "admission date", "Billing Date"}));
        QCOMPARE(rs.RecordCount(), 2);   // the latest admission, still open, then an earlier billed one
        QCOMPARE(rs.value(0, 1), QStringLiteral("261001"));
        // An admission that is still open has a null billing date, not an empty text. isNull tells
        // the two apart, which comparing the value as text might not.
        QVERIFY(rs.isNull(0, 4));
        QCOMPARE(rs.value(1, 4), QStringLiteral("10/09/2026"));
    }

    void chargePrintAddsOneLine()
    {
        TestSandbox sb;
        auto c = sb.connect();
        // The buffer is emptied first so that the count below speaks of the new line alone. Delete
        // without FROM is accepted in the sandbox's SQL.
        c->execute(QStringLiteral("Delete Clinical_Area..tbEarCareChargePrint"));
        c->callProcedure(QStringLiteral("Clinical_Area..spEarCare_SaveChargePrint"),
                         {QStringLiteral("HC001"), QStringLiteral("5000.00"), QStringLiteral("2"), QStringLiteral("HC"),
                          QStringLiteral("HEMODIALYSIS SESSION"), QStringLiteral("O")});
        const RecordSet rs = c->execute(QStringLiteral("select Code, Particular, Quantity, Price, Amount, Department, Flag from Clinical_Area..tbEarCareChargePrint"));
        QCOMPARE(rs.RecordCount(), 1);
        // The price isn't among the arguments. It is worked out as amount over quantity, 5000.00 /
        // 2 = 2500.00, and stored with two decimals.
        const QStringList expected{"HC001", "HEMODIALYSIS SESSION", "2", "2500.00", "5000.00", "HC", "O"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(rs.value(0, i), expected.at(i));
    }

    // With more matches than the 500 rows it returns, the patient search still gives the
    // first 500 in its order (whole name, letter case ignored, latest admission first),
    // as a query that sorts every match would.
    void patientSearchKeepsItsOrderAtTheLimit_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("moreThanShown");
        // For rows marked true, exactly 500 must come back. False makes no claim about the number
        // of matches beyond there being some.
        QTest::newRow("one letter") << "I" << "M" << true;
        QTest::newRow("two letters") << "I" << "MA" << true;
        QTest::newRow("out-patients") << "O" << "D" << true;
        QTest::newRow("lower case, blanks around") << "I" << " sa " << false;
        QTest::newRow("last name and first-name prefix") << "I" << "MAGLIBAN, M" << false;
    }
    void patientSearchKeepsItsOrderAtTheLimit()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(bool, moreThanShown);
        // Built on the first data row and kept until the program ends, so the 8000 patients are
        // generated once. The test's rows only read from it after that; a row that changed data
        // would affect those after it.
        static std::unique_ptr<TestSandbox> unit;
        if (!unit) {
            unit = std::make_unique<TestSandbox>();
            SandboxGenerator::Counts counts;
            counts.patients = 8000;
            // Charges and revenues play no part in a patient search, so none are generated.
            counts.charges = 0;
            counts.revenues = 0;
            SandboxGenerator::generate(unit->folder(), counts);
            // Names in mixed letter case sort among the others as if upper case.
            auto c = unit->connect();
            // Puts about one patient in 97 into lower case, some 80 of them. A search that
            // compared letters by their codes would sort these after all the others and give a
            // different first 500.
            c->execute(QStringLiteral("update PATIENT_DATA..tbPatient set LastName = lower(LastName) where rowid % 97 = 0"));
        }
        auto c = unit->connect();
        const RecordSet got = c->callProcedure(QStringLiteral("Clinical_Area..spEarCare_GetPatient"), {type, text});
        // The reference query below joins either admissions or out-patient visits, the same choice
        // the procedure makes from its type.
        const QString visits = type == QLatin1String("I") ? QStringLiteral("PATIENT_DATA..tbAdmission") : QStringLiteral("PATIENT_DATA..tboutpatient");
        // The whole name as the procedure shows it, for example "SANTOS, MARIA GARCIA". The middle
        // name brings its own blank, so a name without one doesn't end in a blank. A null middle
        // name also lands in the else branch, as comparing null is not true.
        const QString name = QStringLiteral("p.LastName || ', ' || p.FirstName || case when p.MiddleName <> '' then ' ' || p.MiddleName else '' end");
        const QString t = text.trimmed();
        const bool comma = t.contains(QLatin1Char(','));
        // The slow but plain way to the same answer: sort all matches, then cut at 500. Passing
        // the three texts in one arg() call fills both uses of %1, in the select list and in the
        // order. The admission number, descending, settles the order between equal names.
        const RecordSet want = c->execute(
            QStringLiteral("select p.HospNum, v.IdNum, %1 from PATIENT_DATA..tbPatient p join %2 v on v.HospNum = p.HospNum "
                           "where %3 order by %1 collate nocase, v.IdNum desc limit 500")
                .arg(name, visits, comma ? QStringLiteral("p.LastName = ? and p.FirstName like ? || '%'")
                                         : QStringLiteral("p.LastName like ? || '%'")),
            comma ? QVariantList{t.section(QLatin1Char(','), 0, 0).trimmed(), t.section(QLatin1Char(','), 1).trimmed()}
                  : QVariantList{t});
        if (moreThanShown)
            QCOMPARE(got.RecordCount(), 500);
        // Two empty results would agree with each other, so at least one row is required.
        QVERIFY(got.RecordCount() > 0);
        QCOMPARE(got.RecordCount(), want.RecordCount());
        // Compares hospital number, admission number and name row by row, in order. A right set of
        // patients in the wrong order fails.
        for (qsizetype r = 0; r < want.RecordCount(); ++r) {
            for (int col = 0; col < 3; ++col)
                QCOMPARE(got.value(r, col), want.value(r, col));
        }
    }

    // Generates a unit of thousands of patients on top of the seed and checks totals, numbering,
    // links between tables and a few procedure calls, then generates again to see that a second
    // run adds to the first.
    void generatorFillsALargeUnit()
    {
        TestSandbox sb;
        SandboxGenerator::Counts counts;
        counts.patients = 3000;
        counts.charges = 12000;
        counts.revenues = 400;
        counts.treatments = 500;
        counts.assessments = 2000;
        const SandboxGenerator::Result r = SandboxGenerator::generate(sb.folder(), counts);
        QCOMPARE(r.patients, 3000);
        QCOMPARE(r.treatments, 500);
        QCOMPARE(r.assessments, 2000);
        QCOMPARE(r.charges, 12000);
        QCOMPARE(r.revenues, 400);
        // A generated patient is an admission, a visit or a walk-in, so the three add up to the
        // 3000 asked for. The result has no number for walk-ins, so they are counted in the table.
        QCOMPARE(r.admissions + r.visits + c_walkIns(sb), qint64(3000));

        auto c = sb.connect();
        // The seed is still there, and new numbers follow it.
        QCOMPARE(c->callProcedure(QStringLiteral("Clinical_Area..spEarCare_GetPatient"), {QStringLiteral("I"), QStringLiteral("261001")}).RecordCount(), 1);
        // Five seeded charges plus the 12000 generated ones.
        QCOMPARE(c->execute(QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges")).value(0, 0), QStringLiteral("12005"));
        // The slip counter has to be past 1024 + 2000 = 3024, which means that fewer than six
        // lines share a slip on average.
        QVERIFY(c->execute(QStringLiteral("select ChargeSlip from Clinical_Area..tbEarCareChargeSlip")).value(0, 0).toInt() > 1024 + 12000 / 6);
        // Admission numbers stay numeric, visit numbers never are.
        QCOMPARE(c->execute(QStringLiteral("select count(*) from PATIENT_DATA..tbAdmission where IdNum glob '*[^0-9]*'")).value(0, 0), QStringLiteral("0"));
        QCOMPARE(c->execute(QStringLiteral("select count(*) from PATIENT_DATA..tboutpatient where idnum not glob '*[0-9]B'")).value(0, 0), QStringLiteral("0"));
        // A last-name prefix finds a small set.
        const QString someone = SandboxGenerator::lastName(7);
        // Six letters of a generated last name must narrow thousands of patients to fewer than 50,
        // well under the procedure's limit of 500.
        const RecordSet found = c->callProcedure(QStringLiteral("Clinical_Area..spEarCare_GetPatient"), {QStringLiteral("I"), someone.left(6)});
        QVERIFY2(found.RecordCount() < 50, qPrintable(someone));
        // Assessments of every status, numbered after the seeded ones; paid lines carry
        // their receipt, and the counter moved past the last number given out.
        const RecordSet states = c->execute(QStringLiteral(
            "select sum(Status = 'FOR PAYMENT' and RefNum is null), sum(Status like 'OR-%' and Status = RefNum), "
            "sum(Status like '__/__/____' and RefNum like 'OR-%'), sum(Status = 'REVOKED'), min(cast(AssessNum as integer)), "
            "max(cast(AssessNum as integer)) from BILLING..tbCashAssessment where TransNum > 6"));
        // More than 50 of each kind shows that all four statuses are generated in earnest and not
        // merely once.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(states.value(0, i).toInt() > 50, qPrintable(QString::number(i)));
        QCOMPARE(states.value(0, 4), QStringLiteral("41"));
        // The counter holds the next number to give out, one more than the highest in use. If it
        // lagged behind, a new assessment would share a number with a generated one.
        QCOMPARE(c->execute(QStringLiteral("select AssessmentNum from BILLING..tbAssessmentNum")).value(0, 0).toInt(),
                 states.value(0, 5).toInt() + 1);
        const QString payer = c->execute(QStringLiteral("select Name from BILLING..tbCashAssessment where TransNum = 500")).value(0, 0);
        QVERIFY(c->callProcedure(QStringLiteral("Clinical_Area..spEarCare_AssessmentStatus"), {QStringLiteral("1"), payer}).RecordCount() >= 1);
        // A second run adds to the first.
        SandboxGenerator::generate(sb.folder(), counts);
        // 26 seeded patients plus two runs of 3000. The connection was opened before the second
        // run and still sees its rows.
        QCOMPARE(c->execute(QStringLiteral("select count(*) from PATIENT_DATA..tbPatient")).value(0, 0), QStringLiteral("6026"));
        // Treatment records belong to generated admissions or visits, one row per admission
        // and request, also across runs.
        QCOMPARE(c->execute(QStringLiteral("select count(*), count(distinct IdNum || '/' || RequestNum) from HEMODIALYSIS..tbHemodialysisResultEntry"))
                     .value(0, 1), QStringLiteral("1000"));
        // Counts treatment records whose number belongs neither to an admission nor to an
        // out-patient visit; such a record could not be traced to a stay.
        QCOMPARE(c->execute(QStringLiteral("select count(*) from HEMODIALYSIS..tbHemodialysisResultEntry t where not exists "
                                           "(select 1 from PATIENT_DATA..tbAdmission a where a.IdNum = t.IdNum) and not exists "
                                           "(select 1 from PATIENT_DATA..tboutpatient o where o.idnum = t.IdNum)")).value(0, 0),
                 QStringLiteral("0"));
        // Every posted line lists for its admission.
        const RecordSet line = c->execute(QStringLiteral("select HospNum, IdNum from Clinical_Area..tbEarCareCharges where ChargeID = 5000"));
        QVERIFY(c->callProcedure(QStringLiteral("Clinical_Area..SpEarCare_List_AllCharges"), {line.value(0, 0), line.value(0, 1), QStringLiteral("HC")}).RecordCount() >= 1);
    }

    // Reversals: the share asked for, each the 'C' twin of a posted line (same slip, code
    // and amount, later), so that a month's charges less reversals stays positive and
    // the lines still list.
    void generatorReversesAShareOfTheLines()
    {
        TestSandbox sb;
        SandboxGenerator::Counts counts;
        counts.patients = 500;
        counts.charges = 5000;
        counts.revenues = 0;
        counts.reversalsPerThousand = 20;
        const SandboxGenerator::Result r = SandboxGenerator::generate(sb.folder(), counts);
        auto c = sb.connect();
        // The result's number must agree with the table. The seed adds nothing to it, because it
        // holds no lines of type C.
        QCOMPARE(c->execute(QStringLiteral("select count(*) from Clinical_Area..tbEarCareCharges where TransType = 'C'")).value(0, 0),
                 QString::number(r.reversals));
        // 20 per thousand of 5000 lines is 100. The share isn't met to the line, so ten either way
        // are allowed.
        QVERIFY2(r.reversals >= 90 && r.reversals <= 110, qPrintable(QString::number(r.reversals)));
        // Looks for reversals without a matching posted line and expects none. The strict
        // comparison of dates also refuses a reversal made at the same moment as its posting.
        QCOMPARE(c->execute(QStringLiteral(
                     "select count(*) from Clinical_Area..tbEarCareCharges x where TransType = 'C' and not exists ("
                     "select 1 from Clinical_Area..tbEarCareCharges d where d.TransType = 'D' and d.RefNum = x.RefNum "
                     "and d.ItemID = x.ItemID and d.Amount = x.Amount and d.TransDate < x.TransDate)")).value(0, 0),
                 QStringLiteral("0"));
        // Adding more later reverses the same lines again only when asked.
        QCOMPARE(SandboxGenerator::addReversals(sb.folder(), 0), 0);
    }

    // Exit codes: 2 when the command line itself is wrong, 1 when the command was understood but
    // couldn't be carried out, 0 on success. DIR stands for the test's own folder, which isn't
    // known until the test runs.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no command") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{"remove", "DIR"} << 2;
        QTest::newRow("bad count") << QStringList{"generate", "DIR", "--patients", "many"} << 2;
        QTest::newRow("negative count") << QStringList{"generate", "DIR", "--charges", "-5"} << 2;
        // The option exists, but for generate. It must be refused here and not quietly ignored, so
        // the code is 2 and not the 1 that create gives for an existing sandbox.
        QTest::newRow("option of another command") << QStringList{"create", "DIR", "--patients", "5"} << 2;
        QTest::newRow("existing sandbox kept") << QStringList{"create", "DIR"} << 1;
        // On Linux no folder can be made under /proc, not even by root, so this fails whoever runs
        // the tests.
        QTest::newRow("unwritable folder") << QStringList{"create", "/proc/no-sandbox-here"} << 1;
        QTest::newRow("generate into the existing one") << QStringList{"generate", "DIR", "--patients", "10", "--charges", "20", "--revenues", "0", "--treatments", "5", "--assessments", "30"} << 0;
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        TestSandbox sb;
        for (QString &a : args)
            if (a == QLatin1String("DIR"))
                a = sb.folder();
        // The command line takes the password from the environment, which belongs to the whole
        // process. It is set for each row, so it doesn't depend on what another test left there.
        qputenv("TALVENKEL_SANDBOX_PASSWORD", TestSandbox::password().toUtf8());
        QCOMPARE(SandboxCreator::commandLine(QStringList{"talvenkel-sandbox"} + args), exitCode);
        // Whatever the command did, failures included, the sandbox that was there before must
        // still be one afterwards.
        QVERIFY(SandboxCreator::exists(sb.folder()));
    }

    void createWithForceReplacesTheSandbox()
    {
        TestSandbox sb;
        auto c = sb.connect();
        // Deleting the walk-ins leaves a mark: they can only come back if the databases are built
        // anew.
        c->execute(QStringLiteral("delete from PATIENT_DATA..tbPatient where PatientKind = 'W'"));
        // Closes the connection first, so that the old files aren't held open while they are
        // replaced.
        c.reset();
        qputenv("TALVENKEL_SANDBOX_PASSWORD", QByteArrayLiteral("another-pass-9"));
        QCOMPARE(SandboxCreator::commandLine({"talvenkel-sandbox", "create", sb.folder(), "--force"}), 0);
        // The four seeded walk-ins are back, so the old data was replaced. The sandbox opens as
        // before although it was created with another password.
        QCOMPARE(sb.connect()->execute(QStringLiteral("select count(*) from PATIENT_DATA..tbPatient where PatientKind = 'W'")).value(0, 0),
                 QStringLiteral("4"));
    }

    // Makes creation fail on one database and checks that the others were left as they were. The
    // deleted walk-ins are the mark again: a count of 0 means old data, while a new PATIENT_DATA
    // would hold four.
    void failedCreationLeavesTheOldSandbox()
    {
        TestSandbox sb;
        sb.connect()->execute(QStringLiteral("delete from PATIENT_DATA..tbPatient where PatientKind = 'W'"));
        // Something that is not a database file stands where one must go.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(sb.folder() + QStringLiteral("/BILLING.db") + suffix);
        // The folder has another folder inside, so it can't be removed as an empty one or replaced
        // by a file of the same name.
        QVERIFY(QDir().mkpath(sb.folder() + QStringLiteral("/BILLING.db/keep")));
        try {
            SandboxCreator::create(sb.folder(), TestSandbox::password());
            QFAIL("created over a folder");
        } catch (const DbError &e) {
            // The error must name the file that stood in the way, so that the user can find it.
            QVERIFY2(e.Description().contains(QLatin1String("BILLING.db")), qPrintable(e.Description()));
        }
        // Nothing of a new sandbox was mixed into the old one, and nothing half-built stays.
        QCOMPARE(QDir(sb.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral("creating")),
                 QStringList());
        QVERIFY(QFileInfo(sb.folder() + QStringLiteral("/BILLING.db/keep")).isDir());
        // A RawSandbox is used because BILLING can no longer be opened as a database. It attaches
        // the rest all the same.
        RawSandbox raw(sb.folder());
        sqlite3_stmt *st = nullptr;
        // This statement goes to SQLite without translate(), so the table is written with a single
        // dot and not in the two-dot form used elsewhere.
        QCOMPARE(sqlite3_prepare_v2(raw.db, "select count(*) from PATIENT_DATA.tbPatient where PatientKind = 'W'", -1, &st, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(st, 0), 0);
        sqlite3_finalize(st);
    }

private:
    static qint64 c_walkIns(const TestSandbox &sb)
    {
        // Seeded walk-ins end at W000104, so higher numbers are generated ones. The digits have a
        // fixed width, which lets a comparison of text follow the order of the numbers.
        return sb.connect()->execute(QStringLiteral("select count(*) from PATIENT_DATA..tbPatient where PatientKind = 'W' and HospNum > 'W000104'"))
            .value(0, 0).toLongLong();
    }
};

QTEST_MAIN(tst_sandbox)
#include "tst_sandbox.moc"
