#pragma once

#include "patients/PatientContext.h"

#include <QWidget>

class FlexGrid;
class PatientHeader;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "List of Charges": the charges posted for one admission. The patient is found with the
// patient picker (Enter in txtLastName), which writes the patient header boxes below and
// empties the list. A child window of the main frame; one instance.
class frmListCharges : public QWidget, public PatientReceiver
{
    Q_OBJECT
public:
    explicit frmListCharges(QWidget *parent = nullptr);
    ~frmListCharges() override;

    // PatientReceiver: the patient picker answers this window.
    QString patientSearchMode() const override;
    QString patientSearchText() const override;
    void receivePatient(const PatientContext &patient) override;
    QWidget *receiverWindow() override { return this; }
    // This window's own patient, as the last hand-over gave it.
    const PatientContext &patient() const { return m_patient; }

    // Fills the list with the charges of the hospital and admission numbers in the header.
    void Get_Charges();
    // Cancels the current line: its remaining amount checked, the question, the reversal
    // (one transaction that reads the remaining amount again). True when it was reversed.
    bool cancelCharge();
    // Cancels the current line and, once it is reversed, reads the list again.
    void cancelAndRelist();
    // Prints the current line's charge slip again.
    void reprintChargeSlip();

    // Messages of the cancellation.
    static QString zeroMessage() { return QStringLiteral("Can't Cancel this Charges. The Total Amount is already Zero!"); }
    static QString questionMessage() { return QStringLiteral("Are you sure you want to Cancel this Charge?"); }
    static QString notFoundMessage()
    {
        return QStringLiteral("This charge line was not found as it is listed; it may have been changed at another desk. "
                              "Nothing was cancelled; list the charges again.");
    }

    PatientHeader *header = nullptr;

    // Frame "Patient Type": index 0 "In Patient", index 1 "Out Patient".
    QGroupBox *fraPatientType = nullptr;
    QRadioButton *Option1[2] = {nullptr, nullptr};
    // Frame "Patient Name".
    QGroupBox *fraPatientName = nullptr;
    QLineEdit *txtLastName = nullptr;
    QLineEdit *txtFirstName = nullptr;
    QLineEdit *txtMiddleName = nullptr;
    QLineEdit *txtSex = nullptr;
    QLineEdit *txtDob = nullptr;
    QLineEdit *txtAge = nullptr;
    // Frame "Hospital Info".
    QGroupBox *fraHospitalInfo = nullptr;
    QLineEdit *txtPno = nullptr;
    QLineEdit *txtId = nullptr;
    QLineEdit *txtDateAdmitted = nullptr;
    QLineEdit *txtRoom = nullptr;
    QLineEdit *txtDoctor = nullptr;
    QLineEdit *txtDoctorID = nullptr;
    // Buttons: listing, and index 0 "Re-print ChargeSlip", index 1 "Cancel Charges".
    QPushButton *cmdList = nullptr;
    QPushButton *cmdOption[2] = {nullptr, nullptr};
    // The list and the message over it.
    QGroupBox *fraList = nullptr;
    FlexGrid *mshflexList = nullptr;
    QLineEdit *txtMessage = nullptr;

private:
    // The current row when it is a listed charge line (the list may have been emptied by
    // choosing another patient); -1 otherwise.
    int listedRow() const;
    void reverseLine(const QStringList &line);
    // gPatientType follows the selected patient-type button ("I" or "O").
    void setPatientTypeFromOptions();
    PatientContext m_patient;
    // The rows of the last listing, until a hand-over empties the list.
    int m_listedRows = 0;
};
