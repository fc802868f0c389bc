-- Revenue (department) codes. ?1 mode, ?2 code or search text.
--   "1": the row of exactly that code (letter case ignored);
--   "2" and "0": the rows whose code or name starts with the text.
-- Position 1 is the name and position 2 the code, as the lookup dialog reads them.
SELECT Revenue, RevenueID, WithItems, SearchInventory, LocationID
FROM build_file.tbCoRevenueCode
WHERE ?1 = '1' AND RevenueID = ?2
UNION
SELECT Revenue, RevenueID, WithItems, SearchInventory, LocationID
FROM build_file.tbCoRevenueCode
WHERE ?1 IN ('0', '2') AND RevenueID >= trim(?2) AND RevenueID < trim(?2) || char(1114111)
UNION
SELECT Revenue, RevenueID, WithItems, SearchInventory, LocationID
FROM build_file.tbCoRevenueCode
WHERE ?1 IN ('0', '2') AND Revenue >= trim(?2) AND Revenue < trim(?2) || char(1114111)
ORDER BY RevenueID;
