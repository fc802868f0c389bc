-- Tables of the PATIENT_DATA database.
CREATE TABLE tbhospitalInfo (
    company   TEXT,
    Address1  TEXT,
    TIN       TEXT,
    Bygeneric INTEGER
);
