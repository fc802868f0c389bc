-- Income by department of the patients of type ?1 ("I" or "O") from ?2 to ?3 (the end
-- date counts as the whole day): charges, reversals and their difference, summed in
-- centavos so that every total is exact.
SELECT c.RevenueID AS Dept,
       COALESCE(r.Revenue, c.RevenueID) AS Department,
       count(DISTINCT c.IdNum) AS Patients,
       sum(CASE WHEN c.TransType = 'C' THEN 0 ELSE 1 END) AS Lines,
       printf('%.2f', sum(CASE WHEN c.TransType = 'C' THEN 0 ELSE round(c.Amount * 100) END) / 100.0) AS Charges,
       printf('%.2f', sum(CASE WHEN c.TransType = 'C' THEN round(c.Amount * 100) ELSE 0 END) / 100.0) AS Reversals,
       printf('%.2f', sum(CASE WHEN c.TransType = 'C' THEN -round(c.Amount * 100) ELSE round(c.Amount * 100) END) / 100.0) AS Net
FROM Clinical_Area.tbEarCareCharges c
LEFT JOIN build_file.tbCoRevenueCode r ON r.RevenueID = c.RevenueID
WHERE c.TransDate >= ?2 AND c.TransDate < date(?3, '+1 day') AND c.PatientType = ?1
GROUP BY c.RevenueID
ORDER BY c.RevenueID;
