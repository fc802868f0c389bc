INSERT INTO tbAssessmentNum (AssessmentNum) VALUES (41);

-- Assessments: paid ones carry the receipt as RefNum and an "OR..." or date status;
-- unpaid ones have no RefNum yet.
INSERT INTO tbCashAssessment (AssessNum, RefNum, RevenueID, Name, HospNum, IdNum, ItemID, Description, Quantity, Amount, Status, SectionID, UserID, DoctorID, DoctorName, TransDate) VALUES
    ('36', 'OR-204311', 'HC', 'MAGBANUA, LEONORA SISON', 'W000101', '', 'HC001', 'HEMODIALYSIS SESSION', 1, 2500, 'OR-204311', 'HC', '1001', 'D001', 'DR. RODOLFO ALCANTARA', '2026-12-14 09:00:00'),
    ('36', 'OR-204311', 'HD', 'MAGBANUA, LEONORA SISON', 'W000101', '', 'S5201', 'DIALYZER F6 HPS', 1, 1850, 'OR-204311', 'HC', '1001', 'D001', 'DR. RODOLFO ALCANTARA', '2026-12-14 09:00:00'),
    ('37', 'OR-204355', 'HC', 'SISON, ARTURO DIMAGIBA', 'W000102', '', 'HC003', 'DIALYZER REPROCESSING', 1, 350, '12/15/2026', 'HC', '1002', '', '', '2026-12-15 10:30:00'),
    ('38', NULL, 'HC', 'BAUTISTA, CORAZON DIAZ', '100206', '260501B', 'HC001', 'HEMODIALYSIS SESSION', 1, 2500, 'FOR PAYMENT', 'HC', '1001', 'D002', 'DR. CECILIA BELTRAN', '2026-12-16 08:20:00'),
    ('39', NULL, 'MD', 'BAUTISTA, CORAZON DIAZ', '100206', '260501B', 'D002', '(PF) DR. BELTRAN, CECILIA', NULL, 1200, 'FOR PAYMENT', 'HC', '1001', 'D002', 'DR. CECILIA BELTRAN', '2026-12-16 08:21:00'),
    ('40', NULL, 'HC', 'MAGSAYSAY, PERLA', 'W000103', '', 'HC005', 'CATHETER CARE / DRESSING', 1, 300, 'FOR PAYMENT', 'HC', '1003', '', '', '2026-12-17 14:00:00');
