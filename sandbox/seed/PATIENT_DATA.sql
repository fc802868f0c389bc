INSERT INTO tbhospitalInfo (company, Address1, TIN, Bygeneric)
VALUES ('SAN ISIDRO GENERAL HOSPITAL', '12 Rizal Avenue, San Isidro, Nueva Ecija', '000-123-456-000', 0);

INSERT INTO tbCivilStatus (CivilStatusID, CivilStatus) VALUES
    ('0', 'Child'), ('1', 'Single'), ('2', 'Married'), ('3', 'Widow/er'), ('4', 'Separated'), ('5', 'Divorced');

INSERT INTO tbAddress (ZipCode, Town, Province) VALUES
    ('3106', 'SAN ISIDRO', 'NUEVA ECIJA'),
    ('3100', 'CABANATUAN CITY', 'NUEVA ECIJA'),
    ('3107', 'GAPAN CITY', 'NUEVA ECIJA'),
    ('3000', 'MALOLOS CITY', 'BULACAN'),
    ('3020', 'BALIUAG', 'BULACAN'),
    ('2000', 'SAN FERNANDO CITY', 'PAMPANGA'),
    ('2300', 'TARLAC CITY', 'TARLAC'),
    ('1100', 'QUEZON CITY', 'METRO MANILA');

INSERT INTO tbWalkInNum (NextNum) VALUES (105);

-- Registered patients (numeric hospital numbers) and walk-ins ("W" numbers).
INSERT INTO tbPatient (HospNum, LastName, FirstName, MiddleName, Sex, BirthDate, Age, CivilStatusID, HouseStreet, Barangay, ZipCode, PatientKind) VALUES
    ('100201', 'DELA CRUZ', 'JUAN', 'REYES', 'M', '1961-03-14', NULL, '2', '45 Mabini St.', 'Poblacion', '3106', 'R'),
    ('100202', 'SANTOS', 'MARIA', 'GARCIA', 'F', '1958-07-02', NULL, '3', '8 Burgos St.', 'San Roque', '3106', 'R'),
    ('100203', 'SANTOS', 'ROBERTO', 'LIM', 'M', '1970-11-21', NULL, '2', '22 Luna St.', 'Malapit', '3106', 'R'),
    ('100204', 'SANTIAGO', 'ELENA', 'CRUZ', 'F', '1966-01-30', NULL, '2', '3 Del Pilar St.', 'Sto. Cristo', '3100', 'R'),
    ('100205', 'REYES', 'ANTONIO', 'BAUTISTA', 'M', '1955-05-05', NULL, '2', '17 Rizal St.', 'Bitas', '3100', 'R'),
    ('100206', 'BAUTISTA', 'CORAZON', 'DIAZ', 'F', '1972-09-12', NULL, '1', '9 Aguinaldo St.', 'San Vicente', '3107', 'R'),
    ('100207', 'GARCIA', 'RAMON', 'VILLANUEVA', 'M', '1949-12-25', NULL, '3', '101 MacArthur Hwy.', 'Sto. Rosario', '3000', 'R'),
    ('100208', 'MENDOZA', 'LUZVIMINDA', 'TORRES', 'F', '1963-04-18', NULL, '2', '5 Quezon Ave.', 'Sabang', '3020', 'R'),
    ('100209', 'TORRES', 'ERNESTO', 'AQUINO', 'M', '1968-08-08', NULL, '4', '66 Bonifacio St.', 'Dolores', '2000', 'R'),
    ('100210', 'AQUINO', 'TERESITA', 'RAMOS', 'F', '1975-02-14', NULL, '2', '14 Jacinto St.', 'San Nicolas', '2300', 'R'),
    ('100211', 'RAMOS', 'FERDINAND', 'CASTRO', 'M', '1959-06-19', NULL, '2', '31 Gomez St.', 'Poblacion', '3106', 'R'),
    ('100212', 'CASTRO', 'ROSARIO', 'NAVARRO', 'F', '1981-10-03', NULL, '1', '2 Mabini St.', 'Malapit', '3106', 'R'),
    ('100213', 'VILLANUEVA', 'DANILO', 'PASCUAL', 'M', '1964-03-27', NULL, '5', '88 Rizal Ave.', 'Bagong Sikat', '3100', 'R'),
    ('100214', 'NAVARRO', 'ISABEL', 'FLORES', 'F', '1957-12-01', NULL, '3', '7 Tandang Sora', 'Culiat', '1100', 'R'),
    ('100215', 'PASCUAL', 'EDUARDO', 'MERCADO', 'M', '1978-07-22', NULL, '2', '12 Luna St.', 'San Roque', '3106', 'R'),
    ('100216', 'FLORES', 'AMELIA', 'SANTOS', 'F', '1969-05-16', NULL, '2', '40 Burgos St.', 'Sto. Cristo', '3100', 'R'),
    ('100217', 'MERCADO', 'ROGELIO', 'DELA CRUZ', 'M', '1952-09-09', NULL, '3', '3 Zamora St.', 'Sapang', '3107', 'R'),
    ('100218', 'DIAZ', 'JOSEFINA', 'REYES', 'F', '1985-01-11', NULL, '1', '19 Magsaysay St.', 'Poblacion', '3106', 'R'),
    ('100219', 'SALVADOR', 'NOEL', 'AQUINO', 'M', '2015-04-04', NULL, '0', '45 Mabini St.', 'Poblacion', '3106', 'R'),
    ('100220', 'DE LEON', 'CARMELITA', 'GARCIA', 'F', '1960-08-30', NULL, '2', '27 Santos St.', 'Sta. Barbara', '3020', 'R'),
    ('100221', 'SANTOS', 'MARIA', 'DIAZ', 'F', '1990-02-20', NULL, '1', '6 Rizal St.', 'San Roque', '3106', 'R'),
    ('100222', 'LOPEZ', 'VIRGILIO', 'MENDOZA', 'M', '1954-11-15', NULL, '2', '10 Mabini St.', 'Bitas', '3100', 'R'),
    ('W000101', 'MAGBANUA', 'LEONORA', 'SISON', 'F', '1971-06-06', '55', '2', '4 Luna St.', 'Malapit', '3106', 'W'),
    ('W000102', 'SISON', 'ARTURO', 'DIMAGIBA', 'M', NULL, '48', '1', '', 'San Roque', '3106', 'W'),
    ('W000103', 'MAGSAYSAY', 'PERLA', '', 'F', '1988-03-03', '38', '1', '9 Burgos St.', 'Sto. Cristo', '3100', 'W'),
    ('W000104', 'DIMAGIBA', 'ROMEO', 'CRUZ', 'M', '1962-10-10', '64', '2', '1 Bonifacio St.', 'Dolores', '2000', 'W');

-- In-patient admissions in rooms of every class; 261005, 261012 and 260988 are billed (closed).
INSERT INTO tbAdmission (IdNum, HospNum, AdmDate, RoomID, AttendingDoctorID, AccountNum, Company, BillingDate, DcrDate) VALUES
    ('261001', '100201', '2026-12-10 08:30:00', '101', 'D001', 'A-55001', 'PHILHEALTH', NULL, NULL),
    ('261002', '100202', '2026-12-11 14:05:00', '201', 'D002', 'A-55002', 'PHILHEALTH', NULL, NULL),
    ('261003', '100204', '2026-12-12 09:15:00', '305', 'D003', 'A-55003', 'MAXICARE', NULL, NULL),
    ('261004', '100205', '2026-12-13 22:40:00', '402', 'D001', 'A-55004', '', NULL, NULL),
    ('261005', '100207', '2026-12-01 10:00:00', '501', 'D004', 'A-55005', 'PHILHEALTH', '2026-12-08 16:00:00', '2026-12-08 17:30:00'),
    ('261006', '100208', '2026-12-14 07:20:00', '602', 'D005', 'A-55006', 'INTELLICARE', NULL, NULL),
    ('261007', '100209', '2026-12-15 11:45:00', '701', 'D006', 'A-55007', '', NULL, NULL),
    ('261008', '100211', '2026-12-15 16:10:00', '801', 'D002', 'A-55008', 'PHILHEALTH', NULL, NULL),
    ('261009', '100213', '2026-12-16 06:55:00', '102', 'D007', 'A-55009', 'PHILHEALTH', NULL, NULL),
    ('261010', '100214', '2026-12-16 13:30:00', '202', 'D003', 'A-55010', '', NULL, NULL),
    ('261011', '100217', '2026-12-17 08:00:00', '306', 'D008', 'A-55011', 'PHILHEALTH', NULL, NULL),
    ('261012', '100222', '2026-11-20 09:00:00', '401', 'D001', 'A-55012', '', '2026-11-30 15:00:00', '2026-11-30 18:00:00'),
    ('261013', '100220', '2026-12-17 19:25:00', '502', 'D009', 'A-55013', 'MEDICARD', NULL, NULL),
    ('261014', '100203', '2026-12-18 05:40:00', '601', 'D010', 'A-55014', 'PHILHEALTH', NULL, NULL),
    ('260988', '100201', '2026-10-02 08:00:00', '101', 'D001', 'A-54870', 'PHILHEALTH', '2026-10-09 12:00:00', '2026-10-09 14:00:00');

-- Out-patient visits; 260505B is billed (closed).
INSERT INTO tboutpatient (idnum, HospNum, AdmDate, DoctorID1, DoctorID2, DoctorID3, AccountNum, Company, BillingDate, DcrDate) VALUES
    ('260501B', '100206', '2026-12-18 08:10:00', 'D002', '', '', 'O-7001', '', NULL, NULL),
    ('260502B', '100210', '2026-12-18 08:45:00', 'D005', 'D003', '', 'O-7002', 'PHILHEALTH', NULL, NULL),
    ('260503B', '100212', '2026-12-17 10:20:00', '', '', '', 'O-7003', '', NULL, NULL),
    ('260504B', '100215', '2026-12-16 09:00:00', 'D006', '', '', 'O-7004', 'MAXICARE', NULL, NULL),
    ('260505B', '100216', '2026-12-05 13:00:00', 'D004', '', '', 'O-7005', '', '2026-12-05 16:00:00', '2026-12-05 16:30:00'),
    ('260506B', '100218', '2026-12-18 11:30:00', 'D007', '', '', 'O-7006', '', NULL, NULL),
    ('260507B', '100219', '2026-12-18 12:00:00', '', '', '', 'O-7007', '', NULL, NULL),
    ('260508B', '100221', '2026-12-18 13:15:00', 'D001', '', '', 'O-7008', 'PHILHEALTH', NULL, NULL),
    ('260509B', '100202', '2026-12-09 09:40:00', 'D002', '', '', 'O-6990', 'PHILHEALTH', NULL, NULL);
