-- Stores one charge line. ?1 hospital number, ?2 admission number, ?3 posting time
-- "MM/DD/YYYY hh:mm:ss AM/PM", ?4 department, ?5 kind ("D" charge), ?6 code, ?7 quantity
-- (empty on fee lines), ?8 charge slip, ?9 amount, ?10 encoder, ?11 room, ?12 requesting
-- doctor's code, ?13 admitting doctor's name, ?14 patient type, ?15 particular.
INSERT INTO Clinical_Area.tbEarCareCharges
    (HospNum, IdNum, TransDate, RevenueID, TransType, ItemID, Quantity, RefNum, Amount, UserID,
     RoomID, RequestDocID, AdmittingDoctor, PatientType, Description)
VALUES (trim(?1), trim(?2),
        CASE WHEN ?3 GLOB '[01][0-9]/[0-3][0-9]/[0-9][0-9][0-9][0-9] [01][0-9]:[0-5][0-9]:[0-5][0-9] [AP]M'
             THEN substr(?3, 7, 4) || '-' || substr(?3, 1, 2) || '-' || substr(?3, 4, 2) || ' '
                  || printf('%02d', CAST(substr(?3, 12, 2) AS INTEGER) % 12 + CASE substr(?3, 21, 2) WHEN 'PM' THEN 12 ELSE 0 END)
                  || substr(?3, 14, 6)
             ELSE datetime('now', 'localtime') END,
        trim(?4), ?5, trim(?6),
        CASE WHEN trim(?7) = '' THEN NULL ELSE CAST(replace(?7, ',', '') AS REAL) END,
        trim(?8), CAST(replace(?9, ',', '') AS REAL), ?10, ?11, ?12, ?13, ?14, ?15);
