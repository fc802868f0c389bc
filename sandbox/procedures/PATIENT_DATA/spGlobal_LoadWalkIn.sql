-- One walk-in record by hospital number ?1. Address3 is the town and province of the
-- address code.
SELECT p.HospNum, p.LastName, p.FirstName, p.MiddleName, p.BirthDate, p.Age, p.Sex,
       p.CivilStatusID AS CivilStatusid, p.HouseStreet AS Address1, p.Barangay AS Address2,
       (SELECT ad.Town || ', ' || ad.Province FROM PATIENT_DATA.tbAddress ad WHERE ad.ZipCode = p.ZipCode) AS Address3,
       p.ZipCode
FROM PATIENT_DATA.tbPatient p
WHERE p.HospNum = trim(?1);
