#pragma once

#include <QDialog>
#include <QString>

class FlexGrid;
class QLineEdit;
class QPushButton;
class QToolButton;

// A patient chosen in the cash-patient list, for the window that asked for it.
struct CashPatient
{
    QString name;              // "LAST, FIRST MIDDLE" as the list shows it
    QString hospitalNumber;
    QString admissionNumber;   // empty for a walk-in
    QString roomClassId;       // prices the assessment's other revenues
};

// The window that opens the cash-patient list (the assessment window): which kind of
// patient it assesses, and what it does with the patient chosen.
class CashPatientReceiver
{
public:
    virtual ~CashPatientReceiver() = default;
    // The selected patient-type option: 0 in-patient, 1 out-patient, 2 walk-in; -1 none.
    virtual int cashPatientType() const = 0;
    virtual void receiveCashPatient(const CashPatient &patient) = 0;
};

// "Patient List": the in-, out- or walk-in patients the assessment desk may assess, by
// the receiver's patient-type option, matching gCashSearchText. A choice hands the patient
// to the receiver and closes the list; "&Register" leads to the registration of a new
// walk-in patient.
class frmCashWalkIn : public QDialog
{
    Q_OBJECT
public:
    // The list's own result when it closed for "&Register".
    static constexpr int RegisterRequested = 2;

    explicit frmCashWalkIn(CashPatientReceiver *receiver, QWidget *parent = nullptr);

    // Shows the list modally for the receiver, and the registration when the list asks
    // for it, then the list again after a registration: each time a fresh window, until
    // one of them closes without asking for the other.
    static void run(CashPatientReceiver *receiver, QWidget *parent = nullptr);
    // The window shown last by run() (tests drive it while it is open).
    static QDialog *current();

    QLineEdit *txtCash = nullptr;
    QToolButton *cmdSearch = nullptr;
    FlexGrid *MSHFlexCash = nullptr;
    QPushButton *cmdRegister = nullptr;
    QPushButton *Command1 = nullptr;

    // Searches for gCashSearchText with the kind of the receiver's patient type.
    void Search();
    // Chooses the current row of the list.
    void ChooseRow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepareGrid();
    CashPatientReceiver *m_receiver;
};
