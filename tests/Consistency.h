#pragma once

// The checks a sandbox must pass after any run that saved, cancelled and printed at will
// (the random-input run, several desks at once): counters above every number they gave,
// no line reversed or credited back more often than it was charged, no slip mixing
// patients.

#include "platform/db/Connection.h"
#include "platform/db/RecordSet.h"

#include <QtTest>

namespace Consistency {

inline void check(Connection &c)
{
    // No charge line carries a slip number the counter has not yet given out.
    const RecordSet counter = c.execute(QStringLiteral("SELECT ChargeSlip FROM Clinical_Area..tbEarCareChargeSlip"));
    QCOMPARE(counter.RecordCount(), qsizetype(1));
    const qlonglong next = counter.value(0, 0).toLongLong();
    const RecordSet beyond = c.execute(
        QStringLiteral("SELECT COUNT(*) FROM Clinical_Area..tbEarCareCharges WHERE TransType = 'D' AND RefNum LIKE 'H%C' "
                       "AND CAST(substr(RefNum, 2, length(RefNum) - 2) AS INTEGER) >= ?"),
        {next});
    QCOMPARE(beyond.value(0, 0).toLongLong(), 0LL);
    // No line is reversed more often than it was charged.
    const RecordSet overReversed = c.execute(QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT IdNum, ItemID, RefNum, RevenueID, "
        "SUM(CASE WHEN TransType = 'C' THEN 1 ELSE 0 END) AS reversed, "
        "SUM(CASE WHEN TransType = 'D' THEN 1 ELSE 0 END) AS charged "
        "FROM Clinical_Area..tbEarCareCharges GROUP BY IdNum, ItemID, RefNum, RevenueID) WHERE reversed > charged"));
    QCOMPARE(overReversed.value(0, 0).toLongLong(), 0LL);
    // One assessment counter row, above every stored assessment number.
    const RecordSet assessCounter = c.execute(QStringLiteral("SELECT AssessmentNum FROM BILLING..tbAssessmentNum"));
    QCOMPARE(assessCounter.RecordCount(), qsizetype(1));
    const RecordSet assessBeyond = c.execute(
        QStringLiteral("SELECT COUNT(*) FROM BILLING..tbCashAssessment WHERE CAST(AssessNum AS INTEGER) >= ?"),
        {assessCounter.value(0, 0).toLongLong()});
    QCOMPARE(assessBeyond.value(0, 0).toLongLong(), 0LL);
    // A slip's lines belong to one patient.
    const RecordSet mixed = c.execute(QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT RefNum FROM Clinical_Area..tbEarCareCharges WHERE TransType = 'D' "
        "GROUP BY RefNum HAVING COUNT(DISTINCT IdNum) > 1)"));
    QCOMPARE(mixed.value(0, 0).toLongLong(), 0LL);
    // No line is cancelled twice, in the charges or back to stock.
    const RecordSet reversedTwice = c.execute(QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT ReversesID FROM Clinical_Area..tbEarCareCharges WHERE TransType = 'C' "
        "AND ReversesID IS NOT NULL GROUP BY ReversesID HAVING COUNT(*) > 1)"));
    QCOMPARE(reversedTwice.value(0, 0).toLongLong(), 0LL);
    const RecordSet creditedTwice = c.execute(QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT LineRef FROM INVENTORY..tbInvStockCard WHERE TransType = 'C' "
        "AND LineRef IS NOT NULL AND LineRef <> '' GROUP BY LineRef HAVING COUNT(*) > 1)"));
    QCOMPARE(creditedTwice.value(0, 0).toLongLong(), 0LL);
}

} // namespace Consistency
