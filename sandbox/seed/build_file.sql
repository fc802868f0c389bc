INSERT INTO tbCoStation (StationID, Description) VALUES
    ('S1', 'NURSE STATION 1 - MEDICAL WARD'),
    ('S2', 'NURSE STATION 2 - SURGICAL WARD'),
    ('S3', 'NURSE STATION 3 - PRIVATE WING'),
    ('S4', 'NURSE STATION 4 - SUITES');

-- Rooms of every class "A" to "H".
INSERT INTO tbCoRoom (RoomID, RoomClassID, StationID) VALUES
    ('101', 'A', 'S1'), ('102', 'A', 'S1'),
    ('201', 'B', 'S1'), ('202', 'B', 'S1'),
    ('305', 'C', 'S2'), ('306', 'C', 'S2'),
    ('401', 'D', 'S2'), ('402', 'D', 'S2'),
    ('501', 'E', 'S3'), ('502', 'E', 'S3'),
    ('601', 'F', 'S3'), ('602', 'F', 'S3'),
    ('701', 'G', 'S4'),
    ('801', 'H', 'S4');

INSERT INTO tbCoDoctor (DoctorID, LastName, FirstName, MiddleName, Specialty) VALUES
    ('D001', 'ALCANTARA', 'RODOLFO', 'MAGSINO', 'NEPHROLOGY'),
    ('D002', 'BELTRAN', 'CECILIA', 'ROXAS', 'INTERNAL MEDICINE'),
    ('D003', 'CABRERA', 'MANUEL', 'DE GUZMAN', 'NEPHROLOGY'),
    ('D004', 'DE GUZMAN', 'LILIA', 'SORIANO', 'CARDIOLOGY'),
    ('D005', 'ESPIRITU', 'GERARDO', 'TAN', 'INTERNAL MEDICINE'),
    ('D006', 'FERNANDEZ', 'MARITES', 'ONG', 'ENDOCRINOLOGY'),
    ('D007', 'GONZALES', 'RICARDO', 'YAP', 'GENERAL SURGERY'),
    ('D008', 'HERNANDEZ', 'SOCORRO', 'LIM', 'NEPHROLOGY'),
    ('D009', 'IGNACIO', 'BENJAMIN', 'CO', 'PULMONOLOGY'),
    ('D010', 'JAVIER', 'ROSALINDA', 'UY', 'INTERNAL MEDICINE');

INSERT INTO tbcoultraexam (ultraexamid, ultraexam) VALUES
    ('U01', 'CHEST ULTRASOUND'),
    ('U02', 'CHEST WALL ULTRASOUND'),
    ('U03', 'KIDNEYS, URINARY BLADDER ULTRASOUND'),
    ('U04', 'WHOLE ABDOMEN ULTRASOUND'),
    ('U05', 'HEPATOBILIARY TREE ULTRASOUND'),
    ('U06', 'AV FISTULA DOPPLER STUDY'),
    ('U07', 'THYROID ULTRASOUND');

-- Revenue codes: "HC" and "HCX" share a prefix, as do "LB"/"LBS".
INSERT INTO tbCoRevenueCode (RevenueID, Revenue, WithItems, SearchInventory, LocationID) VALUES
    ('HC', 'HEMODIALYSIS', 'Y', 0, NULL),
    ('HCX', 'HEMODIALYSIS SUPPLIES EXTRA', 'Y', 0, NULL),
    ('MD', 'PROFESSIONAL FEE', 'N', 0, NULL),
    ('HB', 'DRUGS AND MEDICINES', 'Y', 1, '1'),
    ('HD', 'DIALYSIS SUPPLIES', 'Y', 1, '52'),
    ('YP', 'HEMODIALYSIS PACKAGE', 'Y', 0, NULL),
    ('LB', 'LABORATORY', 'Y', 0, NULL),
    ('LBS', 'LABORATORY SEND-OUT', 'Y', 0, NULL),
    ('XR', 'X-RAY', 'Y', 0, NULL),
    ('US', 'ULTRASOUND', 'Y', 0, NULL),
    ('PH', 'PHARMACY', 'N', 1, '1'),
    ('ER', 'EMERGENCY ROOM FEE', 'N', 0, NULL);

-- Other revenues with one rate per room class; "HC099" is a free service (rate 0).
INSERT INTO tbCoOtherRevenue (SectionID, ItemID, OtherRevenue, RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH) VALUES
    ('HC', 'HC001', 'HEMODIALYSIS SESSION', 2500, 2650, 2800, 2950, 3100, 3250, 3400, 3600),
    ('HC', 'HC002', 'HEMODIALYSIS SESSION - HEPATITIS B ISOLATION', 3000, 3150, 3300, 3450, 3600, 3750, 3900, 4100),
    ('HC', 'HC003', 'DIALYZER REPROCESSING', 350, 370, 390, 410, 430, 450, 470, 500),
    ('HC', 'HC004', 'CATHETER INSERTION (FEMORAL)', 4500, 4700, 4900, 5100, 5300, 5500, 5700, 6000),
    ('HC', 'HC005', 'CATHETER CARE / DRESSING', 300, 320, 340, 360, 380, 400, 420, 450),
    ('HC', 'HC006', 'EMERGENCY HEMODIALYSIS', 4000, 4200, 4400, 4600, 4800, 5000, 5200, 5500),
    ('HC', 'HC007', 'BEDSIDE HEMODIALYSIS (ICU)', 5000, 5250, 5500, 5750, 6000, 6250, 6500, 6800),
    ('HC', 'HC099', 'HEMODIALYSIS ORIENTATION (FREE)', 0, 0, 0, 0, 0, 0, 0, 0),
    ('LB', 'LB001', 'COMPLETE BLOOD COUNT', 250, 260, 270, 280, 290, 300, 310, 330),
    ('LB', 'LB002', 'SERUM CREATININE', 180, 190, 200, 210, 220, 230, 240, 260),
    ('LB', 'LB003', 'SERUM POTASSIUM', 200, 210, 220, 230, 240, 250, 260, 280),
    ('XR', 'XR001', 'CHEST X-RAY PA', 450, 470, 490, 510, 530, 550, 570, 600),
    ('US', 'US001', 'KIDNEY ULTRASOUND', 1200, 1250, 1300, 1350, 1400, 1450, 1500, 1600);
