#pragma once

#include "PickList.h"

// "Search Cash Patients": picks a walk-in (cash) patient from the walk-ins found by last
// name or cash-patient number, or an out-patient or in-patient by a typed admission number
// that the out-patient validation or the patient master search confirms. "&Add Patient"
// registers a new walk-in. The caller sets PatientRecord (the prompt), shows the list
// modally and reads Valid, ResultCode and PatientType.
class frmCashPatients : public PickList
{
    Q_OBJECT
public:
    explicit frmCashPatients(QWidget *parent = nullptr);

    // The most patients the list holds (its rows were counted in a 16-bit counter).
    static constexpr int kMaxRows = 32767;

    void setPatientRecord(const QString &text);
    QString PatientType() const { return m_patientType; }

    QLabel *lblPatient = nullptr;
    QComboBox *cmbPatientType = nullptr;
    QPushButton *cmdAdd = nullptr;

    void Search() override;
    void Select() override;
    // The walk-in search with the chosen mode and the trimmed search text.
    void SearchWalkIn();
    // Shows walk-in rows (HospNum, LastName, FirstName, MiddleName) in the grid at once.
    void fillWalkIns(const RecordSet &rs);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void resetGrid();

    QString m_patientType;
    int m_validatedType = -1;   // the type whose admission number was confirmed in this showing
};
