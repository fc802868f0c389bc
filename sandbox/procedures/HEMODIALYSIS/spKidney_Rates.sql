-- Rates of the revenue centre ?1: its other revenues with the rate of every room class.
SELECT ItemID AS Code, OtherRevenue AS Description,
       printf('%.2f', RateA) AS RateA, printf('%.2f', RateB) AS RateB,
       printf('%.2f', RateC) AS RateC, printf('%.2f', RateD) AS RateD,
       printf('%.2f', RateE) AS RateE, printf('%.2f', RateF) AS RateF,
       printf('%.2f', RateG) AS RateG, printf('%.2f', RateH) AS RateH
FROM build_file.tbCoOtherRevenue
WHERE SectionID = ?1
ORDER BY ItemID;
