#pragma once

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

protected:
    void closeEvent(QCloseEvent *event) override;
};
