#include "frmCodeList.h"

#include "OkCancelButtons.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStringMatcher>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

// The lines the list shows: the record-set rows that match, in record-set order, each
// read from the record set only when the view paints it.
class CodeListModel : public QAbstractTableModel
{
public:
    CodeListModel(const RecordSet &rows, const QStringList &columns, const QStringList &headers, QObject *parent)
        : QAbstractTableModel(parent), m_rows(rows), m_headers(headers)
    {
        for (const QString &name : columns)
            m_columns.push_back(m_rows.columnIndex(name));
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_shown.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return text(m_shown[size_t(index.row())], index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_headers.value(section);
        return {};
    }

    // The text a row shows in a column (a column the rows lack shows empty).
    QString text(qsizetype row, int column) const { return m_rows.value(row, m_columns[size_t(column)]).trimmed(); }
    qsizetype recordCount() const { return m_rows.RecordCount(); }
    int shownColumns() const { return int(m_columns.size()); }

    const std::vector<qsizetype> &shown() const { return m_shown; }
    void show(std::vector<qsizetype> rows)
    {
        beginResetModel();
        m_shown = std::move(rows);
        endResetModel();
    }

private:
    RecordSet m_rows;
    QStringList m_headers;
    std::vector<int> m_columns;
    std::vector<qsizetype> m_shown;
};

frmCodeList::frmCodeList(const QString &caption, const RecordSet &rows, const QStringList &columns,
                         const QStringList &headers, const QString &text, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCodeList"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setPlaceholderText(QStringLiteral("Type to narrow the list"));
    txtSearch->installEventFilter(this);
    layout->addWidget(txtSearch);

    m_model = new CodeListModel(rows, columns, headers, this);
    // What a typed text is looked for in, folded once: a row's texts, one line per column.
    // The row with the longest text of each column, on the way, to size the columns by.
    std::vector<qsizetype> widest(size_t(m_model->shownColumns()), -1), longest(widest.size(), -1);
    m_starts.reserve(size_t(m_model->recordCount()) + 1);
    for (qsizetype r = 0; r < m_model->recordCount(); ++r) {
        m_starts.push_back(m_folded.size());
        for (int c = 0; c < m_model->shownColumns(); ++c) {
            if (c > 0)
                m_folded += QLatin1Char('\n');
            const QString text = m_model->text(r, c);
            m_folded += text.toCaseFolded();
            if (text.size() > longest[size_t(c)]) {
                longest[size_t(c)] = text.size();
                widest[size_t(c)] = r;
            }
        }
    }
    m_starts.push_back(m_folded.size());

    lstResults = new QTreeView(this);
    lstResults->setObjectName(QStringLiteral("lstResults"));
    lstResults->setRootIsDecorated(false);
    lstResults->setItemsExpandable(false);
    lstResults->setUniformRowHeights(true);
    lstResults->setAllColumnsShowFocus(true);
    lstResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstResults->setSelectionMode(QAbstractItemView::SingleSelection);
    lstResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstResults->setModel(m_model);
    lstResults->header()->setStretchLastSection(true);
    layout->addWidget(lstResults);

    addOkCancelButtons(this, layout, cmdOK, cmdCancel, [this] { choose(); });
    connect(lstResults, &QTreeView::doubleClicked, this, &frmCodeList::choose);
    connect(txtSearch, &QLineEdit::textChanged, this, &frmCodeList::narrow);

    resize(520, 380);
    // Each column as wide as its longest text, measured on those few rows alone (sizing
    // over thousands of lines would cost more than the whole narrowing).
    std::sort(widest.begin(), widest.end());
    widest.erase(std::unique(widest.begin(), widest.end()), widest.end());
    widest.erase(std::remove(widest.begin(), widest.end(), qsizetype(-1)), widest.end());
    m_model->show(std::move(widest));
    for (int c = 0; c < m_model->shownColumns(); ++c)
        lstResults->resizeColumnToContents(c);
    // Every row to begin with, as for an empty text; the text given narrows from there.
    m_model->show(matching(QString()));
    txtSearch->setText(text.trimmed());
    narrow();
}

// Shows the rows matching the typed text (letter case aside), keeping the current line.
void frmCodeList::narrow()
{
    const QString needle = txtSearch->text().trimmed().toCaseFolded();
    const qsizetype keep = currentRow();
    if (needle != m_lastNeedle) {
        m_model->show(matching(needle));
        m_lastNeedle = needle;
    }

    // The current line stays when it still matches, else the first line is current.
    const std::vector<qsizetype> &shown = m_model->shown();
    if (shown.empty())
        return;
    auto found = std::lower_bound(shown.begin(), shown.end(), keep);
    const int line = found != shown.end() && *found == keep ? int(found - shown.begin()) : 0;
    const QModelIndex current = m_model->index(line, 0);
    if (current != lstResults->currentIndex())
        lstResults->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lstResults->scrollTo(current);
}

// The rows whose texts hold the folded text, in record-set order. When the text only
// grew (a letter typed at either end or inside it), every row it matches is shown
// already, so only those are looked at; otherwise (or when every row is shown) every row
// is, in one pass over the folded texts.
std::vector<qsizetype> frmCodeList::matching(const QString &needle) const
{
    std::vector<qsizetype> rows;
    if (needle.isEmpty()) {
        rows.resize(size_t(m_model->recordCount()));
        for (size_t r = 0; r < rows.size(); ++r)
            rows[r] = qsizetype(r);
        return rows;
    }
    const QStringMatcher matcher(needle, Qt::CaseSensitive);
    const std::vector<qsizetype> &shown = m_model->shown();
    const QStringView all(m_folded);
    if (needle.contains(m_lastNeedle) && qsizetype(shown.size()) < m_model->recordCount()) {
        for (qsizetype r : shown) {
            const qsizetype begin = m_starts[size_t(r)];
            if (matcher.indexIn(all.sliced(begin, m_starts[size_t(r) + 1] - begin)) >= 0)
                rows.push_back(r);
        }
        return rows;
    }
    // One character (the first key typed) is looked for as such, which runs much faster
    // than a pattern search with nothing to skip by.
    auto next = [&](qsizetype from) {
        return needle.size() == 1 ? all.indexOf(needle.front(), from) : matcher.indexIn(all, from);
    };
    qsizetype at = 0;
    auto row = m_starts.begin();
    while ((at = next(at)) >= 0) {
        row = std::upper_bound(row, m_starts.end(), at) - 1;
        const qsizetype end = *(row + 1);
        if (at + needle.size() <= end) {   // wholly inside one row's text
            rows.push_back(qsizetype(row - m_starts.begin()));
            at = end;
        } else {
            ++at;
        }
    }
    return rows;
}

int frmCodeList::currentRow() const
{
    const QModelIndex current = lstResults->currentIndex();
    if (!current.isValid() || size_t(current.row()) >= m_model->shown().size())
        return -1;
    return int(m_model->shown()[size_t(current.row())]);
}

int frmCodeList::visibleCount() const { return int(m_model->shown().size()); }

void frmCodeList::choose()
{
    if (currentRow() >= 0)
        accept();
}

bool frmCodeList::eventFilter(QObject *watched, QEvent *event)
{
    // Up and Down in the search box move through the list.
    if (watched == txtSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            QCoreApplication::sendEvent(lstResults, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
