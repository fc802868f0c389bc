-- Pending nursing requests to the unit ("HC"), oldest first: the same requests that
-- spRadio_CheckPending counts.
-- 1 hospital number, 2 admission number, 3-5 last, first, middle name, 6 first exam code,
-- 7 first exam, 8 requesting nurse, 9 request time, 10 department, 11 status, 12 remarks,
-- 13 sex, 14 civil status, 15 birth date, 16 age, 17 admission date, 18 room,
-- 19 requesting doctor's code, 20 his name, 21 station, 22 every exam, 23 patient type,
-- 24 request number.
SELECT r.HospNum AS HospNum, r.IdNum AS IDNum, p.LastName AS LastName, p.FirstName AS FirstName,
       p.MiddleName AS MiddleName,
       (SELECT e.ItemID FROM RADIOLOGY.tbNurseRequestExam e WHERE e.RequestNum = r.RequestNum ORDER BY e.LineNo LIMIT 1) AS ItemID,
       (SELECT e.Description FROM RADIOLOGY.tbNurseRequestExam e WHERE e.RequestNum = r.RequestNum ORDER BY e.LineNo LIMIT 1) AS ItemDesc,
       r.RequestingNurse AS RequestingNurse,
       strftime('%m/%d/%Y ', r.RequestDate) || printf('%02d', (CAST(strftime('%H', r.RequestDate) AS INTEGER) + 11) % 12 + 1)
           || strftime(':%M', r.RequestDate) || CASE WHEN CAST(strftime('%H', r.RequestDate) AS INTEGER) < 12 THEN ' AM' ELSE ' PM' END AS RequestDate,
       r.DeptCode AS DeptCode, r.Status AS Status, r.Remarks AS Remarks,
       p.Sex AS Sex,
       (SELECT CivilStatus FROM PATIENT_DATA.tbCivilStatus WHERE CivilStatusID = p.CivilStatusID) AS CivilStatus,
       p.BirthDate AS BirthDate,
       CASE WHEN p.BirthDate IS NULL THEN p.Age
            ELSE CAST(CAST(strftime('%Y', 'now', 'localtime') AS INTEGER) - CAST(strftime('%Y', p.BirthDate) AS INTEGER)
                      - (strftime('%m-%d', 'now', 'localtime') < strftime('%m-%d', p.BirthDate)) AS TEXT) END AS Age,
       strftime('%m/%d/%Y', coalesce(a.AdmDate, o.AdmDate)) AS AdmDate,
       r.RoomID AS RoomID,
       r.RequestDocID AS RequestDocID,
       (SELECT 'DR. ' || d.FirstName || ' ' || d.LastName FROM build_file.tbCoDoctor d WHERE d.DoctorID = r.RequestDocID) AS RequestingDoctor,
       (SELECT s.Description FROM build_file.tbCoRoom rm JOIN build_file.tbCoStation s ON s.StationID = rm.StationID
        WHERE rm.RoomID = trim(r.RoomID)) AS Station,
       (SELECT group_concat(Description, '; ') FROM
            (SELECT e.Description FROM RADIOLOGY.tbNurseRequestExam e WHERE e.RequestNum = r.RequestNum ORDER BY e.LineNo)) AS Exams,
       r.PatientType AS PatientType,
       r.RequestNum AS RequestNum
FROM RADIOLOGY.tbNurseRequest r
LEFT JOIN PATIENT_DATA.tbPatient p ON p.HospNum = r.HospNum
LEFT JOIN PATIENT_DATA.tbAdmission a ON a.IdNum = r.IdNum
LEFT JOIN PATIENT_DATA.tboutpatient o ON o.idnum = r.IdNum
WHERE r.DeptCode = 'HC' AND r.Status = 'P'
ORDER BY r.RequestDate, r.RequestNum;
