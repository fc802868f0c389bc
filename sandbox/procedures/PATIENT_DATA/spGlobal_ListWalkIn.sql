-- Walk-in patients: ?1 "0" by last-name prefix (empty text: all), "1" by hospital-number
-- prefix; ?2 the text (blanks around it ignored). A number prefix reads the hospital-number
-- key ("+" keeps the planner off the kind index, which would read every walk-in).
SELECT HospNum, LastName, FirstName, MiddleName
FROM PATIENT_DATA.tbPatient
WHERE ?1 = '0' AND PatientKind = 'W' AND LastName >= trim(?2) AND LastName < trim(?2) || char(1114111)
UNION ALL
SELECT HospNum, LastName, FirstName, MiddleName
FROM PATIENT_DATA.tbPatient
WHERE ?1 = '1' AND trim(?2) <> '' AND +PatientKind = 'W' AND HospNum >= upper(trim(?2)) AND HospNum < upper(trim(?2)) || char(1114111)
ORDER BY 2, 3, 1
LIMIT 32767;
