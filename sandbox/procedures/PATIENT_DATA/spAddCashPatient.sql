-- Registers a walk-in patient: ?1 last, ?2 first, ?3 middle name, ?4 civil status code
-- "0"-"5" (empty: none), ?5 sex "M"/"F", ?6 birth date month/day/year ("01/05/1980" or
-- "1/5/1980"; anything else is kept as no date), ?7 age, ?8 house and street, ?9 barangay,
-- ?10 address code. The patient gets the next walk-in hospital number ("W" + six
-- digits), which is returned. A sex or civil status outside its codes is refused.
SELECT raise_error('the sex ' || quote(?5) || ' is not M or F') WHERE upper(trim(?5)) NOT IN ('M', 'F');
SELECT raise_error('the civil status ' || quote(?4) || ' is not one of 0 to 5') WHERE trim(?4) NOT IN ('', '0', '1', '2', '3', '4', '5');
WITH typed(s) AS (SELECT trim(?6)),
     slash1(s, a) AS (SELECT s, instr(s, '/') FROM typed),
     slash2(s, a, b) AS (SELECT s, a, a + instr(substr(s, a + 1), '/') FROM slash1 WHERE a > 0),
     parts(m, d, y) AS (SELECT substr(s, 1, a - 1), substr(s, a + 1, b - a - 1), substr(s, b + 1) FROM slash2 WHERE b > a),
     iso(v) AS (SELECT y || '-' || printf('%02d', CAST(m AS INTEGER)) || '-' || printf('%02d', CAST(d AS INTEGER)) FROM parts
                WHERE (m GLOB '[0-9]' OR m GLOB '[0-9][0-9]') AND (d GLOB '[0-9]' OR d GLOB '[0-9][0-9]')
                  AND y GLOB '[0-9][0-9][0-9][0-9]'),
     birth(v) AS (SELECT v FROM iso WHERE date(v, '+0 days') = v)
INSERT INTO PATIENT_DATA.tbPatient
    (HospNum, LastName, FirstName, MiddleName, Sex, BirthDate, Age, CivilStatusID, HouseStreet, Barangay, ZipCode, PatientKind)
SELECT 'W' || printf('%06d', NextNum), trim(?1), trim(?2), trim(?3), upper(trim(?5)), (SELECT v FROM birth),
       trim(?7), nullif(trim(?4), ''), ?8, ?9, nullif(trim(?10), ''), 'W'
FROM PATIENT_DATA.tbWalkInNum;
UPDATE PATIENT_DATA.tbWalkInNum SET NextNum = NextNum + 1;
SELECT 'W' || printf('%06d', NextNum - 1) AS HospNum FROM PATIENT_DATA.tbWalkInNum;
