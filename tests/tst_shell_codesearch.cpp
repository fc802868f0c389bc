/*
 * Runs code searches through clsCodeSearch::SearchListing against a sandbox database holding a few
 * rows per table, and checks the answer, the record filled in and the list shown. Where a search
 * needs a choice, the callback given to setChooser plays the user: it receives the open
 * frmCodeList, types or clicks in it, and its return value says whether a line was chosen. Before
 * each test, and each data row, init builds the sandbox, the connection, the tables and the
 * component in that order, and cleanup removes the chooser afterwards. Expected lists are worked
 * out separately from the table itself, so the narrowing is checked against plain text matching.
 */
#include "TestSupport.h"

#include "components/clsCodeSearch.h"
#include "components/frmCodeList.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"

#include <QLineEdit>
#include <QTreeView>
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
    // Each table's statements must run in array order: create, empty, fill. The item code HC001 is
    // entered under both 'HC' and 'LB' on purpose, so that a search which ignores the section
    // gives a wrong answer.
    for (const char *s : script)
        c.execute(QString::fromLatin1(s));
}
} // namespace

class tst_shell_codesearch : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSandbox> sb;
    // Shared with the component, so the tests can add rows and watch statements on the very
    // connection it searches with.
    std::shared_ptr<Connection> conn;
    std::unique_ptr<clsCodeSearch> owned;
    // Borrowed from owned and set anew by init for each test; it must not be kept beyond that.
    clsCodeSearch *c = nullptr;
    // How often the chooser ran, counted by those choosers that increment it. It tells an
    // immediate answer (0) from one that went through the list (1).
    int listsShown = 0;
    clsCodeSearch &codes() { return *c; }

    // More revenues of "HC", some with characters that a pattern would read.
    void addRevenues()
    {
        // Item code, name and rate A. The names carry a quote, a percent sign, an underscore,
        // brackets and mixed case, and "HEMODIALYSIS" contains "DIALYSIS", so that matches inside
        // a word are covered too.
        const char *rows[][3] = {{"HC003", "DIALYZER REPROCESSING", "350"}, {"HC010", "NURSE'S CARE 10%", "100"},
                                 {"HC011", "HEPARIN_LOCK FLUSH", "75"}, {"HC012", "CATHETER INSERTION (FEMORAL)", "4500"},
                                 {"HC013", "EMERGENCY HEMODIALYSIS", "4000"}, {"HC014", "Hemodialysis Session - Hepatitis B", "3000"}};
        // Rates B to H get the fixed values 1 to 7, so a rate read from the wrong column shows up:
        // D must be 3 and H must be 7. The texts are bound, so the quote in NURSE'S needs no
        // escaping.
        for (const auto &r : rows)
            conn->execute(QStringLiteral("insert into build_file..tbCoOtherRevenue (SectionID, ItemID, OtherRevenue, RateA, RateB, "
                                         "RateC, RateD, RateE, RateF, RateG, RateH) values ('HC', ?, ?, ?, 1, 2, 3, 4, 5, 6, 7)"),
                          {QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2])});
    }

    // The codes of the section's revenues whose name, code or rate A holds the text,
    // letter case aside, in name order: what the list must show for it.
    QStringList codesHolding(const QString &text)
    {
        // Only the section and the order are left to the database. The matching is done below with
        // plain text comparison, so no character of the text can act as a pattern.
        const RecordSet all = conn->execute(QStringLiteral("select ItemID, OtherRevenue, RateA from build_file..tbCoOtherRevenue "
                                                           "where SectionID = 'HC' order by OtherRevenue"));
        QStringList codes;
        // Each field is tested by itself, so a text running from one field into the next does not
        // match. An empty or blank text is contained in every field and therefore yields all rows.
        for (qsizetype r = 0; r < all.RecordCount(); ++r)
            for (int c = 0; c < 3; ++c)
                if (all.value(r, c).contains(text.trimmed(), Qt::CaseInsensitive)) {
                    // The break keeps a row that matches in several fields from being listed
                    // twice.
                    codes << all.value(r, 0);
                    break;
                }
        return codes;
    }

    // Reads the codes from the list's own model, top to bottom. For other revenues column 0 holds
    // the name and column 1 the code. The order is kept, so a comparison with codesHolding checks
    // the sorting as well.
    static QStringList codesShown(const frmCodeList &list)
    {
        QStringList codes;
        const QAbstractItemModel *lines = list.lstResults->model();
        for (int i = 0; i < lines->rowCount(); ++i)
            codes << lines->index(i, 1).data().toString();
        return codes;
    }

    // Gives an empty string when there is no current line, because an invalid index yields an
    // invalid sibling and no data.
    static QString currentCode(const frmCodeList &list)
    {
        return list.lstResults->currentIndex().siblingAtColumn(1).data().toString();
    }

private slots:
    // Qt Test calls this before every test function and every data row, so no record, section or
    // row added by one test reaches the next.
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
    // The chooser is static and would outlive the test, while most choosers capture the test's
    // local variables by reference. Clearing it keeps a later search from calling into variables
    // that are gone.
    void cleanup() { clsCodeSearch::setChooser({}); }

    // One exact code answers at once, without a list.
    void exactCode_data()
    {
        // The kind selects the table to search: 0 addresses, 1 doctors, 13 civil statuses, 21
        // other revenues. The record is the result code followed by the fields in the order the
        // test collects them. The blanks around 4000 show that the text is trimmed before it is
        // compared with the codes.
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
        // Should a list open after all, this counts it and cancels, so the test fails instead of
        // waiting for a user.
        clsCodeSearch::setChooser([this](frmCodeList &) { ++listsShown; return false; });
        // Matters for kind 21 alone: HC001 is DIALYSIS SESSION in this section but OTHER SECTION
        // ITEM in "LB".
        codes().OtherSectionID = QStringLiteral("HC");
        QVERIFY(codes().SearchListing(text, kind));
        QCOMPARE(listsShown, 0);
        QStringList got;
        // Each kind fills a record of its own. A new data row with another kind needs a case here,
        // or got stays empty and the comparison fails.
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
            // The rate letter is accepted in lower case and with a trailing blank: "c " finds rate
            // C, 2700.
            QCOMPARE(codes().OtherRevenueRecord.rateFor(QStringLiteral("c ")).toString(), QStringLiteral("2700.00"));
            break;
        }
        QCOMPARE(got, record);
    }

    // A text that is no code opens the list filtered by it; typing narrows it further.
    void narrowsAndPicks()
    {
        // The -1 remains if the chooser never runs, which no real count can be mistaken for.
        int before = -1, afterTyping = -1;
        clsCodeSearch::setChooser([&](frmCodeList &list) {
            ++listsShown;
            before = list.visibleCount();
            QTest::keyClicks(list.txtSearch, QStringLiteral("TI"));   // "SANTI..."
            afterTyping = list.visibleCount();
            // With SANTIAGO the only line left, Down has nowhere to go and must leave it current.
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
            // The second line is Single, so this list follows the codes 0, 1, 2; sorted by name it
            // would be Child, Married, Single and the second line Married.
            list.lstResults->setCurrentIndex(list.lstResults->model()->index(1, 0));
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
        // Still -1: HC001 is an exact code within "LB", so the chooser was not called.
        QCOMPARE(shown, -1);
        QCOMPARE(codes().OtherRevenueRecord.OtherRevenue, QStringLiteral("OTHER SECTION ITEM"));
        codes().OtherSectionID = QStringLiteral("HC");
        // "DIAL" is no code, so the list opens with DIALYSIS SESSION and DIALYZER. The chooser
        // accepts without moving, which succeeds because a line is already current when the list
        // opens.
        QVERIFY(codes().SearchListing(QStringLiteral("DIAL"), 21));
        QCOMPARE(shown, 2);
        // The whole list of a section holds none of another section's rows.
        QStringList names;
        clsCodeSearch::setChooser([&](frmCodeList &list) {
            for (int i = 0; i < list.lstResults->model()->rowCount(); ++i)
                names << list.lstResults->model()->index(i, 0).data().toString();
            // Cancels once the names are collected, which is why both searches below are expected
            // to return false.
            return false;
        });
        QVERIFY(!codes().SearchListing(QString(), 21));
        QCOMPARE(names, (QStringList{QStringLiteral("DIALYSIS SESSION"), QStringLiteral("DIALYZER")}));
        // The chooser appends, so the names of the first section have to go before the second
        // search.
        names.clear();
        codes().OtherSectionID = QStringLiteral("LB");
        QVERIFY(!codes().SearchListing(QString(), 21));
        QCOMPARE(names, QStringList{QStringLiteral("OTHER SECTION ITEM")});
    }

    void cancelKeepsRecord()
    {
        // An exact code fills the address record without a list, giving the cancelled search below
        // something it could wrongly overwrite.
        QVERIFY(codes().SearchListing(QStringLiteral("1100"), 0));
        clsCodeSearch::setChooser([](frmCodeList &list) {
            QTest::keyClick(list.txtSearch, Qt::Key_Escape);
            // Escape closes the dialog as rejected, so this passes on false, just as a user's
            // cancel would.
            return list.result() == QDialog::Accepted;
        });
        QVERIFY(!codes().SearchListing(QStringLiteral("LAG"), 0));
        QCOMPARE(codes().AddressRecord.Town, QStringLiteral("QUEZON CITY"));
        // Nothing matching the text: nothing can be chosen.
        clsCodeSearch::setChooser([](frmCodeList &list) { return list.currentRow() >= 0; });
        QVERIFY(!codes().SearchListing(QStringLiteral("NOWHERE"), 0));
        // A kind that stands for no table makes the search fail rather than open a list.
        QVERIFY(!codes().SearchListing(QStringLiteral("x"), 99));
    }

    // ------------------------------------------------------------------------------------
    // The other-revenue list as it narrows under the keyboard

    // Keys typed into the search box, one at a time: "\b" is Backspace, "\x01" selects the
    // whole box (the next key types over it), "\x02" is the Left arrow. After every key the
    // list shows exactly the revenues holding the box's text, and a current line if any.
    void narrowingFollowsEveryKey_data()
    {
        // The opening is the text given to SearchListing, and the keys are typed after it. Two
        // rows traced: "dialx" with four Backspaces and "h" passes through "dial", "dia", "di" and
        // "d" to "dh"; "hmo" with two Left arrows puts the cursor after the "h", so "e" makes
        // "hemo".
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("keys");
        QTest::newRow("letter by letter") << "" << "hemodialysis s";
        QTest::newRow("inside a name, any case") << "" << "LyZeR";
        QTest::newRow("backspace widens again") << "dialx" << "\b\b\b\bh";
        QTest::newRow("typed over") << "cath" << "\x01ses";
        QTest::newRow("a letter put inside") << "hmo" << "\x02\x02e";
        // The literal is split because a \x escape takes in every hex digit that follows; unsplit,
        // the digits of 450 would become part of the escape. "hc01" finds HC010 to HC014 by code,
        // and "450" finds HC012 by its rate of 4500.
        QTest::newRow("codes and rates") << "" << "hc01\x01" "450";
        // Read as wildcards, "%" and "_" would match every row. As text, "%" finds only NURSE'S
        // CARE 10% and "_" only HEPARIN_LOCK FLUSH.
        QTest::newRow("quote, percent and underscore are text") << "" << "'s\x01%\x01" "10%\x01_\x01n_";
        QTest::newRow("nothing, then something") << "zz" << "z\b\b\bcare";
        QTest::newRow("blanks around") << "  dial" << "  ";
        // By name, CATHETER INSERTION with rate 4500 stands directly before DIALYSIS SESSION. A
        // filter that searched all lines as one joined text would find "0dial" across the two; the
        // right result is an empty list.
        QTest::newRow("no match across two lines") << "0dialx" << "\b";   // "4500.0" then "DIALYSIS"
    }
    void narrowingFollowsEveryKey()
    {
        QFETCH(QString, opening);
        QFETCH(QString, keys);
        addRevenues();
        // Mismatches are gathered here and judged after the search, because a failing QVERIFY
        // returns without a value and so cannot stand in the chooser, which returns a bool.
        QStringList faults;
        clsCodeSearch::setChooser([&](frmCodeList &list) {
            auto check = [&](const QString &after) {
                // Compares codes and order with a fresh query for whatever the box holds now, so
                // the check needs no expected list per key.
                if (codesShown(list) != codesHolding(list.txtSearch->text()))
                    faults << after + QStringLiteral(": ") + codesShown(list).join(QLatin1Char(','));
                // A line must be current exactly when at least one is visible; both an empty list
                // with a current line and a filled list without one count as faults.
                if ((list.currentRow() >= 0) != (list.visibleCount() > 0))
                    faults << after + QStringLiteral(": current line ") + QString::number(list.currentRow());
            };
            check(QStringLiteral("opening"));
            for (const QChar key : keys) {
                if (key == QLatin1Char('\b'))
                    QTest::keyClick(list.txtSearch, Qt::Key_Backspace);
                else if (key == QChar(1))
                    list.txtSearch->selectAll();
                else if (key == QChar(2))
                    QTest::keyClick(list.txtSearch, Qt::Key_Left);
                else
                    QTest::keyClicks(list.txtSearch, QString(key));
                check(QLatin1Char('"') + list.txtSearch->text() + QLatin1Char('"'));
            }
            return false;
        });
        codes().OtherSectionID = QStringLiteral("HC");
        // No opening is an exact code of the section. If one were, the search would answer without
        // the chooser and return true, failing here instead of passing unchecked.
        QVERIFY(!codes().SearchListing(opening, 21));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    }

    // The current line stays while it still matches, wherever the text goes meanwhile.
    void currentLineKept()
    {
        addRevenues();
        QStringList seen;
        clsCodeSearch::setChooser([&](frmCodeList &list) {
            // Leaves EMERGENCY HEMODIALYSIS (HC013) and Hemodialysis Session - Hepatitis B
            // (HC014), in that order, so Down moves from HC013 to HC014.
            QTest::keyClicks(list.txtSearch, QStringLiteral("hemo"));
            QTest::keyClick(list.txtSearch, Qt::Key_Down);
            seen << currentCode(list);                                      // the second line
            QTest::keyClicks(list.txtSearch, QStringLiteral("dialysis"));   // still there
            seen << currentCode(list);
            QTest::keyClick(list.txtSearch, Qt::Key_Backspace);
            QTest::keyClick(list.txtSearch, Qt::Key_Backspace);
            seen << currentCode(list);
            // Replaces the whole text in one step, widening the list to five lines. HC014 moves
            // from second to last place, so keeping the row number instead of the line would show
            // up here.
            list.txtSearch->setText(QStringLiteral("dial"));                // more lines, it among them
            seen << currentCode(list);
            list.txtSearch->setText(QStringLiteral("catheter"));            // gone: the first line
            seen << currentCode(list);
            return false;
        });
        codes().OtherSectionID = QStringLiteral("HC");
        QVERIFY(!codes().SearchListing(QString(), 21));
        const QStringList hemo = codesHolding(QStringLiteral("hemo"));
        // Checked before hemo.at(1) is used, since at() must not be called with an index outside
        // the list.
        QCOMPARE(hemo.size(), 2);
        QCOMPARE(seen, (QStringList{hemo.at(1), hemo.at(1), hemo.at(1), hemo.at(1), QStringLiteral("HC012")}));
    }

    // Enter and a double-click choose the line and hand back its record with every rate;
    // Enter on an empty list chooses nothing.
    void choosingHandsBackTheLine_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("Enter") << false;
        QTest::newRow("double-click") << true;
    }
    void choosingHandsBackTheLine()
    {
        QFETCH(bool, doubleClick);
        addRevenues();
        bool emptyRefused = false;
        clsCodeSearch::setChooser([&](frmCodeList &list) {
            // Shown so that isVisible can tell an open list from a closed one, and so that the
            // lines have a place on screen for the mouse to hit.
            list.show();
            QTest::keyClicks(list.txtSearch, QStringLiteral("zz"));
            QTest::keyClick(list.txtSearch, Qt::Key_Return);
            // Enter with no line to choose must leave the dialog both open and unaccepted.
            emptyRefused = list.isVisible() && list.result() != QDialog::Accepted;
            list.txtSearch->setText(QStringLiteral("dialyzer"));   // HC002, then HC003
            if (doubleClick) {
                // visualRect is given in the viewport's coordinates, and the viewport is the
                // widget that takes an item view's mouse events, so the clicks go there and not to
                // the tree view itself.
                const QPoint at = list.lstResults->visualRect(list.lstResults->model()->index(1, 0)).center();
                QTest::mouseClick(list.lstResults->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list.lstResults->viewport(), Qt::LeftButton, {}, at);
            } else {
                // New text makes the first line, HC002, current; Down moves to HC003, the same
                // line the mouse branch hits at row 1.
                QTest::keyClick(list.txtSearch, Qt::Key_Down);
                QTest::keyClick(list.txtSearch, Qt::Key_Return);
            }
            return list.result() == QDialog::Accepted;
        });
        codes().OtherSectionID = QStringLiteral("HC");
        // "HC9" is no code and matches nothing, so the list opens empty and stays so once "zz" is
        // added.
        QVERIFY(codes().SearchListing(QStringLiteral("HC9"), 21));
        QVERIFY(emptyRefused);
        const clsCodeSearch::OtherRevenueRecordT &r = codes().OtherRevenueRecord;
        QCOMPARE(r.ResultCode, QStringLiteral("HC003"));
        QCOMPARE(r.OtherRevenue, QStringLiteral("DIALYZER REPROCESSING"));
        QCOMPARE(r.RateA.toString(), QStringLiteral("350.00"));
        QCOMPARE(r.RateD.toString(), QStringLiteral("3.00"));
        QCOMPARE(r.RateH.toString(), QStringLiteral("7.00"));
    }

    // Search text travels bound: quotes in it are just text.
    void textIsBound()
    {
        QStringList statements;
        // Collects the statement text only and ignores the bound values, where the search text is
        // expected to be.
        conn->setObserver([&](const QString &s, const QVariantList &) { statements << s; });
        clsCodeSearch::setChooser([](frmCodeList &) { return false; });
        QVERIFY(!codes().SearchListing(QStringLiteral("x' or '1'='1"), 1));
        // The search text contains quotes, so splicing it into a statement would leave one there.
        // This also requires that the search's own statements use no quoted literals.
        for (const QString &s : statements)
            QVERIFY(!s.contains(QLatin1Char('\'')));
    }
};

// Supplies main with the application object that the widgets need. The moc include below is
// required because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(tst_shell_codesearch)
#include "tst_shell_codesearch.moc"
