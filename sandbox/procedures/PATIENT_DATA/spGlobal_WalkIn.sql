-- Walk-in patients for the cash-patient pick list: ?1 "0" by last-name prefix, "1" by
-- cash-patient (hospital) number prefix; ?2 the text. A number prefix reads the hospital-number
-- key ("+" keeps the planner off the kind index, which would read every walk-in). At most 32,767 rows.
SELECT HospNum, LastName, FirstName, MiddleName
FROM PATIENT_DATA.tbPatient
WHERE ?1 = '0' AND PatientKind = 'W' AND LastName >= trim(?2) AND LastName < trim(?2) || char(1114111)
UNION ALL
SELECT HospNum, LastName, FirstName, MiddleName
FROM PATIENT_DATA.tbPatient
WHERE ?1 = '1' AND trim(?2) <> '' AND +PatientKind = 'W' AND HospNum >= upper(trim(?2)) AND HospNum < upper(trim(?2)) || char(1114111)
ORDER BY 2, 3, 1
LIMIT 32767;
