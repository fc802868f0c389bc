#pragma once

#include "PickList.h"

class QCheckBox;

// "Registered Outpatients": the registered out-patient visits found by last name or
// admission number, current registrations only or all. Opened by the out-patient
// validation, which sets PatientRecord (the first search text), shows it modally and
// reads Valid and ResultCode (the chosen admission number).
class frmRegisteredOPD : public PickList
{
    Q_OBJECT
public:
    explicit frmRegisteredOPD(QWidget *parent = nullptr);

    QCheckBox *chkCurrent = nullptr;

    // The search text the list opens with; the search runs when the list is shown.
    void setPatientRecord(const QString &text) { m_patientRecord = text; }
    void setPatientType(const QString &) {}
    // Opens the list searching by admission number (for a number the validation was given).
    void searchByAdmission();

    void Search() override;
    void Select() override;
    // Forms and sends the search from its three values.
    RecordSet spOutpatient(const QString &current, const QString &searchType, const QString &criteria) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_patientRecord;
    bool m_loaded = false;
};
