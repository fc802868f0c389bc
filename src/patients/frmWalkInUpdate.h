#pragma once

#include <QDialog>

class DatePicker;
class FlexGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Update Walk-In File": finds a walk-in patient's record by last name or hospital number
// on the search page and corrects it on the edit page. Shown modally; takes nothing and
// hands nothing back.
class frmWalkInUpdate : public QDialog
{
    Q_OBJECT
public:
    explicit frmWalkInUpdate(QWidget *parent = nullptr);

    QTabWidget *ssWalkIn = nullptr;
    QComboBox *cmbSearchBy = nullptr;
    QLineEdit *txtSearch = nullptr;
    FlexGrid *grdTable = nullptr;
    QPushButton *cmdEdit = nullptr;

    QLineEdit *txtHospNum = nullptr;
    QLineEdit *txtLastName = nullptr;
    QLineEdit *txtFirstName = nullptr;
    QLineEdit *txtMiddleName = nullptr;
    DatePicker *dtpBirthDate = nullptr;
    QLineEdit *txtAge = nullptr;
    QComboBox *cmbSex = nullptr;
    QComboBox *cmbCivil = nullptr;
    QLineEdit *txtAddress1 = nullptr;
    QLineEdit *txtAddress2 = nullptr;
    QLineEdit *txtZipCode = nullptr;
    QPushButton *cmdZipCode = nullptr;
    QLineEdit *txtAddress3 = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClose = nullptr;

    // The list search with the chosen mode and the search text as typed.
    void SearchList();
    // "&Edit": loads the grid's current patient and shows the edit page.
    void EditChosen();
    // Reads one record into the edit page; false (and nothing filled) when there is none.
    bool LoadWalkIn(const QString &hospitalNumber);
    void Save();
    void ClearWalkInFields();
    void AddressLookup(const QString &text);
    // The age rule when the birth-date picker is left.
    void CheckAge();

    // Whole calendar years from a birth date to a day (the birthday counted only once come).
    static int wholeYears(const QDate &birth, const QDate &day);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void focusSearch();

    QString m_loaded;      // the hospital number whose record the edit page holds
    QString m_storedSex;   // the record's sex and civil status as read, sent back unchanged
    QString m_storedCivil; // when the lists show no choice for them
};
