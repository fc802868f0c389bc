#include "FlexGrid.h"

#include "Twips.h"
#include "platform/db/RecordSet.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

// The cells of a FlexGrid. Model row r is grid row r + 1 and model column c is grid
// column c + 1; grid row 0 and column 0 are answered as header data. Cells come from the
// bound result (kept whole, read on demand) unless written through setTextMatrix, which
// stores the cell in an override map: binding never copies a cell.
class FlexGridModel : public QAbstractTableModel
{
public:
    explicit FlexGridModel(QObject *parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows - 1; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_cols - 1; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return text(index.row() + 1, index.column() + 1);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(alignment(index.column() + 1));
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        const int row = orientation == Qt::Horizontal ? 0 : section + 1;
        const int col = orientation == Qt::Horizontal ? section + 1 : 0;
        switch (role) {
        case Qt::DisplayRole:
            return text(row, col);
        case Qt::FontRole:
            if (orientation == Qt::Horizontal && m_bold.value(col)) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignment(col) | Qt::AlignVCenter);
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QString text(int row, int col) const
    {
        if (row < 0 || col < 0 || row >= m_rows || col >= m_cols)
            return {};
        if (!m_overrides.isEmpty()) {
            auto it = m_overrides.constFind(key(row, col));
            if (it != m_overrides.constEnd())
                return *it;
        }
        if (col == 0)
            return {};
        if (row == 0)
            return m_rs.columnName(col - 1);
        if (row > m_boundRows)
            return {};
        return m_rs.value(row - 1, col - 1);
    }

    void setText(int row, int col, const QString &value)
    {
        if (row < 0 || col < 0 || row >= m_rows || col >= m_cols)
            return;
        m_overrides.insert(key(row, col), value);
        if (row == 0 && col > 0)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        else if (col == 0 && row > 0)
            emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
        else if (row > 0 && col > 0)
            emit dataChanged(index(row - 1, col - 1), index(row - 1, col - 1), {Qt::DisplayRole});
    }

    void bind(RecordSet &&rs)
    {
        beginResetModel();
        m_rs = std::move(rs);
        m_overrides.clear();
        m_rows = int(m_rs.RecordCount()) + 1;
        m_cols = m_rs.columnCount() + 1;
        m_boundRows = m_rows - 1;
        endResetModel();
    }

    void clear()
    {
        beginResetModel();
        m_rs = RecordSet();
        m_overrides.clear();
        m_boundRows = 0;
        endResetModel();
    }

    void setShape(int rows, int cols)
    {
        rows = std::max(rows, 1);
        cols = std::max(cols, 1);
        if (rows == m_rows && cols == m_cols)
            return;
        if (cols == m_cols && rows > m_rows) {
            // Added rows are empty and drop nothing: the view is told of the new rows alone,
            // so a grid that grows row by row costs nothing per row already there.
            beginInsertRows({}, m_rows - 1, rows - 2);
            m_rows = rows;
            endInsertRows();
            return;
        }
        beginResetModel();
        m_rows = rows;
        m_cols = cols;
        dropBeyond(rows, cols);
        endResetModel();
    }

    // Rows added or removed at the bottom, as row insertions and removals (no reset).
    void setRowCount(int rows)
    {
        rows = std::max(rows, 1);
        if (rows > m_rows) {
            beginInsertRows({}, m_rows - 1, rows - 2);
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows({}, rows - 1, m_rows - 2);
            m_rows = rows;
            dropBeyond(rows, m_cols);
            endRemoveRows();
        }
    }

    void setAlignment(int col, Qt::Alignment a) { m_align.insert(col, a); }
    Qt::Alignment alignment(int col) const { return m_align.value(col, Qt::AlignLeft) | Qt::AlignVCenter; }
    void setBold(int col, bool bold)
    {
        m_bold.insert(col, bold);
        if (col > 0 && col < m_cols)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    }

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }

private:
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

    // Forgets what lay beyond a smaller shape: written cells and bound rows alike, so
    // that rows added later start empty.
    void dropBeyond(int rows, int cols)
    {
        m_boundRows = std::min(m_boundRows, rows - 1);
        for (auto it = m_overrides.begin(); it != m_overrides.end();) {
            if (int(it.key() >> 32) >= rows || int(it.key() & 0xffffffffu) >= cols)
                it = m_overrides.erase(it);
            else
                ++it;
        }
    }

    RecordSet m_rs;
    QHash<quint64, QString> m_overrides;
    QHash<int, Qt::Alignment> m_align;
    QHash<int, bool> m_bold;
    int m_rows = 2;    // as a new grid of the system: one fixed and one data row,
    int m_cols = 2;    // one fixed and one data column
    int m_boundRows = 0;   // data rows still answered from the bound result
};

FlexGrid::FlexGrid(QWidget *parent) : QTableView(parent), m_model(new FlexGridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    QHeaderView *h = horizontalHeader();
    h->setSectionsClickable(false);
    h->setHighlightSections(false);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setMinimumSectionSize(1);

    QHeaderView *v = verticalHeader();
    v->setSectionsClickable(false);
    v->setHighlightSections(false);
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setDefaultSectionSize(fontMetrics().height() + 4);
    v->setMinimumSectionSize(1);
    h->setFixedHeight(v->defaultSectionSize() + 2);
    setColWidth(0, 200);
    afterReset();
}

FlexGrid::~FlexGrid() = default;

int FlexGrid::Rows() const { return m_model->rows(); }
int FlexGrid::Cols() const { return m_model->cols(); }

void FlexGrid::setRows(int rows)
{
    m_model->setShape(rows, Cols());
    afterReset();
}

void FlexGrid::resizeRows(int rows)
{
    const int row = m_row;
    const int col = m_col;
    {
        // Removing the current row moves the view's current index: not a move of the user.
        const bool was = std::exchange(m_silent, true);
        m_model->setRowCount(rows);
        m_silent = was;
    }
    applyWidths();
    moveTo(std::min(row, Rows() - 1), col, false);
}

QRect FlexGrid::cellRect(int row, int col)
{
    if (row < 1 || col < 1 || row >= Rows() || col >= Cols() || isColumnHidden(col - 1) || columnWidth(col - 1) <= 0)
        return {};
    const QModelIndex idx = m_model->index(row - 1, col - 1);
    scrollTo(idx);
    const QRect r = visualRect(idx);
    if (!r.isValid() || !viewport()->rect().intersects(r))
        return {};
    return r.translated(viewport()->mapTo(this, QPoint(0, 0)));
}

void FlexGrid::setCols(int cols)
{
    m_model->setShape(Rows(), cols);
    afterReset();
}

int FlexGrid::Row() const { return m_row; }
int FlexGrid::Col() const { return m_col; }
void FlexGrid::setRow(int row) { moveTo(row, m_col, true); }
void FlexGrid::setCol(int col) { moveTo(m_row, col, true); }

void FlexGrid::moveTo(int row, int col, bool notify)
{
    row = std::clamp(row, 0, Rows() - 1);
    col = std::clamp(col, 0, Cols() - 1);
    const bool changed = row != m_row || col != m_col;
    m_row = row;
    m_col = col;
    {
        const bool was = std::exchange(m_silent, true);
        if (row >= 1 && col >= 1) {
            const QModelIndex idx = m_model->index(row - 1, col - 1);
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else if (row >= 1) {
            // A fixed column made current by code: the row still shows as selected.
            const QModelIndex idx = m_model->index(row - 1, 0);
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            selectionModel()->clear();
        }
        m_silent = was;
    }
    if (changed && notify)
        emit RowColChange();
}

void FlexGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_silent || !current.isValid())
        return;
    const int row = current.row() + 1;
    const int col = current.column() + 1;
    if (row == m_row && col == m_col)
        return;
    m_row = row;
    m_col = col;
    emit RowColChange();
    emit RowColChangeByUser();
}

int FlexGrid::TopRow() const
{
    if (Rows() <= 1)
        return 1;
    const int r = rowAt(0);
    return r < 0 ? 1 : r + 1;
}

QString FlexGrid::TextMatrix(int row, int col) const { return m_model->text(row, col); }
void FlexGrid::setTextMatrix(int row, int col, const QString &text) { m_model->setText(row, col, text); }

int FlexGrid::ColWidth(int col) const
{
    if (col == 0)
        return Twips::fromPixels(verticalHeader()->width());
    return Twips::fromPixels(m_widths.value(col, columnWidth(col - 1)));
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col < 0)
        return;
    const int px = std::max(0, Twips::toPixels(twips));
    m_widths.insert(col, px);
    if (col == 0) {
        verticalHeader()->setFixedWidth(px);
        updateGeometries();
    } else if (col < Cols()) {
        setColumnWidth(col - 1, px);
    }
}

void FlexGrid::applyWidths()
{
    for (auto it = m_widths.constBegin(); it != m_widths.constEnd(); ++it)
        if (it.key() > 0 && it.key() < Cols())
            setColumnWidth(it.key() - 1, it.value());
}

void FlexGrid::setFormatString(const QString &format)
{
    // The part after ";" names the fixed column's row headings; this system never uses it.
    const QStringList parts = format.section(QLatin1Char(';'), 0, 0).split(QLatin1Char('|'));
    if (parts.size() != Cols())
        setCols(int(parts.size()));
    for (int c = 0; c < parts.size(); ++c) {
        QString text = parts.at(c);
        Qt::Alignment a = Qt::AlignLeft;
        if (text.startsWith(QLatin1Char('<'))) { text.remove(0, 1); }
        else if (text.startsWith(QLatin1Char('>'))) { a = Qt::AlignRight; text.remove(0, 1); }
        else if (text.startsWith(QLatin1Char('^'))) { a = Qt::AlignHCenter; text.remove(0, 1); }
        m_model->setAlignment(c, a);
        setTextMatrix(0, c, text);
        if (c > 0 && !text.isEmpty()) {
            // As the system's grids do: a heading makes its column wide enough to read it.
            QFont f = font();
            f.setBold(true);
            setColWidth(c, Twips::fromPixels(QFontMetrics(f).horizontalAdvance(text) + 12));
        }
    }
    viewport()->update();
}

void FlexGrid::setRedraw(bool on)
{
    setUpdatesEnabled(on);
    if (on)
        viewport()->update();
}

void FlexGrid::setHeaderBold(int col, bool bold) { m_model->setBold(col, bold); }

void FlexGrid::bind(const RecordSet &rs) { bind(RecordSet(rs)); }

void FlexGrid::bind(RecordSet &&rs)
{
    m_model->bind(std::move(rs));
    afterReset();
}

void FlexGrid::Clear()
{
    m_model->clear();
    afterReset();
}

// After the model was reset: the widths given stay, and the current cell goes back to the
// first data cell without a change notification, as a freshly filled grid starts there.
void FlexGrid::afterReset()
{
    applyWidths();
    const bool hasData = Rows() > 1 && Cols() > 1;
    moveTo(hasData ? 1 : 0, hasData ? 1 : 0, false);
}

void FlexGrid::keyPressEvent(QKeyEvent *event)
{
    emit keyPressed(event->key(), event->text());
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();   // a choice, never the dialog's default button
        return;
    }
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typed) {
        event->accept();   // no jump to a row by its first letter
        return;
    }
    QTableView::keyPressEvent(event);
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    emit DblClick();
}
