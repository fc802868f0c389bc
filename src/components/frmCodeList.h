#pragma once

#include "platform/db/RecordSet.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class CodeListModel;
class QLineEdit;
class QTreeView;
class QPushButton;

// The code-search component's pick list: a search box over a list that narrows as the
// user types (any shown column containing the text, letter case aside). Enter or a
// double-click chooses the current line; Escape cancels.
//
// The entries are read once, before the list opens; each keystroke narrows in memory over
// one folded text per entry (only over the lines already shown when the text grows), and
// the list shows the lines through a model: no widget item is made per line.
class frmCodeList : public QDialog
{
    Q_OBJECT
public:
    // Shows the columns named in `columns` (headers in `headers`) of `rows`.
    frmCodeList(const QString &caption, const RecordSet &rows, const QStringList &columns,
                const QStringList &headers, const QString &text, QWidget *parent = nullptr);

    QLineEdit *txtSearch = nullptr;
    QTreeView *lstResults = nullptr;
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
    std::vector<qsizetype> matching(const QString &needle) const;
    void choose();
    RecordSet m_rows;
    CodeListModel *m_model = nullptr;
    QString m_folded;              // every row's shown texts, case-folded, a line per column
    std::vector<qsizetype> m_starts;   // where each row's text starts in m_folded (one more at the end)
    QString m_lastNeedle;          // the folded text the list shows now
};
