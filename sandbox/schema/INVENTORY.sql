-- Tables of the INVENTORY database: medicines and supplies per stock location.
CREATE TABLE tbInvMaster (
    ItemID          TEXT NOT NULL,
    LocationID      TEXT NOT NULL,
    ItemName        TEXT NOT NULL COLLATE NOCASE,
    GenericName     TEXT COLLATE NOCASE,
    SellingPriceIn  REAL NOT NULL DEFAULT 0,
    SellingPriceOut REAL NOT NULL DEFAULT 0,
    OnHand          REAL NOT NULL DEFAULT 0,
    PRIMARY KEY (ItemID, LocationID)
);
CREATE INDEX ixInvName ON tbInvMaster (LocationID, ItemName);
CREATE INDEX ixInvGeneric ON tbInvMaster (LocationID, GenericName);

-- Stock-card movements, one column per argument of the drug component's AppendStockCard.
CREATE TABLE tbInvStockCard (
    StockCardID INTEGER PRIMARY KEY AUTOINCREMENT,
    HospNum     TEXT,
    IdNum       TEXT,
    ItemID      TEXT NOT NULL,
    TransDate   TEXT,
    RefNum      TEXT,
    Quantity    REAL,
    Arg7        INTEGER,
    Amount      REAL,
    UserID      TEXT,
    Remarks     TEXT,
    Arg11       TEXT,
    LineRef     TEXT,
    Arg13       TEXT,
    RoomID      TEXT,
    Arg15       INTEGER,
    SummaryCode TEXT,
    SummaryCode2 TEXT,
    Arg18       TEXT,
    TransType   TEXT,
    Arg20       TEXT,
    Arg21       TEXT,
    PatientType TEXT,
    Arg23       TEXT,
    Arg24       TEXT,
    Arg25       TEXT,
    Arg26       INTEGER,
    LocationID  TEXT,
    PackageID   TEXT
);
CREATE INDEX ixStockCardLine ON tbInvStockCard (ItemID, RefNum);
CREATE INDEX ixStockCardPatient ON tbInvStockCard (IdNum, ItemID, RefNum);
-- A credit names the charge line it reverses (LineRef: the line's ChargeID as text).
CREATE INDEX ixStockCardLineRef ON tbInvStockCard (LineRef);
