#include "Amount.h"

#include <cmath>

Amount Amount::parse(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (ok)
        *ok = false;
    if (t.isEmpty())
        return {};
    if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool good = false;
        const double d = t.toDouble(&good);
        if (ok)
            *ok = good;
        return good ? fromCentavos(qint64(std::llround(d * 100.0))) : Amount();
    }
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    int digits = 0;
    for (; i < t.size() && t[i].isDigit(); ++i, ++digits)
        whole = whole * 10 + t[i].digitValue();
    qint64 fraction = 0;
    int places = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        for (++i; i < t.size() && t[i].isDigit(); ++i, ++digits) {
            if (places < 2) {
                fraction = fraction * 10 + t[i].digitValue();
                ++places;
            } else if (places == 2) {
                roundUp = t[i].digitValue() >= 5;
                ++places;
            }
        }
    }
    if (digits == 0 || i != t.size())
        return {};
    for (; places < 2; ++places)
        fraction *= 10;
    qint64 c = whole * 100 + fraction + (roundUp ? 1 : 0);
    if (ok)
        *ok = true;
    return fromCentavos(negative ? -c : c);
}

QString Amount::toString() const
{
    const qint64 a = m_centavos < 0 ? -m_centavos : m_centavos;
    return QStringLiteral("%1%2.%3")
        .arg(m_centavos < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}
