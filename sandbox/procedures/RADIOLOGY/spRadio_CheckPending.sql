-- Number of pending nursing requests for the department ?1 (one cheap row).
SELECT count(*) AS TotalPending
FROM RADIOLOGY.tbNurseRequest
WHERE DeptCode = ?1 AND Status = 'P';
