#pragma once

#include "components/Component.h"

#include <QDate>
#include <QString>
#include <memory>

class Connection;

// The patient master search (Quintal.clsPatientSearch): confirms admissions and
// out-patient visits and describes them. It reads the hospital's patient, admission,
// out-patient, room, station and doctor tables through the connection it was given,
// every value bound as a parameter.
class clsPatientSearch : public Component
{
    Q_OBJECT
public:
    // A date as the component gives it: the stored text, and the date it holds (invalid
    // when the text holds none).
    // A date of the master file. Its text form is the desk's own ("mm/dd/yyyy", with the
    // time "hh:mm:ss AM/PM" after it when the stored value has one), as a date converted to
    // text reads on the unit's machines.
    struct DateValue
    {
        QString stored;
        QDate date;
        QDateTime dateTime;
        QString text() const;
        bool isValid() const { return date.isValid(); }
    };

    struct AccountT
    {
        QString AccountNumber;
        QString Company;
    };

    struct StationT
    {
        QString StationID;
        QString Description;
    };

    struct RoomT
    {
        QString RoomID;
        QString roomclassid;
        StationT Station;
        // The room's default value: its room code.
        QString text() const { return RoomID; }
    };

    struct DoctorT
    {
        QString DoctorID;
        QString completename;
    };

    // One person of the patient master file.
    class PatientT
    {
    public:
        explicit PatientT(clsPatientSearch *owner = nullptr) : m_owner(owner) {}
        QString HospitalNumber;
        QString LastName;
        QString FirstName;
        QString MiddleName;
        QString Sex;
        QString BirthDate;   // the date as text ("mm/dd/yyyy"), or as stored when it holds none
        QString Age;         // whole years at today's date; empty without a birth date
        AccountT Account;
        // Reads the person with this hospital number; false when there is none (the
        // members are then emptied).
        bool LoadPatient(const QString &hospitalNumber);

    private:
        friend class clsPatientSearch;
        clsPatientSearch *m_owner;
    };

    struct AdmissionT
    {
        explicit AdmissionT(clsPatientSearch *owner) : Patient(owner) {}
        PatientT Patient;
        AccountT Account;
        QString Age;
        QString HospitalNumber;
        QString IDNumber;
        RoomT Room;
        DateValue AdmissionDate;
        DateValue BillingDate;
        DoctorT AttendingDoctor1;
    };

    // An out-patient visit (patient_data..tboutpatient) and its person.
    class OutPatientT
    {
    public:
        explicit OutPatientT(clsPatientSearch *owner) : Patient(owner), m_owner(owner) {}
        // Reads the visit with this admission number belonging to this hospital number;
        // false when there is none. On true AdmissionDate (and the visit's account and
        // first named doctor) describe it; Patient is loaded separately.
        bool OpenOutPatient(const QString &admissionNumber, const QString &hospitalNumber);
        QString IDNumber;
        QString HospitalNumber;
        DateValue AdmissionDate;
        DateValue BillingDate;   // set once the visit's account is closed
        AccountT Account;
        DoctorT Doctor1;   // the first of DoctorID1..DoctorID3 that is filled
        PatientT Patient;

    private:
        clsPatientSearch *m_owner;
    };

    struct PatientClassT
    {
        explicit PatientClassT(clsPatientSearch *owner) : clsOutPatient(owner) {}
        OutPatientT clsOutPatient;
    };

    clsPatientSearch();

    bool InitConnection(std::shared_ptr<Connection> connection, const QString &server)
    {
        m_connection = std::move(connection);
        Q_UNUSED(server);
        return m_connection != nullptr;
    }
    std::shared_ptr<Connection> connection() const { return m_connection; }

    // Confirms an admission: true when it exists, and Admission then describes it. On
    // false Admission keeps the admission last confirmed.
    bool ValidateAdmission(const QString &admissionNumber);
    bool ValidateAdmission(const QString &admissionNumber, const QString &) { return ValidateAdmission(admissionNumber); }

    AdmissionT Admission;
    PatientClassT PatientClass;

    // Whole years between a birth date and a day (empty when the birth date is invalid).
    static QString ageOn(const QDate &birthDate, const QDate &day);
    // Reads a stored date text.
    static DateValue dateValue(const QString &stored);

private:
    Connection &db() const;
    DoctorT readDoctor(const QString &doctorId) const;
    RoomT readRoom(const QString &roomId) const;

    std::shared_ptr<Connection> m_connection;
};
