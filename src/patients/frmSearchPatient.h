#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QTimer;

// "Patient List": the admitted in-patients or out-patients matching a search text, for
// the window that asked (gSearchMode "Post", "List" or "Ledger"), of the patient type
// gPatientType ("I" or "O"). Choosing a row hands the patient over to the asking window
// and closes the picker. One instance, a child window of the main frame.
class frmSearchPatient : public QWidget
{
    Q_OBJECT
public:
    explicit frmSearchPatient(QWidget *parent = nullptr);
    ~frmSearchPatient() override;

    // Shows the single picker in the main frame (loading it on first use).
    static frmSearchPatient *open();

    QLabel *Label1 = nullptr;
    QLineEdit *txtLastName = nullptr;
    QPushButton *cmdSearch = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QRadioButton *optPatientType[2] = {nullptr, nullptr};
    QTimer *Timer1 = nullptr;

    // The hand-over: each works from gSelHospNum, gSelIdNum and gPatientType, writes the
    // asking window's patient boxes and the patient context, and closes the picker.
    void LoadPatientToPostCharges();
    void LoadPatientToListCharges();
    void LoadPatientToLedger();

    // Empties the list and fills it again from the posting window's last-name box.
    void RefillPostList();
    // Raises the module flags for 0, 1 and 2 (1 also names the module "XR").
    void SetModuleFlags(int module);

    // Empties the list and fills it from the picker's own search box.
    void Search();
    // Chooses the highlighted row, as a double-click does.
    void ChooseRow();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadSteps();
    void addColumns();
    // Adds the rows that the patient search returns for the text (nothing for a patient
    // type other than "I" or "O").
    void fillList(const QString &searchText);
    void rememberRow(QTreeWidgetItem *item);
    void onHeaderClicked(int column);

    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;   // the first click sorts ascending
};
