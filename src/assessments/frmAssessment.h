#pragma once

#include "patients/PatientContext.h"
#include "patients/frmCashWalkIn.h"

#include <QDialog>
#include <memory>

class ChargeGridEditor;
class ChargeLookups;
class FlexGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The cash-assessment window: the patient from the cash-patient list, the requesting
// doctor, the charge lines in the charge-line editor (Price in column 4, Quantity in 5),
// their total, and the save under a new assessment number with or without the slip.
// Modal; every opening starts empty.
class frmAssessment : public QDialog, public CashPatientReceiver
{
    Q_OBJECT
public:
    explicit frmAssessment(QWidget *parent = nullptr);
    ~frmAssessment() override;

    // CashPatientReceiver
    int cashPatientType() const override;
    void receiveCashPatient(const CashPatient &patient) override;

    // This window's own patient: its room class prices the lines, its numbers are stored
    // and printed.
    const PatientContext &patient() const { return m_patient; }
    ChargeGridEditor &editor() const { return *m_editor; }
    ChargeLookups &lookups() const { return *m_lookups; }

    QLabel *lblTitle = nullptr;
    QGroupBox *fraName = nullptr;
    QLineEdit *txtSname = nullptr;
    QToolButton *cmdSearch = nullptr;
    QGroupBox *fraType = nullptr;
    QRadioButton *optType[3] = {};
    QGroupBox *fraDoctor = nullptr;
    QLineEdit *txtDoctorID = nullptr;
    QPushButton *cmdDoctor = nullptr;
    QLineEdit *txtDoctor = nullptr;
    QGroupBox *fraExams = nullptr;
    FlexGrid *grdTable = nullptr;
    QLineEdit *txtEntry = nullptr;
    QLineEdit *txtGross = nullptr;
    QLineEdit *txtHospNum = nullptr;
    QLineEdit *txtIDNum = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdClose = nullptr;

    // Opens the cash-patient list for the name box's text; fromEnter puts the focus on
    // the grid afterwards when a patient was chosen.
    void SearchCashPatient(bool fromEnter);
    void DoctorByCode();
    void DoctorByList();

    // Checks the name and the lines, then stores the assessment in one transaction: the
    // number from the counter, every line, and with fillSlip the print buffer and the
    // slip's rows. True when it was stored; number then holds the assessment number.
    bool SaveAssessment(QString &number, bool fillSlip = false);
    void cmdSave_Click();
    void cmdPrint_Click();
    void cmdClose_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void departmentAccepted(int row);
    void storeLines(const QString &number, bool fillSlip);
    QVariantList slipValues(const QString &number) const;

    PatientContext m_patient;
    ChargeGridEditor *m_editor = nullptr;
    std::unique_ptr<ChargeLookups> m_lookups;
    QString m_printError;
};
