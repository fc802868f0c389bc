-- Reverses one charge line: ?1 hospital number, ?2 admission number, ?3 item code,
-- ?4 amount, ?5 quantity, ?6 time "MM/DD/YYYY hh:mm:ss AM/PM", ?7 department, ?8 encoder,
-- ?9 patient type, ?10 kind ("C"), ?11 room, ?12 charge slip, ?13 remarks, ?14 the line's
-- own number (column 9 of the charge list).
-- The reversal names its line and is stored only while that line still has something
-- left, so a second cancellation of the same line changes nothing, and a line equal to
-- another one stays cancellable on its own.
INSERT INTO Clinical_Area.tbEarCareCharges
    (HospNum, IdNum, TransDate, RevenueID, TransType, ItemID, Quantity, RefNum, Amount, UserID,
     RoomID, RequestDocID, AdmittingDoctor, PatientType, Description, Remarks, ReversesID)
SELECT trim(?1), trim(?2),
       CASE WHEN ?6 GLOB '[01][0-9]/[0-3][0-9]/[0-9][0-9][0-9][0-9] [01][0-9]:[0-5][0-9]:[0-5][0-9] [AP]M'
            THEN substr(?6, 7, 4) || '-' || substr(?6, 1, 2) || '-' || substr(?6, 4, 2) || ' '
                 || printf('%02d', CAST(substr(?6, 12, 2) AS INTEGER) % 12 + CASE substr(?6, 21, 2) WHEN 'PM' THEN 12 ELSE 0 END)
                 || substr(?6, 14, 6)
            ELSE datetime('now', 'localtime') END,
       trim(?7), ?10, trim(?3),
       CASE WHEN trim(?5) = '' THEN NULL ELSE CAST(replace(?5, ',', '') AS REAL) END,
       trim(?12), CAST(replace(?4, ',', '') AS REAL), ?8, ?11,
       c.RequestDocID, c.AdmittingDoctor, ?9, c.Description, ?13, c.ChargeID
FROM Clinical_Area.tbEarCareCharges c
WHERE c.ChargeID = CAST(trim(?14) AS INTEGER) AND c.TransType = 'D'
  AND c.IdNum = trim(?2) AND c.ItemID = trim(?3) AND c.RefNum = trim(?12) AND c.RevenueID = trim(?7)
  AND c.Amount
      - (SELECT total(x.Amount) FROM Clinical_Area.tbEarCareCharges x WHERE x.ReversesID = c.ChargeID AND x.TransType = 'C')
      + (SELECT total(s.Amount) FROM INVENTORY.tbInvStockCard s WHERE s.LineRef = CAST(c.ChargeID AS TEXT) AND s.TransType = 'C')
      > 0.005;
