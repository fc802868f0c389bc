-- Adds one line of a stored slip to the print buffer for a reprint: ?1 department and
-- item code joined, ?2 amount, ?3 quantity, ?4 department, ?5 description. A zero
-- quantity or amount arrives as empty text.
INSERT INTO Clinical_Area.tbEarCareChargePrint (Code, Particular, Quantity, Price, Amount, Department, Flag)
VALUES (?1, ?5, ?3,
        CASE WHEN CAST(replace(?3, ',', '') AS REAL) <> 0
             THEN printf('%.2f', CAST(replace(?2, ',', '') AS REAL) / CAST(replace(?3, ',', '') AS REAL))
             ELSE ?2 END,
        ?2, ?4, 'K');
