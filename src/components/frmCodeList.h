#pragma once

#include "platform/db/RecordSet.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QTreeWidget;
class QPushButton;

// The code-search component's pick list: a search box over a list that narrows as the
// user types (any column containing the text). Enter or a double-click chooses the
// current row.
class frmCodeList : public QDialog
{
    Q_OBJECT
public:
    // Shows the columns named in `columns` (headers in `headers`) of `rows`.
    frmCodeList(const QString &caption, const RecordSet &rows, const QStringList &columns,
                const QStringList &headers, const QString &text, QWidget *parent = nullptr);

    QLineEdit *txtSearch = nullptr;
    QTreeWidget *lstResults = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The record-set row of the current list line; -1 when none.
    int currentRow() const;
    // Number of lines the list shows now.
    int visibleCount() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void narrow();
    void choose();
    RecordSet m_rows;
    QStringList m_columns;
    QList<QStringList> m_texts;   // per row: the texts its line shows
    QStringList m_haystack;       // per row: those texts, one line each
};
