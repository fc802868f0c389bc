#pragma once

#include <QDialog>
#include <functional>

class FlexGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordSet;

// The pattern the unit's pick lists share: a search type, a search box, a grid of
// matches in the frame "Patient List", "&Select" and a close button. A caller shows the
// list modally and then reads Valid and the chosen number. The list answers "chosen" only
// for a real choice: a filled data row, never the header row or an empty list.
class PickList : public QDialog
{
    Q_OBJECT
public:
    explicit PickList(QWidget *parent = nullptr);

    bool Valid() const { return m_valid; }
    QString ResultCode() const { return m_resultCode; }

    QLabel *lblTitle = nullptr;
    QComboBox *cmbSearch = nullptr;
    QLabel *lblSearch = nullptr;
    QLineEdit *txtSearch = nullptr;
    QGroupBox *fraList = nullptr;
    FlexGrid *grdTable = nullptr;
    QPushButton *cmdSelect = nullptr;
    QPushButton *cmdClose = nullptr;

    // Runs the list's search with the search box's text.
    virtual void Search() = 0;
    // "&Select": takes the choice and closes the list when there is one.
    virtual void Select() = 0;

protected:
    // Keys of the search box: typed letters in upper case when asked, Enter searches, the
    // Down arrow moves to the grid's first row when asked.
    void searchBoxKeys(bool upperCase, bool downToGrid);
    // A double-click, and Enter when asked, on the grid act as "&Select" while it is enabled.
    void gridChooses(bool enterToo, bool onlyWhileEnabled);
    // True when the grid's current row is a data row whose column is filled.
    bool rowChosen(int col) const;
    // Shows rows in the grid with these columns by name; the widths (twips, from column 0)
    // and headers (from column 1) then give the layout. An empty set leaves the header and
    // one empty row. At most maxRows rows are shown when it is given.
    void showRows(const RecordSet &rs, const QStringList &columns, const QList<int> &widths,
                  const QStringList &headers, const std::function<QString(const QString &, const QString &)> &form = {},
                  qsizetype maxRows = -1);
    void choose(const QString &code);

    bool m_valid = false;
    QString m_resultCode;
};
