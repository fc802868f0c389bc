INSERT INTO tbEarCareChargeSlip (ChargeSlip) VALUES (1024);

-- Charges already posted for two open admissions (slips H1021C, H1022C).
INSERT INTO tbEarCareCharges (HospNum, IdNum, TransDate, RevenueID, TransType, ItemID, Quantity, RefNum, Amount, UserID, RoomID, RequestDocID, AdmittingDoctor, PatientType, Description) VALUES
    ('100201', '261001', '2026-12-11 09:12:40', 'HC', 'D', 'HC001', 1, 'H1021C', 2500, '1001', '101', 'D001', 'DR. RODOLFO ALCANTARA', 'I', 'HEMODIALYSIS SESSION'),
    ('100201', '261001', '2026-12-11 09:12:41', 'MD', 'D', 'D001', NULL, 'H1021C', 1500, '1001', '101', 'D001', 'DR. RODOLFO ALCANTARA', 'I', '(PF) DR. ALCANTARA, RODOLFO'),
    ('100201', '261001', '2026-12-11 09:12:42', 'HD', 'D', 'S5201', 1, 'H1021C', 1850, '1001', '101', 'D001', 'DR. RODOLFO ALCANTARA', 'I', 'DIALYZER F6 HPS'),
    ('100202', '261002', '2026-12-12 15:30:05', 'HC', 'D', 'HC003', 1, 'H1022C', 370, '1002', '201', 'D002', 'DR. CECILIA BELTRAN', 'I', 'DIALYZER REPROCESSING'),
    ('100202', '261002', '2026-12-12 15:30:06', 'HB', 'D', 'M0103', 2, 'H1022C', 900, '1002', '201', 'D002', 'DR. CECILIA BELTRAN', 'I', 'EPOETIN ALFA 4000 IU VIAL');
