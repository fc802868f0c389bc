-- Exam lines of the pending requests to the unit for the admission ?1, in the charge
-- grid's columns: 1 department, 2 code, 3 particular, 4 quantity, 5 price, 6 amount,
-- 7 with-items flag, 8 price flag, then 9 request number, 10 line, 11 requesting doctor,
-- 12 room.
SELECT e.RevenueID AS Dept, e.ItemID AS Code, e.Description AS Particular,
       CASE WHEN e.Quantity = CAST(e.Quantity AS INTEGER) THEN CAST(CAST(e.Quantity AS INTEGER) AS TEXT)
            ELSE CAST(e.Quantity AS TEXT) END AS Quantity,
       printf('%.2f', e.Price) AS Price, printf('%.2f', e.Price * e.Quantity) AS Amount,
       e.WithItems AS WithItems, e.PriceFlag AS PriceFlag,
       r.RequestNum AS RequestNum, e.LineNo AS LineNo, r.RequestDocID AS RequestDocID, r.RoomID AS RoomID
FROM RADIOLOGY.tbNurseRequest r
JOIN RADIOLOGY.tbNurseRequestExam e ON e.RequestNum = r.RequestNum
WHERE r.IdNum = trim(?1) AND r.Status = 'P' AND r.DeptCode = 'HC'
ORDER BY r.RequestDate, r.RequestNum, e.LineNo;
