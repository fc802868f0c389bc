-- Adds one posted line to the print buffer: ?1 code, ?2 amount, ?3 quantity,
-- ?4 department, ?5 particular, ?6 flag. The unit price is the amount per unit.
INSERT INTO Clinical_Area.tbEarCareChargePrint (Code, Particular, Quantity, Price, Amount, Department, Flag)
VALUES (?1, ?5, ?3,
        CASE WHEN CAST(replace(?3, ',', '') AS REAL) <> 0
             THEN printf('%.2f', CAST(replace(?2, ',', '') AS REAL) / CAST(replace(?3, ',', '') AS REAL))
             ELSE ?2 END,
        ?2, ?4, ?6);
