#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class FlexGrid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The generic pick list: a modal dialog showing the rows of one statement, narrowed as the
// user types, handing back the code (column 2) of the chosen row. Either filled from the
// database through Query, whose "##" marks where the search text goes, or filled by the
// caller through the grid's cells with DisableSearch set.
//
// One instance for the whole run: closing hides it and keeps its fields, so the settings
// of one caller stay until the next caller overwrites them.
class frmSearch : public QDialog
{
    Q_OBJECT
public:
    static frmSearch &instance();

    // Caller's side.
    QString SearchCaption;
    QString Query;            // statement template; "##" is where Criteria travels, bound
    QString Criteria;
    bool DisableSearch = false;
    QString ResultCode;       // column 2 of the chosen row
    bool Valid = false;       // true when closed by choosing a row

    // Loads the dialog (caption, list, current row, widths) and shows it modally.
    // Returns Valid.
    bool showModal();

    // Test seam: when set, called once the dialog is up inside its modal loop; a dialog the
    // hook leaves open is cancelled when it returns.
    static std::function<void(frmSearch *)> modalHook;

    // The statement actually sent for a template: "##" (or "'##'") becomes "?" and the
    // number of places is returned through places.
    static QString boundStatement(const QString &query, int *places);

    QLabel *lblTitle = nullptr;
    QLabel *lblSTitle = nullptr;
    QLabel *lblHospital = nullptr;
    QLineEdit *txtSearchStr = nullptr;
    QCheckBox *chkAutoSearch = nullptr;
    QGroupBox *fraRecords = nullptr;
    FlexGrid *grdDispWindow = nullptr;
    QLabel *lblHelpTip = nullptr;
    QLabel *imgSearch = nullptr;     // the two pictures: no part in the behaviour
    QLabel *imgHelpTip = nullptr;
    QPushButton *cmdSelect = nullptr;
    QPushButton *cmdCancel = nullptr;

    bool typedFlag() const { return m_typed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    frmSearch();
    void load();
    void requery();
    void chooseCurrent();
    void focusStart();
    void gridRowColChange();
    void searchTextChanged(const QString &text);

    bool m_typed = false;
};
