-- Second half of an assessment slip line: ?1 code, ?2 particular, ?3 quantity, ?4 amount,
-- ?5 department. Completes the latest waiting line of that code and particular; when none
-- waits, the line is added whole, so each line is on the slip once.
UPDATE Clinical_Area.tbEarCareChargePrint SET Department = ?5, Flag = 'A'
WHERE LineNo = (SELECT max(LineNo) FROM Clinical_Area.tbEarCareChargePrint
                WHERE Flag = 'G' AND coalesce(Code, '') = coalesce(?1, '') AND coalesce(Particular, '') = coalesce(?2, ''));
INSERT INTO Clinical_Area.tbEarCareChargePrint (Code, Particular, Quantity, Price, Amount, Department, Flag)
SELECT ?1, ?2, ?3,
       CASE WHEN CAST(replace(?3, ',', '') AS REAL) <> 0
            THEN printf('%.2f', CAST(replace(?4, ',', '') AS REAL) / CAST(replace(?3, ',', '') AS REAL))
            ELSE ?4 END,
       ?4, ?5, 'A'
WHERE changes() = 0;
