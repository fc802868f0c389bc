/*
 * Runs one stored procedure with the trimmed request number and reads its verdict from the first
 * row's Charged column.
 */
#include "NurseRequestCharge.h"

#include "platform/db/Connection.h"

namespace NurseRequestCharge {
bool charge(Connection &connection, const QString &requestNumber)
{
    const RecordSet rs = connection.callProcedure(QStringLiteral("Clinical_Area..spEarCare_ChargeNurseRequest"),
                                                  {requestNumber.trimmed()});
    // No row, or a value other than 1, means not charged.
    return rs.RecordCount() > 0 && rs.value(0, QStringLiteral("Charged")).toInt() == 1;
}
} // namespace NurseRequestCharge
