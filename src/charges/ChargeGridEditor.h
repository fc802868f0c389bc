#pragma once

#include "platform/text/Amount.h"

#include <QObject>
#include "platform/ui/FlexGrid.h"
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include <QLineEdit>

class FlexGrid;
class QKeyEvent;
class clsRevenueCode;

// The charge-line editor of a charge window: the grid `grdTable` is never typed into; the
// overlay `txtEntry` lies over the current cell, copies what is typed into the cell it
// covers, and Enter validates the cell and walks on (Department -> Code -> Quantity ->
// Price -> Amount -> next line, wrapping and appending at the end). The running total of
// the lines goes into the window's total box.
//
// One class for every charge window: a window gives its column map, locks and key filters
// (Layout), and hooks for what it does differently (the code lookup, what an accepted
// department writes).
class ChargeGridEditor : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCols = 13;
    static constexpr int kLines = 8;   // lines after InitGrid (rows 1 to 8)
    enum Column {
        colDepartment = 1,
        colCode = 2,
        colParticular = 3,
        colAmount = 6,
        colWithItems = 7,
        colPriceFlag = 8,
    };
    enum KeyFilter { NoFilter = 0, UpperCase = 1, Digits = 2, Anything = 3 };

    struct Layout
    {
        int quantityCol = 4;
        int priceCol = 5;
        QString quantityHeader = QStringLiteral("Quantity");
        QString priceHeader = QStringLiteral("Price");
        std::array<bool, kCols> locked{};    // ColumnLocked as InitGrid sets it
        std::array<int, kCols> keyFilter{};  // ColumnKeyFilter as InitGrid sets it
        bool lockAmountOnHC = true;          // an "HC" line's amount cannot be entered
        // When a department is accepted: true puts "1" into Quantity whatever it held;
        // false only fills an empty one, and leaves an "MD" line's empty.
        bool resetQuantityOnDepartment = false;

        // The posting window's grid: Quantity in column 4, Price in 5.
        static Layout posting();
        // The assessment window's: Price in column 4, Quantity in 5; the Amount of an
        // "HC" line is typed like any other; columns 11 and 12 are not locked.
        static Layout assessment();
    };

    ChargeGridEditor(FlexGrid *grid, QLineEdit *entry, QLineEdit *totalBox, Layout layout, QObject *parent = nullptr);
    ~ChargeGridEditor() override;

    FlexGrid *grid() const { return m_grid; }
    QLineEdit *entry() const { return m_entry; }
    const Layout &layout() const { return m_layout; }

    // Editor state, each charge window its own.
    std::array<bool, kCols> ColumnLocked{};
    std::array<bool, kCols> ColumnLookup{};
    std::array<int, kCols> ColumnKeyFilter{};
    bool WrappedAtLastRow = false;
    QString currentDepartment;   // the department code last accepted on any line
    clsRevenueCode &revenueCode();

    // Shape, widths and headers, and the three column tables. Lines that hold a
    // department are never dropped, also beyond row 8; empty rows after row 8 are.
    void InitGrid();
    void MoveNextCell();
    // Amount of the current line: price x quantity, rounded to the centavo. False (and a
    // message) when the quantity is not a number or the price is negative.
    bool ComputeLineAmount();
    // The total of the lines that will be stored, into the total box.
    void ComputeTotal();
    bool IsQuantityEntered(int row) const;
    // Places the overlay on the current cell (unless its column is locked) and gives it
    // the focus; hides it when the cell cannot be shown.
    void placeEntry();
    // The same, after moving to a cell by the program.
    void moveTo(int row, int col);

    // The lines a save stores: a department that is neither empty nor "YP".
    bool isStoredLine(int row) const;
    Amount lineAmount(int row) const;
    Amount total() const;
    QString cell(int row, int col) const;
    void setCell(int row, int col, const QString &text);

    // Hooks of the window.
    // Enter in a column whose ColumnLookup is set: the code in the cell and whether the
    // line is an "MD" line. The lookup moves on by itself when it found something.
    std::function<void(QString &code, bool isMD)> lookupCode;
    // After an accepted department was written into the current line (the window may
    // write more columns of it).
    std::function<void(int row)> departmentAccepted;

    // The messages that refuse a number typed in the grid.
    static QString badQuantityMessage() { return QStringLiteral("The quantity is not a number."); }
    static QString negativeMessage() { return QStringLiteral("A price or amount can't be less than zero."); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onEnter();
    bool onKeyPress(QKeyEvent *event);
    void onEntryFocused();
    void onUserMovedCell();
    void onEntryTextChanged(const QString &text);
    void acceptDepartment();
    bool formatMoneyCell(int row, int col);
    void syncCurrentToEntry();
    void followScroll();

    QPointer<FlexGrid> m_grid;
    QPointer<QLineEdit> m_entry;
    // The same two as plain objects, to tell which one an event is for: a widget being
    // destroyed still sends events, when it is no longer a FlexGrid or a QLineEdit.
    const QObject *m_gridObject = nullptr;
    const QObject *m_entryObject = nullptr;
    QPointer<QLineEdit> m_totalBox;
    Layout m_layout;
    std::unique_ptr<clsRevenueCode> m_revenueCode;
    int m_entryRow = -1;   // the cell the overlay covers
    int m_entryCol = -1;
    bool m_placing = false;
};
