-- Tables of the RADIOLOGY database: nursing requests sent to the departments.
-- Status: 'P' pending, 'R' revoked, 'D' done.
CREATE TABLE tbNurseRequest (
    RequestNum      TEXT PRIMARY KEY,
    HospNum         TEXT NOT NULL,
    IdNum           TEXT NOT NULL,
    DeptCode        TEXT NOT NULL,
    RequestDate     TEXT NOT NULL,
    RoomID          TEXT,
    RequestDocID    TEXT,
    RequestingNurse TEXT,
    PatientType     TEXT NOT NULL DEFAULT 'I',
    Remarks         TEXT,
    Status          TEXT NOT NULL DEFAULT 'P',
    RevokedBy       TEXT,
    RevokedDate     TEXT
);
CREATE INDEX ixNurseRequestPending ON tbNurseRequest (DeptCode, Status, RequestDate);
CREATE INDEX ixNurseRequestAdmission ON tbNurseRequest (IdNum, Status);

-- The exam lines of a request, laid out as the charge grid's columns.
CREATE TABLE tbNurseRequestExam (
    RequestNum TEXT NOT NULL REFERENCES tbNurseRequest (RequestNum),
    LineNo     INTEGER NOT NULL,
    RevenueID  TEXT NOT NULL,
    ItemID     TEXT NOT NULL DEFAULT '',
    Description TEXT,
    Quantity   REAL NOT NULL DEFAULT 1,
    Price      REAL NOT NULL DEFAULT 0,
    WithItems  TEXT NOT NULL DEFAULT 'Y',
    PriceFlag  TEXT NOT NULL DEFAULT 'N',
    PRIMARY KEY (RequestNum, LineNo)
);
