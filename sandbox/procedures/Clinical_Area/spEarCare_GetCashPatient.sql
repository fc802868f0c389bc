-- Patients for the assessment desk: ?1 the search text (a last-name prefix, "LAST, FIRST",
-- a hospital number or an admission number), ?2 the kind: "1" in-patients with an open
-- admission, "2" out-patients with an open visit, "3" walk-ins.
-- 1 admission number ('' for a walk-in), 2 hospital number, 3 name, 4 admission (or
-- registration) date, 5 the admission whose room class applies ('' for a walk-in).
SELECT a.IdNum AS IdNum, p.HospNum AS HospNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END AS PatientName,
       strftime('%m/%d/%Y', a.AdmDate) AS AdmDate, a.IdNum AS RoomIdNum
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tbAdmission a ON a.HospNum = p.HospNum
WHERE ?2 = '1' AND instr(?1, ',') = 0 AND trim(?1) <> '' AND p.LastName >= trim(?1) AND p.LastName < trim(?1) || char(1114111) AND a.BillingDate IS NULL
UNION
SELECT o.idnum AS IdNum, p.HospNum AS HospNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END AS PatientName,
       strftime('%m/%d/%Y', o.AdmDate) AS AdmDate, o.idnum AS RoomIdNum
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tboutpatient o ON o.HospNum = p.HospNum
WHERE ?2 = '2' AND instr(?1, ',') = 0 AND trim(?1) <> '' AND p.LastName >= trim(?1) AND p.LastName < trim(?1) || char(1114111) AND o.BillingDate IS NULL
UNION
SELECT '' AS IdNum, p.HospNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END,
       strftime('%m/%d/%Y', p.CreatedDate), ''
FROM PATIENT_DATA.tbPatient p
WHERE ?2 = '3' AND p.PatientKind = 'W' AND instr(?1, ',') = 0 AND trim(?1) <> '' AND p.LastName >= trim(?1) AND p.LastName < trim(?1) || char(1114111)
UNION
SELECT a.IdNum AS IdNum, p.HospNum AS HospNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END AS PatientName,
       strftime('%m/%d/%Y', a.AdmDate) AS AdmDate, a.IdNum AS RoomIdNum
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tbAdmission a ON a.HospNum = p.HospNum
WHERE ?2 = '1' AND instr(?1, ',') > 0 AND p.LastName = trim(substr(?1, 1, instr(?1, ',') - 1)) AND p.FirstName >= trim(substr(?1, instr(?1, ',') + 1)) AND p.FirstName < trim(substr(?1, instr(?1, ',') + 1)) || char(1114111) AND a.BillingDate IS NULL
UNION
SELECT o.idnum AS IdNum, p.HospNum AS HospNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END AS PatientName,
       strftime('%m/%d/%Y', o.AdmDate) AS AdmDate, o.idnum AS RoomIdNum
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tboutpatient o ON o.HospNum = p.HospNum
WHERE ?2 = '2' AND instr(?1, ',') > 0 AND p.LastName = trim(substr(?1, 1, instr(?1, ',') - 1)) AND p.FirstName >= trim(substr(?1, instr(?1, ',') + 1)) AND p.FirstName < trim(substr(?1, instr(?1, ',') + 1)) || char(1114111) AND o.BillingDate IS NULL
UNION
SELECT '' AS IdNum, p.HospNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END,
       strftime('%m/%d/%Y', p.CreatedDate), ''
FROM PATIENT_DATA.tbPatient p
WHERE ?2 = '3' AND p.PatientKind = 'W' AND instr(?1, ',') > 0 AND p.LastName = trim(substr(?1, 1, instr(?1, ',') - 1)) AND p.FirstName >= trim(substr(?1, instr(?1, ',') + 1)) AND p.FirstName < trim(substr(?1, instr(?1, ',') + 1)) || char(1114111)
UNION
SELECT a.IdNum AS IdNum, p.HospNum AS HospNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END AS PatientName,
       strftime('%m/%d/%Y', a.AdmDate) AS AdmDate, a.IdNum AS RoomIdNum
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tbAdmission a ON a.HospNum = p.HospNum
WHERE ?2 = '1' AND p.HospNum = trim(?1) AND a.BillingDate IS NULL
UNION
SELECT o.idnum AS IdNum, p.HospNum AS HospNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END AS PatientName,
       strftime('%m/%d/%Y', o.AdmDate) AS AdmDate, o.idnum AS RoomIdNum
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tboutpatient o ON o.HospNum = p.HospNum
WHERE ?2 = '2' AND p.HospNum = trim(?1) AND o.BillingDate IS NULL
UNION
SELECT '' AS IdNum, p.HospNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END,
       strftime('%m/%d/%Y', p.CreatedDate), ''
FROM PATIENT_DATA.tbPatient p
WHERE ?2 = '3' AND p.PatientKind = 'W' AND p.HospNum = trim(?1)
UNION
SELECT a.IdNum, p.HospNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END, strftime('%m/%d/%Y', a.AdmDate), a.IdNum
FROM PATIENT_DATA.tbAdmission a JOIN PATIENT_DATA.tbPatient p ON p.HospNum = a.HospNum
WHERE ?2 = '1' AND a.IdNum = trim(?1) AND a.BillingDate IS NULL
UNION
SELECT o.idnum, p.HospNum, p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END, strftime('%m/%d/%Y', o.AdmDate), o.idnum
FROM PATIENT_DATA.tboutpatient o JOIN PATIENT_DATA.tbPatient p ON p.HospNum = o.HospNum
WHERE ?2 = '2' AND o.idnum = trim(?1) AND o.BillingDate IS NULL
ORDER BY 3, 1 DESC
LIMIT 500;
