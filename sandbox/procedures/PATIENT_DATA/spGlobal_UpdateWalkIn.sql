-- Saves a corrected walk-in record: ?1 hospital number, ?2 last, ?3 first, ?4 middle name,
-- ?5 birth date month/day/year ("01/05/1980" or "1/5/1980") or empty (no date), ?6 age,
-- ?7 sex "M"/"F" (empty: the stored sex is kept), ?8 civil status "0"-"5" ("6" or empty:
-- none), ?9 house and street, ?10 barangay, ?11 address code. A sex or civil status
-- outside its codes is refused, and so is a hospital number that matches no record.
SELECT raise_error('the sex ' || quote(?7) || ' is not M or F') WHERE upper(trim(?7)) NOT IN ('', 'M', 'F');
SELECT raise_error('the civil status ' || quote(?8) || ' is not one of 0 to 6') WHERE trim(?8) NOT IN ('', '0', '1', '2', '3', '4', '5', '6');
WITH typed(s) AS (SELECT trim(?5)),
     slash1(s, a) AS (SELECT s, instr(s, '/') FROM typed),
     slash2(s, a, b) AS (SELECT s, a, a + instr(substr(s, a + 1), '/') FROM slash1 WHERE a > 0),
     parts(m, d, y) AS (SELECT substr(s, 1, a - 1), substr(s, a + 1, b - a - 1), substr(s, b + 1) FROM slash2 WHERE b > a),
     iso(v) AS (SELECT y || '-' || printf('%02d', CAST(m AS INTEGER)) || '-' || printf('%02d', CAST(d AS INTEGER)) FROM parts
                WHERE (m GLOB '[0-9]' OR m GLOB '[0-9][0-9]') AND (d GLOB '[0-9]' OR d GLOB '[0-9][0-9]')
                  AND y GLOB '[0-9][0-9][0-9][0-9]'),
     birth(v) AS (SELECT v FROM iso WHERE date(v, '+0 days') = v)
UPDATE PATIENT_DATA.tbPatient
SET LastName = trim(?2), FirstName = trim(?3), MiddleName = trim(?4),
    BirthDate = (SELECT v FROM birth),
    Age = trim(?6),
    Sex = CASE WHEN trim(?7) = '' THEN Sex ELSE upper(trim(?7)) END,
    CivilStatusID = CASE WHEN trim(?8) IN ('', '6') THEN NULL ELSE trim(?8) END,
    HouseStreet = ?9, Barangay = ?10, ZipCode = nullif(trim(?11), '')
WHERE HospNum = trim(?1);
SELECT raise_error('no patient has the hospital number ' || quote(trim(?1))) WHERE changes() = 0;
