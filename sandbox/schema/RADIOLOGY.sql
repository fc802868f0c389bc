-- Tables of the RADIOLOGY database.
CREATE TABLE tbNurseRequestPending (RequestNum TEXT PRIMARY KEY, DeptCode TEXT, Status TEXT);
