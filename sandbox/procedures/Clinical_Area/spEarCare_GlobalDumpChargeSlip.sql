-- First half of an assessment slip line: ?1 code, ?2 particular, ?3 quantity, ?4 price,
-- ?5 amount, ?6 encoder. The line waits (flag 'G') for its department, which
-- spEarCare_DumpChargeSlip adds next.
INSERT INTO Clinical_Area.tbEarCareChargePrint (Code, Particular, Quantity, Price, Amount, Encoder, Flag)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'G');
