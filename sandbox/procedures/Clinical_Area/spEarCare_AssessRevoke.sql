-- Revokes the lines of one assessment: ?1 assessment number, ?2 receipt (blanks ignored;
-- empty for an unpaid assessment), ?3 revenue code.
UPDATE BILLING.tbCashAssessment SET Status = 'REVOKED'
WHERE AssessNum = trim(?1) AND RevenueID = trim(?3) AND coalesce(RefNum, '') = trim(?2);
