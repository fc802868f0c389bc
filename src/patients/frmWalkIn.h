#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Walk-in Patient Entry": registers a new walk-in (cash) patient with name, sex, birth
// date, age, civil status and address, and closes. Shown modally; takes nothing and
// hands nothing back.
class frmWalkIn : public QDialog
{
    Q_OBJECT
public:
    explicit frmWalkIn(QWidget *parent = nullptr);

    QLineEdit *txtSname = nullptr;
    QLineEdit *txtFname = nullptr;
    QLineEdit *txtMname = nullptr;
    QLineEdit *txtBirth = nullptr;
    QLineEdit *txtAge = nullptr;
    QLineEdit *txtHouse = nullptr;
    QLineEdit *txtBarangay = nullptr;
    QLineEdit *txtTown = nullptr;
    QLineEdit *txtZipCode = nullptr;
    QRadioButton *optSex[2] = {};
    QRadioButton *optCivil[6] = {};
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClose = nullptr;
    QPushButton *cmdAddress = nullptr;

    // The address lookup with a search text; a choice fills the town and the address code.
    void AddressLookup(const QString &text);
    // "&Save": stores the patient and closes (refused without any name).
    void Save();

private:
    void store();

    bool m_saving = false;
};
