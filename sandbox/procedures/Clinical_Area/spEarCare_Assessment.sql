-- Stores one assessment line: ?1 assessment number, ?2 patient name, ?3 code,
-- ?4 department, ?5 quantity (empty on fee lines), ?6 amount, ?7 section, ?8 encoder,
-- ?9 hospital number, ?10 admission number, ?11 requesting doctor's code, ?12 his name.
-- The line waits for payment: no receipt (RefNum) yet. Its description is the name of
-- the code in the department's list.
INSERT INTO BILLING.tbCashAssessment
    (AssessNum, RefNum, RevenueID, Name, HospNum, IdNum, ItemID, Description, Quantity, Amount,
     Status, SectionID, UserID, DoctorID, DoctorName)
VALUES (trim(?1), NULL, trim(?4), trim(?2), trim(?9), trim(?10), trim(?3),
        coalesce((SELECT OtherRevenue FROM build_file.tbCoOtherRevenue WHERE SectionID = trim(?4) AND ItemID = trim(?3)),
                 CASE WHEN trim(?4) = 'MD' THEN
                     (SELECT '(PF) DR. ' || LastName || ', ' || FirstName FROM build_file.tbCoDoctor WHERE DoctorID = trim(?3)) END,
                 (SELECT i.ItemName FROM INVENTORY.tbInvMaster i
                  WHERE i.ItemID = trim(?3)
                    AND i.LocationID = (SELECT LocationID FROM build_file.tbCoRevenueCode WHERE RevenueID = trim(?4))),
                 (SELECT ItemName FROM INVENTORY.tbInvMaster WHERE ItemID = trim(?3) ORDER BY LocationID LIMIT 1),
                 (SELECT Revenue FROM build_file.tbCoRevenueCode WHERE RevenueID = trim(?4))),
        CASE WHEN trim(?5) = '' THEN NULL ELSE CAST(replace(?5, ',', '') AS REAL) END,
        CAST(replace(?6, ',', '') AS REAL), 'FOR PAYMENT', ?7, ?8, trim(?11), ?12);
