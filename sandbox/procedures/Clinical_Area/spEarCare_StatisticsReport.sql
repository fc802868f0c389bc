-- Per day and department from ?1 to ?2 (the end date counts as the whole day): patients
-- charged, sessions (charge slips), charge lines, reversed lines and the net amount.
SELECT strftime('%m/%d/%Y', c.TransDate) AS Day,
       c.RevenueID AS Dept,
       COALESCE(r.Revenue, c.RevenueID) AS Department,
       count(DISTINCT c.IdNum) AS Patients,
       count(DISTINCT CASE WHEN c.TransType = 'C' THEN NULL ELSE c.RefNum END) AS Sessions,
       sum(CASE WHEN c.TransType = 'C' THEN 0 ELSE 1 END) AS Lines,
       sum(CASE WHEN c.TransType = 'C' THEN 1 ELSE 0 END) AS Reversed,
       printf('%.2f', sum(CASE WHEN c.TransType = 'C' THEN -round(c.Amount * 100) ELSE round(c.Amount * 100) END) / 100.0) AS Net
FROM Clinical_Area.tbEarCareCharges c
LEFT JOIN build_file.tbCoRevenueCode r ON r.RevenueID = c.RevenueID
WHERE c.TransDate >= ?1 AND c.TransDate < date(?2, '+1 day')
GROUP BY date(c.TransDate), c.RevenueID
ORDER BY date(c.TransDate), c.RevenueID;
