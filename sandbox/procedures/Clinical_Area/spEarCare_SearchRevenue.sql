-- Revenue (department) codes. ?1 mode, ?2 code or search text.
--   "1": the row of exactly that code (letter case ignored);
--   "2" and "0": the rows whose code starts with the text, in code order, then the other
--   rows whose name starts with it, in name order (every row for an empty text).
-- Position 1 is the name and position 2 the code, as the lookup dialog reads them.
-- Each part reads its rows in the order of the index it searches, and no row comes twice,
-- so nothing is sorted or de-duplicated: the lookup dialog re-runs this at every typed
-- character.
SELECT * FROM (
    SELECT Revenue, RevenueID, WithItems, SearchInventory, LocationID
    FROM build_file.tbCoRevenueCode
    WHERE ?1 = '1' AND RevenueID = ?2)
UNION ALL
SELECT * FROM (
    SELECT Revenue, RevenueID, WithItems, SearchInventory, LocationID
    FROM build_file.tbCoRevenueCode
    WHERE ?1 IN ('0', '2') AND RevenueID >= trim(?2) AND RevenueID < trim(?2) || char(1114111)
    ORDER BY RevenueID)
UNION ALL
SELECT * FROM (
    SELECT Revenue, RevenueID, WithItems, SearchInventory, LocationID
    FROM build_file.tbCoRevenueCode
    WHERE ?1 IN ('0', '2') AND trim(?2) <> ''
      AND Revenue >= trim(?2) AND Revenue < trim(?2) || char(1114111)
      AND NOT (RevenueID >= trim(?2) AND RevenueID < trim(?2) || char(1114111))
    ORDER BY Revenue);
