-- Billed patients (accounts with a billing date): ?1 "O" out-patient visits, anything
-- else in-patient admissions; ?2 a last-name prefix or an exact admission number.
-- 1 hospital number, 2 admission number, 3 name, 4 billing date, 5 charging status,
-- 6 discharge date.
SELECT p.HospNum AS HospNum, a.IdNum AS IdNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END AS PatientName,
       strftime('%m/%d/%Y', a.BillingDate) AS BillingDate, 'BILLED' AS ChargingStatus,
       strftime('%m/%d/%Y', a.DcrDate) AS DischargeDate
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tbAdmission a ON a.HospNum = p.HospNum
WHERE a.BillingDate IS NOT NULL AND upper(trim(?1)) <> 'O' AND trim(?2) <> '' AND p.LastName >= trim(?2) AND p.LastName < trim(?2) || char(1114111)
UNION
SELECT p.HospNum AS HospNum, a.IdNum AS IdNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END AS PatientName,
       strftime('%m/%d/%Y', a.BillingDate) AS BillingDate, 'BILLED' AS ChargingStatus,
       strftime('%m/%d/%Y', a.DcrDate) AS DischargeDate
FROM PATIENT_DATA.tbAdmission a JOIN PATIENT_DATA.tbPatient p ON p.HospNum = a.HospNum
WHERE a.BillingDate IS NOT NULL AND upper(trim(?1)) <> 'O' AND a.IdNum = trim(?2)
UNION
SELECT p.HospNum AS HospNum, o.idnum AS IdNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END AS PatientName,
       strftime('%m/%d/%Y', o.BillingDate) AS BillingDate, 'BILLED' AS ChargingStatus,
       strftime('%m/%d/%Y', o.DcrDate) AS DischargeDate
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tboutpatient o ON o.HospNum = p.HospNum
WHERE o.BillingDate IS NOT NULL AND upper(trim(?1)) = 'O' AND trim(?2) <> '' AND p.LastName >= trim(?2) AND p.LastName < trim(?2) || char(1114111)
UNION
SELECT p.HospNum AS HospNum, o.idnum AS IdNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END AS PatientName,
       strftime('%m/%d/%Y', o.BillingDate) AS BillingDate, 'BILLED' AS ChargingStatus,
       strftime('%m/%d/%Y', o.DcrDate) AS DischargeDate
FROM PATIENT_DATA.tboutpatient o JOIN PATIENT_DATA.tbPatient p ON p.HospNum = o.HospNum
WHERE o.BillingDate IS NOT NULL AND upper(trim(?1)) = 'O' AND o.idnum = trim(?2)
ORDER BY 3, 2 DESC
LIMIT 500;
