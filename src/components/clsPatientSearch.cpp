/*
 * Reads admissions, out-patient visits and the people behind them from the database into nested
 * records. ValidateAdmission collects the admission row, the person, the room and the doctor, and
 * replaces Admission only once all of them are read; OpenOutPatient fills its own object directly.
 * The nested records reach the connection and the shared readers through their owner pointer, so a
 * connection must be set before any lookup. Dates keep their stored text beside the parsed value.
 */
#include "clsPatientSearch.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/text/ValueRules.h"

#include <stdexcept>

namespace {
// "LAST, FIRST MIDDLE" without the blanks the parts carry at their ends.
QString completeName(const QString &last, const QString &first, const QString &middle)
{
    // The outer trim drops the joining blank when a given name is missing: "CRUZ ", " ANA" and ""
    // give "CRUZ, ANA". Without a last name there is no comma, and three blank parts give an empty
    // text.
    QString name = last.trimmed();
    const QString given = (first.trimmed() + QLatin1Char(' ') + middle.trimmed()).trimmed();
    if (!given.isEmpty())
        name += (name.isEmpty() ? QString() : QStringLiteral(", ")) + given;
    return name;
}
} // namespace

clsPatientSearch::clsPatientSearch()
    : Component(QStringLiteral("Quintal.clsPatientSearch")), Admission(this), PatientClass(this)
{
}

Connection &clsPatientSearch::db() const
{
    if (!m_connection)
        throw std::runtime_error("The patient master search has no connection.");
    return *m_connection;
}

// Counts completed years: born 15 March 2000, the age is 23 on 14 March 2024 and 24 a day later.
// An invalid date gives an empty text, and a birth date after the day gives 0.
QString clsPatientSearch::ageOn(const QDate &birthDate, const QDate &day)
{
    if (!birthDate.isValid() || !day.isValid())
        return {};
    int years = day.year() - birthDate.year();
    if (day.month() < birthDate.month() || (day.month() == birthDate.month() && day.day() < birthDate.day()))
        --years;
    return QString::number(qMax(0, years));
}

// A blank value is not parsed, which leaves the date invalid; text() then returns the stored text
// unchanged.
clsPatientSearch::DateValue clsPatientSearch::dateValue(const QString &stored)
{
    DateValue v;
    v.stored = stored;
    if (!stored.trimmed().isEmpty()) {
        v.dateTime = ValueRules::toDateTime(stored);
        v.date = v.dateTime.date();
    }
    return v;
}

QString clsPatientSearch::DateValue::text() const
{
    if (!dateTime.isValid())
        return stored;
    // Midnight is taken to mean a date without a time, so a value stored at exactly 00:00 shows
    // only its date.
    if (dateTime.time() == QTime(0, 0))
        return ValueRules::formatDate(date);
    return ValueRules::formatDateTime(dateTime);
}

// The ID is kept even when it is blank or has no doctor row; only the name then stays empty.
clsPatientSearch::DoctorT clsPatientSearch::readDoctor(const QString &doctorId) const
{
    DoctorT doctor;
    doctor.DoctorID = doctorId;
    if (doctorId.trimmed().isEmpty())
        return doctor;
    const RecordSet rs = db().execute(QStringLiteral(
        "SELECT LastName, FirstName, MiddleName FROM build_file..tbCoDoctor WHERE DoctorID = ?"), {doctorId});
    if (rs.RecordCount() > 0)
        doctor.completename = completeName(rs.value(0, 0), rs.value(0, 1), rs.value(0, 2));
    return doctor;
}

clsPatientSearch::RoomT clsPatientSearch::readRoom(const QString &roomId) const
{
    RoomT room;
    room.RoomID = roomId;
    if (roomId.isEmpty())
        return room;
    // The left join keeps a room whose station is missing, so its class is still read.
    const RecordSet rs = db().execute(QStringLiteral(
        "SELECT r.RoomClassID, r.StationID, s.Description FROM build_file..tbCoRoom r "
        "LEFT JOIN build_file..tbCoStation s ON s.StationID = r.StationID WHERE r.RoomID = ?"), {roomId});
    if (rs.RecordCount() > 0) {
        room.roomclassid = rs.value(0, 0);
        room.Station.StationID = rs.value(0, 1);
        room.Station.Description = rs.value(0, 2);
    }
    return room;
}

bool clsPatientSearch::PatientT::LoadPatient(const QString &hospitalNumber)
{
    // Built with the same owner, so the reset below wipes the previous person's data but leaves
    // the record able to query again.
    const PatientT empty(m_owner);
    const RecordSet rs = m_owner->db().execute(QStringLiteral(
        "SELECT HospNum, LastName, FirstName, MiddleName, Sex, BirthDate FROM PATIENT_DATA..tbPatient WHERE HospNum = ?"),
        {hospitalNumber});
    if (rs.RecordCount() == 0) {
        *this = empty;
        return false;
    }
    HospitalNumber = rs.value(0, 0);
    LastName = rs.value(0, 1);
    FirstName = rs.value(0, 2);
    MiddleName = rs.value(0, 3);
    Sex = rs.value(0, 4);
    const DateValue birth = dateValue(rs.value(0, 5));
    BirthDate = birth.text();
    // The age is as of today, and ValidateAdmission copies it to the admission, so it is not the
    // age on the admission date.
    Age = ageOn(birth.date, QDate::currentDate());
    Account = AccountT();
    return true;
}

bool clsPatientSearch::ValidateAdmission(const QString &admissionNumber)
{
    const RecordSet rs = db().execute(QStringLiteral(
        "SELECT IdNum, HospNum, AdmDate, RoomID, AttendingDoctorID, AccountNum, Company, BillingDate "
        "FROM PATIENT_DATA..tbAdmission WHERE IdNum = ?"), {admissionNumber});
    if (rs.RecordCount() == 0)
        return false;

    // Filled as a local copy, so a missing person or a throwing query leaves the previous
    // Admission untouched.
    AdmissionT a(this);
    a.IDNumber = rs.value(0, 0);
    a.HospitalNumber = rs.value(0, 1);
    a.AdmissionDate = dateValue(rs.value(0, 2));
    a.BillingDate = dateValue(rs.value(0, 7));
    a.Account.AccountNumber = rs.value(0, 5);
    a.Account.Company = rs.value(0, 6);
    // An admission whose person is missing from the master file is not confirmed.
    if (!a.Patient.LoadPatient(a.HospitalNumber))
        return false;
    // Must follow LoadPatient, which clears the person's account.
    a.Patient.Account = a.Account;
    a.Age = a.Patient.Age;
    a.Room = readRoom(rs.value(0, 3));
    a.AttendingDoctor1 = readDoctor(rs.value(0, 4));
    Admission = a;
    return true;
}

// Both numbers must match the same row; without one, the fields keep what they held before.
bool clsPatientSearch::OutPatientT::OpenOutPatient(const QString &admissionNumber, const QString &hospitalNumber)
{
    const RecordSet rs = m_owner->db().execute(QStringLiteral(
        "SELECT idnum, HospNum, AdmDate, AccountNum, Company, DoctorID1, DoctorID2, DoctorID3, BillingDate "
        "FROM PATIENT_DATA..tboutpatient WHERE idnum = ? AND HospNum = ?"), {admissionNumber, hospitalNumber});
    if (rs.RecordCount() == 0)
        return false;
    IDNumber = rs.value(0, 0);
    HospitalNumber = rs.value(0, 1);
    AdmissionDate = dateValue(rs.value(0, 2));
    Account.AccountNumber = rs.value(0, 3);
    Account.Company = rs.value(0, 4);
    QString doctorId;
    // Takes the first doctor column that is not blank: "", " " and "D7" give D7. If all three are
    // blank, readDoctor returns an empty doctor without a query.
    for (int col = 5; col <= 7 && doctorId.isEmpty(); ++col)
        doctorId = rs.value(0, col).trimmed();
    Doctor1 = m_owner->readDoctor(doctorId);
    BillingDate = dateValue(rs.value(0, 8));
    return true;
}
