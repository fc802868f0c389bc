#include "TestSupport.h"

#include "components/clsCodeSearch.h"
#include "components/frmCodeList.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {
// The code tables the component reads, with a few entries.
void addCodeTables(Connection &c)
{
    // The tables as the sandbox defines them, emptied so that only these entries show.
    const char *script[] = {
        "create table if not exists build_file..tbCoDoctor (DoctorID TEXT PRIMARY KEY, LastName TEXT, FirstName TEXT, "
        "MiddleName TEXT)",
        "delete from build_file..tbCoDoctor",
        "insert into build_file..tbCoDoctor (DoctorID, LastName, FirstName, MiddleName) values ('D01', 'REYES', 'JOSE', "
        "'CRUZ'), ('D02', 'SANTOS', 'ANA', 'LIM'), ('D03', 'SANTIAGO', 'PEDRO', 'GO')",
        "create table if not exists PATIENT_DATA..tbAddress (ZipCode TEXT PRIMARY KEY, Town TEXT, Province TEXT)",
        "delete from PATIENT_DATA..tbAddress",
        "insert into PATIENT_DATA..tbAddress (ZipCode, Town, Province) values ('1100', 'QUEZON CITY', 'METRO MANILA'), "
        "('4000', 'SAN PABLO', 'LAGUNA')",
        "create table if not exists PATIENT_DATA..tbCivilStatus (CivilStatusID TEXT PRIMARY KEY, CivilStatus TEXT)",
        "delete from PATIENT_DATA..tbCivilStatus",
        "insert into PATIENT_DATA..tbCivilStatus (CivilStatusID, CivilStatus) values ('0', 'Child'), ('1', 'Single'), "
        "('2', 'Married')",
        "create table if not exists build_file..tbCoOtherRevenue (SectionID TEXT, ItemID TEXT, OtherRevenue TEXT, "
        "RateA REAL, RateB REAL, RateC REAL, RateD REAL, RateE REAL, RateF REAL, RateG REAL, RateH REAL)",
        "delete from build_file..tbCoOtherRevenue",
        "insert into build_file..tbCoOtherRevenue (SectionID, ItemID, OtherRevenue, RateA, RateB, RateC, RateD, RateE, "
        "RateF, RateG, RateH) values ('HC', 'HC001', 'DIALYSIS SESSION', 2500, 2600, 2700, 2800, 2900, 3000, 3100, "
        "3200), ('HC', 'HC002', 'DIALYZER', 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500), "
        "('LB', 'HC001', 'OTHER SECTION ITEM', 1, 1, 1, 1, 1, 1, 1, 1)",
    };
    for (const char *s : script)
        c.execute(QString::fromLatin1(s));
}
} // namespace

class tst_shell_codesearch : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSandbox> sb;
    std::shared_ptr<Connection> conn;
    std::unique_ptr<clsCodeSearch> owned;
    clsCodeSearch *c = nullptr;
    int listsShown = 0;
    clsCodeSearch &codes() { return *c; }

private slots:
    void init()
    {
        sb = std::make_unique<TestSandbox>();
        conn = sb->connect();
        addCodeTables(*conn);
        owned = std::make_unique<clsCodeSearch>();
        c = owned.get();
        codes().Connection = conn;
        codes().SearchMode = true;
        listsShown = 0;
    }
    void cleanup() { clsCodeSearch::setChooser({}); }

    // One exact code answers at once, without a list.
    void exactCode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("record");
        QTest::newRow("address") << 0 << " 4000 " << QStringList{"4000", "SAN PABLO", "LAGUNA"};
        QTest::newRow("doctor") << 1 << "D02" << QStringList{"D02", "SANTOS", "ANA", "LIM"};
        QTest::newRow("civil status") << 13 << "2" << QStringList{"2", "Married"};
        QTest::newRow("other revenue") << 21 << "HC001" << QStringList{"HC001", "DIALYSIS SESSION"};
    }
    void exactCode()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, record);
        clsCodeSearch::setChooser([this](frmCodeList &) { ++listsShown; return false; });
        codes().OtherSectionID = QStringLiteral("HC");
        QVERIFY(codes().SearchListing(text, kind));
        QCOMPARE(listsShown, 0);
        QStringList got;
        switch (kind) {
        case 0: got = {codes().AddressRecord.ResultCode, codes().AddressRecord.Town, codes().AddressRecord.Province}; break;
        case 1:
            got = {codes().DoctorRecord.ResultCode, codes().DoctorRecord.LastName, codes().DoctorRecord.FirstName,
                   codes().DoctorRecord.MiddleName};
            break;
        case 13: got = {codes().CivilStatusRecord.ResultCode, codes().CivilStatusRecord.CivilStatus}; break;
        case 21:
            got = {codes().OtherRevenueRecord.ResultCode, codes().OtherRevenueRecord.OtherRevenue};
            QCOMPARE(codes().OtherRevenueRecord.RateA.toString(), QStringLiteral("2500.00"));
            QCOMPARE(codes().OtherRevenueRecord.RateH.toString(), QStringLiteral("3200.00"));
            QCOMPARE(codes().OtherRevenueRecord.rateFor(QStringLiteral("c ")).toString(), QStringLiteral("2700.00"));
            break;
        }
        QCOMPARE(got, record);
    }

    // A text that is no code opens the list filtered by it; typing narrows it further.
    void narrowsAndPicks()
    {
        int before = -1, afterTyping = -1;
        clsCodeSearch::setChooser([&](frmCodeList &list) {
            ++listsShown;
            before = list.visibleCount();
            QTest::keyClicks(list.txtSearch, QStringLiteral("TI"));   // "SANTI..."
            afterTyping = list.visibleCount();
            QTest::keyClick(list.txtSearch, Qt::Key_Down);
            return list.currentRow() >= 0;
        });
        QVERIFY(codes().SearchListing(QStringLiteral("san"), 1));
        QCOMPARE(listsShown, 1);
        QCOMPARE(before, 2);        // SANTOS, SANTIAGO
        QCOMPARE(afterTyping, 1);   // SANTIAGO
        QCOMPARE(codes().DoctorRecord.ResultCode, QStringLiteral("D03"));
        QCOMPARE(codes().DoctorRecord.FirstName, QStringLiteral("PEDRO"));
    }

    void emptyTextListsEverything()
    {
        int shown = -1;
        clsCodeSearch::setChooser([&](frmCodeList &list) {
            shown = list.visibleCount();
            list.lstResults->setCurrentItem(list.lstResults->topLevelItem(1));
            return true;
        });
        QVERIFY(codes().SearchListing(QString(), 13));
        QCOMPARE(shown, 3);
        QCOMPARE(codes().CivilStatusRecord.CivilStatus, QStringLiteral("Single"));
    }

    // Kind 21 lists only the revenues of OtherSectionID.
    void otherRevenueOfSection()
    {
        int shown = -1;
        clsCodeSearch::setChooser([&](frmCodeList &list) {
            shown = list.visibleCount();
            return true;
        });
        codes().OtherSectionID = QStringLiteral("LB");
        QVERIFY(codes().SearchListing(QStringLiteral("HC001"), 21));
        QCOMPARE(shown, -1);
        QCOMPARE(codes().OtherRevenueRecord.OtherRevenue, QStringLiteral("OTHER SECTION ITEM"));
        codes().OtherSectionID = QStringLiteral("HC");
        QVERIFY(codes().SearchListing(QStringLiteral("DIAL"), 21));
        QCOMPARE(shown, 2);
        // The whole list of a section holds none of another section's rows.
        QStringList names;
        clsCodeSearch::setChooser([&](frmCodeList &list) {
            for (int i = 0; i < list.lstResults->topLevelItemCount(); ++i)
                if (!list.lstResults->topLevelItem(i)->isHidden())
                    names << list.lstResults->topLevelItem(i)->text(0);
            return false;
        });
        QVERIFY(!codes().SearchListing(QString(), 21));
        QCOMPARE(names, (QStringList{QStringLiteral("DIALYSIS SESSION"), QStringLiteral("DIALYZER")}));
        names.clear();
        codes().OtherSectionID = QStringLiteral("LB");
        QVERIFY(!codes().SearchListing(QString(), 21));
        QCOMPARE(names, QStringList{QStringLiteral("OTHER SECTION ITEM")});
    }

    void cancelKeepsRecord()
    {
        QVERIFY(codes().SearchListing(QStringLiteral("1100"), 0));
        clsCodeSearch::setChooser([](frmCodeList &list) {
            QTest::keyClick(list.txtSearch, Qt::Key_Escape);
            return list.result() == QDialog::Accepted;
        });
        QVERIFY(!codes().SearchListing(QStringLiteral("LAG"), 0));
        QCOMPARE(codes().AddressRecord.Town, QStringLiteral("QUEZON CITY"));
        // Nothing matching the text: nothing can be chosen.
        clsCodeSearch::setChooser([](frmCodeList &list) { return list.currentRow() >= 0; });
        QVERIFY(!codes().SearchListing(QStringLiteral("NOWHERE"), 0));
        QVERIFY(!codes().SearchListing(QStringLiteral("x"), 99));
    }

    // Search text travels bound: quotes in it are just text.
    void textIsBound()
    {
        QStringList statements;
        conn->setObserver([&](const QString &s, const QVariantList &) { statements << s; });
        clsCodeSearch::setChooser([](frmCodeList &) { return false; });
        QVERIFY(!codes().SearchListing(QStringLiteral("x' or '1'='1"), 1));
        for (const QString &s : statements)
            QVERIFY(!s.contains(QLatin1Char('\'')));
    }
};

QTEST_MAIN(tst_shell_codesearch)
#include "tst_shell_codesearch.moc"
