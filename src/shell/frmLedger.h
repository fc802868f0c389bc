#pragma once

#include <QVariantList>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Patient's Ledger": the user chooses the patient type, types an admission number and
// presses Enter to find the patient with the patient picker, which writes the boxes
// below. A child window of the main frame; one instance.
class frmLedger : public QWidget
{
    Q_OBJECT
public:
    explicit frmLedger(QWidget *parent = nullptr);
    ~frmLedger() override;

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
    // Set when the user edits the admission number after a hand-over: the room and the
    // admission date of the earlier patient no longer belong to it.
    bool m_numberTyped = false;
};
