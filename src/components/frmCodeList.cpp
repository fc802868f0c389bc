#include "frmCodeList.h"

#include "OkCancelButtons.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

frmCodeList::frmCodeList(const QString &caption, const RecordSet &rows, const QStringList &columns,
                         const QStringList &headers, const QString &text, QWidget *parent)
    : QDialog(parent), m_rows(rows), m_columns(columns)
{
    setObjectName(QStringLiteral("frmCodeList"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setPlaceholderText(QStringLiteral("Type to narrow the list"));
    txtSearch->installEventFilter(this);
    layout->addWidget(txtSearch);

    lstResults = new QTreeWidget(this);
    lstResults->setObjectName(QStringLiteral("lstResults"));
    lstResults->setRootIsDecorated(false);
    lstResults->setUniformRowHeights(true);
    lstResults->setAllColumnsShowFocus(true);
    lstResults->setHeaderLabels(headers);
    lstResults->header()->setStretchLastSection(true);
    for (qsizetype r = 0; r < m_rows.RecordCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < m_columns.size(); ++c)
            texts << m_rows.value(r, m_columns.at(c)).trimmed();
        // What a typed text is looked for in, one line per column, read once.
        m_haystack << texts.join(QLatin1Char('\n'));
        m_texts << texts;
    }
    layout->addWidget(lstResults);

    addOkCancelButtons(this, layout, cmdOK, cmdCancel, [this] { choose(); });
    connect(lstResults, &QTreeWidget::itemDoubleClicked, this, &frmCodeList::choose);
    connect(txtSearch, &QLineEdit::textChanged, this, &frmCodeList::narrow);

    resize(520, 380);
    txtSearch->setText(text.trimmed());
    narrow();
    for (int c = 0; c < m_columns.size(); ++c)
        lstResults->resizeColumnToContents(c);
}

// The list holds only the matching lines: rebuilding a few hundred lines costs less than
// hiding thousands one by one.
void frmCodeList::narrow()
{
    const QString needle = txtSearch->text().trimmed();
    const int keep = currentRow();
    QList<QTreeWidgetItem *> items;
    QTreeWidgetItem *current = nullptr;
    for (int r = 0; r < m_haystack.size(); ++r) {
        if (!needle.isEmpty() && !m_haystack.at(r).contains(needle, Qt::CaseInsensitive))
            continue;
        auto *item = new QTreeWidgetItem(m_texts.at(r));
        item->setData(0, Qt::UserRole, r);
        if (r == keep)
            current = item;
        items << item;
    }
    lstResults->setUpdatesEnabled(false);
    lstResults->clear();
    lstResults->insertTopLevelItems(0, items);
    lstResults->setUpdatesEnabled(true);
    lstResults->setCurrentItem(current ? current : items.value(0));
}

int frmCodeList::currentRow() const
{
    QTreeWidgetItem *item = lstResults->currentItem();
    if (!item || item->isHidden())
        return -1;
    return item->data(0, Qt::UserRole).toInt();
}

int frmCodeList::visibleCount() const { return lstResults->topLevelItemCount(); }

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
