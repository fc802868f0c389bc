-- Every charge and reversal posted from ?1 to ?2 (dates "yyyy-mm-dd"; the end date counts
-- as the whole day), in posting order, with who entered it. Amount is signed: reversals
-- are negative, so its sum is the net of the range.
SELECT strftime('%m/%d/%Y %H:%M', c.TransDate) AS TransDate,
       c.RefNum AS RefNum,
       c.IdNum AS IdNum,
       COALESCE(p.LastName || ', ' || p.FirstName || ' ' || COALESCE(p.MiddleName, ''), c.HospNum) AS PatientName,
       c.RevenueID AS Dept,
       c.ItemID AS ItemID,
       c.Description AS Description,
       CASE WHEN c.TransType = 'C' THEN '' ELSE printf('%.2f', c.Amount) END AS Charge,
       CASE WHEN c.TransType = 'C' THEN printf('%.2f', c.Amount) ELSE '' END AS Reversal,
       printf('%.2f', CASE WHEN c.TransType = 'C' THEN -c.Amount ELSE c.Amount END) AS Amount,
       COALESCE(u.Initial, c.UserID) AS Encoder
FROM Clinical_Area.tbEarCareCharges c
LEFT JOIN PATIENT_DATA.tbPatient p ON p.HospNum = c.HospNum
LEFT JOIN PASSWORD.tbPasswordMain u ON u.EmployeeID = c.UserID
WHERE c.TransDate >= ?1 AND c.TransDate < date(?2, '+1 day')
ORDER BY c.TransDate, c.ChargeID;
