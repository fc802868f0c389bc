-- Tables of the PATIENT_DATA database: the hospital, its patients and their visits.
-- Dates are ISO text: "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS".
CREATE TABLE tbhospitalInfo (
    company   TEXT,
    Address1  TEXT,
    TIN       TEXT,
    Bygeneric INTEGER DEFAULT 0   -- may be Null in a real installation: reads as false
);

-- Every person the hospital knows: registered patients ('R') and walk-in/cash patients ('W').
CREATE TABLE tbPatient (
    HospNum       TEXT PRIMARY KEY,
    LastName      TEXT NOT NULL COLLATE NOCASE,
    FirstName     TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    MiddleName    TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    Sex           TEXT CHECK (Sex IN ('M', 'F')),
    BirthDate     TEXT,
    Age           TEXT,
    CivilStatusID TEXT,
    HouseStreet   TEXT,
    Barangay      TEXT,
    ZipCode       TEXT,
    PatientKind   TEXT NOT NULL DEFAULT 'R' CHECK (PatientKind IN ('R', 'W')),
    CreatedDate   TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
-- The name indexes also carry the middle name and the hospital number: a search by last
-- name finds its patients, and the visits they join, from the index alone, and reads a
-- patient's row only for the patients it returns.
CREATE INDEX ixPatientName ON tbPatient (LastName, FirstName, MiddleName, HospNum);
CREATE INDEX ixPatientKindName ON tbPatient (PatientKind, LastName, FirstName, MiddleName, HospNum);
-- The whole name as the patient picker shows and orders it ("LAST, FIRST MIDDLE").
CREATE INDEX ixPatientFullName ON tbPatient (
    (LastName || ', ' || FirstName || CASE WHEN MiddleName <> '' THEN ' ' || MiddleName ELSE '' END) COLLATE NOCASE);

-- In-patient admissions: IdNum is a number written as text.
CREATE TABLE tbAdmission (
    IdNum             TEXT PRIMARY KEY,
    HospNum           TEXT NOT NULL REFERENCES tbPatient (HospNum),
    AdmDate           TEXT NOT NULL,
    RoomID            TEXT,
    AttendingDoctorID TEXT,
    AccountNum        TEXT,
    Company           TEXT,
    BillingDate       TEXT,          -- NULL while the account is open
    DcrDate           TEXT           -- discharge
);
-- With the billing date and the number, a patient's admissions are told billed or open
-- without reading their rows.
CREATE INDEX ixAdmissionHosp ON tbAdmission (HospNum, AdmDate, BillingDate, IdNum);

-- Out-patient visits: idnum is digits followed by "B", never numeric.
CREATE TABLE tboutpatient (
    idnum       TEXT PRIMARY KEY,
    HospNum     TEXT NOT NULL REFERENCES tbPatient (HospNum),
    AdmDate     TEXT NOT NULL,
    DoctorID1   TEXT NOT NULL DEFAULT '',
    DoctorID2   TEXT NOT NULL DEFAULT '',
    DoctorID3   TEXT NOT NULL DEFAULT '',
    AccountNum  TEXT,
    Company     TEXT,
    BillingDate TEXT,
    DcrDate     TEXT
);
-- Likewise for the visits.
CREATE INDEX ixOutpatientHosp ON tboutpatient (HospNum, AdmDate, BillingDate, idnum);

-- Address codes: the town and province behind a patient's ZipCode.
CREATE TABLE tbAddress (
    ZipCode  TEXT PRIMARY KEY,
    Town     TEXT NOT NULL COLLATE NOCASE,
    Province TEXT NOT NULL COLLATE NOCASE
);
CREATE INDEX ixAddressTown ON tbAddress (Town);

CREATE TABLE tbCivilStatus (
    CivilStatusID TEXT PRIMARY KEY,
    CivilStatus   TEXT NOT NULL
);

-- Next hospital number given to a walk-in patient ("W" + six digits).
CREATE TABLE tbWalkInNum (
    NextNum INTEGER NOT NULL
);

-- A cash-patient registration is checked here before anything is stored, as the server
-- checks it: a row inserted into this table is refused with the reason, or dropped when
-- its values are sound. Sex "M" or "F"; the civil status one of its codes or empty; the
-- birth date empty ("/  /" as the desk sends an untouched box) or a real mm/dd/yyyy date.
CREATE TABLE tbRegistrationCheck (Sex TEXT, CivilStatusID TEXT, BirthDate TEXT);
CREATE TRIGGER trRegistrationCheck BEFORE INSERT ON tbRegistrationCheck
BEGIN
    SELECT RAISE(ABORT, 'The sex must be M or F') WHERE NEW.Sex IS NULL OR NEW.Sex NOT IN ('M', 'F');
    SELECT RAISE(ABORT, 'The civil status is not one of the civil status codes')
    WHERE coalesce(NEW.CivilStatusID, '') <> ''
      AND NOT EXISTS (SELECT 1 FROM tbCivilStatus WHERE CivilStatusID = NEW.CivilStatusID);
    SELECT RAISE(ABORT, 'The birth date is not a date (mm/dd/yyyy)')
    WHERE coalesce(NEW.BirthDate, '') NOT IN ('', '/  /')
      AND NOT (NEW.BirthDate GLOB '[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]'
               AND strftime('%Y-%m-%d', julianday(substr(NEW.BirthDate, 7, 4) || '-' || substr(NEW.BirthDate, 1, 2) || '-' || substr(NEW.BirthDate, 4, 2)))
                   = substr(NEW.BirthDate, 7, 4) || '-' || substr(NEW.BirthDate, 1, 2) || '-' || substr(NEW.BirthDate, 4, 2));
    SELECT RAISE(IGNORE);
END;
