-- Registers a walk-in patient: ?1 last, ?2 first, ?3 middle name, ?4 civil status code,
-- ?5 sex "M"/"F", ?6 birth date "mm/dd/yyyy" (anything else is kept as no date), ?7 age,
-- ?8 house and street, ?9 barangay, ?10 address code. The patient gets the next walk-in
-- hospital number ("W" + six digits), which is returned.
INSERT INTO PATIENT_DATA.tbPatient
    (HospNum, LastName, FirstName, MiddleName, Sex, BirthDate, Age, CivilStatusID, HouseStreet, Barangay, ZipCode, PatientKind)
SELECT 'W' || printf('%06d', NextNum), trim(?1), trim(?2), trim(?3),
       CASE WHEN upper(trim(?5)) = 'F' THEN 'F' ELSE 'M' END,
       CASE WHEN trim(?6) GLOB '[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]' AND date(substr(trim(?6), 7, 4) || '-' || substr(trim(?6), 1, 2) || '-' || substr(trim(?6), 4, 2)) = substr(trim(?6), 7, 4) || '-' || substr(trim(?6), 1, 2) || '-' || substr(trim(?6), 4, 2)
             THEN substr(trim(?6), 7, 4) || '-' || substr(trim(?6), 1, 2) || '-' || substr(trim(?6), 4, 2) END,
       trim(?7), nullif(trim(?4), ''), ?8, ?9, nullif(trim(?10), ''), 'W'
FROM PATIENT_DATA.tbWalkInNum;
UPDATE PATIENT_DATA.tbWalkInNum SET NextNum = NextNum + 1;
SELECT 'W' || printf('%06d', NextNum - 1) AS HospNum FROM PATIENT_DATA.tbWalkInNum;
