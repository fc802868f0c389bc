#pragma once

#include "PatientContext.h"

#include <QVariantList>
#include <QWidget>

class QComboBox;
class PatientHeader;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Patient's Ledger": the user chooses the patient type, types an admission number and
// presses Enter to find the patient with the patient picker, which writes the boxes
// below. A child window of the main frame; one instance.
class frmLedger : public QWidget, public PatientReceiver
{
    Q_OBJECT
public:
    explicit frmLedger(QWidget *parent = nullptr);
    ~frmLedger() override;

    // PatientReceiver: the patient picker answers this window.
    QString patientSearchMode() const override;
    QString patientSearchText() const override;
    void receivePatient(const PatientContext &patient) override;
    QWidget *receiverWindow() override { return this; }
    // This window's own patient, as the last hand-over gave it.
    const PatientContext &patient() const { return m_patient; }

    PatientHeader *header = nullptr;

    QLabel *lblBanner = nullptr;
    QGroupBox *fraSearchPatient = nullptr;
    QComboBox *cmbPatientCode = nullptr;
    QLineEdit *txtIDNum = nullptr;
    QLineEdit *txtHospNum = nullptr;
    QLineEdit *txtLastName = nullptr;
    QLineEdit *txtFirstName = nullptr;
    QLineEdit *txtMiddleName = nullptr;
    QPushButton *cmdView = nullptr;
    QPushButton *cmdClose = nullptr;

    // The eleven values of the ledger template, by position, from the boxes and the last
    // hand-over's room and admission date.
    QVariantList ledgerValues() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdView_Click();
    PatientContext m_patient;
    // Set when the user edits the admission number after a hand-over: the room and the
    // admission date of the earlier patient no longer belong to it.
    bool m_numberTyped = false;
};
