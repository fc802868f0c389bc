-- Nursing requests: four pending for the unit ("HC"), one revoked, one for X-ray.
INSERT INTO tbNurseRequest (RequestNum, HospNum, IdNum, DeptCode, RequestDate, RoomID, RequestDocID, RequestingNurse, PatientType, Remarks, Status) VALUES
    ('NR-26-0501', '100204', '261003', 'HC', '2026-12-18 07:45:00', '305', 'D003', 'NURSE J. TOLENTINO', 'I', 'FOR HD TODAY', 'P'),
    ('NR-26-0502', '100208', '261006', 'HC', '2026-12-18 08:10:00', '602', 'D005', 'NURSE P. MALLARI', 'I', '', 'P'),
    ('NR-26-0503', '100211', '261008', 'HC', '2026-12-18 09:00:00', '801 ', 'D002', 'NURSE J. TOLENTINO', 'I', 'HEP B POSITIVE', 'P'),
    ('NR-26-0504', '100217', '261011', 'HC', '2026-12-18 10:20:00', '306', 'D008', 'NURSE L. PANGANIBAN', 'I', 'CATHETER CARE', 'P'),
    ('NR-26-0490', '100213', '261009', 'HC', '2026-12-17 07:30:00', '102', 'D007', 'NURSE P. MALLARI', 'I', '', 'R'),
    ('NR-26-0505', '100220', '261013', 'XR', '2026-12-18 11:00:00', '502', 'D009', 'NURSE L. PANGANIBAN', 'I', '', 'P');

INSERT INTO tbNurseRequestExam (RequestNum, LineNo, RevenueID, ItemID, Description, Quantity, Price, WithItems, PriceFlag) VALUES
    ('NR-26-0501', 1, 'HC', 'HC001', 'HEMODIALYSIS SESSION', 1, 2800, 'Y', 'N'),
    ('NR-26-0501', 2, 'HD', 'S5201', 'DIALYZER F6 HPS', 1, 1850, 'Y', 'N'),
    ('NR-26-0502', 1, 'HC', 'HC001', 'HEMODIALYSIS SESSION', 1, 3250, 'Y', 'N'),
    ('NR-26-0503', 1, 'HC', 'HC002', 'HEMODIALYSIS SESSION - HEPATITIS B ISOLATION', 1, 4100, 'Y', 'N'),
    ('NR-26-0503', 2, 'HB', 'M0101', 'HEPARIN 5000 IU/ML VIAL', 2, 185, 'Y', 'N'),
    ('NR-26-0503', 3, 'HC', 'HC099', 'HEMODIALYSIS ORIENTATION (FREE)', 1, 0, 'Y', 'Y'),
    ('NR-26-0504', 1, 'HC', 'HC005', 'CATHETER CARE / DRESSING', 1, 340, 'Y', 'N'),
    ('NR-26-0490', 1, 'HC', 'HC001', 'HEMODIALYSIS SESSION', 1, 2500, 'Y', 'N'),
    ('NR-26-0505', 1, 'XR', 'XR001', 'CHEST X-RAY PA', 1, 530, 'Y', 'N');
