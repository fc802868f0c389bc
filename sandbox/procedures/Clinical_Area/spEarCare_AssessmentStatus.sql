-- Assessment lines, newest first: ?1 "1", ?2 a name prefix ("LAST" or "LAST, FIRST");
-- an empty ?2 lists every line.
-- 1 assessment number, 2 name, 3 code, 4 description, 5 receipt (RefNum, '' before
-- payment), 6 amount, 7 status, 8 revenue code, 9 date, 10 line number.
SELECT AssessNum, Name, ItemID AS Code, Description, coalesce(RefNum, '') AS RefNum,
       printf('%.2f', Amount) AS Amount, Status, RevenueID, strftime('%m/%d/%Y', TransDate) AS TransDate,
       TransNum
FROM BILLING.tbCashAssessment
WHERE trim(?2) = ''
UNION ALL
SELECT AssessNum, Name, ItemID, Description, coalesce(RefNum, ''), printf('%.2f', Amount), Status, RevenueID,
       strftime('%m/%d/%Y', TransDate), TransNum
FROM BILLING.tbCashAssessment
WHERE trim(?2) <> '' AND Name >= trim(?2) AND Name < trim(?2) || char(1114111)
ORDER BY 10 DESC;
