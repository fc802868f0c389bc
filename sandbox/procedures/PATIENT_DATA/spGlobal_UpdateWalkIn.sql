-- Saves a corrected walk-in record: ?1 hospital number, ?2 last, ?3 first, ?4 middle name,
-- ?5 birth date "mm/dd/yyyy" or empty (no date), ?6 age, ?7 sex "M"/"F", ?8 civil status
-- "0"-"5" ("6" or empty: none), ?9 house and street, ?10 barangay, ?11 address code.
UPDATE PATIENT_DATA.tbPatient
SET LastName = trim(?2), FirstName = trim(?3), MiddleName = trim(?4),
    BirthDate = CASE WHEN trim(?5) GLOB '[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]' AND date(substr(trim(?5), 7, 4) || '-' || substr(trim(?5), 1, 2) || '-' || substr(trim(?5), 4, 2)) = substr(trim(?5), 7, 4) || '-' || substr(trim(?5), 1, 2) || '-' || substr(trim(?5), 4, 2)
             THEN substr(trim(?5), 7, 4) || '-' || substr(trim(?5), 1, 2) || '-' || substr(trim(?5), 4, 2) END,
    Age = trim(?6),
    Sex = CASE WHEN upper(trim(?7)) = 'F' THEN 'F' ELSE 'M' END,
    CivilStatusID = CASE WHEN trim(?8) IN ('', '6') THEN NULL ELSE trim(?8) END,
    HouseStreet = ?9, Barangay = ?10, ZipCode = nullif(trim(?11), '')
WHERE HospNum = trim(?1);
