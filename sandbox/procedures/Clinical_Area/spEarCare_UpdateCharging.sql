-- Reverses a charge line: ?1 hospital number, ?2 admission number, ?3 item code,
-- ?4 amount, ?5 quantity, ?6 time "MM/DD/YYYY hh:mm:ss AM/PM", ?7 department, ?8 encoder,
-- ?9 patient type, ?10 kind ("C"), ?11 room, ?12 charge slip, ?13 remarks.
-- The reversal is stored only while the line still has something left, so a second
-- cancellation of the same line changes nothing.
INSERT INTO Clinical_Area.tbEarCareCharges
    (HospNum, IdNum, TransDate, RevenueID, TransType, ItemID, Quantity, RefNum, Amount, UserID,
     RoomID, RequestDocID, AdmittingDoctor, PatientType, Description, Remarks)
SELECT trim(?1), trim(?2),
       CASE WHEN ?6 GLOB '[01][0-9]/[0-3][0-9]/[0-9][0-9][0-9][0-9] [01][0-9]:[0-5][0-9]:[0-5][0-9] [AP]M'
            THEN substr(?6, 7, 4) || '-' || substr(?6, 1, 2) || '-' || substr(?6, 4, 2) || ' '
                 || printf('%02d', CAST(substr(?6, 12, 2) AS INTEGER) % 12 + CASE substr(?6, 21, 2) WHEN 'PM' THEN 12 ELSE 0 END)
                 || substr(?6, 14, 6)
            ELSE datetime('now', 'localtime') END,
       trim(?7), ?10, trim(?3),
       CASE WHEN trim(?5) = '' THEN NULL ELSE CAST(replace(?5, ',', '') AS REAL) END,
       trim(?12), CAST(replace(?4, ',', '') AS REAL), ?8, ?11,
       (SELECT RequestDocID FROM Clinical_Area.tbEarCareCharges
        WHERE IdNum = trim(?2) AND ItemID = trim(?3) AND RefNum = trim(?12) AND RevenueID = trim(?7) AND TransType = 'D' LIMIT 1),
       (SELECT AdmittingDoctor FROM Clinical_Area.tbEarCareCharges
        WHERE IdNum = trim(?2) AND ItemID = trim(?3) AND RefNum = trim(?12) AND RevenueID = trim(?7) AND TransType = 'D' LIMIT 1),
       ?9,
       (SELECT Description FROM Clinical_Area.tbEarCareCharges
        WHERE IdNum = trim(?2) AND ItemID = trim(?3) AND RefNum = trim(?12) AND RevenueID = trim(?7) AND TransType = 'D' LIMIT 1),
       ?13
WHERE (SELECT total(CASE TransType WHEN 'C' THEN -Amount ELSE Amount END)
       FROM Clinical_Area.tbEarCareCharges
       WHERE IdNum = trim(?2) AND ItemID = trim(?3) AND RefNum = trim(?12) AND RevenueID = trim(?7)) > 0.005;
