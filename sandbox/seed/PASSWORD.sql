INSERT INTO tbPasswordMain (EmployeeID, LastName, FirstName, MiddleName, Initial, DeptCode)
VALUES ('1001', 'SANTOS', 'MARIA', 'LOPEZ', 'MLS', 'HD');
