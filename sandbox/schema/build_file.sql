-- Tables of the build_file database: the hospital's master lists.
CREATE TABLE tbCoStation (
    StationID   TEXT PRIMARY KEY,
    Description TEXT NOT NULL
);

CREATE TABLE tbCoRoom (
    RoomID      TEXT PRIMARY KEY,
    RoomClassID TEXT NOT NULL CHECK (RoomClassID IN ('A', 'B', 'C', 'D', 'E', 'F', 'G', 'H')),
    StationID   TEXT REFERENCES tbCoStation (StationID)
);

CREATE TABLE tbCoDoctor (
    DoctorID   TEXT PRIMARY KEY,
    LastName   TEXT NOT NULL COLLATE NOCASE,
    FirstName  TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    MiddleName TEXT NOT NULL DEFAULT '',
    Specialty  TEXT
);
CREATE INDEX ixDoctorName ON tbCoDoctor (LastName, FirstName);

CREATE TABLE tbcoultraexam (
    ultraexamid TEXT PRIMARY KEY,
    ultraexam   TEXT NOT NULL COLLATE NOCASE
);
CREATE INDEX ixUltraExamName ON tbcoultraexam (ultraexam);

-- Revenue (department) codes. SearchInventory: 1 when the department's items are drugs
-- or supplies kept at LocationID.
CREATE TABLE tbCoRevenueCode (
    RevenueID       TEXT PRIMARY KEY COLLATE NOCASE,
    Revenue         TEXT NOT NULL COLLATE NOCASE,
    WithItems       TEXT NOT NULL DEFAULT 'N' CHECK (WithItems IN ('Y', 'N')),
    SearchInventory INTEGER NOT NULL DEFAULT 0,
    LocationID      TEXT
);
CREATE INDEX ixRevenueName ON tbCoRevenueCode (Revenue);

-- Other revenues (services) of a section, with one rate per room class.
CREATE TABLE tbCoOtherRevenue (
    SectionID    TEXT NOT NULL COLLATE NOCASE,
    ItemID       TEXT NOT NULL,
    OtherRevenue TEXT NOT NULL COLLATE NOCASE,
    RateA REAL NOT NULL DEFAULT 0, RateB REAL NOT NULL DEFAULT 0, RateC REAL NOT NULL DEFAULT 0,
    RateD REAL NOT NULL DEFAULT 0, RateE REAL NOT NULL DEFAULT 0, RateF REAL NOT NULL DEFAULT 0,
    RateG REAL NOT NULL DEFAULT 0, RateH REAL NOT NULL DEFAULT 0,
    PRIMARY KEY (SectionID, ItemID)
);
CREATE INDEX ixOtherRevenueName ON tbCoOtherRevenue (SectionID, OtherRevenue);
