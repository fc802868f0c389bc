/*
 * Checks the revenue code lookup from the database up to the rates window: the validation in
 * clsRevenueCode, the modal search dialog it falls back on, and frmRates, which uses both. A
 * Fixture seeds a few codes and records the statements sent, and modes() reduces them to a short
 * sequence that shows which way a validation went. The dialog is driven through the static
 * frmSearch::modalHook, which has to be set before the call that may open it and must end the
 * dialog by a choice or by Escape. The Fixture's destructor clears that hook.
 */
#include "TestSupport.h"

#include "charges/frmRates.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"
#include "lookups/clsRevenueCode.h"
#include "lookups/frmSearch.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Validation calls send exactly this text with the mode as their first value, while the dialog's
// statement begins with it and carries its mode in the text. modes() tells the two apart by that.
const QString kProc = QStringLiteral("Clinical_Area..spEarCare_SearchRevenue");

class Fixture
{
public:
    Fixture()
    {
        TestSupport::useSandbox(sb);
        auto c = session().gConnection;
        // ZQ1 and ZQ2 share the partial code ZQ, so typing ZQ finds two rows and no exact one. ZR1
        // stands apart and serves as the earlier value. ZQ1 alone has inventory search and a
        // location, so values left over from another code would show.
        const QString ins = QStringLiteral("insert into build_file..tbCoRevenueCode "
                                           "(RevenueID, Revenue, WithItems, SearchInventory, LocationID) values (?, ?, ?, ?, ?)");
        c->execute(ins, {"ZQ1", "ZQUIET ONE", "Y", 1, "LOC1"});
        c->execute(ins, {"ZQ2", "ZQUIET TWO", "N", 0, QVariant()});
        c->execute(ins, {"ZR1", "ZRATES NONE", "Y", 0, QVariant()});
        // Both rates belong to ZQ1. ZR1 is marked as having items but gets no rates, which gives
        // the case of an empty rates grid without a message.
        const QString rate = QStringLiteral("insert into build_file..tbCoOtherRevenue "
                                            "(SectionID, ItemID, OtherRevenue, RateA, RateB) values (?, ?, ?, ?, ?)");
        c->execute(rate, {"ZQ1", "ZQ001", "QUIET SERVICE", 100, 150});
        c->execute(rate, {"ZQ1", "ZQ002", "LOUD SERVICE", 200, 250});
        c->setObserver([this](const QString &s, const QVariantList &v) { sent.append({s, v}); });
        // The dialog is reached through instance() and so can carry this setting over from an
        // earlier test.
        frmSearch::instance().DisableSearch = false;
    }
    // The hooks capture locals of a test by reference, so none may stay behind for the next test
    // to call.
    ~Fixture() { frmSearch::modalHook = nullptr; }

    // The modes of the revenue calls, in order ("0" for the dialog's statement).
    QStringList modes() const
    {
        // Statements of other kinds, such as the rates call or a test's own delete, are skipped
        // and do not disturb the sequence.
        QStringList out;
        for (const auto &s : sent) {
            if (s.first == kProc)
                out << s.second.value(0).toString();
            else if (s.first.startsWith(kProc + QStringLiteral(" '0'")))
                out << QStringLiteral("0");
        }
        return out;
    }

    TestSandbox sb;
    MessageBoxHook messages;
    QList<QPair<QString, QVariantList>> sent;
};

// Removes the key of the revenue table, so that one code can stand twice.
void allowDuplicateCodes()
{
    auto c = session().gConnection;
    // The rows are parked in a copy while the table is dropped and built again without a key. The
    // copy has to come first, because the drop takes the rows with it.
    c->execute(QStringLiteral("create table build_file.tbRevCopy as select * from build_file.tbCoRevenueCode"));
    c->execute(QStringLiteral("drop table build_file.tbCoRevenueCode"));
    c->execute(QStringLiteral("create table build_file.tbCoRevenueCode (RevenueID TEXT COLLATE NOCASE, "
                              "Revenue TEXT COLLATE NOCASE, WithItems TEXT, SearchInventory INTEGER, LocationID TEXT)"));
    // "select *" pairs columns by position, so the new table must list them in the same order as
    // the old one.
    c->execute(QStringLiteral("insert into build_file.tbCoRevenueCode select * from build_file.tbRevCopy"));
    // Added after the copied rows, so ZQUIET ONE stays ahead of ZQUIET AGAIN. The test of the
    // doubled code expects the first of them.
    c->execute(QStringLiteral("insert into build_file..tbCoRevenueCode values ('ZQ1', 'ZQUIET AGAIN', 'Y', 0, NULL)"));
}

// Chooses the grid row whose code is given (0 rows down from the first when empty: cancel).
void pickCode(frmSearch *d, const QString &code)
{
    // An empty code stands for cancelling with Escape.
    if (code.isEmpty()) {
        QTest::keyClick(d, Qt::Key_Escape);
        return;
    }
    FlexGrid *g = d->grdDispWindow;
    for (int r = 1; r < g->Rows(); ++r) {
        if (g->TextMatrix(r, 2) == code) {
            // Grid rows count the heading row and model rows do not, so grid row 1 is model row 0.
            // The double click goes to the viewport, since that is where an item view receives its
            // mouse events.
            const QRect cell = g->visualRect(g->model()->index(r - 1, 0));
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
            return;
        }
    }
    // QFAIL records the failure and returns from this helper only, not from the test that called
    // it.
    QFAIL("code not in the list");
}
} // namespace

class tst_lookup_revenue : public QObject
{
    Q_OBJECT
private slots:
    void validateRevenue_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("pick");       // the code chosen in the dialog, empty: cancel
        QTest::addColumn<bool>("result");
        // In the expected sequences 1 is the lookup of one exact code, 2 the wider search and 0
        // the dialog's own list.
        QTest::addColumn<QStringList>("modes");
        QTest::addColumn<QStringList>("after");  // RevenueID, Revenue, WithItems, LocationID
        QTest::addColumn<bool>("inventory");
        QTest::addColumn<QString>("message");
        const QStringList earlier{"ZR1", "ZRATES NONE", "Y", ""};
        // One exact row settles it: no search, no dialog, and all the fields are replaced.
        QTest::newRow("one exact row") << "ZQ1" << false << "" << true << QStringList{"1"}
                                       << QStringList{"ZQ1", "ZQUIET ONE", "Y", "LOC1"} << true << "";
        // ZQ has no exact row, so the search runs and finds two. The dialog lists them, and the
        // chosen ZQ2 goes through the exact lookup once more, which gives 1, 2, 0, 1.
        QTest::newRow("partial code, chosen") << "ZQ" << true << "ZQ2" << true << QStringList{"1", "2", "0", "1"}
                                              << QStringList{"ZQ2", "ZQUIET TWO", "N", ""} << false << "";
        QTest::newRow("nothing found") << "QQQQQ" << false << "" << false << QStringList{"1", "2"}
                                       << earlier << false << "Item does not exists.";
        // Cancelling answers false without a message, unlike a code that is not found, and the
        // earlier values stay.
        QTest::newRow("dialog cancelled") << "ZQ" << true << "" << false << QStringList{"1", "2", "0"}
                                          << earlier << false << "";
        QTest::newRow("quote in the code") << "Z'Q" << false << "" << false << QStringList{"1", "2"}
                                           << earlier << false << "Item does not exists.";
    }
    void validateRevenue()
    {
        QFETCH(QString, code);
        QFETCH(bool, dialog);
        QFETCH(QString, pick);
        QFETCH(bool, result);
        QFETCH(QStringList, modes);
        QFETCH(QStringList, after);
        QFETCH(bool, inventory);
        QFETCH(QString, message);
        Fixture f;
        clsRevenueCode rev;
        QVERIFY(rev.ValidateRevenue(QStringLiteral("ZR1")));   // the earlier values
        // The statements of the preparing call are dropped, so modes() covers only the call under
        // test.
        f.sent.clear();
        bool shown = false;
        // Runs while ValidateRevenue() is waiting on the dialog. A failed check in here leaves
        // only the hook, so the flag is set first and compared after the call.
        frmSearch::modalHook = [&](frmSearch *d) {
            shown = true;
            QCOMPARE(d->windowTitle(), QStringLiteral("Revenue Codes"));
            QCOMPARE(d->Criteria, code);
            // At least one data row below the headings.
            QVERIFY(d->grdDispWindow->Rows() >= 2);
            pickCode(d, pick);
        };
        QCOMPARE(rev.ValidateRevenue(code), result);
        QCOMPARE(shown, dialog);
        QCOMPARE(f.modes(), modes);
        QCOMPARE((QStringList{rev.RevenueID(), rev.Revenue(), rev.WithItems(), rev.LocationID()}), after);
        QCOMPARE(rev.SearchInventory(), inventory);
        // Stays empty in every row of this table, found or not.
        QCOMPARE(rev.StockCardRevenueID(), QString());
        // The typed code travels as a value, never in a statement's text.
        for (const auto &s : f.sent)
            QVERIFY(!s.first.contains(code));
        if (message.isEmpty()) {
            QVERIFY(f.messages.shown().isEmpty());
        } else {
            QCOMPARE(f.messages.count(), 1);
            QCOMPARE(f.messages.shown()[0].text, message);
            QCOMPARE(f.messages.shown()[0].icon, MessageBox::Exclamation);
            QCOMPARE(f.messages.shown()[0].buttons, MessageBox::OKOnly);
            QCOMPARE(f.messages.shown()[0].title, QStringLiteral("TALVEN KEL"));
        }
    }

    // Two rows for one code are not exact: the search runs and the dialog opens. A chosen
    // code is taken from the first row of its own lookup, even when that lookup again
    // returns two rows; one that has gone meanwhile answers false and keeps the earlier values.
    void twoExactRowsLeadToTheSearch_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("revenueId");
        QTest::addColumn<QString>("revenue");
        QTest::addColumn<bool>("removeChosen");
        QTest::newRow("a unique code chosen") << "ZQ2" << true << "ZQ2" << "ZQUIET TWO" << false;
        // The doubled code is accepted here although its lookup returns two rows again. After a
        // choice in the dialog the first row counts, so no second search follows.
        QTest::newRow("the doubled code chosen") << "ZQ1" << true << "ZQ1" << "ZQUIET ONE" << false;
        QTest::newRow("the chosen code gone") << "ZQ2" << false << "ZR1" << "ZRATES NONE" << true;
    }
    void twoExactRowsLeadToTheSearch()
    {
        QFETCH(QString, pick);
        QFETCH(bool, result);
        QFETCH(QString, revenueId);
        QFETCH(QString, revenue);
        QFETCH(bool, removeChosen);
        Fixture f;
        allowDuplicateCodes();
        clsRevenueCode rev;
        QVERIFY(rev.ValidateRevenue(QStringLiteral("ZR1")));
        f.sent.clear();
        frmSearch::modalHook = [&](frmSearch *d) {
            // Changing the box makes the dialog send its list again, which accounts for the
            // further 0 entries after the one from opening.
            d->txtSearchStr->clear();
            QTest::keyClicks(d->txtSearchStr, QStringLiteral("zq"));
            // Deleted after the dialog has filled its list and before the choice. The row can
            // still be picked, but the lookup that follows finds nothing.
            if (removeChosen)
                session().gConnection->execute(QStringLiteral("delete from build_file..tbCoRevenueCode where RevenueID = ?"), {pick});
            pickCode(d, pick);
        };
        QCOMPARE(rev.ValidateRevenue(QStringLiteral("ZQ1")), result);
        // Only the first five modes and the last one are fixed, so the exact number of list
        // statements in between is left open.
        QCOMPARE(f.modes().mid(0, 5), (QStringList{"1", "2", "0", "0", "0"}));
        QCOMPARE(f.modes().last(), QStringLiteral("1"));
        QCOMPARE(rev.RevenueID(), revenueId);
        QCOMPARE(rev.Revenue(), revenue);
        // Even a chosen code that has gone is refused without a message.
        QVERIFY(f.messages.shown().isEmpty());
    }

    void nullsReadAsEmptyAndFalse()
    {
        Fixture f;
        allowDuplicateCodes();   // a table that admits Nulls
        session().gConnection->execute(QStringLiteral(
            "insert into build_file..tbCoRevenueCode values ('ZN1', NULL, NULL, NULL, NULL)"));
        clsRevenueCode rev;
        // Loads a text for Revenue and "N" for WithItems first, so a Null that merely left the old
        // value in place would be noticed.
        QVERIFY(rev.ValidateRevenue(QStringLiteral("ZQ2")));
        QVERIFY(rev.ValidateRevenue(QStringLiteral("ZN1")));
        QCOMPARE(rev.RevenueID(), QStringLiteral("ZN1"));
        QCOMPARE(rev.Revenue(), QString());
        QCOMPARE(rev.WithItems(), QString());
        QCOMPARE(rev.LocationID(), QString());
        QVERIFY(!rev.SearchInventory());
    }

    void ratesWithAndWithoutItems()
    {
        Fixture f;
        auto *w = session().window<frmRates>();
        w->show();
        // The columns are set up before anything is searched, and the width of column 2 has to
        // survive the later binding.
        QCOMPARE(w->grdRates->Cols(), 8);
        QCOMPARE(w->grdRates->ColWidth(2), 3000);
        QCOMPARE(w->fraList->title(), QString());

        QTest::keyClicks(w->txtRevenueID, QStringLiteral("ZQ1"));
        QTest::keyClick(w->txtRevenueID, Qt::Key_Return);
        QCOMPARE(w->txtRevenueCenter->text(), QStringLiteral("ZQUIET ONE"));
        QCOMPARE(w->fraList->title(), QStringLiteral("ZQUIET ONE"));
        // The heading row and the two rates of ZQ1.
        QCOMPARE(w->grdRates->Rows(), 3);
        QCOMPARE(w->grdRates->TextMatrix(0, 1), QStringLiteral("Code"));
        QCOMPARE(w->grdRates->TextMatrix(1, 1), QStringLiteral("ZQ001"));
        QCOMPARE(w->grdRates->TextMatrix(2, 2), QStringLiteral("LOUD SERVICE"));
        QCOMPARE(w->grdRates->ColWidth(2), 3000);
        // The rates are asked for last, after the validation, with the validated code as the only
        // value.
        QCOMPARE(f.sent.last().first, QStringLiteral("Hemodialysis..spKidney_Rates"));
        QCOMPARE(f.sent.last().second, (QVariantList{QStringLiteral("ZQ1")}));
        QVERIFY(f.messages.shown().isEmpty());
        TestSupport::saveShot(w, QStringLiteral("lookup_rates"));

        // A centre without items: the message, the grid emptied, the frame keeps its name.
        w->txtRevenueID->setText(QStringLiteral("ZQ2"));
        // The button takes the same path as Return in the code box.
        QTest::mouseClick(w->cmdSearch, Qt::LeftButton);
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.shown()[0].text, QStringLiteral("ZQUIET TWO does not have items."));
        QCOMPARE(f.messages.shown()[0].icon, MessageBox::Exclamation);
        QCOMPARE(f.messages.shown()[0].title, QStringLiteral("TALVEN KEL"));
        QCOMPARE(w->grdRates->TextMatrix(1, 1), QString());
        // Here even the heading text is gone, while a centre that merely lacks rates keeps its
        // heading row.
        QCOMPARE(w->grdRates->TextMatrix(0, 1), QString());
        QCOMPARE(w->fraList->title(), QStringLiteral("ZQUIET ONE"));

        // With items but no rates: an empty grid and no message.
        w->txtRevenueID->setText(QStringLiteral("ZR1"));
        QTest::keyClick(w->txtRevenueID, Qt::Key_Enter);
        QCOMPARE(w->grdRates->Rows(), 1);
        // The count is still 1 from ZQ2, so this search added no message.
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(w->fraList->title(), QStringLiteral("ZRATES NONE"));

        // Not found: the validation's message; boxes and grid stay.
        w->txtRevenueID->setText(QStringLiteral("QQQQQ"));
        QTest::keyClick(w->txtRevenueID, Qt::Key_Return);
        QCOMPARE(f.messages.last(), QStringLiteral("Item does not exists."));
        // The typed code stays in its box while the name beside it is still that of the last
        // centre found.
        QCOMPARE(w->txtRevenueCenter->text(), QStringLiteral("ZRATES NONE"));
        QCOMPARE(w->txtRevenueID->text(), QStringLiteral("QQQQQ"));
        w->close();
    }

    void ratesPartialCodeTakesChosenCode()
    {
        Fixture f;
        auto *w = session().window<frmRates>();
        w->show();
        // Set before Return is pressed, because the dialog opens and closes inside that key press.
        frmSearch::modalHook = [&](frmSearch *d) { pickCode(d, QStringLiteral("ZQ1")); };
        QTest::keyClicks(w->txtRevenueID, QStringLiteral("zq"));
        QTest::keyClick(w->txtRevenueID, Qt::Key_Return);
        // The chosen code replaces the partial one that was typed, and its two rates are loaded in
        // the same step.
        QCOMPARE(w->txtRevenueID->text(), QStringLiteral("ZQ1"));
        QCOMPARE(w->grdRates->Rows(), 3);
        w->close();
    }

    void ratesDatabaseErrorIsReported()
    {
        Fixture f;
        // Only the table of the rates goes. The code table stays, so ZQ1 is still there to be
        // found.
        session().gConnection->execute(QStringLiteral("drop table build_file.tbCoOtherRevenue"));
        auto *w = session().window<frmRates>();
        w->show();
        w->txtRevenueID->setText(QStringLiteral("ZQ1"));
        QTest::keyClick(w->txtRevenueID, Qt::Key_Return);
        // The error ends in one critical message instead of leaving the key handler, and the
        // window stays open.
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.shown()[0].icon, MessageBox::Critical);
        QVERIFY(w->isVisible());
        w->close();
    }
};

QTEST_MAIN(tst_lookup_revenue)
#include "tst_lookup_revenue.moc"
