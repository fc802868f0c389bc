-- The cash assessment lines paid (a receipt given, not revoked) and assessed from ?1 to ?2
-- (the end date counts as the whole day), by department.
SELECT a.RevenueID AS Dept,
       strftime('%m/%d/%Y', a.TransDate) AS TransDate,
       a.AssessNum AS AssessNum,
       a.RefNum AS Receipt,
       a.Name AS Name,
       a.ItemID AS ItemID,
       a.Description AS Description,
       a.Quantity AS Quantity,
       printf('%.2f', a.Amount) AS Amount
FROM BILLING.tbCashAssessment a
WHERE a.TransDate >= ?1 AND a.TransDate < date(?2, '+1 day')
  AND a.RefNum IS NOT NULL AND trim(a.RefNum) <> ''
  AND a.Status NOT IN ('FOR PAYMENT', 'REVOKED')
ORDER BY a.RevenueID, a.TransDate, a.TransNum;
