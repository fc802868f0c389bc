#pragma once

#include "charges/ChargeLookups.h"
#include "patients/PatientContext.h"

#include <QVariantList>
#include <QWidget>
#include <memory>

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
    // This window's own patient, as the last hand-over gave it: its room class prices the
    // lines, its account and station go on the slip.
    const PatientContext &patient() const { return m_patient; }

    // A nursing request taken over: its patient (the requesting doctor in place of the
    // admitting one, whose box is emptied), and its exam lines into the grid, each result
    // row one line with its columns from column 1 on. The request is remembered in
    // patient().requestNumber.
    void takeRequest(const PatientContext &patient, const QString &requestingDoctorCode,
                     const QString &requestingDoctorName, const RecordSet &examLines);

    // True when another line holds the current line's department and this code.
    bool Check_Code(QString &code) const;
    // Stores every line under a new charge-slip number, all or nothing, and reads the
    // slip's rows inside the same transaction. True when the lines were stored.
    bool SaveCharges();
    // "Save/Print".
    void cmdPrint_Click();

    // Operations the desk does not reach today.
    void ConfirmClose();
    void SearchAdmittingDoctor();
    void SetPatientTypeByIndex(int index);
    void GridEntryKey(int &key);
    bool LookupSupply(QString &code) { return m_lookups->LookupSupply(code); }
    bool IsUniqueSupply(const QString &department, const QString &code, int row) const
    {
        return m_lookups->IsUniqueSupply(department, code, row);
    }
    void ExpandPackage(const QString &slipNumber, const QString &packageCode);

    ChargeGridEditor *editor() const { return m_editor; }
    ChargeLookups &lookups() { return *m_lookups; }

    // The counter of charge slips and the statement that empties the print buffer.
    static QString counterTable() { return QStringLiteral("Clinical_Area..tbEarCareChargeSlip"); }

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
    FlexGrid *grdTable = nullptr;
    QLineEdit *txtEntry = nullptr;
    QGroupBox *Frame4 = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *Command1 = nullptr;
    QGroupBox *fraDepartmentCode = nullptr;
    QGroupBox *fraMessage = nullptr;
    QLabel *lblMessage = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void requestingDoctorButton();
    void requestingDoctorEnter();
    bool checkLines();
    QVariantList reportValues(const QString &slip) const;
    bool storeLines(const QString &slip);

    PatientContext m_patient;
    ChargeGridEditor *m_editor = nullptr;
    std::unique_ptr<ChargeLookups> m_lookups;
    bool m_activationHooked = false;
    QString m_printError;   // why the slip of the last save could not be read, if it could not
};
