-- Marks the pending nursing request ?1 (blanks ignored) as charged, inside the save that
-- stores its lines. Charged: 1 when this call took it off the pending list, 0 when it was
-- no longer pending (another desk charged or revoked it first), so the save can refuse
-- and store nothing.
UPDATE RADIOLOGY.tbNurseRequest SET Status = 'D'
WHERE RequestNum = trim(?1) AND Status = 'P';
SELECT changes() AS Charged;
