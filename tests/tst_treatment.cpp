#include "TestSupport.h"

#include "components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "session/Session.h"
#include "treatment/clsSaveTreatmentRecord.h"

#include <QtTest>

namespace {
using Record = clsSaveTreatmentRecord;
constexpr int N = Record::FieldCount;

using Sent = TestSupport::SentStatement;

// A session whose current-user component holds a fresh sandbox's connection, with every
// statement sent recorded.
class Fixture
{
public:
    Fixture()
    {
        TestSupport::useSandbox(sb);
        auto user = std::make_shared<clsCurrentUser>();
        user->setConnection(session().gConnection);
        session().gCurrentUser = user;
        TestSupport::recordStatements(db(), sent);
    }
    ~Fixture() { session().reset(); }
    Connection &db() { return *session().gConnection; }
    // The stored rows of one admission and request, read by the test itself.
    RecordSet rows(const QString &idNum, const QString &requestNum)
    {
        return db().execute(QStringLiteral("select * from HEMODIALYSIS..tbHemodialysisResultEntry "
                                           "where IdNum = ? and RequestNum = ?"),
                            {idNum, requestNum});
    }

    TestSandbox sb;
    QList<Sent> sent;
};

// Every field holding the given text, except the admission and request numbers.
void fill(Record &r, const QString &text, const QString &idNum = QStringLiteral("261001"),
          const QString &requestNum = QStringLiteral("NR-0001"))
{
    for (int p = 1; p <= N; ++p)
        r.setField(p, text);
    r.setIdNum(idNum);
    r.setRequestNum(requestNum);
}
} // namespace

class tst_treatment : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { session().reset(); }

    // The generated properties: each read and write addresses its own place alone.
    void propertiesAddressTheirOwnPlace()
    {
        QCOMPARE(Record::fieldName(1), QStringLiteral("HospNum"));
        QCOMPARE(Record::fieldName(N), QStringLiteral("PDEvalNurse"));
        QCOMPARE(Record::fieldName(0), QString());
        QCOMPARE(Record::fieldName(N + 1), QString());
        QCOMPARE(Record::placeOf(QStringLiteral("TIMETIME10")), 60);
        QCOMPARE(Record::placeOf(QStringLiteral("PDEvalDcrOThers")), 201);
        QCOMPARE(Record::placeOf(QStringLiteral("LungsRalesText")), 126);
        QCOMPARE(Record::placeOf(QStringLiteral("Bfr1")), 35);
        QCOMPARE(Record::placeOf(QStringLiteral("BFR")), 20);
        QCOMPARE(Record::placeOf(QStringLiteral("pdevaldcrothers")), 0);   // exact case

        // Every generated property, through member pointers: its read and write reach
        // its own place and leave the other 202 untouched.
        struct Property
        {
            int place;
            const char *name;
            QString (Record::*get)() const;
            void (Record::*set)(QString);
        };
#define PROPERTY_ROW(place, name) {place, #name, &Record::name, &Record::set##name},
        const Property properties[] = {TREATMENT_RECORD_FIELDS(PROPERTY_ROW)};
#undef PROPERTY_ROW
        QCOMPARE(int(std::size(properties)), N);
        for (const Property &property : properties) {
            const QString name = QString::fromLatin1(property.name);
            QCOMPARE(Record::fieldName(property.place), name);
            Record r;
            QVERIFY((r.*property.get)().isEmpty());
            (r.*property.set)(name);
            QCOMPARE((r.*property.get)(), name);
            for (int p = 1; p <= N; ++p)
                if (r.field(p) != (p == property.place ? name : QString()))
                    QFAIL(qPrintable(QStringLiteral("writing %1 changed place %2").arg(name).arg(p)));
        }
    }

    void sessionRecordIsCreatedOnceOnFirstUse()
    {
        QVERIFY(!session().TreatmentRecord);
        Record &r = TreatmentRecord();
        QVERIFY(session().TreatmentRecord);
        for (int p = 1; p <= N; ++p)
            QVERIFY(r.field(p).isEmpty());
        r.setDryWeight(QStringLiteral("61.5"));
        QCOMPARE(&TreatmentRecord(), &r);
        QCOMPARE(TreatmentRecord().DryWeight(), QStringLiteral("61.5"));
    }

    // Each field carries its own name: a swapped argument or a misnamed column puts one
    // name under another's column and fails here.
    void saveSendsEveryFieldUnderItsOwnColumn()
    {
        Fixture fx;
        Record &r = TreatmentRecord();
        for (int p = 1; p <= N; ++p)
            r.setField(p, Record::fieldName(p));
        fx.sent.clear();
        r.SaveDialysisTreatmentRecord();

        QCOMPARE(fx.sent.size(), 1);
        QCOMPARE(fx.sent.first().values.size(), N);
        const RecordSet rs = fx.rows(QStringLiteral("IdNum"), QStringLiteral("RequestNum"));
        QCOMPARE(rs.RecordCount(), 1);
        for (int p = 1; p <= N; ++p)
            QCOMPARE(rs.value(0, Record::fieldName(p)), Record::fieldName(p));

        Record loaded;
        loaded.UpdateDialysisTreatmentRecord(QStringLiteral("IdNum"), QStringLiteral("RequestNum"));
        for (int p = 1; p <= N; ++p)
            QCOMPARE(loaded.field(p), Record::fieldName(p));
    }

    // The save always sends the session's record, and an untouched record goes as 203
    // empty texts, never as Nulls.
    void saveTakesTheSessionRecord()
    {
        Fixture fx;
        Record other;
        fill(other, QStringLiteral("OTHER"));
        fx.sent.clear();
        other.SaveDialysisTreatmentRecord();
        QCOMPARE(fx.sent.size(), 1);
        const QVariantList &args = fx.sent.first().values;
        QCOMPARE(args.size(), N);
        for (const QVariant &v : args) {
            QCOMPARE(v.toString(), QString());
            QVERIFY(!v.isNull());
            QVERIFY(!v.toString().isNull());
        }
        const RecordSet rs = fx.rows(QStringLiteral(""), QStringLiteral(""));
        QCOMPARE(rs.RecordCount(), 1);
        QVERIFY(!rs.isNull(0, QStringLiteral("PDEvalNurse")));
        QCOMPARE(other.HospNum(), QStringLiteral("OTHER"));   // the save changes no field
    }

    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks and lower case") << QStringLiteral("  on time, see notes  ");
        QTest::newRow("single quotes") << QStringLiteral("O'BRIEN's 'dry' weight");
        QTest::newRow("double quotes") << QStringLiteral("\"BP\" 120/80");
        QTest::newRow("commas") << QStringLiteral("a, b,, c,");
        QTest::newRow("line breaks") << QStringLiteral("first line\r\nsecond line\nthird\r");
        QTest::newRow("sql-looking") << QStringLiteral("'); delete from HEMODIALYSIS..tbHemodialysisResultEntry; --");
        QTest::newRow("5000 characters") << QString(5000, QLatin1Char('x')).replace(77, 3, QStringLiteral("ÑÉ'"));
        QTest::newRow("unicode") << QStringLiteral("PEÑA – “ok” € 血压 🙂");
    }

    // Any text, in every field (the admission and request numbers too), is saved as one
    // argument and comes back unchanged, matched exactly.
    void texts()
    {
        QFETCH(QString, text);
        Fixture fx;
        Record &r = TreatmentRecord();
        for (int p = 1; p <= N; ++p)
            r.setField(p, text + QString::number(p));
        r.SaveDialysisTreatmentRecord();
        const QString id = r.IdNum(), request = r.RequestNum();
        QCOMPARE(fx.rows(id, request).RecordCount(), 1);

        Record loaded;
        fill(loaded, QStringLiteral("BEFORE"));
        loaded.UpdateDialysisTreatmentRecord(id, request);
        for (int p = 1; p <= N; ++p)
            QCOMPARE(loaded.field(p), text + QString::number(p));
        QCOMPARE(id, text + QStringLiteral("2"));
        QCOMPARE(request, text + QStringLiteral("3"));
    }

    // The numbers are matched exactly: a different case, an outer blank or a wildcard
    // finds nothing and leaves every field, written before the load, as it was.
    void noMatchingRowChangesNothing_data()
    {
        QTest::addColumn<QString>("idNum");
        QTest::addColumn<QString>("requestNum");
        QTest::newRow("unknown admission") << "999999" << "NR-0001";
        QTest::newRow("unknown request") << "261001" << "NR-0002";
        QTest::newRow("request in other case") << "261001" << "nr-0001";
        QTest::newRow("trailing blank") << "261001 " << "NR-0001";
        QTest::newRow("wildcard") << "%" << "%";
        QTest::newRow("empty") << "" << "";
    }
    void noMatchingRowChangesNothing()
    {
        QFETCH(QString, idNum);
        QFETCH(QString, requestNum);
        Fixture fx;
        fill(TreatmentRecord(), QStringLiteral("STORED"));
        TreatmentRecord().SaveDialysisTreatmentRecord();

        Record r;
        fill(r, QStringLiteral("KEPT"), QStringLiteral("ID"), QStringLiteral("REQ"));
        r.UpdateDialysisTreatmentRecord(idNum, requestNum);
        for (int p = 1; p <= N; ++p)
            QCOMPARE(r.field(p), p == 2 ? QStringLiteral("ID") : p == 3 ? QStringLiteral("REQ") : QStringLiteral("KEPT"));
    }

    // A Null column and an empty one both load as the empty text, over earlier values.
    void nullReadsAsEmpty()
    {
        Fixture fx;
        fx.db().execute(QStringLiteral("insert into HEMODIALYSIS..tbHemodialysisResultEntry (IdNum, RequestNum, HospNum, "
                                       "DryWeight, PDEvalNurse, TIMETIME10) values ('261001', 'NR-9', NULL, '', NULL, '08:15')"));
        QVERIFY(fx.rows(QStringLiteral("261001"), QStringLiteral("NR-9")).isNull(0, QStringLiteral("HospNum")));
        Record r;
        fill(r, QStringLiteral("OLD"));
        r.UpdateDialysisTreatmentRecord(QStringLiteral("261001"), QStringLiteral("NR-9"));
        for (int p = 1; p <= N; ++p) {
            const QString name = Record::fieldName(p);
            const QString want = name == QLatin1String("IdNum")        ? QStringLiteral("261001")
                                 : name == QLatin1String("RequestNum") ? QStringLiteral("NR-9")
                                 : name == QLatin1String("TIMETIME10") ? QStringLiteral("08:15")
                                                                       : QString();
            QCOMPARE(r.field(p), want);
        }
    }

    // Saving the same admission and request again keeps one row with the latest values,
    // and the load reads those; another request of the admission stays its own row.
    void twoSavesThenLoad()
    {
        Fixture fx;
        Record &r = TreatmentRecord();
        fill(r, QStringLiteral("FIRST"));
        r.SaveDialysisTreatmentRecord();
        fill(r, QStringLiteral("OTHER REQUEST"), QStringLiteral("261001"), QStringLiteral("NR-0002"));
        r.SaveDialysisTreatmentRecord();
        fill(r, QStringLiteral("SECOND"));
        r.setPDEvalNurse(QStringLiteral("RN SANTOS"));
        r.SaveDialysisTreatmentRecord();

        QCOMPARE(fx.rows(QStringLiteral("261001"), QStringLiteral("NR-0001")).RecordCount(), 1);
        QCOMPARE(fx.rows(QStringLiteral("261001"), QStringLiteral("NR-0002")).RecordCount(), 1);
        Record loaded;
        loaded.UpdateDialysisTreatmentRecord(QStringLiteral("261001"), QStringLiteral("NR-0001"));
        QCOMPARE(loaded.HospNum(), QStringLiteral("SECOND"));
        QCOMPARE(loaded.PDEvalNurse(), QStringLiteral("RN SANTOS"));
        loaded.UpdateDialysisTreatmentRecord(QStringLiteral("261001"), QStringLiteral("NR-0002"));
        QCOMPARE(loaded.HospNum(), QStringLiteral("OTHER REQUEST"));
    }

    // A table that lacks one column: the load fails with the column's name and no field
    // changes, not even those before the missing column.
    void failedLoadLeavesTheRecordWhole()
    {
        Fixture fx;
        fill(TreatmentRecord(), QStringLiteral("STORED"));
        TreatmentRecord().SaveDialysisTreatmentRecord();
        fx.db().execute(QStringLiteral("alter table HEMODIALYSIS..tbHemodialysisResultEntry drop column LungsText"));

        Record r;
        fill(r, QStringLiteral("KEPT"));
        try {
            r.UpdateDialysisTreatmentRecord(QStringLiteral("261001"), QStringLiteral("NR-0001"));
            QFAIL("the load should fail");
        } catch (const DbError &e) {
            QVERIFY2(e.Description().contains(QLatin1String("LungsText")), qPrintable(e.Description()));
        }
        for (int p = 1; p <= N; ++p)
            QCOMPARE(r.field(p), p == 2 ? QStringLiteral("261001") : p == 3 ? QStringLiteral("NR-0001") : QStringLiteral("KEPT"));
    }

    // Both operations use the current-user component's connection at the moment of the
    // call; without one they fail and change nothing.
    void withoutAConnection()
    {
        Fixture fx;
        auto c = session().gCurrentUser->SQLConnection();
        session().gCurrentUser->setConnection(nullptr);
        Record r;
        fill(r, QStringLiteral("KEPT"));
        fx.sent.clear();
        for (int op = 0; op < 2; ++op) {
            try {
                if (op == 0)
                    r.SaveDialysisTreatmentRecord();
                else
                    r.UpdateDialysisTreatmentRecord(QStringLiteral("261001"), QStringLiteral("NR-0001"));
                QFAIL("expected a database error");
            } catch (const DbError &e) {
                QCOMPARE(e.Number(), int(DbError::NotOpen));
            }
        }
        QVERIFY(fx.sent.isEmpty());
        QCOMPARE(r.HospNum(), QStringLiteral("KEPT"));
    }
};

QTEST_MAIN(tst_treatment)
#include "tst_treatment.moc"
