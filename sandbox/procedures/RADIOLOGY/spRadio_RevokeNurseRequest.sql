-- Revokes a pending nursing request: ?1 request number (blanks ignored), ?2 employee.
UPDATE RADIOLOGY.tbNurseRequest
SET Status = 'R', RevokedBy = ?2, RevokedDate = datetime('now', 'localtime')
WHERE RequestNum = trim(?1) AND Status = 'P';
