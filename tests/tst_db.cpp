#include "TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/SqliteBackend.h"

#include <QtTest>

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
        QTest::newRow("delete without from") << "Delete Clinical_Area..tbEarCareChargePrint" << "DELETE FROM Clinical_Area.tbEarCareChargePrint";
        QTest::newRow("literal untouched") << "select 'PATIENT_DATA..x'" << "select 'PATIENT_DATA..x'";
        QTest::newRow("alias untouched") << "select t.a from PATIENT_DATA..tb t" << "select t.a from PATIENT_DATA.tb t";
    }
    void translatesNames()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(SqliteBackend::translate(in), out);
    }

    void literalProcedureStatement()
    {
        TestSandbox sb;
        auto c = sb.connect();
        const RecordSet rs = c->execute(QStringLiteral("RADIOLOGY..spRadio_CheckPending 'HC'"));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.field(QStringLiteral("totalpending")), QStringLiteral("4"));   // the seeded pending requests
    }

    void hospitalInfo()
    {
        TestSandbox sb;
        auto c = sb.connect();
        const RecordSet rs = c->execute(QStringLiteral("select * from PATIENT_DATA..tbhospitalInfo"));
        QVERIFY(rs.RecordCount() >= 1);
        QVERIFY(!rs.field(QStringLiteral("company")).isEmpty());
    }
};

QTEST_MAIN(tst_db)
#include "tst_db.moc"
