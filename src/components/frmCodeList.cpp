#include "frmCodeList.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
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
        auto *item = new QTreeWidgetItem(lstResults);
        for (int c = 0; c < m_columns.size(); ++c)
            item->setText(c, m_rows.value(r, m_columns.at(c)).trimmed());
        item->setData(0, Qt::UserRole, int(r));
    }
    for (int c = 0; c < m_columns.size(); ++c)
        lstResults->resizeColumnToContents(c);
    layout->addWidget(lstResults);

    auto *buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    cmdOK->setDefault(true);
    cmdCancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmCodeList::choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lstResults, &QTreeWidget::itemDoubleClicked, this, &frmCodeList::choose);
    connect(txtSearch, &QLineEdit::textChanged, this, &frmCodeList::narrow);

    resize(520, 380);
    txtSearch->setText(text.trimmed());
    narrow();
}

void frmCodeList::narrow()
{
    const QString needle = txtSearch->text().trimmed();
    QTreeWidgetItem *first = nullptr;
    for (int i = 0; i < lstResults->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lstResults->topLevelItem(i);
        bool match = needle.isEmpty();
        for (int c = 0; !match && c < m_columns.size(); ++c)
            match = item->text(c).contains(needle, Qt::CaseInsensitive);
        item->setHidden(!match);
        if (match && !first)
            first = item;
    }
    QTreeWidgetItem *current = lstResults->currentItem();
    if (!current || current->isHidden())
        lstResults->setCurrentItem(first);
}

int frmCodeList::currentRow() const
{
    QTreeWidgetItem *item = lstResults->currentItem();
    if (!item || item->isHidden())
        return -1;
    return item->data(0, Qt::UserRole).toInt();
}

int frmCodeList::visibleCount() const
{
    int n = 0;
    for (int i = 0; i < lstResults->topLevelItemCount(); ++i)
        n += lstResults->topLevelItem(i)->isHidden() ? 0 : 1;
    return n;
}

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
