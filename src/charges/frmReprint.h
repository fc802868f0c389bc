#pragma once

#include <QWidget>
#include <memory>

class FlexGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class clsOutpatientSearch;

// "Reprint Charge Slip": a duplicate of a posted charge slip. The user chooses in- or
// out-patient, types an admission number and presses Enter; the admission is validated
// and its charge lines listed; "Print" (or a double-click) on a line prints every line of
// that line's slip with the charge-slip template. A child window of the main frame.
class frmReprint : public QWidget
{
    Q_OBJECT
public:
    explicit frmReprint(QWidget *parent = nullptr);
    ~frmReprint() override;

    QLabel *lblBanner = nullptr;
    QGroupBox *fraSearch = nullptr;
    QComboBox *cmbPatientCode = nullptr;
    QLineEdit *txtIDNum = nullptr;
    QLineEdit *txtHospNum = nullptr;
    QLineEdit *txtLastName = nullptr;
    QLineEdit *txtFirstName = nullptr;
    QLineEdit *txtMiddleName = nullptr;
    QGroupBox *fraCharges = nullptr;
    FlexGrid *grdTable = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdClose = nullptr;

    // Enter in the admission-number box: validates the admission and lists its charges.
    void LookUpPatient();
    void LoadPatientCharges();
    // "Print": the slip of the grid's current row.
    void PrintChosen();
    void PrintSelectedSlip();
    // Prints the chosen slip as "Print" does, then the unit's second slip form
    // ("\ChargeSlip.rpt" in the program folder, its tables read from the REPORTS database, parameters by name)
    // straight to the printer. No control invokes it.
    void PrintChargeSlipDirect();
    // "LAST, FIRST" of a user by employee identifier; empty when there is no such user.
    QString GetEmployeeName(const QString &employeeId) const;

    // The values the lookup and "Print" set.
    QString mIDNum, mPatientName, mCompany, mRoom, mRefNum, mChargeDate, mEncoder;

    // A stored quantity as the list shows it: as stored (1.5 stays 1.5), empty for 0.
    static QString quantityText(const QString &stored);

protected:
    void changeEvent(QEvent *event) override;

private:
    void forgetPatient();
    void setHeaders();

    std::unique_ptr<clsOutpatientSearch> m_outpatients;
};
