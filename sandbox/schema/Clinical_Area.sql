-- Tables of the Clinical_Area database: the unit's charge lines and its slip buffer.
-- The next charge slip number (one row).
CREATE TABLE tbEarCareChargeSlip (
    ChargeSlip INTEGER NOT NULL
);

-- The print buffer the slip templates read: the lines of one slip at a time.
-- Flag: 'O' posted, 'A' assessment slip, 'R' re-print of a stored slip, 'K' reprint
-- from the charge history; 'G' marks an assessment line still waiting for its department.
CREATE TABLE tbEarCareChargePrint (
    LineNo     INTEGER PRIMARY KEY AUTOINCREMENT,
    Code       TEXT,
    Particular TEXT,
    Quantity   TEXT,
    Price      TEXT,
    Amount     TEXT,
    Department TEXT,
    Encoder    TEXT,
    Flag       TEXT
);

-- Charge lines. TransType 'D' is a charge, 'C' its reversal (Amount stays positive).
CREATE TABLE tbEarCareCharges (
    ChargeID        INTEGER PRIMARY KEY AUTOINCREMENT,
    HospNum         TEXT NOT NULL,
    IdNum           TEXT NOT NULL,
    TransDate       TEXT NOT NULL,
    RevenueID       TEXT NOT NULL,
    TransType       TEXT NOT NULL,
    ItemID          TEXT NOT NULL DEFAULT '',
    Quantity        REAL,
    RefNum          TEXT NOT NULL,
    Amount          REAL NOT NULL DEFAULT 0,
    UserID          TEXT,
    RoomID          TEXT,
    RequestDocID    TEXT,
    AdmittingDoctor TEXT,
    PatientType     TEXT,
    Description     TEXT,
    SectionID       TEXT NOT NULL DEFAULT 'HC',
    Remarks         TEXT,
    -- On a reversal ('C'): the ChargeID of the line it reverses.
    ReversesID      INTEGER
);
CREATE INDEX ixChargesPatient ON tbEarCareCharges (IdNum, HospNum);
CREATE INDEX ixChargesLine ON tbEarCareCharges (IdNum, ItemID, RefNum);
CREATE INDEX ixChargesSlip ON tbEarCareCharges (RefNum);
CREATE INDEX ixChargesReverses ON tbEarCareCharges (ReversesID) WHERE ReversesID IS NOT NULL;
-- The date-range reports read a range of posting times. The index also holds every column
-- the income, company and statistics reports sum and count, so that they read the index
-- alone and not the table's rows.
CREATE INDEX ixChargesDate ON tbEarCareCharges (TransDate, PatientType, RevenueID, TransType, IdNum, RefNum, Amount);
