-- Tables of the BILLING database: assessments of cash patients.
-- The next assessment number (one row).
CREATE TABLE tbAssessmentNum (
    AssessmentNum INTEGER NOT NULL
);

-- Assessment lines. RefNum is the cashier's receipt once paid (NULL before); Status is
-- "FOR PAYMENT", the receipt ("OR" + number) or its date once paid, "REVOKED" after a revoke.
CREATE TABLE tbCashAssessment (
    TransNum    INTEGER PRIMARY KEY AUTOINCREMENT,
    AssessNum   TEXT NOT NULL,
    RefNum      TEXT,
    RevenueID   TEXT NOT NULL,
    Name        TEXT NOT NULL COLLATE NOCASE,
    HospNum     TEXT,
    IdNum       TEXT,
    ItemID      TEXT NOT NULL DEFAULT '',
    Description TEXT,
    Quantity    REAL,
    Amount      REAL NOT NULL DEFAULT 0,
    Status      TEXT NOT NULL DEFAULT 'FOR PAYMENT',
    SectionID   TEXT,
    UserID      TEXT,
    DoctorID    TEXT,
    DoctorName  TEXT,
    TransDate   TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX ixCashAssessName ON tbCashAssessment (Name);
CREATE INDEX ixCashAssessRef ON tbCashAssessment (RefNum);
CREATE INDEX ixCashAssessNum ON tbCashAssessment (AssessNum, RevenueID);
CREATE INDEX ixCashAssessDate ON tbCashAssessment (TransDate);
