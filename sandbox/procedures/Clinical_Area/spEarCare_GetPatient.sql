-- Patient picker. ?1 "I" in-patients (admissions) or "O" out-patients (visits);
-- ?2 the search text: a last-name prefix, "LAST, FIRST" (first-name prefix), an exact
-- admission number or an exact hospital number. Blanks around the text are ignored and
-- an empty text finds nobody. Every branch is an index search.
-- Names come in order of the whole name (letter case ignored), latest admission first.
-- A last-name prefix is also a prefix of the whole name, so the name branches read the
-- patients from ixPatientFullName already in that order and stop at the 500th row: the
-- cost follows the rows returned, not the patients that match. The branches never give
-- the same row twice (a row found by its number is left to the number branches), so they
-- are joined without comparing their rows.
SELECT p.HospNum AS "hospital #", a.IdNum AS "Admission #",
       (p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END) COLLATE NOCASE AS "Patient Name",
       strftime('%m/%d/%Y', a.AdmDate) AS "admission date",
       strftime('%m/%d/%Y', a.BillingDate) AS "Billing Date"
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tbAdmission a ON a.HospNum = p.HospNum
WHERE ?1 = 'I' AND instr(?2, ',') = 0 AND trim(?2) <> ''
  AND p.LastName >= trim(?2) AND p.LastName < trim(?2) || char(1114111)
  AND (p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END) COLLATE NOCASE >= trim(?2)
  AND (p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END) COLLATE NOCASE < trim(?2) || char(1114111)
  AND a.IdNum IS NOT trim(?2) AND p.HospNum IS NOT trim(?2)
UNION ALL
SELECT p.HospNum AS "hospital #", a.IdNum AS "Admission #",
       (p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END) COLLATE NOCASE AS "Patient Name",
       strftime('%m/%d/%Y', a.AdmDate) AS "admission date",
       strftime('%m/%d/%Y', a.BillingDate) AS "Billing Date"
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tbAdmission a ON a.HospNum = p.HospNum
WHERE ?1 = 'I' AND instr(?2, ',') > 0
  AND p.LastName = trim(substr(?2, 1, instr(?2, ',') - 1))
  AND p.FirstName >= trim(substr(?2, instr(?2, ',') + 1))
  AND p.FirstName < trim(substr(?2, instr(?2, ',') + 1)) || char(1114111)
  AND a.IdNum IS NOT trim(?2) AND p.HospNum IS NOT trim(?2)
UNION ALL
SELECT p.HospNum AS "hospital #", a.IdNum AS "Admission #",
       (p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END) COLLATE NOCASE AS "Patient Name",
       strftime('%m/%d/%Y', a.AdmDate) AS "admission date",
       strftime('%m/%d/%Y', a.BillingDate) AS "Billing Date"
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tbAdmission a ON a.HospNum = p.HospNum
WHERE ?1 = 'I' AND a.IdNum = trim(?2)
UNION ALL
SELECT p.HospNum AS "hospital #", a.IdNum AS "Admission #",
       (p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END) COLLATE NOCASE AS "Patient Name",
       strftime('%m/%d/%Y', a.AdmDate) AS "admission date",
       strftime('%m/%d/%Y', a.BillingDate) AS "Billing Date"
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tbAdmission a ON a.HospNum = p.HospNum
WHERE ?1 = 'I' AND p.HospNum = trim(?2)
  AND a.IdNum IS NOT trim(?2)
UNION ALL
SELECT p.HospNum AS "hospital #", o.idnum AS "Admission #",
       (p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END) COLLATE NOCASE AS "Patient Name",
       strftime('%m/%d/%Y', o.AdmDate) AS "admission date",
       strftime('%m/%d/%Y', o.BillingDate) AS "Billing Date"
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tboutpatient o ON o.HospNum = p.HospNum
WHERE ?1 = 'O' AND instr(?2, ',') = 0 AND trim(?2) <> ''
  AND p.LastName >= trim(?2) AND p.LastName < trim(?2) || char(1114111)
  AND (p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END) COLLATE NOCASE >= trim(?2)
  AND (p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END) COLLATE NOCASE < trim(?2) || char(1114111)
  AND o.idnum IS NOT trim(?2) AND p.HospNum IS NOT trim(?2)
UNION ALL
SELECT p.HospNum AS "hospital #", o.idnum AS "Admission #",
       (p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END) COLLATE NOCASE AS "Patient Name",
       strftime('%m/%d/%Y', o.AdmDate) AS "admission date",
       strftime('%m/%d/%Y', o.BillingDate) AS "Billing Date"
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tboutpatient o ON o.HospNum = p.HospNum
WHERE ?1 = 'O' AND instr(?2, ',') > 0
  AND p.LastName = trim(substr(?2, 1, instr(?2, ',') - 1))
  AND p.FirstName >= trim(substr(?2, instr(?2, ',') + 1))
  AND p.FirstName < trim(substr(?2, instr(?2, ',') + 1)) || char(1114111)
  AND o.idnum IS NOT trim(?2) AND p.HospNum IS NOT trim(?2)
UNION ALL
SELECT p.HospNum AS "hospital #", o.idnum AS "Admission #",
       (p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END) COLLATE NOCASE AS "Patient Name",
       strftime('%m/%d/%Y', o.AdmDate) AS "admission date",
       strftime('%m/%d/%Y', o.BillingDate) AS "Billing Date"
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tboutpatient o ON o.HospNum = p.HospNum
WHERE ?1 = 'O' AND o.idnum = trim(?2)
UNION ALL
SELECT p.HospNum AS "hospital #", o.idnum AS "Admission #",
       (p.LastName || ', ' || p.FirstName || CASE WHEN p.MiddleName <> '' THEN ' ' || p.MiddleName ELSE '' END) COLLATE NOCASE AS "Patient Name",
       strftime('%m/%d/%Y', o.AdmDate) AS "admission date",
       strftime('%m/%d/%Y', o.BillingDate) AS "Billing Date"
FROM PATIENT_DATA.tbPatient p JOIN PATIENT_DATA.tboutpatient o ON o.HospNum = p.HospNum
WHERE ?1 = 'O' AND p.HospNum = trim(?2)
  AND o.idnum IS NOT trim(?2)
ORDER BY 3, 2 DESC
LIMIT 500;
