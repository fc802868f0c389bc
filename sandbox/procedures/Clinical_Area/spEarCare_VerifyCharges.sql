-- Remaining amount of one charge line: ?1 admission number, ?2 item code, ?3 charge slip,
-- ?4 department, ?5 the line's own number (column 9 of the charge list). The line's amount
-- less its reversals and its stock-card credits. No row when no such line was posted:
-- the five values must all name the same line.
SELECT round(c.Amount
             - (SELECT total(x.Amount) FROM Clinical_Area.tbEarCareCharges x WHERE x.ReversesID = c.ChargeID AND x.TransType = 'C')
             + (SELECT total(s.Amount) FROM INVENTORY.tbInvStockCard s WHERE s.LineRef = CAST(c.ChargeID AS TEXT) AND s.TransType = 'C'),
             2) AS Amount
FROM Clinical_Area.tbEarCareCharges c
WHERE c.ChargeID = CAST(trim(?5) AS INTEGER) AND c.TransType = 'D'
  AND c.IdNum = trim(?1) AND c.ItemID = trim(?2) AND c.RefNum = trim(?3) AND c.RevenueID = trim(?4);
