/*
 * Lets the user edit a grid by floating one line edit over its current cell. Typed text goes from
 * the overlay into the cell stored in m_entryRow and m_entryCol, while Enter passes through the
 * event filter to a check for the column, then to MoveNextCell and placeEntry. The grid's current
 * cell can differ from the covered cell, so key handling brings the two together first. InitGrid
 * has to run before editing, because it fills the lock, lookup and key-filter tables that the walk
 * and the key handling read.
 */
#include "ChargeGridEditor.h"

#include "platform/ui/FlexGrid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "lookups/clsRevenueCode.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

namespace {
const QString kHC = QStringLiteral("HC");
const QString kMD = QStringLiteral("MD");
const QString kPackage = QStringLiteral("YP");

// Widths in twips of columns 0 to 6; the flag columns 7 to 12 are hidden (width 0).
constexpr int kWidths[7] = {200, 1000, 1000, 4000, 1000, 1000, 1000};
} // namespace

ChargeGridEditor::Layout ChargeGridEditor::Layout::posting()
{
    Layout l;
    // Indexed by column. With column 3 and the flag columns locked, Enter walks 1, 2, 4, 5, 6 and
    // then on to the next line.
    l.locked = {false, false, false, true, false, false, false, true, true, true, true, true, true};
    l.keyFilter = {0, UpperCase, UpperCase, 0, Digits, Anything, 0, 0, 0, 0, 0, 0, 0};
    return l;
}

ChargeGridEditor::Layout ChargeGridEditor::Layout::assessment()
{
    Layout l;
    l.priceCol = 4;
    l.quantityCol = 5;
    // Columns 11 and 12 are open but have width 0, and the Enter walk does not reach them because
    // MoveNextCell leaves Amount straight for the next line.
    l.locked = {false, false, false, true, false, false, false, true, true, true, true, false, false};
    l.keyFilter = {0, UpperCase, UpperCase, 0, Anything, Digits, 0, 0, 0, 0, 0, 0, 0};
    l.lockAmountOnHC = false;
    l.resetQuantityOnDepartment = true;
    return l;
}

ChargeGridEditor::ChargeGridEditor(FlexGrid *grid, QLineEdit *entry, QLineEdit *totalBox, Layout layout, QObject *parent)
    : QObject(parent), m_grid(grid), m_entry(entry), m_totalBox(totalBox), m_layout(std::move(layout))
{
    m_entry->setText(QStringLiteral("Entry"));
    m_entry->hide();
    m_entry->setFocusPolicy(Qt::ClickFocus);   // outside the tab order
    m_entryObject = m_entry.data();
    m_gridObject = m_grid.data();
    m_entry->installEventFilter(this);
    m_grid->installEventFilter(this);
    connect(m_entry, &QLineEdit::textChanged, this, &ChargeGridEditor::onEntryTextChanged);
    connect(m_grid, &FlexGrid::RowColChangeByUser, this, &ChargeGridEditor::onUserMovedCell);
    // A press on a cell places the overlay there: by then the press has made the cell
    // current, and the overlay takes the focus from the grid (so a found price is skipped).
    connect(m_grid, &FlexGrid::pressed, this, [this] { placeEntry(); });
    // The overlay stays on its cell while the grid scrolls, and is hidden while that cell
    // is out of view.
    auto follow = [this] { followScroll(); };
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
}

void ChargeGridEditor::followScroll()
{
    // A value of -1 means the overlay covers no cell. Unlike placeEntry, scrolling touches neither
    // the overlay's text nor the focus, so a half-typed entry survives it.
    if (m_entryRow < 1 || m_entryCol < 1)
        return;
    const QRect rect = m_grid->cellRect(m_entryRow, m_entryCol, false);
    if (rect.isEmpty()) {
        m_entry->hide();
        return;
    }
    // setGeometry works in the coordinates of the overlay's parent, so the grid's own position is
    // added. This needs the grid and the overlay to share a parent.
    m_entry->setGeometry(rect.translated(m_grid->geometry().topLeft()));
    m_entry->show();
}

// Defined here, where clsRevenueCode is a complete type, because the unique_ptr member needs that
// to delete it.
ChargeGridEditor::~ChargeGridEditor() = default;

// Created on first use and then kept, so acceptDepartment can read the results of a validation
// from the same object that made it.
clsRevenueCode &ChargeGridEditor::revenueCode()
{
    if (!m_revenueCode)
        m_revenueCode = std::make_unique<clsRevenueCode>();
    return *m_revenueCode;
}

QString ChargeGridEditor::cell(int row, int col) const { return m_grid->TextMatrix(row, col); }
void ChargeGridEditor::setCell(int row, int col, const QString &text) { m_grid->setTextMatrix(row, col, text); }

void ChargeGridEditor::InitGrid()
{
    ColumnLocked = m_layout.locked;
    ColumnKeyFilter = m_layout.keyFilter;
    ColumnLookup.fill(false);
    ColumnLookup[colCode] = true;

    // Cut back to the header and eight lines, but never below a line that holds a
    // department (a line that would be stored), nor below the overlay's own line.
    int rows = kLines + 1;
    // Searches from the bottom, so the first filled line found settles the size: with a department
    // on row 10 and blanks below it, the grid keeps 11 rows, header included.
    for (int r = m_grid->Rows() - 1; r > kLines; --r) {
        if (!cell(r, colDepartment).trimmed().isEmpty()) {
            rows = r + 1;
            break;
        }
    }
    // With the overlay on row 11 the grid keeps 12 rows. If that row were dropped,
    // onEntryTextChanged would ignore further typing.
    if (m_entryRow >= rows && m_entryRow < m_grid->Rows())
        rows = m_entryRow + 1;
    if (m_grid->Cols() != kCols)
        m_grid->setCols(kCols);
    m_grid->resizeRows(rows);

    // Starts with blank texts, so columns without a name get an empty header. Quantity and Price
    // are placed through the layout because the windows swap them.
    QStringList headers(kCols);
    headers[colDepartment] = QStringLiteral("Department");
    headers[colCode] = QStringLiteral("Code");
    headers[colParticular] = QStringLiteral("Particular");
    headers[m_layout.quantityCol] = m_layout.quantityHeader;
    headers[m_layout.priceCol] = m_layout.priceHeader;
    headers[colAmount] = QStringLiteral("Amount");
    headers[colWithItems] = QStringLiteral("With Items");
    for (int c = 0; c < kCols; ++c) {
        m_grid->setTextMatrix(0, c, headers.at(c));
        m_grid->setColWidth(c, c < 7 ? kWidths[c] : 0);
    }
}

bool ChargeGridEditor::isStoredLine(int row) const
{
    const QString dept = cell(row, colDepartment).trimmed();
    return !dept.isEmpty() && dept != kPackage;
}

Amount ChargeGridEditor::lineAmount(int row) const { return Amount::fromText(cell(row, colAmount)); }

Amount ChargeGridEditor::total() const
{
    Amount sum;
    for (int r = 1; r < m_grid->Rows(); ++r)
        if (isStoredLine(r))
            sum += lineAmount(r);
    return sum;
}

void ChargeGridEditor::ComputeTotal()
{
    if (m_totalBox)
        m_totalBox->setText(total().toString());
}

// Answers for the text in the overlay, whatever row is passed, so it is meaningful while the
// overlay lies on the Quantity cell, as it does in onEnter.
bool ChargeGridEditor::IsQuantityEntered(int) const { return !m_entry->text().isEmpty(); }

// Works on the grid's current row. A price of 12.50 and a quantity of 3 give 37.50, and a quantity
// of zero is accepted. On refusal the Amount cell keeps its old value, so callers must stop there.
bool ChargeGridEditor::ComputeLineAmount()
{
    const int row = m_grid->Row();
    const std::optional<Decimal> quantity = Decimal::parse(cell(row, m_layout.quantityCol));
    if (!quantity || quantity->isNegative()) {
        MessageBox::show(badQuantityMessage(), MessageBox::Exclamation);
        return false;
    }
    const Decimal price = Decimal::prefix(cell(row, m_layout.priceCol));
    if (price.isNegative()) {
        MessageBox::show(negativeMessage(), MessageBox::Exclamation);
        return false;
    }
    setCell(row, colAmount, Amount::product(price, *quantity).toString());
    return true;
}

// Looks for the next unlocked column to the right, and wraps when there is none or the cell is
// Amount. From Code in column 2 it passes the locked column 3 and stops at 4.
void ChargeGridEditor::MoveNextCell()
{
    const int last = m_grid->Cols() - 1;
    const int current = m_grid->Col();
    int found = -1;
    if (current != colAmount) {
        for (int c = current + 1; c <= last && found < 0; ++c)
            if (!ColumnLocked[c])
                found = c;
    }
    if (found < 0) {
        for (int c = 1; c <= last && found < 0; ++c)
            if (!ColumnLocked[c])
                found = c;
        int row = m_grid->Row();
        if (row == m_grid->Rows() - 1) {
            // The first wrap on the last row stays where it is and just sets the flag. The next
            // one appends a line, and since the flag is not cleared here, later wraps append at
            // once.
            if (!WrappedAtLastRow) {
                WrappedAtLastRow = true;
                return;
            }
            m_grid->appendRow();
        }
        m_grid->setRow(row + 1);
    }
    m_grid->setCol(found);
}

void ChargeGridEditor::moveTo(int row, int col)
{
    m_grid->setRow(row);
    m_grid->setCol(col);
    placeEntry();
}

void ChargeGridEditor::placeEntry()
{
    const int row = m_grid->Row();
    const int col = m_grid->Col();
    if (row < 1 || col < 1)
        return;
    // Locks are held per column, yet this one depends on the line, so it is worked out again at
    // each placement. In the posting layout an "HC" line locks Amount and moving to another
    // department's line opens it again.
    ColumnLocked[colAmount] = m_layout.lockAmountOnHC && cell(row, colDepartment) == kHC;
    // On a locked cell the overlay stays where it was, which is how the current cell and the
    // covered cell come to differ.
    if (ColumnLocked[col])
        return;
    const QRect rect = m_grid->cellRect(row, col);
    if (rect.isEmpty()) {
        // The cell cannot be shown: an overlay left elsewhere would write into a cell
        // the user does not see.
        m_entry->hide();
        m_entryRow = m_entryCol = -1;
        return;
    }
    // The covered cell is recorded before setText because that call fires onEntryTextChanged,
    // which would otherwise write the new cell's text into the previous cell. m_placing spares the
    // total a recount for text that merely came from the grid.
    m_placing = true;
    m_entryRow = row;
    m_entryCol = col;
    m_entry->setText(cell(row, col));
    m_placing = false;
    m_entry->setGeometry(rect.translated(m_grid->geometry().topLeft()));
    m_entry->show();
    m_entry->raise();
    m_entry->setSelection(0, int(m_entry->text().size()));
    m_entry->setFocus(Qt::OtherFocusReason);
}

// Also runs when code sets the overlay's text, so a code put there by a lookup reaches the cell
// the same way. The row check covers a grid that has since become shorter.
void ChargeGridEditor::onEntryTextChanged(const QString &text)
{
    if (m_entryRow < 1 || m_entryRow >= m_grid->Rows() || m_entryCol < 1)
        return;
    // Only into the cell the overlay covers, whatever cell is current.
    setCell(m_entryRow, m_entryCol, text);
    if (!m_placing)
        ComputeTotal();
}

// The grid's current cell follows the overlay back when the user typed into it after
// moving the grid elsewhere (a click on a locked cell).
void ChargeGridEditor::syncCurrentToEntry()
{
    if (m_entryRow < 1 || m_entryRow >= m_grid->Rows())
        return;
    if (m_grid->Row() != m_entryRow)
        m_grid->setRow(m_entryRow);
    if (m_grid->Col() != m_entryCol)
        m_grid->setCol(m_entryCol);
}

void ChargeGridEditor::onEntryFocused()
{
    syncCurrentToEntry();
    const int row = m_grid->Row();
    const int col = m_grid->Col();
    // Price flag "N" marks a non-zero price written by a lookup, and With Items "Y" an amount that
    // is not typed. Both are passed over when the overlay gains the focus, but not when Enter
    // walks there, since the focus does not change then.
    const bool skip = (col == m_layout.priceCol && cell(row, colPriceFlag) == QLatin1String("N"))
        || (col == colAmount && cell(row, colWithItems) == QLatin1String("Y"));
    if (skip) {
        MoveNextCell();
        placeEntry();
    }
}

// A blank cell chosen by the user, even on a line already begun, leads back to column 1, while a
// filled one stays current.
void ChargeGridEditor::onUserMovedCell()
{
    // A line is always started in its Department cell.
    if (cell(m_grid->Row(), m_grid->Col()).isEmpty())
        m_grid->setCol(colDepartment);
}

// Focus events are acted on and still passed along. For key presses the result of onKeyPress
// decides whether the line edit sees the key.
bool ChargeGridEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_entryObject) {
        if (event->type() == QEvent::FocusIn) {
            // Gaining the focus from elsewhere; moving while focused sends nothing.
            onEntryFocused();
        } else if (event->type() == QEvent::KeyPress) {
            return onKeyPress(static_cast<QKeyEvent *>(event));
        }
    } else if (watched == m_gridObject && event->type() == QEvent::FocusIn) {
        // A press places the overlay itself, once the pressed cell is current.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason)
            placeEntry();
    }
    return QObject::eventFilter(watched, event);
}

bool ChargeGridEditor::onKeyPress(QKeyEvent *event)
{
    const int key = event->key();
    // Moves one row in the same column without checking the cell being left. At the first or last
    // row the key is swallowed with no move.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        syncCurrentToEntry();
        const int row = m_grid->Row();
        if (key == Qt::Key_Up && row > 1)
            moveTo(row - 1, m_grid->Col());
        else if (key == Qt::Key_Down && row < m_grid->Rows() - 1)
            moveTo(row + 1, m_grid->Col());
        return true;
    }
    if (key == Qt::Key_Escape)
        return true;   // changes nothing, and does not close the window
    if (Keys::isEnter(key)) {
        syncCurrentToEntry();
        onEnter();
        return true;
    }
    const QString text = event->text();
    if (text.isEmpty() || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const int filter = m_entryCol >= 0 && m_entryCol < kCols ? ColumnKeyFilter[m_entryCol] : NoFilter;
    // Typing "a" inserts "A" through the line edit, replacing any selection, and the original key
    // is swallowed.
    if (filter == UpperCase && text != text.toUpper()) {
        m_entry->insert(text.toUpper());
        return true;
    }
    // Backspace and similar keys carry text below code 32 and must get through, so the filter
    // starts at the space character.
    if (filter == Digits && text.at(0).unicode() >= 32) {
        for (const QChar c : text)
            if (!QStringLiteral("1234567890.").contains(c))
                return true;
    }
    return false;
}

bool ChargeGridEditor::formatMoneyCell(int row, int col)
{
    const Amount value = Amount::fromText(cell(row, col));
    if (value.isNegative()) {
        MessageBox::show(negativeMessage(), MessageBox::Exclamation);
        placeEntry();
        return false;
    }
    setCell(row, col, value.toString());
    // The overlay still shows the text as typed, so it is given the formatted value too, without a
    // recount.
    if (row == m_entryRow && col == m_entryCol) {
        m_placing = true;
        m_entry->setText(value.toString());
        m_placing = false;
    }
    return true;
}

void ChargeGridEditor::onEnter()
{
    const int row = m_grid->Row();
    const int col = m_grid->Col();
    auto moveOn = [this] {
        MoveNextCell();
        placeEntry();
    };
    if (col == colDepartment) {
        acceptDepartment();
        return;
    }
    if (ColumnLookup[col]) {
        if (lookupCode) {
            // The hook works on a copy. What it leaves in the string is dropped here, so its
            // results have to be written to the grid.
            QString code = cell(row, col);
            lookupCode(code, cell(row, colDepartment) == kMD);
        }
        ComputeTotal();
        return;
    }
    if (col == m_layout.quantityCol) {
        if (!IsQuantityEntered(row)) {
            MessageBox::show(QStringLiteral("Input quantity."), MessageBox::Exclamation);
            moveTo(row, m_layout.quantityCol);
            return;
        }
        if (!ComputeLineAmount()) {
            moveTo(row, m_layout.quantityCol);
            return;
        }
        ComputeTotal();
        moveOn();
        return;
    }
    if (col == m_layout.priceCol) {
        // Formatting first also rejects a negative price, so a later refusal by ComputeLineAmount
        // concerns the quantity and the cursor goes there.
        if (!formatMoneyCell(row, col))
            return;
        // A typed price is charged: the amount follows it when a quantity is there.
        if (!cell(row, m_layout.quantityCol).trimmed().isEmpty() && !ComputeLineAmount()) {
            moveTo(row, m_layout.quantityCol);
            return;
        }
        ComputeTotal();
        moveOn();
        return;
    }
    if (col == colAmount) {
        // A typed amount stands by itself and is replaced by price times quantity when either of
        // those is entered again.
        if (!formatMoneyCell(row, col))
            return;
        ComputeTotal();
        moveOn();
        return;
    }
    moveOn();
}

void ChargeGridEditor::acceptDepartment()
{
    const int row = m_grid->Row();
    clsRevenueCode &rc = revenueCode();
    // Remains the target if the code is refused, which keeps the cursor on the Department cell.
    int next = colDepartment;
    if (rc.ValidateRevenue(cell(row, colDepartment))) {
        const QString id = rc.RevenueID();
        setCell(row, colDepartment, id);
        currentDepartment = id;
        setCell(row, colParticular, rc.Revenue());
        const int q = m_layout.quantityCol;
        if (m_layout.resetQuantityOnDepartment)
            setCell(row, q, QStringLiteral("1"));
        else if (cell(row, q).trimmed().isEmpty())
            setCell(row, q, id == kMD ? QString() : QStringLiteral("1"));
        // Runs after the standard columns are filled, so the window can overwrite them.
        if (departmentAccepted)
            departmentAccepted(row);
        // Departments with items or stock, and "MD", need a code next. The others go straight to
        // Amount, past Price and Quantity.
        next = (rc.WithItems() == QLatin1String("Y") || rc.SearchInventory() || id == kMD) ? colCode : colAmount;
    }
    // Needed after a refusal too, since the department text decides whether the line counts: a
    // line changed to "YP" drops out of the total.
    ComputeTotal();
    m_grid->setCol(next);
    placeEntry();
}
