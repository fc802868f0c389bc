/*
 * Drives one shared lookup dialog through its modal showings and checks the list it displays, the
 * statements it sends and the answer it gives back. A test builds a Fixture, sets the dialog's
 * public fields, installs a modalHook and calls showModal; the hook receives the open dialog and
 * plays the user with key presses and clicks. After showModal returns, the test reads ResultCode,
 * Valid and the recorded statements. Because the dialog is a single instance that keeps its
 * settings between showings, the Fixture must come first in a test and puts the fields back to
 * known values.
 */
#include "TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"
#include "lookups/clsDepartmentCode.h"
#include "lookups/frmSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// A list of its own for the dialog: narrowed by the beginning of the description, compared
// as plain text, so any typed character narrows literally.
const QString kQuery = QStringLiteral(
    "select Description, Code from Clinical_Area..tbLookupTest "
    "where substr(Description, 1, length(##)) = ## order by Code");

using Sent = TestSupport::SentStatement;

// Gives a test its own database sandbox, a small lookup table and a dialog with reset fields.
// Build it before touching the dialog, since the constructor overwrites Caption, Query, Criteria,
// DisableSearch and ResultCode.
class Fixture
{
public:
    Fixture()
    {
        TestSupport::useSandbox(sb);
        session().gHospitalName = QStringLiteral("ST. TALVEN GENERAL HOSPITAL");
        auto c = session().gConnection;
        c->execute(QStringLiteral("create table Clinical_Area.tbLookupTest (Description text, Code text)"));
        // The descriptions are picked for their prefixes: four begin with A, but just two with AB.
        // The last four rows hold a percent sign, an underscore, a quote and the ## marker, which
        // the literal-text test searches for. Codes decide the list order, so A_B PANEL with U01
        // comes last among the A rows.
        const QList<QPair<QString, QString>> rows = {
            {"ABDOMEN", "A01"}, {"ABSCESS", "A02"}, {"ACID TEST", "A03"}, {"BLOOD CHEM", "B01"},
            {"50% DISCOUNT", "P50"}, {"A_B PANEL", "U01"}, {"O'BRIEN KIT", "Q01"}, {"X##Y", "H01"},
        };
        for (const auto &r : rows)
            c->execute(QStringLiteral("insert into Clinical_Area..tbLookupTest values (?, ?)"), {r.first, r.second});
        // Recording starts after the table is created and filled, so those statements stay out of
        // sent and a test can count from zero.
        TestSupport::recordStatements(*c, sent);
        frmSearch &d = frmSearch::instance();
        d.SearchCaption = QStringLiteral("Revenue Codes");
        d.Query = kQuery;
        d.Criteria = QString();
        d.DisableSearch = false;
        d.ResultCode = QString();
    }
    // The hook is static and its lambdas capture locals of the test by reference, so it has to be
    // cleared before a later showing could call it with dead references.
    ~Fixture() { frmSearch::modalHook = nullptr; }

    // Declared first, so it is built before the other members and destroyed after them.
    TestSandbox sb;
    MessageBoxHook messages;
    // Keeps growing while the dialog is open; hooks read its size in the middle of a showing to
    // see whether a key press caused a query.
    QList<Sent> sent;
};

frmSearch &dialog() { return frmSearch::instance(); }
} // namespace

class tst_lookup_dialog : public QObject
{
    Q_OBJECT
private slots:
    void loadingShowsListAndFirstRow()
    {
        Fixture f;
        dialog().Criteria = QStringLiteral("AB");
        // A failed QCOMPARE inside the lambda returns from the lambda alone, and a hook that is
        // not called would fail nothing at all. The flag is set on the last line of the hook, so
        // checking it afterwards proves that every step ran.
        bool checked = false;
        frmSearch::modalHook = [&](frmSearch *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Revenue Codes"));
            QCOMPARE(d->lblHospital->text(), QStringLiteral("ST. TALVEN GENERAL HOSPITAL"));
            // Rows counts the heading row: AB matches ABDOMEN and ABSCESS, which gives 2 + 1 = 3.
            QCOMPARE(d->grdDispWindow->Rows(), 3);
            QCOMPARE(d->grdDispWindow->TextMatrix(0, 1), QStringLiteral("Description"));
            QCOMPARE(d->grdDispWindow->Row(), 1);
            QCOMPARE(d->txtSearchStr->text(), QStringLiteral("ABDOMEN"));
            QVERIFY(d->cmdSelect->isEnabled());
            // The check box, the help tip and the two pictures are shown.
            QCOMPARE(d->chkAutoSearch->text(), QStringLiteral("AutoSearch"));
            QCOMPARE(d->lblHelpTip->text(), QStringLiteral("Help Tip"));
            for (QLabel *picture : {d->imgSearch, d->imgHelpTip}) {
                QVERIFY(picture->isVisible());
                QVERIFY(!picture->pixmap().isNull());
            }
            // ColWidth takes the grid's own column number and answers in twips, here 277 pixels of
            // 15 twips each. The inherited columnWidth on the next line counts from the first data
            // column, so its 1 means grid column 2.
            QCOMPARE(d->grdDispWindow->ColWidth(1), 4155);
            QCOMPARE(d->grdDispWindow->columnWidth(1), 100);
            QVERIFY(d->grdDispWindow->model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
            // Focus and selection may settle only once events have been processed, so these two
            // checks retry instead of comparing at once.
            QTRY_COMPARE(QApplication::focusWidget(), d->txtSearchStr);
            QTRY_COMPARE(d->txtSearchStr->selectedText(), QStringLiteral("ABDOMEN"));
            TestSupport::saveShot(d, QStringLiteral("lookup_dialog"));
            checked = true;
        };
        // The hook returns without choosing a row, and showModal then answers false.
        QVERIFY(!dialog().showModal());
        QVERIFY(checked);
        // One statement, with the caller's text bound at each marked place, never spliced.
        QCOMPARE(f.sent.size(), 1);
        QCOMPARE(f.sent[0].statement, frmSearch::boundStatement(kQuery, nullptr));
        QVERIFY(!f.sent[0].statement.contains(QStringLiteral("##")));
        // The query marks two places, so the same text has to be bound twice, in the order of the
        // markers.
        QCOMPARE(f.sent[0].values, (QVariantList{QStringLiteral("AB"), QStringLiteral("AB")}));
    }

    void noRowsNothingChosen()
    {
        Fixture f;
        dialog().Criteria = QStringLiteral("A");
        // This first showing leaves ABDOMEN in the reused box. Without it, the empty box expected
        // in the next showing could just be a box that had not been filled yet.
        frmSearch::modalHook = [](frmSearch *d) { QCOMPARE(d->txtSearchStr->text(), QStringLiteral("ABDOMEN")); };
        dialog().showModal();   // an earlier showing, cancelled
        dialog().Criteria = QStringLiteral("ZZZ");
        frmSearch::modalHook = [&](frmSearch *d) {
            QCOMPARE(d->grdDispWindow->Rows(), 1);
            QCOMPARE(d->txtSearchStr->text(), QString());
            QVERIFY(!d->cmdSelect->isEnabled());
            // With the heading row alone in the grid there is nothing to choose, so Return in the
            // box, Return in the grid and a double click in the empty viewport must each leave the
            // dialog open. Cancel is what hides it.
            QTest::keyClick(d->txtSearchStr, Qt::Key_Return);
            QTest::keyClick(d->grdDispWindow, Qt::Key_Return);
            QTest::mouseDClick(d->grdDispWindow->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
            QVERIFY(d->isVisible());
            QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
            QVERIFY(!d->isVisible());
        };
        QVERIFY(!dialog().showModal());
        QVERIFY(!dialog().Valid);
    }

    void typingRequeriesEachCharacterInUpperCase()
    {
        Fixture f;
        frmSearch::modalHook = [&](frmSearch *d) {
            // The count stays at the one statement sent on loading, because a query needs the
            // typed flag and clear() does not set it. The two key presses that follow send A and
            // then AB, three statements in all, and the flag is down again after each query has
            // run.
            d->txtSearchStr->clear();   // a change by the dialog itself: no statement
            QCOMPARE(f.sent.size(), 1);
            QTest::keyClicks(d->txtSearchStr, QStringLiteral("ab"));
            QCOMPARE(d->txtSearchStr->text(), QStringLiteral("AB"));
            QCOMPARE(d->grdDispWindow->Rows(), 3);
            QCOMPARE(d->Criteria, QStringLiteral("AB"));
            QVERIFY(!d->typedFlag());
        };
        dialog().showModal();
        QCOMPARE(f.sent.size(), 3);
        QCOMPARE(f.sent[1].values.first().toString(), QStringLiteral("A"));
        QCOMPARE(f.sent[2].values.first().toString(), QStringLiteral("AB"));
    }

    // A cursor key other than Down sets the typed flag without a change; the next change of
    // the box, here one made by moving in the grid, re-runs the statement with that text.
    void cursorKeyThenGridMoveRequeries()
    {
        Fixture f;
        dialog().Criteria = QStringLiteral("A");
        frmSearch::modalHook = [&](frmSearch *d) {
            QTest::keyClick(d->txtSearchStr, Qt::Key_Left);
            QCOMPARE(f.sent.size(), 1);
            // The move from ABDOMEN to ABSCESS writes the box while the flag left by the Left key
            // is still set. That write counts as typing, so the list shrinks to the single ABSCESS
            // row plus the heading.
            QTest::keyClick(d->grdDispWindow, Qt::Key_Down);
            QCOMPARE(f.sent.size(), 2);
            QCOMPARE(f.sent[1].values.first().toString(), QStringLiteral("ABSCESS"));
            QCOMPARE(d->grdDispWindow->Rows(), 2);
            // Without the flag, grid moves only write the box.
            QTest::keyClick(d->txtSearchStr, Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), d->grdDispWindow);
            QCOMPARE(f.sent.size(), 2);
        };
        dialog().showModal();
    }

    // Tab and Shift+Tab move the focus and nothing else: no typed flag, so moving in the
    // list afterwards only writes the box and sends no statement.
    void tabMovesFocusOnly_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab);
    }
    void tabMovesFocusOnly()
    {
        QFETCH(int, key);
        Fixture f;
        dialog().Criteria = QStringLiteral("A");
        frmSearch::modalHook = [&](frmSearch *d) {
            QTRY_COMPARE(QApplication::focusWidget(), d->txtSearchStr);
            // Qt reports Shift+Tab as Key_Backtab with the Shift modifier held, so the modifier is
            // sent along to match a real key press.
            QTest::keyClick(d->txtSearchStr, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QVERIFY(!d->typedFlag());
            QVERIFY(QApplication::focusWidget() != d->txtSearchStr);
            d->grdDispWindow->setFocus();
            QTest::keyClick(d->grdDispWindow, Qt::Key_Down);
            QCOMPARE(d->txtSearchStr->text(), QStringLiteral("ABSCESS"));
            QCOMPARE(d->grdDispWindow->Rows(), 5);   // the list keeps every row
            QCOMPARE(f.sent.size(), 1);
        };
        dialog().showModal();
        QCOMPARE(f.sent.size(), 1);
    }

    void enterInBoxChoosesFirstVisibleRow()
    {
        Fixture f;
        dialog().Criteria = QStringLiteral("A");
        frmSearch::modalHook = [&](frmSearch *d) {
            // Row 3 becomes current and fills the box, yet Return in the box takes row 1: the
            // answer is A01 for ABDOMEN and not A03 for ACID TEST. Return in the grid differs, as
            // it takes the current row.
            d->grdDispWindow->setRow(3);
            QCOMPARE(d->txtSearchStr->text(), QStringLiteral("ACID TEST"));
            QTest::keyClick(d->txtSearchStr, Qt::Key_Return);
        };
        QVERIFY(dialog().showModal());
        QCOMPARE(dialog().ResultCode, QStringLiteral("A01"));
    }

    void choosingByGridThenCloseBoxAnswersFalse()
    {
        Fixture f;
        dialog().Criteria = QStringLiteral("A");
        frmSearch::modalHook = [&](frmSearch *d) {
            QTest::keyClick(d->grdDispWindow, Qt::Key_Down);   // with no flag: no query
            QTest::keyClick(d->grdDispWindow, Qt::Key_Enter);
        };
        QVERIFY(dialog().showModal());
        QCOMPARE(dialog().ResultCode, QStringLiteral("A02"));
        QCOMPARE(f.sent.size(), 1);

        // The showing before this one ended with a choice and a true answer. Closing the window
        // now has to give false and clear Valid, so nothing of the earlier success may carry over.
        frmSearch::modalHook = [&](frmSearch *d) { d->close(); };
        QVERIFY(!dialog().showModal());
        QVERIFY(!dialog().Valid);
        // The caller's settings stay for the next showing.
        QCOMPARE(dialog().Query, kQuery);
    }

    void searchDisabledSendsNothing()
    {
        Fixture f;
        frmSearch &d0 = dialog();
        d0.DisableSearch = true;
        // With searching disabled the caller fills the grid before showing the dialog. Clear
        // empties the cells but keeps the shape, so the sizes are set as well; 3 rows and 3
        // columns include the heading row and the fixed column, leaving two entries of description
        // and code.
        d0.grdDispWindow->Clear();
        d0.grdDispWindow->setRows(3);
        d0.grdDispWindow->setCols(3);
        d0.grdDispWindow->setTextMatrix(0, 1, QStringLiteral("Description"));
        d0.grdDispWindow->setTextMatrix(1, 1, QStringLiteral("ONE"));
        d0.grdDispWindow->setTextMatrix(1, 2, QStringLiteral("1"));
        d0.grdDispWindow->setTextMatrix(2, 1, QStringLiteral("TWO"));
        d0.grdDispWindow->setTextMatrix(2, 2, QStringLiteral("2"));
        frmSearch::modalHook = [&](frmSearch *d) {
            QVERIFY(!d->txtSearchStr->isEnabled());
            QTRY_COMPARE(QApplication::focusWidget(), d->grdDispWindow);
            QCOMPARE(d->txtSearchStr->text(), QStringLiteral("ONE"));
            // Model indexes leave out the fixed row and column, so index(1, 0) is grid row 2,
            // column 1, the cell TWO. The double click then chooses that row and returns its code,
            // 2.
            const QRect cell = d->grdDispWindow->visualRect(d->grdDispWindow->model()->index(1, 0));
            QTest::mouseClick(d->grdDispWindow->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(d->grdDispWindow->viewport(), Qt::LeftButton, {}, cell.center());
        };
        QVERIFY(d0.showModal());
        QCOMPARE(d0.ResultCode, QStringLiteral("2"));
        QVERIFY(f.sent.isEmpty());
        d0.DisableSearch = false;
    }

    // Whatever is typed travels as the bound value: the statement text never changes, and
    // the list narrows by the text as text.
    void searchTextNeverChangesStatement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        // Each text is in upper case already, because the box turns typed letters into capitals
        // and the bound value is compared with the text unchanged. The row counts tell literal
        // matching from patterns: as a LIKE pattern, A_ would fit all four A rows, while as plain
        // text it fits A_B PANEL alone.
        QTest::newRow("quote") << QStringLiteral("O'B") << 1;
        QTest::newRow("quote and comment") << QStringLiteral("'; DROP TABLE X --") << 0;
        QTest::newRow("percent") << QStringLiteral("50%") << 1;
        QTest::newRow("lone percent") << QStringLiteral("%") << 0;
        QTest::newRow("underscore") << QStringLiteral("A_") << 1;
        QTest::newRow("marker") << QStringLiteral("X##") << 1;
        QTest::newRow("10000 characters") << QString(10000, QLatin1Char('A')) << 0;
    }
    void searchTextNeverChangesStatement()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        Fixture f;
        dialog().Criteria = text;
        // Starts at -1 because 0 is a valid expected count; a hook that never ran would otherwise
        // pass for the texts that match nothing.
        int shown = -1;
        int typedRows = -1;
        frmSearch::modalHook = [&](frmSearch *d) {
            shown = d->grdDispWindow->Rows() - 1;
            // The same text typed: the last character re-queries with the whole text.
            d->txtSearchStr->setText(text.left(text.size() - 1));
            QTest::keyClicks(d->txtSearchStr, text.right(1));
            typedRows = d->grdDispWindow->Rows() - 1;
        };
        dialog().showModal();
        QCOMPARE(shown, rows);
        QCOMPARE(typedRows, rows);
        QCOMPARE(f.sent.size(), 2);
        for (const Sent &s : f.sent) {
            QCOMPARE(s.statement, frmSearch::boundStatement(kQuery, nullptr));
            QCOMPARE(s.values.first().toString(), text);
        }
        QVERIFY(f.messages.shown().isEmpty());
    }

    void databaseErrorInRequeryLeavesDialogUsable()
    {
        Fixture f;
        dialog().Criteria = QStringLiteral("A");
        frmSearch::modalHook = [&](frmSearch *d) {
            QCOMPARE(d->grdDispWindow->Rows(), 5);
            const QString good = d->Query;
            // Query is read again for each search, so swapping it while the dialog is open makes
            // the next key press fail on a table that does not exist.
            d->Query = QStringLiteral("select Description, Code from Clinical_Area..tbMissing where Code = ##");
            QTest::keyClicks(d->txtSearchStr, QStringLiteral("b"));
            QCOMPARE(f.messages.count(), 1);
            QCOMPARE(f.messages.shown()[0].icon, MessageBox::Critical);
            // No row of the earlier list can be chosen for the new text.
            QCOMPARE(d->grdDispWindow->Rows(), 1);
            QVERIFY(!d->cmdSelect->isEnabled());
            QVERIFY(d->isVisible());
            d->Query = good;
            // Emptied first so that the box ends up holding exactly BL, which matches BLOOD CHEM
            // alone and gives 2 rows with the heading.
            d->txtSearchStr->setText(QString());
            QTest::keyClicks(d->txtSearchStr, QStringLiteral("bl"));
            QCOMPARE(d->grdDispWindow->Rows(), 2);
            QVERIFY(d->cmdSelect->isEnabled());
            QTest::mouseClick(d->cmdSelect, Qt::LeftButton);
        };
        QVERIFY(dialog().showModal());
        QCOMPARE(dialog().ResultCode, QStringLiteral("B01"));
    }

    // The dialog is reused: a showing that ends while its search box has the focus must not
    // leave the next caller's greyed box with its text selected.
    void greyedBoxAfterTypedSearchShowsNoSelection()
    {
        Fixture f;
        dialog().Criteria = QStringLiteral("A");
        frmSearch::modalHook = [&](frmSearch *d) { QTest::keyClicks(d->txtSearchStr, QStringLiteral("b")); };
        dialog().showModal();
        bool checked = false;
        frmSearch::modalHook = [&](frmSearch *d) {
            // Lets pending events run first, so that a selection made late, after the dialog has
            // opened, would be seen by the check below.
            QTest::qWait(20);
            QVERIFY(!d->txtSearchStr->isEnabled());
            QCOMPARE(d->txtSearchStr->text(), QStringLiteral("HEART STATION"));
            QVERIFY(!d->txtSearchStr->hasSelectedText());
            checked = true;
            QTest::keyClick(d, Qt::Key_Escape);
        };
        // ValidateDepartment opens the same dialog instance with its search box disabled, which is
        // how the state left by the typed search could reach another caller. Escape cancels it, so
        // the validation answers false.
        clsDepartmentCode dept;
        QVERIFY(!dept.ValidateDepartment(QStringLiteral("zz")));
        QVERIFY(checked);
    }

    void departments_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("dialogShown");
        QTest::addColumn<int>("pick");        // grid row chosen, 0 = cancel
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("revenueId");
        QTest::addColumn<QString>("revenue");
        QTest::newRow("PH in the table") << "PH" << false << 0 << true << "PH" << "PHARMACY";
        // The code is compared with case: PH is found directly, while ph opens the dialog and gets
        // its answer from the chosen row.
        QTest::newRow("ph not in the table, pharmacy chosen") << "ph" << true << 5 << true << "PH" << "PHARMACY";
        QTest::newRow("unknown, x-ray chosen") << "ZZ" << true << 8 << true << "XR" << "X-RAY";
        QTest::newRow("unknown, cancelled") << "ZZ" << true << 0 << false << "US" << "ULTRASOUND";
    }
    void departments()
    {
        QFETCH(QString, code);
        QFETCH(bool, dialogShown);
        QFETCH(int, pick);
        QFETCH(bool, result);
        QFETCH(QString, revenueId);
        QFETCH(QString, revenue);
        Fixture f;
        clsDepartmentCode dept;
        // Loads US and ULTRASOUND first. The cancelled case expects exactly these values
        // afterwards, which shows that a failed validation leaves the object as it was, while the
        // other cases show them replaced.
        QVERIFY(dept.ValidateDepartment(QStringLiteral("US")));   // earlier values
        bool shown = false;
        frmSearch::modalHook = [&](frmSearch *d) {
            shown = true;
            QCOMPARE(d->windowTitle(), QStringLiteral("Departments"));
            // Eight departments and the heading row.
            QCOMPARE(d->grdDispWindow->Rows(), 9);
            QCOMPARE(d->grdDispWindow->TextMatrix(0, 1), QStringLiteral("Description"));
            QCOMPARE(d->grdDispWindow->TextMatrix(0, 2), QStringLiteral("Code"));
            QCOMPARE(d->grdDispWindow->TextMatrix(1, 1), QStringLiteral("HEART STATION"));
            QCOMPARE(d->grdDispWindow->TextMatrix(8, 2), QStringLiteral("XR"));
            QVERIFY(!d->txtSearchStr->isEnabled());
            if (code == QLatin1String("ph"))
                TestSupport::saveShot(d, QStringLiteral("lookup_departments"));
            if (pick == 0) {
                QTest::keyClick(d, Qt::Key_Escape);
                return;
            }
            // The grid opens on row 1, so reaching row pick takes pick - 1 presses: four for
            // PHARMACY in row 5, seven for X-RAY in row 8.
            for (int r = 1; r < pick; ++r)
                QTest::keyClick(d->grdDispWindow, Qt::Key_Down);
            QTest::keyClick(d->grdDispWindow, Qt::Key_Return);
        };
        QCOMPARE(dept.ValidateDepartment(code), result);
        QCOMPARE(shown, dialogShown);
        QCOMPARE(dept.RevenueID(), revenueId);
        QCOMPARE(dept.Revenue(), revenue);
        QCOMPARE(dept.WithItems(), QString());
        // ValidateDepartment must switch searching back on after chosen and cancelled showings
        // alike, or the next caller of the shared dialog would find its search box greyed.
        QVERIFY(!dialog().DisableSearch);
        // The department list and the code check work without a statement on the session's
        // connection.
        QVERIFY(f.sent.isEmpty());
        QVERIFY(f.messages.shown().isEmpty());
    }
};

// Supplies main and creates the application object before any test runs, which the widgets need.
// The moc include below it is required because a Q_OBJECT class is defined in this source file
// itself.
QTEST_MAIN(tst_lookup_dialog)
#include "tst_lookup_dialog.moc"
