-- Refills the print buffer with the stored lines of the charge slip ?1 (blanks around it
-- ignored), leaving out lines reversed to nothing.
DELETE FROM Clinical_Area.tbEarCareChargePrint;
INSERT INTO Clinical_Area.tbEarCareChargePrint (Code, Particular, Quantity, Price, Amount, Department, Encoder, Flag)
SELECT c.ItemID, c.Description,
       CASE WHEN c.Quantity IS NULL THEN ''
            WHEN c.Quantity = CAST(c.Quantity AS INTEGER) THEN CAST(CAST(c.Quantity AS INTEGER) AS TEXT)
            ELSE CAST(c.Quantity AS TEXT) END,
       CASE WHEN coalesce(c.Quantity, 0) <> 0 THEN printf('%.2f', c.Amount / c.Quantity) ELSE printf('%.2f', c.Amount) END,
       printf('%.2f', c.Amount), c.RevenueID, c.UserID, 'R'
FROM Clinical_Area.tbEarCareCharges c
WHERE c.RefNum = trim(?1) AND c.TransType = 'D'
  AND NOT (
      (EXISTS (SELECT 1 FROM Clinical_Area.tbEarCareCharges x WHERE x.ReversesID = c.ChargeID AND x.TransType = 'C')
       OR EXISTS (SELECT 1 FROM INVENTORY.tbInvStockCard s WHERE s.LineRef = CAST(c.ChargeID AS TEXT) AND s.TransType = 'C'))
      AND c.Amount
          - (SELECT total(x.Amount) FROM Clinical_Area.tbEarCareCharges x WHERE x.ReversesID = c.ChargeID AND x.TransType = 'C')
          + (SELECT total(s.Amount) FROM INVENTORY.tbInvStockCard s WHERE s.LineRef = CAST(c.ChargeID AS TEXT) AND s.TransType = 'C')
          <= 0.005)
ORDER BY c.ChargeID;
