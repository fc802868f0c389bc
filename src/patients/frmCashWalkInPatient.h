#pragma once

#include <QDialog>
#include <QString>
#include <QDate>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Register Cash Patient": a new walk-in (cash) patient for the assessment desk. A save
// stores the patient and closes the window with Accepted; the caller then lists the
// patients of the saved last name.
class frmCashWalkInPatient : public QDialog
{
    Q_OBJECT
public:
    explicit frmCashWalkInPatient(QWidget *parent = nullptr);

    QLineEdit *txtInfo[8] = {};
    QLabel *lblInfo[10] = {};
    QLineEdit *mskBirth = nullptr;
    QComboBox *cboSex = nullptr;
    QPushButton *cmdTown = nullptr;
    QPushButton *cmdCivil = nullptr;
    QPushButton *cmdOption[2] = {};

    QString addressCode() const { return m_addressCode; }
    QString civilStatusCode() const { return m_civilCode; }

    // The birth-date box as sent: its text with blanks trimmed, "/  /" when empty.
    QString birthText() const;
    // Whole calendar years from birth to today; -1 when birth is after today.
    static int ageInYears(const QDate &birth, const QDate &today);
    // Today's date for the age (tests fix it).
    static void setToday(const QDate &today);

    void LookupTown(const QString &text);
    void LookupCivilStatus(const QString &text);
    void Save();
    void Cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void birthEntered();
    QString m_addressCode;
    QString m_civilCode;
};
