INSERT INTO tbhospitalInfo (company, Address1, TIN, Bygeneric)
VALUES ('SAN ISIDRO GENERAL HOSPITAL', '12 Rizal Avenue, San Isidro', '000-123-456-000', 0);
