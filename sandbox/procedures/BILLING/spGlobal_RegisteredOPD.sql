-- Registered out-patient visits: ?1 "1" open visits only (no billing date), "0" all;
-- ?2 "0" by last-name prefix, "1" by exact admission number; ?3 the text.
-- The first five columns are IdNum, LastName, FirstName, MiddleName, AdmDate.
-- A last-name search reads its patients and their visits from the name and visit indexes;
-- only the visits it returns are read whole.
-- Age: whole years at the visit. yyyymmdd of the visit less that of the birth, divided
-- by 10000 and rounded down, is the difference of the years less one when the birthday
-- had not yet come (the shift by 10000 years keeps the division rounding down also for
-- a birth date after the visit). Each date is read once.
SELECT o.idnum AS IdNum, p.LastName AS LastName, p.FirstName AS FirstName, p.MiddleName AS MiddleName,
       o.AdmDate AS AdmDate, p.HospNum AS HospNum, o.AccountNum AS AccountNum, o.Company AS Company,
       o.DcrDate AS DcrDate, o.BillingDate AS BillingDate, p.Sex AS Sex, p.BirthDate AS BirthDate,
       CASE WHEN p.BirthDate IS NULL THEN p.Age
            ELSE CAST((CAST(strftime('%Y%m%d', o.AdmDate) AS INTEGER) - CAST(strftime('%Y%m%d', p.BirthDate) AS INTEGER)
                       + 100000000) / 10000 - 10000 AS TEXT) END AS Age,
       p.HouseStreet AS HouseStreet, p.Barangay AS Barangay, ad.Town AS Town, ad.Province AS Province,
       p.CivilStatusID AS CivilStatus
FROM PATIENT_DATA.tbPatient p
JOIN PATIENT_DATA.tboutpatient o ON o.HospNum = p.HospNum
LEFT JOIN PATIENT_DATA.tbAddress ad ON ad.ZipCode = p.ZipCode
WHERE ?2 = '0' AND trim(?3) <> '' AND p.LastName >= trim(?3) AND p.LastName < trim(?3) || char(1114111)
  AND (?1 <> '1' OR o.BillingDate IS NULL)
UNION ALL
SELECT o.idnum AS IdNum, p.LastName AS LastName, p.FirstName AS FirstName, p.MiddleName AS MiddleName,
       o.AdmDate AS AdmDate, p.HospNum AS HospNum, o.AccountNum AS AccountNum, o.Company AS Company,
       o.DcrDate AS DcrDate, o.BillingDate AS BillingDate, p.Sex AS Sex, p.BirthDate AS BirthDate,
       CASE WHEN p.BirthDate IS NULL THEN p.Age
            ELSE CAST((CAST(strftime('%Y%m%d', o.AdmDate) AS INTEGER) - CAST(strftime('%Y%m%d', p.BirthDate) AS INTEGER)
                       + 100000000) / 10000 - 10000 AS TEXT) END AS Age,
       p.HouseStreet AS HouseStreet, p.Barangay AS Barangay, ad.Town AS Town, ad.Province AS Province,
       p.CivilStatusID AS CivilStatus
FROM PATIENT_DATA.tboutpatient o
JOIN PATIENT_DATA.tbPatient p ON p.HospNum = o.HospNum
LEFT JOIN PATIENT_DATA.tbAddress ad ON ad.ZipCode = p.ZipCode
WHERE ?2 = '1' AND o.idnum = trim(?3)
  AND (?1 <> '1' OR o.BillingDate IS NULL)
ORDER BY 2, 3, 1 DESC
LIMIT 500;
