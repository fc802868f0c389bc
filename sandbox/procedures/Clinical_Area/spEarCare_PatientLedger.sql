-- The charges and reversals of admission ?1 in posting order, with the running balance
-- (kept in centavos, so it is exact).
SELECT strftime('%m/%d/%Y', c.TransDate) AS TransDate,
       c.RefNum AS RefNum,
       c.RevenueID AS Dept,
       c.ItemID AS ItemID,
       c.Description AS Description,
       c.Quantity AS Quantity,
       CASE WHEN c.TransType = 'C' THEN '' ELSE printf('%.2f', c.Amount) END AS Charge,
       CASE WHEN c.TransType = 'C' THEN printf('%.2f', c.Amount) ELSE '' END AS Reversal,
       printf('%.2f', CASE WHEN c.TransType = 'C' THEN -c.Amount ELSE c.Amount END) AS Amount,
       printf('%.2f', sum(CASE WHEN c.TransType = 'C' THEN -round(c.Amount * 100) ELSE round(c.Amount * 100) END)
                          OVER (ORDER BY c.TransDate, c.ChargeID) / 100.0) AS Balance
FROM Clinical_Area.tbEarCareCharges c
WHERE c.IdNum = trim(?1)
ORDER BY c.TransDate, c.ChargeID;
