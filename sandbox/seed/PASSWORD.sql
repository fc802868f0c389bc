-- Seeded users of the unit; SandboxCreator stores their password hash.
INSERT INTO tbPasswordMain (EmployeeID, LastName, FirstName, MiddleName, Initial, DeptCode) VALUES
    ('1001', 'SANTOS', 'MARIA', 'LOPEZ', 'MLS', 'HD'),
    ('1002', 'RIVERA', 'JOSE', 'MANALO', 'JMR', 'HD'),
    ('1003', 'OCAMPO', 'ANGELICA', 'DIZON', 'ADO', 'HD');
