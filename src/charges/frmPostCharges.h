#pragma once

#include "patients/PatientContext.h"

#include <QWidget>

class ChargeGridEditor;
class FlexGrid;
class PatientHeader;
class RecordSet;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Post Charges": posts the unit's charges against one admitted patient. The patient is
// found with the patient picker (Enter in txtLastName), which writes the patient header
// boxes below. A child window of the main frame; one instance.
class frmPostCharges : public QWidget, public PatientReceiver
{
    Q_OBJECT
public:
    explicit frmPostCharges(QWidget *parent = nullptr);
    ~frmPostCharges() override;

    // PatientReceiver: the patient picker answers this window.
    QString patientSearchMode() const override;
    QString patientSearchText() const override;
    void receivePatient(const PatientContext &patient) override;
    QWidget *receiverWindow() override { return this; }
    // This window's own patient, as the last hand-over gave it.
    const PatientContext &patient() const { return m_patient; }

    // A nursing request taken over: its patient (the requesting doctor in place of the
    // admitting one, whose box is emptied), and its exam lines into the grid, each result
    // row one line with its columns from column 1 on. The request is remembered in
    // patient().requestNumber.
    void takeRequest(const PatientContext &patient, const QString &requestingDoctorCode,
                     const QString &requestingDoctorName, const RecordSet &examLines);
    ChargeGridEditor *editor() const { return m_editor; }

    FlexGrid *grdTable = nullptr;
    QLineEdit *txtEntry = nullptr;

    PatientHeader *header = nullptr;

    // Frame "Patient Name".
    QGroupBox *fraPatientName = nullptr;
    QLineEdit *txtLastName = nullptr;
    QLineEdit *txtFirstName = nullptr;
    QLineEdit *txtMiddleName = nullptr;
    QLineEdit *txtDob = nullptr;
    QLineEdit *txtSex = nullptr;
    QLineEdit *txtAge = nullptr;
    // Frame "Hospital Info".
    QGroupBox *fraHospitalInfo = nullptr;
    QLineEdit *txtId = nullptr;
    QLineEdit *txtPno = nullptr;
    QLineEdit *txtRoom = nullptr;
    QLineEdit *txtDateAdmitted = nullptr;
    QLineEdit *txtDoctor = nullptr;
    QLineEdit *txtDoctorID = nullptr;
    // Requesting doctor.
    QLineEdit *txtDocID = nullptr;
    QPushButton *Command2 = nullptr;
    QLineEdit *txtRequestingDoc = nullptr;
    QLineEdit *txtTAmount = nullptr;
    // The charge lines' frame (the grid lives here) and the buttons' frame.
    QGroupBox *Frame2 = nullptr;
    QGroupBox *Frame4 = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *Command1 = nullptr;
    QGroupBox *fraDepartmentCode = nullptr;
    QGroupBox *fraMessage = nullptr;
    QLabel *lblMessage = nullptr;

private:
    ChargeGridEditor *m_editor = nullptr;
    PatientContext m_patient;
};
