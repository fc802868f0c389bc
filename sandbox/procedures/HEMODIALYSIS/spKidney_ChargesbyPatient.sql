-- Charge lines of the admission ?1 for the reprint window, oldest first; lines reversed
-- to nothing are left out. TransDate is a date-time, Quantity and Amount are numbers.
SELECT c.RefNum AS RefNum, c.TransDate AS TransDate, c.ItemID AS ItemID, c.Description AS Description,
       coalesce(c.Quantity, 0) AS Quantity, c.Amount AS Amount, c.UserID AS UserId, c.RevenueID AS RevenueID
FROM Clinical_Area.tbEarCareCharges c
WHERE c.IdNum = trim(?1) AND c.TransType = 'D'
  AND NOT (
      (EXISTS (SELECT 1 FROM Clinical_Area.tbEarCareCharges x
               WHERE x.IdNum = c.IdNum AND x.ItemID = c.ItemID AND x.RefNum = c.RefNum
                 AND x.RevenueID = c.RevenueID AND x.TransType = 'C')
       OR EXISTS (SELECT 1 FROM INVENTORY.tbInvStockCard s
                  WHERE s.IdNum = c.IdNum AND s.ItemID = c.ItemID AND s.RefNum = c.RefNum AND s.TransType = 'C'))
      AND (SELECT total(CASE x.TransType WHEN 'C' THEN -x.Amount ELSE x.Amount END)
           FROM Clinical_Area.tbEarCareCharges x
           WHERE x.IdNum = c.IdNum AND x.ItemID = c.ItemID AND x.RefNum = c.RefNum AND x.RevenueID = c.RevenueID)
          + (SELECT total(s.Amount) FROM INVENTORY.tbInvStockCard s
             WHERE s.IdNum = c.IdNum AND s.ItemID = c.ItemID AND s.RefNum = c.RefNum AND s.TransType = 'C') <= 0.005)
ORDER BY c.TransDate, c.ChargeID;
