-- Charge lines of an admission posted by the section ?3, for the charge list:
-- ?1 hospital number, ?2 admission number. Lines already reversed to nothing are left out.
-- 1 department, 2 item code, 3 description, 4 quantity, 5 amount, 6 charge slip,
-- 7 posting time, 8 encoder, 9 the line's own number (what a cancellation names).
-- A line's reversals name it by its number (ReversesID, or LineRef on the stock card).
SELECT c.RevenueID AS Dept, c.ItemID AS ItemID, c.Description AS Description,
       CASE WHEN c.Quantity IS NULL THEN ''
            WHEN c.Quantity = CAST(c.Quantity AS INTEGER) THEN CAST(CAST(c.Quantity AS INTEGER) AS TEXT)
            ELSE CAST(c.Quantity AS TEXT) END AS Quantity,
       printf('%.2f', c.Amount) AS Amount,
       c.RefNum AS ChargeSlip,
       strftime('%m/%d/%Y ', c.TransDate) || printf('%02d', (CAST(strftime('%H', c.TransDate) AS INTEGER) + 11) % 12 + 1)
           || strftime(':%M', c.TransDate) || CASE WHEN CAST(strftime('%H', c.TransDate) AS INTEGER) < 12 THEN ' AM' ELSE ' PM' END AS TransDate,
       c.UserID AS Encoder,
       CAST(c.ChargeID AS TEXT) AS LineID
FROM Clinical_Area.tbEarCareCharges c
WHERE c.IdNum = trim(?2) AND c.HospNum = trim(?1) AND c.SectionID = ?3 AND c.TransType = 'D'
  AND NOT (
      (EXISTS (SELECT 1 FROM Clinical_Area.tbEarCareCharges x WHERE x.ReversesID = c.ChargeID AND x.TransType = 'C')
       OR EXISTS (SELECT 1 FROM INVENTORY.tbInvStockCard s WHERE s.LineRef = CAST(c.ChargeID AS TEXT) AND s.TransType = 'C'))
      AND c.Amount
          - (SELECT total(x.Amount) FROM Clinical_Area.tbEarCareCharges x WHERE x.ReversesID = c.ChargeID AND x.TransType = 'C')
          + (SELECT total(s.Amount) FROM INVENTORY.tbInvStockCard s WHERE s.LineRef = CAST(c.ChargeID AS TEXT) AND s.TransType = 'C')
          <= 0.005)
ORDER BY c.TransDate, c.ChargeID;
