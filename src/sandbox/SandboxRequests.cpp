/*
 * Builds the requests with two inserts driven by a recursive counter rather than a loop: first the
 * request rows, then one exam line for each. The highest rowid read beforehand links the steps, as
 * it continues the numbering and marks which rows are new. Patients and rooms come from the
 * admissions, which must therefore exist already.
 */
#include "SandboxGenerator.h"

#include "platform/db/Connection.h"

// Nursing requests at the size of a hospital's history: most of them long charged or
// revoked, spread over the departments, and the given number still pending for the unit
// ("HC"), the newest ones. One statement each, inside one transaction.
SandboxGenerator::RequestResult SandboxGenerator::generateRequests(const QString &folder, qint64 requests, qint64 pending)
{
    RequestResult result;
    if (requests <= 0)
        return result;
    // Asking for 50 pending out of 20 requests makes all 20 pending.
    pending = qBound<qint64>(0, pending, requests);
    const std::shared_ptr<Connection> c = Connection::openSandbox(folder);
    c->BeginTrans();
    try {
        const qint64 first = c->execute(QStringLiteral("select coalesce(max(rowid), 0) from RADIOLOGY..tbNurseRequest"))
                                 .value(0, 0).toLongLong();
        // With 100 requests and 10 pending, i = 91 to 100 get 'HC' and 'P'; of the others 17, 34,
        // 51, 68 and 85 get 'R' and the rest 'D'. Dates advance five minutes per i, so the pending
        // ones are the newest of the batch. Admissions are numbered from 0 to match the modulo,
        // and are reused in turn.
        c->execute(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?1) "
            "insert into RADIOLOGY..tbNurseRequest (RequestNum, HospNum, IdNum, DeptCode, RequestDate, RoomID, RequestDocID, "
            "RequestingNurse, PatientType, Remarks, Status) "
            "select printf('NG-%08d', ?3 + i), a.HospNum, a.IdNum, "
            "       case when i > ?1 - ?2 then 'HC' else (case i % 4 when 0 then 'HC' when 1 then 'XR' when 2 then 'LB' else 'US' end) end, "
            "       datetime('2020-01-01', '+' || (i * 5) || ' minutes'), a.RoomID, 'D00' || (1 + i % 9), "
            "       'NURSE ' || char(65 + i % 26) || '. GENERATED', 'I', '', "
            "       case when i > ?1 - ?2 then 'P' when i % 17 = 0 then 'R' else 'D' end "
            "from n join (select row_number() over (order by IdNum) - 1 as k, HospNum, IdNum, RoomID from PATIENT_DATA..tbAdmission) a "
            "  on a.k = i % (select count(*) from PATIENT_DATA..tbAdmission)"),
            {requests, pending, first});
        c->execute(QStringLiteral(
            "insert into RADIOLOGY..tbNurseRequestExam (RequestNum, LineNo, RevenueID, ItemID, Description, Quantity, Price) "
            "select RequestNum, 1, 'HC', 'HC001', 'HEMODIALYSIS SESSION', 1, 2800 from RADIOLOGY..tbNurseRequest "
            "where RequestNum like 'NG-%' and rowid > ?"),
            {first});
        c->CommitTrans();
    } catch (...) {
        // Undoes both inserts, so no request stays behind without its exam line.
        c->RollbackTrans();
        throw;
    }
    c->execute(QStringLiteral("analyze RADIOLOGY"));
    result.requests = requests;
    result.pending = pending;
    return result;
}
