-- Package "YP01": one standard hemodialysis session with its supplies.
INSERT INTO tbhemopackage (PackageCode, LineNo, RevenueID, ItemID, Quantity, Amount) VALUES
    ('YP01', 1, 'HC', 'HC001', 1, 2500),
    ('YP01', 2, 'HD', 'S5201', 1, 1850),
    ('YP01', 3, 'HD', 'S5202', 1, 520),
    ('YP01', 4, 'HD', 'S5203', 2, 190),
    ('YP01', 5, 'HB', 'M0101', 1, 185);
