-- Registers a cash (walk-in) patient from the assessment desk: ?1 last, ?2 first,
-- ?3 middle name, ?4 street and house number, ?5 barangay, ?6 address code, ?7 birth date
-- "mm/dd/yyyy" ("/  /" or empty: no date), ?8 age, ?9 sex "M"/"F", ?10 civil status
-- code (empty: none). Any other sex, civil status or birth date is refused and nothing is
-- stored. The same walk-in records as the walk-in desk's; the new hospital number ("W" +
-- six digits) is returned.
INSERT INTO PATIENT_DATA.tbRegistrationCheck (Sex, CivilStatusID, BirthDate) VALUES (upper(trim(?9)), trim(?10), trim(?7));
INSERT INTO PATIENT_DATA.tbPatient
    (HospNum, LastName, FirstName, MiddleName, Sex, BirthDate, Age, CivilStatusID, HouseStreet, Barangay, ZipCode, PatientKind)
SELECT 'W' || printf('%06d', NextNum), trim(?1), trim(?2), trim(?3),
       upper(trim(?9)),
       CASE WHEN trim(?7) GLOB '[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]' AND date(substr(trim(?7), 7, 4) || '-' || substr(trim(?7), 1, 2) || '-' || substr(trim(?7), 4, 2)) = substr(trim(?7), 7, 4) || '-' || substr(trim(?7), 1, 2) || '-' || substr(trim(?7), 4, 2)
             THEN substr(trim(?7), 7, 4) || '-' || substr(trim(?7), 1, 2) || '-' || substr(trim(?7), 4, 2) END,
       trim(?8), nullif(trim(?10), ''), ?4, ?5, nullif(trim(?6), ''), 'W'
FROM PATIENT_DATA.tbWalkInNum;
UPDATE PATIENT_DATA.tbWalkInNum SET NextNum = NextNum + 1;
SELECT 'W' || printf('%06d', NextNum - 1) AS HospNum FROM PATIENT_DATA.tbWalkInNum;
