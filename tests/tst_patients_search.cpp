// The patient master search component: confirming admissions and out-patient visits
// against the sandbox's tables, every member the hand-over reads.

#include "TestSupport.h"
#include "tst_patients_fixture.h"

#include "components/clsPatientSearch.h"
#include "platform/db/DbError.h"

#include <QtTest>

// Qt Test runs init() before and cleanup() after each test function and each of its data rows, so
// a test may change the component or the connection without touching the next one.
class TestPatientSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSandbox> m_sb;
    // Shared, because the component is handed the same connection in init().
    std::shared_ptr<Connection> m_db;
    std::unique_ptr<clsPatientSearch> m_ps;

private slots:
    // The order matters: the sandbox gives the connection, the fixture rows go in through it, and
    // the component is then attached to it. A failed check here makes Qt Test skip the test
    // function rather than run it half prepared.
    void init()
    {
        m_sb = std::make_unique<TestSandbox>();
        m_db = m_sb->connect();
        PatientFixture::add(*m_db);
        m_ps = std::make_unique<clsPatientSearch>();
        QVERIFY(m_ps->InitConnection(m_db, QString()));
    }
    // Takes things down in the reverse of init(): the component that uses the connection, the
    // connection, then the sandbox it came from.
    void cleanup()
    {
        m_ps.reset();
        m_db.reset();
        m_sb.reset();
    }

    void validateAdmissionDescribesIt()
    {
        QVERIFY(m_ps->ValidateAdmission(QStringLiteral("990001")));
        const auto &a = m_ps->Admission;
        // The component gives the names as stored; the hand-over trims them.
        QCOMPARE(a.Patient.LastName, QStringLiteral(" XANTHE-D'ANGELO  "));
        QCOMPARE(a.Patient.FirstName, QStringLiteral("JOSÉ  "));
        QCOMPARE(a.Patient.MiddleName, QStringLiteral("O'NEIL "));
        QCOMPARE(a.Patient.Sex, QStringLiteral("M"));
        // Stored as 1970-03-15 and given back month first, with slashes.
        QCOMPARE(a.Patient.BirthDate, QStringLiteral("03/15/1970"));
        QCOMPARE(a.Patient.Account.AccountNumber, QStringLiteral("ACC-990001"));
        QCOMPARE(a.Account.Company, QStringLiteral("TEST COMPANY"));
        // The age depends on the day of the run, so the expected value comes from the same
        // function. ageInWholeYears() checks that function against fixed numbers.
        QCOMPARE(a.Age, clsPatientSearch::ageOn(QDate(1970, 3, 15), QDate::currentDate()));
        QCOMPARE(a.HospitalNumber, QStringLiteral("T90001"));
        QCOMPARE(a.IDNumber, QStringLiteral("990001"));
        QCOMPARE(a.Room.RoomID, QStringLiteral("T-301"));
        QCOMPARE(a.Room.text(), QStringLiteral("T-301"));
        QCOMPARE(a.Room.roomclassid, QStringLiteral("C"));
        // Reached through the room: T-301 belongs to station TST1, whose description is NORTH
        // WING.
        QCOMPARE(a.Room.Station.Description, QStringLiteral("NORTH WING"));
        // The stored text is 2026-12-01 08:30:00; the date member holds the day without the time.
        QCOMPARE(a.AdmissionDate.date, QDate(2026, 12, 1));
        QCOMPARE(a.AttendingDoctor1.completename, QStringLiteral("RIZAL, JOSE PROTACIO"));
    }

    void unknownAdmissionKeepsTheLastOne_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("absent") << QStringLiteral("123456789");
        // Pasted into a statement, this text would make the condition true for all rows and find
        // an admission. Passed as a value it is just a number nobody has.
        QTest::newRow("quote") << QStringLiteral("990001' OR '1'='1");
        QTest::newRow("empty") << QString();
        // This number exists, but in the out-patient table, so a lookup of admissions must not
        // find it.
        QTest::newRow("out-patient number") << QStringLiteral("OT9001");
    }
    void unknownAdmissionKeepsTheLastOne()
    {
        QFETCH(QString, id);
        // Loads a real admission first, so that there are values which the failed call could
        // wrongly clear or overwrite.
        QVERIFY(m_ps->ValidateAdmission(QStringLiteral("990002")));
        QVERIFY(!m_ps->ValidateAdmission(id));
        QCOMPARE(m_ps->Admission.IDNumber, QStringLiteral("990002"));
        QCOMPARE(m_ps->Admission.Patient.LastName, QStringLiteral("XANADU"));
    }

    void outPatientVisitAndPerson()
    {
        // A reference, so the calls below act on one object in turn and each sees what the earlier
        // ones left.
        auto &op = m_ps->PatientClass.clsOutPatient;
        QVERIFY(op.OpenOutPatient(QStringLiteral("OT9001"), QStringLiteral("T90004")));
        QCOMPARE(op.AdmissionDate.date, QDate(2026, 12, 15));
        QCOMPARE(op.AdmissionDate.text(), QStringLiteral("12/15/2026"));
        QCOMPARE(op.Account.AccountNumber, QStringLiteral("ACC-OT9001"));
        // DoctorID1 is empty: the first named doctor is DoctorID2's.
        QCOMPARE(op.Doctor1.completename, QStringLiteral("RIZAL, JOSE PROTACIO"));
        QVERIFY(op.Patient.LoadPatient(QStringLiteral("T90004")));
        QCOMPARE(op.Patient.LastName, QStringLiteral("XANTOS  "));
        QCOMPARE(op.Patient.FirstName, QStringLiteral("MARÍA "));
        QCOMPARE(op.Patient.HospitalNumber, QStringLiteral("T90004"));
        QCOMPARE(op.Patient.Age, clsPatientSearch::ageOn(QDate(1985, 11, 2), QDate::currentDate()));

        // A visit of another person, an unknown visit, an unknown person.
        QVERIFY(!op.OpenOutPatient(QStringLiteral("OT9001"), QStringLiteral("T90001")));
        QVERIFY(!op.OpenOutPatient(QStringLiteral("OT0000"), QStringLiteral("T90004")));
        QVERIFY(op.OpenOutPatient(QStringLiteral("OT9099"), QStringLiteral("T99999")));
        QVERIFY(!op.Patient.LoadPatient(QStringLiteral("T99999")));
        // XANTOS was loaded earlier through this same object. After the failed load the name must
        // be empty, unlike ValidateAdmission(), which keeps its last admission.
        QVERIFY(op.Patient.LastName.isEmpty());
    }

    void ageInWholeYears_data()
    {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("age");
        QTest::newRow("birthday today") << QDate(1970, 3, 15) << QDate(2026, 3, 15) << QStringLiteral("56");
        // 2026 - 1970 is 56, but on 14 March the birthday is still a day away, so the year is not
        // complete and the age is 55.
        QTest::newRow("day before birthday") << QDate(1970, 3, 15) << QDate(2026, 3, 14) << QStringLiteral("55");
        QTest::newRow("earlier month") << QDate(1970, 3, 15) << QDate(2026, 2, 28) << QStringLiteral("55");
        // Someone born on 29 February is still 25 on 28 February 2026 and turns 26 on 1 March, as
        // the next row shows.
        QTest::newRow("leap day, non-leap year") << QDate(2000, 2, 29) << QDate(2026, 2, 28) << QStringLiteral("25");
        QTest::newRow("leap day, March") << QDate(2000, 2, 29) << QDate(2026, 3, 1) << QStringLiteral("26");
        QTest::newRow("newborn") << QDate(2026, 12, 1) << QDate(2026, 12, 18) << QStringLiteral("0");
        // No birth date gives an empty text, which keeps an unknown age apart from the "0" of a
        // newborn.
        QTest::newRow("no birth date") << QDate() << QDate(2026, 12, 18) << QString();
    }
    void ageInWholeYears()
    {
        QFETCH(QDate, birth);
        QFETCH(QDate, day);
        QFETCH(QString, age);
        QCOMPARE(clsPatientSearch::ageOn(birth, day), age);
    }

    void valuesAreBound()
    {
        // Every statement carries its values apart from its text.
        QStringList statements;
        // The observer receives the statement text and the values separately; the values are left
        // aside, so the list holds text alone. It writes to a local variable by reference and is
        // therefore removed again before the function ends.
        m_db->setObserver([&](const QString &s, const QVariantList &) { statements << s; });
        QVERIFY(!m_ps->ValidateAdmission(QStringLiteral("x'; DROP TABLE tbAdmission; --")));
        QVERIFY(!m_ps->PatientClass.clsOutPatient.OpenOutPatient(QStringLiteral("'"), QStringLiteral("\"")));
        // Both calls pass quotes, so an apostrophe in a statement would mean that a value got into
        // its text. The check is strict: a constant quoted inside the component's own SQL would
        // fail it too.
        for (const QString &s : statements)
            QVERIFY2(!s.contains(QLatin1Char('\'')) && !s.contains(QLatin1String("DROP")), qPrintable(s));
        m_db->setObserver(nullptr);
        // A normal lookup still succeeds afterwards, so the table and its rows survived the
        // hostile text.
        QVERIFY(m_ps->ValidateAdmission(QStringLiteral("990001")));
    }

    // A missing connection must show up as an exception, not as False, which callers would read as
    // "no such admission". A separate object is used because m_ps is already connected.
    void withoutConnectionIsAnError()
    {
        clsPatientSearch ps;
        QVERIFY(!ps.InitConnection(nullptr, QString()));
        QVERIFY_THROWS_EXCEPTION(std::exception, ps.ValidateAdmission(QStringLiteral("990001")));
    }
};

QTEST_MAIN(TestPatientSearch)
#include "tst_patients_search.moc"
