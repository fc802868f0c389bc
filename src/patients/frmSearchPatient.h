#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QTimer;
class PatientReceiver;
struct PatientContext;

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

    // Shows the single picker in the main frame for the window that asks (loading it on
    // first use, and again when another window asks). Without an asking window, the
    // window that the search mode names asks.
    static frmSearchPatient *open(PatientReceiver *asker = nullptr);
    // The window the picker answers; nullptr when it has closed.
    PatientReceiver *asker() const;

    QLabel *Label1 = nullptr;
    QLineEdit *txtLastName = nullptr;
    QPushButton *cmdSearch = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QRadioButton *optPatientType[2] = {nullptr, nullptr};
    QTimer *Timer1 = nullptr;

    // The hand-over: each works from gSelHospNum, gSelIdNum and gPatientType, sets the
    // session's patient variables as the path says, hands the patient to the window it
    // names (the one that asked, when it asked) and closes the picker.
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
    void setAsker(PatientReceiver *asker, bool alreadyLoaded);
    void handOver(const QString &mode, const std::function<std::optional<PatientContext>()> &build);
    void onHeaderClicked(int column);

    PatientReceiver *m_asker = nullptr;
    QPointer<QWidget> m_askerWindow;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;   // the first click sorts ascending
};
