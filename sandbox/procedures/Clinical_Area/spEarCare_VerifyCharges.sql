-- Remaining amount of a charge line: ?1 admission number, ?2 item code, ?3 charge slip,
-- ?4 department. Charges less their reversals, and less the stock-card credits of drug and
-- supply lines. No row when no such line was posted.
SELECT round(total(CASE TransType WHEN 'C' THEN -Amount ELSE Amount END)
             + (SELECT total(s.Amount) FROM INVENTORY.tbInvStockCard s
                WHERE s.IdNum = trim(?1) AND s.ItemID = trim(?2) AND s.RefNum = trim(?3) AND s.TransType = 'C'), 2) AS Amount
FROM Clinical_Area.tbEarCareCharges
WHERE IdNum = trim(?1) AND ItemID = trim(?2) AND RefNum = trim(?3) AND RevenueID = trim(?4)
HAVING count(*) > 0;
