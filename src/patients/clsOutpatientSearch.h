#pragma once

#include <QString>

class RecordSet;

// The registered out-patient validation: ValidatePatient confirms the out-patient visit an
// admission number stands for. When exactly one registered visit has the number it is
// taken at once; otherwise the registered out-patient list lets the user pick one. The
// twenty values describe the visit last confirmed.
class clsOutpatientSearch
{
public:
    bool ValidatePatient(const QString &admissionNumber);

    QString IDNumber() const { return m_v[0]; }
    QString HospitalNumber() const { return m_v[1]; }
    QString LastName() const { return m_v[2]; }
    QString FirstName() const { return m_v[3]; }
    QString MiddleName() const { return m_v[4]; }
    QString AccountNum() const { return m_v[5]; }
    QString Company() const { return m_v[6]; }
    QString AdmDate() const { return m_v[7]; }
    QString AdmTime() const { return m_v[8]; }
    QString DcrDate() const { return m_v[9]; }
    QString DcrTime() const { return m_v[10]; }
    QString BillingDate() const { return m_v[11]; }
    QString Sex() const { return m_v[12]; }
    QString BirthDate() const { return m_v[13]; }
    QString Age() const { return m_v[14]; }
    QString HouseStreet() const { return m_v[15]; }
    QString Barangay() const { return m_v[16]; }
    QString Town() const { return m_v[17]; }
    QString Province() const { return m_v[18]; }
    QString CivilStatus() const { return m_v[19]; }

    // "hh:mmAM/PM" on the 12-hour clock, no blank before AM or PM; empty for no time.
    static QString hourText(const QString &stored);

private:
    static RecordSet registered(const QString &admissionNumber);
    void take(const RecordSet &rs);

    QString m_v[20];
};
