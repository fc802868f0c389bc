#include "clsCodeSearch.h"

double clsCodeSearch::OtherRevenueRecordT::rateFor(const QString &roomClass) const
{
    const QString c = roomClass.trimmed().toUpper();
    if (c == QLatin1String("B")) return RateB;
    if (c == QLatin1String("C")) return RateC;
    if (c == QLatin1String("D")) return RateD;
    if (c == QLatin1String("E")) return RateE;
    if (c == QLatin1String("F")) return RateF;
    if (c == QLatin1String("G")) return RateG;
    if (c == QLatin1String("H")) return RateH;
    return RateA;
}

bool clsCodeSearch::SearchListing(const QString &, int) { return false; }
