// The charge-line editor and the item, doctor and medicine lookups, driven through the
// overlay of the posting window with key and mouse events.

#include "ChargeFixture.h"

#include "charges/ChargeLookups.h"
#include "platform/db/DbError.h"
#include "platform/text/ValueRules.h"

#include <QtTest>

namespace {
const int D = ChargeGridEditor::colDepartment;
const int C = ChargeGridEditor::colCode;
const int P = ChargeGridEditor::colParticular;
const int Q = 4;
const int PR = 5;
const int A = ChargeGridEditor::colAmount;
const int F = ChargeGridEditor::colPriceFlag;
} // namespace

class tst_charges_grid : public QObject
{
    Q_OBJECT
private slots:
    void initGridShape()
    {
        ChargeDesk desk;
        QCOMPARE(desk.grid()->Rows(), 9);
        QCOMPARE(desk.grid()->Cols(), 13);
        QCOMPARE(desk.cell(0, D), QStringLiteral("Department"));
        QCOMPARE(desk.cell(0, Q), QStringLiteral("Quantity"));
        QCOMPARE(desk.cell(0, PR), QStringLiteral("Price"));
        QVERIFY(qAbs(desk.grid()->ColWidth(P) - 4000) < 15);   // whole pixels
        QCOMPARE(desk.grid()->ColWidth(F), 0);
        QCOMPARE(desk.w->txtTAmount->text(), QStringLiteral("0.00"));
        QVERIFY(desk.w->txtEntry->isVisible());
        QCOMPARE(desk.w->txtEntry->geometry(), desk.grid()->cellRect(1, D).translated(desk.grid()->pos()));
    }

    // Department -> Code -> Quantity -> Price -> (Amount) -> next line, letters upper-cased.
    void walkOfOneLine()
    {
        ChargeDesk desk;
        desk.type(QStringLiteral("hc"));
        QCOMPARE(desk.cell(1, D), QStringLiteral("HC"));
        desk.enter();
        QCOMPARE(desk.cell(1, P), QStringLiteral("HEMODIALYSIS"));
        QCOMPARE(desk.cell(1, Q), QStringLiteral("1"));
        QCOMPARE(desk.col(), C);
        desk.put(QStringLiteral("hc001"));
        QCOMPARE(desk.cell(1, C), QStringLiteral("HC001"));
        QCOMPARE(desk.cell(1, P), QStringLiteral("HEMODIALYSIS SESSION"));
        QCOMPARE(desk.cell(1, PR), QStringLiteral("2800.00"));   // room class C
        QCOMPARE(desk.cell(1, F), QStringLiteral("N"));
        QCOMPARE(desk.col(), Q);
        desk.put(QStringLiteral("2"));
        QCOMPARE(desk.cell(1, A), QStringLiteral("5600.00"));
        QCOMPARE(desk.w->txtTAmount->text(), QStringLiteral("5600.00"));
        QCOMPARE(desk.col(), PR);   // Enter in Quantity lands on a found price too
        desk.enter();
        // An "HC" line's amount cannot be entered: on to the next line.
        QCOMPARE(desk.row(), 2);
        QCOMPARE(desk.col(), D);
        QCOMPARE(desk.boxes.count(), 0);
    }

    // Enter at the end of the last line: the first time nothing moves, the next appends.
    void wrapAndAppend()
    {
        ChargeDesk desk;
        for (int i = 0; i < 8; ++i)
            desk.line(QStringLiteral("ER"), QString(), QStringLiteral("100"));
        QCOMPARE(desk.row(), 8);
        QCOMPARE(desk.col(), A);
        QCOMPARE(desk.grid()->Rows(), 9);
        QVERIFY(desk.editor().WrappedAtLastRow);
        desk.enter();
        QCOMPARE(desk.grid()->Rows(), 10);
        QCOMPARE(desk.row(), 9);
        QCOMPARE(desk.col(), D);
        QCOMPARE(desk.w->txtTAmount->text(), QStringLiteral("800.00"));
        for (int r = 1; r <= 8; ++r)
            QCOMPARE(desk.cell(r, A), QStringLiteral("100.00"));
        // The next wrap from the last row appends at once.
        desk.line(QStringLiteral("ER"), QString(), QStringLiteral("5"));
        QCOMPARE(desk.grid()->Rows(), 11);
        QCOMPARE(desk.row(), 10);
    }

    void quantityKeysAndMissingQuantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("amount");
        QTest::newRow("letters dropped") << "1a2" << "12" << "" << "4680.00";
        QTest::newRow("empty") << "" << "" << "Input quantity." << "";
        QTest::newRow("zero") << "0" << "0" << "" << "0.00";
        QTest::newRow("half") << "0.5" << "0.5" << "" << "195.00";
        QTest::newRow("two points") << "1.2.3" << "1.2.3" << ChargeGridEditor::badQuantityMessage() << "";
    }
    void quantityKeysAndMissingQuantity()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        QFETCH(QString, amount);
        ChargeDesk desk;
        desk.put(QStringLiteral("HC"));
        desk.put(QStringLiteral("HC003"));   // 390.00 in class C
        QCOMPARE(desk.col(), Q);
        desk.w->txtEntry->clear();
        desk.type(typed);
        QCOMPARE(desk.cell(1, Q), shown);
        desk.enter();
        QCOMPARE(desk.boxes.last(), message);
        QCOMPARE(desk.cell(1, A), amount);
        QCOMPARE(desk.col(), message.isEmpty() ? PR : Q);
    }

    void priceAndAmountCells_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("refused");
        QTest::newRow("letters shown, then 0.00") << "abc" << "0.00" << false;
        QTest::newRow("thousands") << "1,500" << "1500.00" << false;
        QTest::newRow("decimals") << "12.5" << "12.50" << false;
        QTest::newRow("negative refused") << "-5" << "-5" << true;
    }
    void priceAndAmountCells()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        QFETCH(bool, refused);
        ChargeDesk desk;
        // A line without items goes straight to its Amount cell.
        desk.put(QStringLiteral("ER"));
        QCOMPARE(desk.col(), A);
        QCOMPARE(desk.cell(1, Q), QStringLiteral("1"));
        desk.type(typed);
        QCOMPARE(desk.cell(1, A), typed);
        desk.enter();
        QCOMPARE(desk.cell(1, A), cell);
        QCOMPARE(desk.boxes.last(), refused ? ChargeGridEditor::negativeMessage() : QString());
        QCOMPARE(desk.row(), refused ? 1 : 2);
        // The total never holds a negative line that will be refused at save... it holds
        // what the lines hold, and the save refuses the negative one.
        QCOMPARE(desk.w->txtTAmount->text(), refused ? QStringLiteral("-5.00") : cell);
    }

    // A price typed for a free item is charged when Enter is pressed in the Price cell.
    void typedPriceOfAZeroRateItemIsCharged()
    {
        ChargeDesk desk;
        desk.put(QStringLiteral("HC"));
        desk.put(QStringLiteral("HC099"));
        QCOMPARE(desk.cell(1, PR), QStringLiteral("0.00"));
        QCOMPARE(desk.cell(1, F), QStringLiteral("Y"));
        desk.put(QStringLiteral("2"));
        QCOMPARE(desk.cell(1, A), QStringLiteral("0.00"));
        desk.put(QStringLiteral("150"));
        QCOMPARE(desk.cell(1, A), QStringLiteral("300.00"));
        QCOMPARE(desk.w->txtTAmount->text(), QStringLiteral("300.00"));
    }

    // 1.5 x 0.57 is 0.86 on the line, and the total adds the lines exactly; "YP" lines and
    // lines without a department are not in it.
    void amountsAndTotalThroughAmount()
    {
        ChargeDesk desk;
        desk.put(QStringLiteral("HC"));
        desk.put(QStringLiteral("HC099"));
        desk.put(QStringLiteral("1.5"));
        desk.put(QStringLiteral("0.57"));
        QCOMPARE(desk.cell(1, A), QStringLiteral("0.86"));
        desk.line(QStringLiteral("ER"), QString(), QStringLiteral("0.10"));
        desk.line(QStringLiteral("ER"), QString(), QStringLiteral("0.20"));
        QCOMPARE(desk.w->txtTAmount->text(), QStringLiteral("1.16"));
        desk.put(QStringLiteral("YP"));
        desk.grid()->setTextMatrix(4, A, QStringLiteral("1000.00"));   // a package line
        desk.grid()->setTextMatrix(7, A, QStringLiteral("99.00"));   // an amount on a line without a department
        desk.editor().ComputeTotal();
        QCOMPARE(desk.w->txtTAmount->text(), QStringLiteral("1.16"));
        QCOMPARE(desk.editor().total(), Amount::fromText(QStringLiteral("1.16")));
    }

    void upDownEscape()
    {
        ChargeDesk desk;
        desk.line(QStringLiteral("ER"), QString(), QStringLiteral("10"));
        QCOMPARE(desk.row(), 2);
        QTest::keyClick(desk.w->txtEntry, Qt::Key_Up);
        QCOMPARE(desk.row(), 1);
        QCOMPARE(desk.w->txtEntry->text(), QStringLiteral("ER"));
        QTest::keyClick(desk.w->txtEntry, Qt::Key_Up);   // line 1: nothing
        QCOMPARE(desk.row(), 1);
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(desk.w->txtEntry, Qt::Key_Down);
        QCOMPARE(desk.row(), 8);   // the last row: no further
        QTest::keyClick(desk.w->txtEntry, Qt::Key_Escape);
        QCOMPARE(desk.row(), 8);
        QVERIFY(desk.w->isVisible());
        QCOMPARE(desk.cell(1, D), QStringLiteral("ER"));
    }

    // A click on a locked cell leaves the overlay where it was; what is typed then lands in
    // the cell the overlay covers and nowhere else.
    void clickOnALockedCellThenTyping()
    {
        ChargeDesk desk;
        desk.line(QStringLiteral("HC"), QStringLiteral("HC001"), QStringLiteral("1"));
        const QRect before = desk.w->txtEntry->geometry();
        desk.clickCell(1, P);
        QCOMPARE(desk.w->txtEntry->geometry(), before);
        desk.clickCell(1, A);   // an "HC" line's amount is locked
        QCOMPARE(desk.w->txtEntry->geometry(), before);
        QTest::keyClicks(desk.w->txtEntry, QStringLiteral("er"));
        QCOMPARE(desk.cell(2, D), QStringLiteral("ER"));
        QCOMPARE(desk.cell(1, P), QStringLiteral("HEMODIALYSIS SESSION"));
        QCOMPARE(desk.cell(1, A), QStringLiteral("2800.00"));
        desk.enter();   // validates the overlay's own cell
        QCOMPARE(desk.cell(2, P), QStringLiteral("EMERGENCY ROOM FEE"));
    }

    // A click on an empty cell starts the line at its Department cell; a click on a found
    // price moves on to the next cell.
    void clicksOnCells()
    {
        ChargeDesk desk;
        desk.line(QStringLiteral("HC"), QStringLiteral("HC001"), QStringLiteral("1"));
        desk.clickCell(4, PR);
        QCOMPARE(desk.row(), 4);
        QCOMPARE(desk.col(), D);
        QCOMPARE(desk.w->txtEntry->geometry(), desk.grid()->cellRect(4, D).translated(desk.grid()->pos()));
        desk.clickCell(1, PR);   // found price ("N"): skipped
        QCOMPARE(desk.row(), 2);
        QCOMPARE(desk.col(), D);
    }

    // An overlay that cannot be placed is hidden, so it writes into no cell; while the grid
    // scrolls it stays on its own cell, hidden while that cell is out of view.
    void overlayHiddenWhenItCannotBePlaced()
    {
        ChargeDesk desk;
        desk.editor().moveTo(8, D);
        desk.grid()->scrollToTop();
        QVERIFY(desk.grid()->cellRect(8, D, false).isEmpty());
        QVERIFY(!desk.w->txtEntry->isVisible());
        desk.grid()->scrollToBottom();
        QVERIFY(desk.w->txtEntry->isVisible());
        QCOMPARE(desk.w->txtEntry->geometry(), desk.grid()->cellRect(8, D, false).translated(desk.grid()->pos()));
        desk.grid()->setColWidth(D, 0);
        desk.editor().moveTo(2, D);
        QVERIFY(!desk.w->txtEntry->isVisible());
    }

    // Lines beyond the eighth stay when the window becomes active again, as a pick list
    // closing makes it; empty rows after them go.
    void tenLinesThenAPickListFromLineNine()
    {
        ChargeDesk desk;
        for (int i = 0; i < 8; ++i)
            desk.line(QStringLiteral("ER"), QString(), QStringLiteral("1"));
        desk.enter();   // the first wrap at the last row
        QCOMPARE(desk.row(), 9);
        bool listShown = false;
        DrugListComponent::setChooser([&](frmDrugList &list) {
            listShown = true;
            list.show();
            (void)QTest::qWaitForWindowActive(&list);   // best effort: the keys go to the box either way
            list.txtSearch->clear();
            QTest::keyClicks(list.txtSearch, QStringLiteral("hep"));
            list.hide();
            desk.w->activateWindow();
            (void)QTest::qWaitForWindowActive(desk.w);
            return list.visibleCount() == 1;
        });
        clsCodeSearch::setChooser([](frmCodeList &) { return false; });
        desk.put(QStringLiteral("HB"));
        desk.put(QStringLiteral("HEP"));
        QVERIFY(listShown);
        QCOMPARE(desk.cell(9, C), QStringLiteral("M0101"));
        QCOMPARE(desk.cell(9, P), QStringLiteral("HEPARIN 5000 IU/ML VIAL"));
        QVERIFY(desk.grid()->Rows() >= 10);
        for (int r = 1; r <= 8; ++r)
            QCOMPARE(desk.cell(r, D), QStringLiteral("ER"));
        QCOMPARE(desk.row(), 9);
        QCOMPARE(desk.col(), Q);
        desk.put(QStringLiteral("2"));
        QCOMPARE(desk.cell(9, A), QStringLiteral("370.00"));
        QCOMPARE(desk.w->txtTAmount->text(), QStringLiteral("378.00"));
    }

    // ------------------------------------------------------------------------------------
    // Lookups

    void otherRevenueByRoomClass_data()
    {
        QTest::addColumn<QString>("roomClass");
        QTest::addColumn<QString>("price");
        QTest::newRow("C") << "C" << "2800.00";
        QTest::newRow("H") << "H" << "3600.00";
        QTest::newRow("blanks around") << " B " << "2650.00";
        QTest::newRow("empty takes A") << "" << "2500.00";
        QTest::newRow("lower case is not a class") << "c" << "2500.00";
        QTest::newRow("unknown takes A") << "Z" << "2500.00";
    }
    void otherRevenueByRoomClass()
    {
        QFETCH(QString, roomClass);
        QFETCH(QString, price);
        ChargeDesk desk(roomClass);
        session().gRoomClassID = QStringLiteral("H");   // another window's patient: not this one's
        if (roomClass == QLatin1String("H"))
            session().gRoomClassID = QStringLiteral("A");
        desk.put(QStringLiteral("HC"));
        desk.put(QStringLiteral("HC001"));
        QCOMPARE(desk.cell(1, PR), price);
        QCOMPARE(desk.cell(1, F), QStringLiteral("N"));
    }

    // A text that is no code opens the list; the line typed down to and chosen with Enter
    // lands in the grid priced by this window's room class.
    void otherRevenueChosenFromTheList_data()
    {
        QTest::addColumn<QString>("roomClass");
        QTest::addColumn<QString>("price");
        QTest::newRow("D") << "D" << "410.00";
        QTest::newRow("unknown takes A") << "Z" << "350.00";
    }
    void otherRevenueChosenFromTheList()
    {
        QFETCH(QString, roomClass);
        QFETCH(QString, price);
        ChargeDesk desk(roomClass);
        int shownAtStart = -1;
        clsCodeSearch::setChooser([&](frmCodeList &list) {
            list.show();
            shownAtStart = list.visibleCount();   // every line holding "dial"
            QTest::keyClicks(list.txtSearch, QStringLiteral("yzer r"));
            QTest::keyClick(list.txtSearch, Qt::Key_Return);
            return list.result() == QDialog::Accepted;
        });
        desk.put(QStringLiteral("HC"));
        desk.put(QStringLiteral("dial"));
        QVERIFY(shownAtStart > 1);
        QCOMPARE(desk.cell(1, C), QStringLiteral("HC003"));
        QCOMPARE(desk.cell(1, P), QStringLiteral("DIALYZER REPROCESSING"));
        QCOMPARE(desk.cell(1, PR), price);
        QCOMPARE(desk.col(), Q);
    }

    // A medicine line: the drug list, then the other revenues; without a choice in the
    // second the medicine stays, with one it replaces the medicine.
    void medicineThenOtherRevenue_data()
    {
        QTest::addColumn<bool>("chooseRevenue");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("price");
        QTest::newRow("no other revenue chosen") << false << "M0101" << "185.00";
        QTest::newRow("other revenue chosen") << true << "HC003" << "390.00";
    }
    void medicineThenOtherRevenue()
    {
        QFETCH(bool, chooseRevenue);
        QFETCH(QString, code);
        QFETCH(QString, price);
        ChargeDesk desk;
        QString sectionListed;
        clsCodeSearch::setChooser([&](frmCodeList &list) {
            sectionListed = session().gCodeSearch->OtherSectionID;
            if (!chooseRevenue)
                return false;
            list.txtSearch->setText(QStringLiteral("DIALYZER REPRO"));
            return list.currentRow() >= 0;
        });
        desk.put(QStringLiteral("HB"));
        desk.put(QStringLiteral("M0101"));
        QCOMPARE(sectionListed, QStringLiteral("HC"));
        QCOMPARE(session().gDrugLocation, QStringLiteral("1"));
        QCOMPARE(desk.cell(1, C), code);
        QCOMPARE(desk.cell(1, PR), price);
        QCOMPARE(desk.col(), Q);
    }

    // The line's own department decides that it is a medicine line, whatever department
    // another line accepted last.
    void lineOwnDepartmentDecidesTheDrugPart()
    {
        ChargeDesk desk;
        clsCodeSearch::setChooser([](frmCodeList &) { return false; });
        desk.put(QStringLiteral("HB"));
        QCOMPARE(desk.col(), C);
        desk.clickCell(2, D);
        desk.put(QStringLiteral("HC"));
        QCOMPARE(desk.editor().currentDepartment, QStringLiteral("HC"));
        QCOMPARE(desk.col(), C);
        QTest::keyClick(desk.w->txtEntry, Qt::Key_Up);   // line 1's Code cell
        desk.put(QStringLiteral("M0104"));
        QCOMPARE(desk.cell(1, P), QStringLiteral("CALCIUM CARBONATE 500MG TAB"));
        QCOMPARE(desk.cell(1, PR), QStringLiteral("6.50"));
    }

    void sameCodeTwoDepartmentsAcceptedSameDepartmentRefused()
    {
        ChargeDesk desk;
        desk.line(QStringLiteral("HC"), QStringLiteral("HC001"));
        // Another department listing the same item: accepted.
        desk.put(QStringLiteral("LB"));
        desk.put(QStringLiteral("HC001"));
        QCOMPARE(desk.cell(2, C), QStringLiteral("HC001"));
        QCOMPARE(desk.boxes.count(), 0);
        desk.clickCell(3, D);
        desk.put(QStringLiteral("HC"));
        desk.put(QStringLiteral("HC001"));
        QCOMPARE(desk.boxes.last(), QStringLiteral("Exam already selected."));
        QCOMPARE(desk.boxes.shown().last().title, QStringLiteral("Assessment"));
        QCOMPARE(desk.cell(3, C), QString());
        QCOMPARE(desk.col(), C);
        QCOMPARE(desk.cell(3, PR), QString());
    }

    // The same medicine on another line is refused: its code and description are emptied.
    void duplicateMedicineRefused()
    {
        ChargeDesk desk;
        clsCodeSearch::setChooser([](frmCodeList &) { return false; });
        desk.line(QStringLiteral("HD"), QStringLiteral("S5201"));
        QCOMPARE(desk.cell(1, PR), QStringLiteral("1850.00"));
        desk.put(QStringLiteral("HD"));
        desk.put(QStringLiteral("S5201"));
        QCOMPARE(desk.boxes.last(), QStringLiteral("Can't charge the same Medicine/Supply !"));
        QCOMPARE(desk.cell(2, C), QString());
        QCOMPARE(desk.cell(2, P), QString());
        QCOMPARE(desk.col(), C);
        QCOMPARE(desk.cell(2, PR), QString());
    }

    // A fee line: the doctor, no quantity or price, the overlay on the Amount cell; then
    // the Price and Quantity cells can be entered again.
    void doctorLine()
    {
        ChargeDesk desk;
        desk.put(QStringLiteral("MD"));
        QCOMPARE(desk.cell(1, Q), QString());
        QCOMPARE(desk.col(), C);
        desk.put(QStringLiteral("D001"));
        QCOMPARE(desk.cell(1, C), QStringLiteral("D001"));
        QCOMPARE(desk.cell(1, P), QStringLiteral("(PF) DR. ALCANTARA, RODOLFO"));
        QCOMPARE(desk.cell(1, Q), QString());
        QCOMPARE(desk.cell(1, PR), QString());
        QCOMPARE(desk.col(), A);
        QVERIFY(!desk.editor().ColumnLocked[Q]);
        QVERIFY(!desk.editor().ColumnLocked[PR]);
        desk.put(QStringLiteral("1500"));
        QCOMPARE(desk.w->txtTAmount->text(), QStringLiteral("1500.00"));
        // No doctor chosen: "Invalid Code", the overlay stays.
        clsCodeSearch::setChooser([](frmCodeList &) { return false; });
        desk.put(QStringLiteral("MD"));
        desk.put(QStringLiteral("NOBODY"));
        QCOMPARE(desk.boxes.last(), QStringLiteral("Invalid Code"));
        QCOMPARE(desk.col(), C);
    }

    // The drug component tells "no current record" apart from the other errors.
    void drugComponentWithoutARecord()
    {
        ChargeDesk desk;
        DrugObject &d = session().gDrug->Drug;
        QString location = QStringLiteral("52");
        QVERIFY(!d.SearchDrug(QStringLiteral("M0102"), location));   // a medicine of location 1
        try {
            d.DrugCode();
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.Number(), int(DbError::NoCurrentRecord));
        }
        QVERIFY(d.SearchDrug(QStringLiteral("M0101"), location));
        QCOMPARE(d.Invent().SellingPriceIn.toString(), QStringLiteral("185.00"));
    }

    // The pick list narrows at each keystroke and gives the code chosen.
    void drugPickListNarrows()
    {
        ChargeDesk desk;
        int shownAtStart = -1, shownAfter = -1;
        DrugListComponent::setChooser([&](frmDrugList &list) {
            shownAtStart = list.visibleCount();
            QTest::keyClicks(list.txtSearch, QStringLiteral("b"));
            shownAfter = list.visibleCount();
            QTest::keyClick(list.txtSearch, Qt::Key_Down);
            return true;
        });
        QString location = QStringLiteral("52");
        const QString chosen = session().gListDrugs->ShowList(QString(), false, location);
        QCOMPARE(shownAtStart, 6);
        QCOMPARE(shownAfter, 2);   // BICARBONATE..., BLOODLINE...
        QCOMPARE(chosen, QStringLiteral("S5202"));
        // An exact code answers without the list; a cancelled list gives the text back.
        DrugListComponent::setChooser([](frmDrugList &) { return false; });
        QCOMPARE(session().gListDrugs->ShowList(QStringLiteral("S5203"), false, location), QStringLiteral("S5203"));
        QCOMPARE(session().gListDrugs->ShowList(QStringLiteral("ZZ"), false, location), QStringLiteral("ZZ"));
    }

    // The posting window keeps pricing its own patient's class after another window took a
    // patient of another class.
    void pricingFollowsTheWindowsOwnPatient()
    {
        ChargeDesk desk(QStringLiteral("C"));
        session().gRoomClassID = QStringLiteral("A");
        desk.put(QStringLiteral("HC"));
        desk.put(QStringLiteral("HC003"));
        QCOMPARE(desk.cell(1, PR), QStringLiteral("390.00"));
    }

    // The package expansion posts one stock-card movement per item of the package, with
    // every argument in its column, and marks them with the package code.
    void packageExpansionWritesTheStockCard()
    {
        ChargeDesk desk;
        session().gPatientType = QStringLiteral("I");
        desk.w->ExpandPackage(QStringLiteral("H2001C"), QStringLiteral(" YP01 "));
        const RecordSet rs = session().gConnection->execute(QStringLiteral(
            "select HospNum, IdNum, ItemID, RefNum, Quantity, Arg7, Amount, Remarks, RoomID, Arg15, SummaryCode, "
            "SummaryCode2, Arg18, TransType, PatientType, Arg26, PackageID, TransDate "
            "from INVENTORY..tbInvStockCard where RefNum = 'H2001C' order by StockCardID"));
        QCOMPARE(int(rs.RecordCount()), 5);
        const QStringList first = {"100201", "261001", "HC001", "H2001C", "1.0", "0", "2500.0", "PRN", "101", "1",
                                   "PH", "PH", "", "", "I", "0", " YP01 "};
        for (int c = 0; c < first.size(); ++c)
            QCOMPARE(rs.value(0, c), first.at(c));
        QVERIFY(rs.isNull(0, 12));   // an argument not given stores nothing
        QVERIFY(ValueRules::isDate(rs.value(0, 17)));
        QCOMPARE(rs.value(1, 10), QStringLiteral("CS"));   // a supply ("HD")
        QCOMPARE(rs.value(3, 4), QStringLiteral("2.0"));
        QCOMPARE(rs.value(3, 6), QStringLiteral("190.0"));
    }
};

QTEST_MAIN(tst_charges_grid)
#include "tst_charges_grid.moc"
