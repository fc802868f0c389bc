-- Number of pending requests for a department (?1).
SELECT count(*) AS TotalPending FROM RADIOLOGY.tbNurseRequestPending WHERE DeptCode = ?1 AND Status = 'P';
