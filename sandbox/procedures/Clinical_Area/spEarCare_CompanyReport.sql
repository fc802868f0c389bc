-- Income by company (the account) of the admissions (?1 "I") or out-patient visits (?1
-- "O") charged from ?2 to ?3 (the end date counts as the whole day); lines without a
-- company are totalled under "(NO COMPANY)".
SELECT COALESCE(NULLIF(trim(COALESCE(a.Company, o.Company)), ''), '(NO COMPANY)') AS Company,
       count(DISTINCT c.IdNum) AS Patients,
       sum(CASE WHEN c.TransType = 'C' THEN 0 ELSE 1 END) AS Lines,
       printf('%.2f', sum(CASE WHEN c.TransType = 'C' THEN 0 ELSE round(c.Amount * 100) END) / 100.0) AS Charges,
       printf('%.2f', sum(CASE WHEN c.TransType = 'C' THEN round(c.Amount * 100) ELSE 0 END) / 100.0) AS Reversals,
       printf('%.2f', sum(CASE WHEN c.TransType = 'C' THEN -round(c.Amount * 100) ELSE round(c.Amount * 100) END) / 100.0) AS Net
FROM Clinical_Area.tbEarCareCharges c
LEFT JOIN PATIENT_DATA.tbAdmission a ON ?1 = 'I' AND a.IdNum = c.IdNum
LEFT JOIN PATIENT_DATA.tboutpatient o ON ?1 = 'O' AND o.idnum = c.IdNum
WHERE c.TransDate >= ?2 AND c.TransDate < date(?3, '+1 day') AND c.PatientType = ?1
GROUP BY 1
ORDER BY 1;
