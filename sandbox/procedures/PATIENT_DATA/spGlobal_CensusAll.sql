-- The in-patients admitted now (not billed, not discharged) with room and station,
-- arranged by name. A patient without a room or a station is listed all the same.
SELECT a.IdNum AS IdNum,
       a.HospNum AS HospNum,
       COALESCE(p.LastName || ', ' || p.FirstName || ' ' || COALESCE(p.MiddleName, ''), a.HospNum) AS PatientName,
       COALESCE(NULLIF(trim(a.RoomID), ''), '(NO ROOM)') AS Room,
       COALESCE(s.Description, '(NO STATION)') AS Station,
       strftime('%m/%d/%Y', a.AdmDate) AS AdmDate,
       COALESCE('DR. ' || d.FirstName || ' ' || d.LastName, a.AttendingDoctorID, '') AS Doctor,
       COALESCE(a.Company, '') AS Company
FROM PATIENT_DATA.tbAdmission a
LEFT JOIN PATIENT_DATA.tbPatient p ON p.HospNum = a.HospNum
LEFT JOIN build_file.tbCoRoom r ON r.RoomID = a.RoomID
LEFT JOIN build_file.tbCoStation s ON s.StationID = r.StationID
LEFT JOIN build_file.tbCoDoctor d ON d.DoctorID = a.AttendingDoctorID
WHERE a.BillingDate IS NULL AND a.DcrDate IS NULL
ORDER BY PatientName, a.IdNum;
