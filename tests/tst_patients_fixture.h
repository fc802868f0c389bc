/*
 * Fills a connection with a small fixed hospital: a station, a room, a doctor, four patients,
 * three admissions and two out-patient visits. add() is the entry point; it calls tables() first
 * so that the inserts have somewhere to go, then writes the rows through patient(), admission()
 * and outPatient(), which pass their arguments as bound values. The rows are tied together by text
 * keys, and no foreign keys are declared here, so a visit can name a person who does not exist.
 * The keys are fixed and the inserts are plain, so one database takes add() once: a second call
 * would repeat the primary keys.
 */
#pragma once

// Patients, admissions, out-patient visits, rooms, stations and doctors that the patient
// tests add to a fresh sandbox, with the awkward values that the hand-over must carry:
// trailing and leading blanks, quotes and accented letters.

#include "platform/db/Connection.h"

#include <QString>
#include <QVariant>

namespace PatientFixture {

// IF NOT EXISTS leaves a table that is already there untouched, whatever its columns, which is why
// the inserts below name their columns instead of relying on this order. The PATIENT_DATA and
// build_file qualifiers must already resolve on the connection, as nothing here creates them.
inline void tables(Connection &db)
{
    // Present in the sandbox's schema; created here only when a sandbox lacks them.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS PATIENT_DATA.tbPatient (HospNum TEXT PRIMARY KEY, LastName TEXT, "
                              "FirstName TEXT, MiddleName TEXT, Sex TEXT, BirthDate TEXT)"));
    // Dates are held as text. RoomID leads to tbCoRoom, whose StationID leads on to tbCoStation,
    // so a station name is two steps from an admission.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS PATIENT_DATA.tbAdmission (IdNum TEXT PRIMARY KEY, HospNum TEXT, "
                              "AdmDate TEXT, RoomID TEXT, AttendingDoctorID TEXT, AccountNum TEXT, Company TEXT, BillingDate TEXT)"));
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS PATIENT_DATA.tboutpatient (idnum TEXT PRIMARY KEY, HospNum TEXT, "
                              "AdmDate TEXT, DoctorID1 TEXT, DoctorID2 TEXT, DoctorID3 TEXT, AccountNum TEXT, Company TEXT, BillingDate TEXT)"));
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS build_file.tbCoRoom (RoomID TEXT PRIMARY KEY, RoomClassID TEXT, StationID TEXT)"));
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS build_file.tbCoStation (StationID TEXT PRIMARY KEY, Description TEXT)"));
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS build_file.tbCoDoctor (DoctorID TEXT PRIMARY KEY, LastName TEXT, "
                              "FirstName TEXT, MiddleName TEXT)"));
}

// A null QString becomes an invalid QVariant, standing for "no value", while a string that is
// empty but not null stays an empty text. The billing date relies on this difference.
inline QVariant nullable(const QString &s) { return s.isNull() ? QVariant() : QVariant(s); }

// The values are bound, so the apostrophe in O'NEIL needs no escaping and the outer blanks arrive
// as written.
inline void patient(Connection &db, const QString &hosp, const QString &last, const QString &first, const QString &middle,
                    const QString &sex, const QString &birth)
{
    db.execute(QStringLiteral("INSERT INTO PATIENT_DATA.tbPatient (HospNum, LastName, FirstName, MiddleName, Sex, BirthDate) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {hosp, last, first, middle, sex, birth});
}

// The date may be a day alone or a day with a time, since it is stored as text. Leaving out
// billing passes a null string, which nullable() turns into no billing date.
inline void admission(Connection &db, const QString &id, const QString &hosp, const QString &date, const QString &room,
                      const QString &doctor, const QString &account, const QString &billing = QString())
{
    db.execute(QStringLiteral("INSERT INTO PATIENT_DATA.tbAdmission (IdNum, HospNum, AdmDate, RoomID, AttendingDoctorID, "
                              "AccountNum, Company, BillingDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {id, hosp, date, room, doctor, account, QStringLiteral("TEST COMPANY"), nullable(billing)});
}

// DoctorID1 and DoctorID3 are written as empty texts, not as NULL, and the doctor given goes into
// DoctorID2. Code that looks for the first named doctor therefore has to pass over an empty
// column.
inline void outPatient(Connection &db, const QString &id, const QString &hosp, const QString &date, const QString &doctor2,
                       const QString &account, const QString &billing = QString())
{
    db.execute(QStringLiteral("INSERT INTO PATIENT_DATA.tboutpatient (idnum, HospNum, AdmDate, DoctorID1, DoctorID2, DoctorID3, "
                              "AccountNum, Company, BillingDate) VALUES (?, ?, ?, '', ?, '', ?, 'OPD COMPANY', ?)"),
               {id, hosp, date, doctor2, account, nullable(billing)});
}

// The fixed set used by the tests.
inline void add(Connection &db)
{
    tables(db);
    db.execute(QStringLiteral("INSERT INTO build_file.tbCoStation (StationID, Description) VALUES ('TST1', 'NORTH WING')"));
    db.execute(QStringLiteral("INSERT INTO build_file.tbCoRoom (RoomID, RoomClassID, StationID) VALUES ('T-301', 'C', 'TST1')"));
    db.execute(QStringLiteral("INSERT INTO build_file.tbCoDoctor (DoctorID, LastName, FirstName, MiddleName) "
                              "VALUES ('TD01', 'RIZAL', 'JOSE', 'PROTACIO')"));
    // In-patients.
    patient(db, QStringLiteral("T90001"), QStringLiteral(" XANTHE-D'ANGELO  "), QStringLiteral("JOSÉ  "),
            QStringLiteral("O'NEIL "), QStringLiteral("M"), QStringLiteral("1970-03-15"));
    // This admission carries a time as well as a day; the two after it have a day alone, so both
    // stored forms are present.
    admission(db, QStringLiteral("990001"), QStringLiteral("T90001"), QStringLiteral("2026-12-01 08:30:00"),
              QStringLiteral("T-301"), QStringLiteral("TD01"), QStringLiteral("ACC-990001"));
    patient(db, QStringLiteral("T90002"), QStringLiteral("XANADU"), QStringLiteral("ALBERTO"), QStringLiteral("CRUZ"),
            QStringLiteral("M"), QStringLiteral("1988-07-04"));
    admission(db, QStringLiteral("990002"), QStringLiteral("T90002"), QStringLiteral("2026-11-20"), QStringLiteral("T-301"),
              QStringLiteral("TD01"), QStringLiteral("ACC-990002"));
    patient(db, QStringLiteral("T90003"), QStringLiteral("XANDER"), QStringLiteral("BEATRIZ"), QStringLiteral("LIM"),
            QStringLiteral("F"), QStringLiteral("1960-01-30"));
    // The one admission here with a billing date; the other two leave it out.
    admission(db, QStringLiteral("990003"), QStringLiteral("T90003"), QStringLiteral("2026-10-02"), QStringLiteral("T-301"),
              QStringLiteral("TD01"), QStringLiteral("ACC-990003"), QStringLiteral("2026-10-09"));
    // Out-patients: a visit, and a visit whose person is missing from the master file.
    patient(db, QStringLiteral("T90004"), QStringLiteral("XANTOS  "), QStringLiteral("MARÍA "), QStringLiteral("REYES"),
            QStringLiteral("F"), QStringLiteral("1985-11-02"));
    outPatient(db, QStringLiteral("OT9001"), QStringLiteral("T90004"), QStringLiteral("2026-12-15"), QStringLiteral("TD01"),
               QStringLiteral("ACC-OT9001"));
    // No patient() call adds T99999, so the visit can be opened but its person cannot be loaded.
    // The null doctor leaves it with no named doctor as well.
    outPatient(db, QStringLiteral("OT9099"), QStringLiteral("T99999"), QStringLiteral("2026-12-16"), QString(),
               QStringLiteral("ACC-OT9099"));
}

} // namespace PatientFixture
