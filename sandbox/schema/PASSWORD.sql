-- Tables of the PASSWORD database.
CREATE TABLE tbPasswordMain (
    EmployeeID   TEXT PRIMARY KEY COLLATE NOCASE,
    LastName     TEXT,
    FirstName    TEXT,
    MiddleName   TEXT,
    Initial      TEXT,
    DeptCode     TEXT,
    PasswordHash TEXT
);
