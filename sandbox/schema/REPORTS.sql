-- Tables of the REPORTS database: the report templates log on here; it holds no table
-- of its own yet.
CREATE TABLE tbReportInfo (
    Name  TEXT PRIMARY KEY,
    Value TEXT
);
