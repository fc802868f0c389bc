/*
 * Drives the exam pick list window against a sandbox table of known names and checks three things:
 * the statements it sends, the rows it shows and the exam name and id it leaves in the session.
 * Each test builds a Fixture, sets session().gExamFilter and only then creates the window, because
 * the filter is taken over while the window loads. Opening sends two statements, the full list on
 * loading and the narrowed list once the search box has the focus. Choosing a row writes the
 * results to the session, which outlives the window, so tests read them after the window has gone.
 */
#include "TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"
#include "lookups/frmSearcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {
class Fixture
{
public:
    // With withRows false the table exists but stays empty, which is the case of an empty pick
    // list.
    explicit Fixture(bool withRows = true)
    {
        TestSupport::useSandbox(sb);
        auto c = session().gConnection;
        c->execute(QStringLiteral("create table if not exists build_file.tbcoultraexam "
                                  "(ultraexamid TEXT PRIMARY KEY, ultraexam TEXT NOT NULL COLLATE NOCASE)"));
        // Leftover rows are removed so that the row counts in the tests are exact.
        c->execute(QStringLiteral("delete from build_file..tbcoultraexam"));
        if (withRows) {
            // The names are picked as near misses. Three begin with CH but only two with CHE.
            // "5000 VIEW" would join "50% VIEW" if a typed percent sign worked as a wildcard, and
            // "AXB SCAN" would join "A_B SCAN" if the underscore did.
            const QList<QPair<QString, QString>> rows = {
                {"US01", "CHEST"}, {"US02", "CHOLECYSTOGRAM"}, {"US03", "ABDOMEN"}, {"US04", "50% VIEW"},
                {"US05", "A_B SCAN"}, {"US06", "AXB SCAN"}, {"US07", "CHEEK"}, {"US08", "5000 VIEW"},
            };
            for (const auto &r : rows)
                c->execute(QStringLiteral("insert into build_file..tbcoultraexam (ultraexamid, ultraexam) values (?, ?)"),
                           {r.first, r.second});
        }
        // Set after the seeding, so sent starts empty and its last entry is the window's latest
        // statement.
        c->setObserver([this](const QString &s, const QVariantList &v) { sent.append({s, v}); });
    }

    frmSearcher *open()
    {
        // Showing and activating lets the search box take the focus, which sends the narrowed
        // statement. Callers wait for the effect with QTRY macros, since focus arrives through the
        // event loop.
        frmSearcher *w = session().window<frmSearcher>();
        w->show();
        w->activateWindow();
        return w;
    }

    TestSandbox sb;
    MessageBoxHook messages;
    QList<QPair<QString, QVariantList>> sent;
};

QStringList names(FlexGrid *g)
{
    // Row 0 holds the headings, so reading starts at row 1. Sorting makes the comparison
    // independent of the order of the list, so expected names must be written in sorted order.
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r)
        out << g->TextMatrix(r, 1);
    out.sort();
    return out;
}
} // namespace

class tst_lookup_exam : public QObject
{
    Q_OBJECT
private slots:
    void opensWithFilterThenNarrows()
    {
        Fixture f;
        session().gExamFilter = QStringLiteral("CHE");
        frmSearcher *w = session().window<frmSearcher>();
        // Loading binds the full list, under its aliases.
        QCOMPARE(w->txtSearchStr->text(), QStringLiteral("CHE"));
        // Eight names and the heading row make 9.
        QCOMPARE(w->grdDispWindow->Rows(), 9);
        QCOMPARE(w->grdDispWindow->TextMatrix(0, 1), QStringLiteral("UtraExam"));
        QCOMPARE(w->grdDispWindow->TextMatrix(0, 2), QStringLiteral("UltraExamId"));
        QCOMPARE(w->grdDispWindow->ColWidth(1), 4200);
        // The box takes the focus first and narrows the list to the filter.
        w->show();
        w->activateWindow();
        // CHEST, CHEEK and the heading row make 3.
        QTRY_COMPARE(w->grdDispWindow->Rows(), 3);
        QCOMPARE(names(w->grdDispWindow), (QStringList{"CHEEK", "CHEST"}));
        // The heading changes from the alias to the plain column name, which shows that the grid
        // was bound again from the second statement.
        QCOMPARE(w->grdDispWindow->TextMatrix(0, 1), QStringLiteral("ultraexam"));
        QCOMPARE(f.sent.last().first, frmSearcher::narrowedStatement());
        QCOMPARE(f.sent.last().second, (QVariantList{QStringLiteral("CHE%")}));
        TestSupport::saveShot(w, QStringLiteral("lookup_exam"));
        w->close();
    }

    // Each key narrows by the text before it and sends the focus to the list, where the
    // next typed key chooses.
    void typedKeyNarrowsByEarlierTextThenChooses()
    {
        Fixture f;
        session().gExamFilter = QString();
        frmSearcher *w = f.open();
        QPointer<frmSearcher> alive(w);
        QTRY_COMPARE(QApplication::focusWidget(), w->txtSearchStr);
        // The narrowing reads the box before the new key lands in it. With CH in the box and O
        // typed, the value sent is "CH%", while the box ends as "CHo". CHOLECYSTOGRAM, CHEST and
        // CHEEK all match that value.
        w->txtSearchStr->setText(QStringLiteral("CH"));
        QTest::keyClick(w->txtSearchStr, Qt::Key_O);
        QCOMPARE(f.sent.last().second, (QVariantList{QStringLiteral("CH%")}));
        QCOMPARE(w->txtSearchStr->text(), QStringLiteral("CHo"));
        QCOMPARE(names(w->grdDispWindow), (QStringList{"CHEEK", "CHEST", "CHOLECYSTOGRAM"}));
        QCOMPARE(QApplication::focusWidget(), w->grdDispWindow);
        QTest::keyClick(w->grdDispWindow, Qt::Key_Down);   // a move, not a choice
        QVERIFY(w->isVisible());
        // One Down moves from row 1 to row 2. The texts are read before the choosing key, because
        // the window deletes itself after the choice.
        const QString expectName = w->grdDispWindow->TextMatrix(2, 1);
        const QString expectId = w->grdDispWindow->TextMatrix(2, 2);
        QTest::keyClick(w->grdDispWindow, Qt::Key_X);
        QCOMPARE(session().gExamName, expectName);
        QCOMPARE(session().gExamID, expectId);
        // The full list was sent again to test for rows, then the window went.
        QCOMPARE(f.sent.last().first, frmSearcher::fullListStatement());
        QTRY_VERIFY(alive.isNull());
    }

    void firstLetterInEmptyBoxListsAll()
    {
        Fixture f;
        session().gExamFilter = QString();
        frmSearcher *w = f.open();
        QTRY_COMPARE(QApplication::focusWidget(), w->txtSearchStr);
        // The text before the first key is empty, so nothing is narrowed. Had the A counted, only
        // ABDOMEN, A_B SCAN and AXB SCAN would remain and Rows() would be 4, not 9.
        QTest::keyClick(w->txtSearchStr, Qt::Key_A);
        QCOMPARE(w->grdDispWindow->Rows(), 9);
        QCOMPARE(w->txtSearchStr->text(), QStringLiteral("a"));
        QCOMPARE(QApplication::focusWidget(), w->grdDispWindow);
        w->close();
    }

    // Tab is no typed character: it moves on in the tab order, narrows nothing, chooses nothing.
    void tabMovesOnWithoutNarrowing()
    {
        Fixture f;
        session().gExamFilter = QStringLiteral("CHE");
        frmSearcher *w = f.open();
        QTRY_COMPARE(QApplication::focusWidget(), w->txtSearchStr);
        QTRY_COMPARE(w->grdDispWindow->Rows(), 3);
        // Lets late events of the opening run out, so that the count taken next changes only if
        // Tab itself sends something.
        QTest::qWait(20);
        const qsizetype opened = f.sent.size();
        QTest::keyClick(w->txtSearchStr, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->chkAutoSearch);
        QCOMPARE(f.sent.size(), opened);
        QTest::keyClick(w->chkAutoSearch, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->grdDispWindow);
        QTest::keyClick(w->grdDispWindow, Qt::Key_Tab);
        QVERIFY(w->isVisible());
        QCOMPARE(f.sent.size(), opened);
        QCOMPARE(w->grdDispWindow->Rows(), 3);
        w->close();
    }

    void cancelAfterChoiceKeepsName()
    {
        // The two results behave differently on a cancelled second visit: the name of the earlier
        // choice stays, while the id ends up empty.
        Fixture f;
        session().gExamFilter = QStringLiteral("ABD");
        frmSearcher *w = f.open();
        QTRY_COMPARE(w->grdDispWindow->Rows(), 2);
        QTest::mouseClick(w->cmdSelect, Qt::LeftButton);
        QCOMPARE(session().gExamName, QStringLiteral("ABDOMEN"));
        QCOMPARE(session().gExamID, QStringLiteral("US03"));
        // The first window must be gone before open() is called again, so that Escape goes to a
        // newly loaded one.
        QTRY_VERIFY(!session().existing<frmSearcher>());
        w = f.open();
        QTest::keyClick(w, Qt::Key_Escape);
        QCOMPARE(session().gExamName, QStringLiteral("ABDOMEN"));
        QCOMPARE(session().gExamID, QString());
    }

    // A typed "%" or "_" narrows as text; the statement never changes.
    void wildcardsMatchLiterally_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("percent") << "50%" << QStringList{"50% VIEW"};
        // As a wildcard the underscore would also bring in AXB SCAN and ABDOMEN.
        QTest::newRow("underscore") << "A_" << QStringList{"A_B SCAN"};
        QTest::newRow("quote") << "O'" << QStringList{};
        QTest::newRow("backslash") << "A\\" << QStringList{};
        QTest::newRow("bracket") << "[A" << QStringList{};
        QTest::newRow("long text") << QString(10000, QLatin1Char('C')) << QStringList{};
    }
    void wildcardsMatchLiterally()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Fixture f;
        session().gExamFilter = text;
        frmSearcher *w = f.open();
        // The second statement is the narrowed one. Checking the grid earlier could still see the
        // full list from loading.
        QTRY_COMPARE(f.sent.size(), 2);
        QCOMPARE(names(w->grdDispWindow), expected);
        QCOMPARE(f.sent.last().first, frmSearcher::narrowedStatement());
        QVERIFY(f.messages.shown().isEmpty());
        w->close();
    }

    // Choosing with no data row in the list leaves the earlier results, whether the table
    // is empty or the list was narrowed to nothing.
    void choosingWithoutRowsKeepsResults_data()
    {
        QTest::addColumn<bool>("tableRows");
        QTest::addColumn<QString>("filter");
        QTest::newRow("empty table") << false << QString();
        QTest::newRow("narrowed to nothing") << true << QStringLiteral("ZZZ");
    }
    void choosingWithoutRowsKeepsResults()
    {
        QFETCH(bool, tableRows);
        QFETCH(QString, filter);
        Fixture f(tableRows);
        session().gExamFilter = filter;
        // Values from an earlier choice, so that a choice without a row can be seen to leave them
        // alone.
        session().gExamName = QStringLiteral("EARLIER");
        session().gExamID = QStringLiteral("E1");
        frmSearcher *w = f.open();
        QTRY_COMPARE(f.sent.size(), 2);
        // Only the heading row is left, so there is nothing to choose.
        QCOMPARE(w->grdDispWindow->Rows(), 1);
        QTest::mouseClick(w->cmdSelect, Qt::LeftButton);
        QCOMPARE(session().gExamName, QStringLiteral("EARLIER"));
        QCOMPARE(session().gExamID, QStringLiteral("E1"));
        QTRY_VERIFY(!session().existing<frmSearcher>());
    }
};

QTEST_MAIN(tst_lookup_exam)
#include "tst_lookup_exam.moc"
