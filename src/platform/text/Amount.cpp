/*
 * Turns text into exact decimal numbers and those into amounts held as a whole count of centavos,
 * without floating point. A Decimal is a 64-bit mantissa with a count of decimals, so 12.50 is
 * 1250 with scale 2. The readers share one scanner and differ in what they accept around the
 * number. Each result that becomes an Amount is rescaled to two decimals in 128-bit arithmetic,
 * rounded once, and then clamped to the 64-bit range.
 */
#include "Amount.h"

#include <limits>

namespace {
constexpr int kMaxDigits = 18;   // 10^18 - 1 fits a 64-bit mantissa

// Reads a number from text[pos]: sign, digits with thousands commas, a point and decimals.
// Stops at the first character that cannot continue the number. False when no digit was
// read or more than kMaxDigits significant ones.
bool readNumber(const QString &text, qsizetype &pos, Decimal &out)
{
    // On failure pos may already have moved, while out is written only at the very end.
    const qsizetype n = text.size();
    bool negative = false;
    if (pos < n && (text.at(pos) == QLatin1Char('-') || text.at(pos) == QLatin1Char('+'))) {
        negative = text.at(pos) == QLatin1Char('-');
        ++pos;
    }
    qint64 mantissa = 0;
    // Counts from the first digit that is not zero, so leading zeros are free: "0012.50" has 4
    // digits, mantissa 1250 and scale 2.
    int digits = 0;
    int scale = 0;
    bool point = false;
    bool significant = false;
    bool sawDigit = false;
    while (pos < n) {
        const QChar c = text.at(pos);
        // isDigit() also accepts the digits of other scripts, for which subtracting '0' would give
        // a wrong value.
        if (c.isDigit() && c.unicode() < 128) {
            const int d = c.unicode() - '0';
            sawDigit = true;
            if (d != 0 || significant) {
                significant = true;
                if (++digits > kMaxDigits)
                    return false;
            }
            mantissa = mantissa * 10 + d;
            if (point)
                ++scale;
            // Needs its own limit, because zeros right after the point, as in "0.0001", raise the
            // scale without counting as digits.
            if (scale > kMaxDigits)
                return false;
            ++pos;
        } else if (c == QLatin1Char(',') && !point && sawDigit && pos + 1 < n && text.at(pos + 1).isDigit()) {
            ++pos;   // a thousands separator between digits of the whole part
        } else if (c == QLatin1Char('.') && !point) {
            // A point starts the decimals only when a digit stands on one side of it.
            const bool digitBefore = sawDigit;
            // So "5." and ".5" are both read, while a lone point ends the scan.
            const bool digitAfter = pos + 1 < n && text.at(pos + 1).isDigit();
            if (!digitBefore && !digitAfter)
                break;
            point = true;
            ++pos;
        } else {
            break;
        }
    }
    if (!sawDigit)
        return false;
    // An exponent, as the database may write a real ("1.5e3", "2E-2").
    if (pos + 1 < n && (text.at(pos) == QLatin1Char('e') || text.at(pos) == QLatin1Char('E'))) {
        // Looks ahead with its own position: in "5each" no digit follows the "e", so pos stays
        // there and the number read is 5.
        qsizetype p = pos + 1;
        bool minus = false;
        if (text.at(p) == QLatin1Char('+') || text.at(p) == QLatin1Char('-')) {
            minus = text.at(p) == QLatin1Char('-');
            ++p;
        }
        if (p < n && text.at(p).isDigit()) {
            int exponent = 0;
            while (p < n && text.at(p).isDigit()) {
                exponent = exponent * 10 + text.at(p).digitValue();
                // Tested at each digit, so a long exponent cannot overflow the int.
                if (exponent > kMaxDigits)
                    return false;
                ++p;
            }
            pos = p;
            // "1.5e3" has mantissa 15 and scale 1, which becomes -2; the loop below turns that
            // into 1500 with scale 0. "2E-2" simply becomes 2 with scale 2.
            scale += minus ? exponent : -exponent;
            while (scale < 0) {
                if (++digits > kMaxDigits)
                    return false;
                mantissa *= 10;
                ++scale;
            }
            if (scale > kMaxDigits)
                return false;
        }
    }
    out.mantissa = negative ? -mantissa : mantissa;
    out.scale = scale;
    return true;
}

// value / 10^shift rounded half away from zero (shift may be negative: a multiplication).
__int128 scaleTo(__int128 value, int shift)
{
    if (shift <= 0) {
        for (int i = 0; i < -shift; ++i)
            value *= 10;
        return value;
    }
    __int128 div = 1;
    for (int i = 0; i < shift; ++i)
        div *= 10;
    const bool negative = value < 0;
    // Rounding works on the magnitude, so both signs behave alike: 1005 shifted by 1 gives 100
    // with remainder 5 and becomes 101, and -1005 becomes -101.
    const __int128 magnitude = negative ? -value : value;
    __int128 q = magnitude / div;
    if ((magnitude % div) * 2 >= div)
        ++q;
    return negative ? -q : q;
}

// Clamps to the nearest limit instead of wrapping. When ok is given it is set in both cases, so
// the caller need not initialise it.
qint64 saturate(__int128 v, bool *ok)
{
    constexpr qint64 hi = std::numeric_limits<qint64>::max();
    constexpr qint64 lo = std::numeric_limits<qint64>::min();
    if (v > hi || v < lo) {
        if (ok)
            *ok = false;
        return v > 0 ? hi : lo;
    }
    if (ok)
        *ok = true;
    return qint64(v);
}
} // namespace

// Strict: apart from outer spaces the whole text must be the number, so "12 kg" and an empty text
// give nullopt.
std::optional<Decimal> Decimal::parse(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype pos = 0;
    Decimal d;
    if (!readNumber(t, pos, d) || pos != t.size())
        return std::nullopt;
    return d;
}

// Lenient: reads the number at the start and ignores the rest, so "12 kg" gives 12. Without a
// readable number, or with too many digits, the result is a default Decimal.
Decimal Decimal::prefix(const QString &text)
{
    qsizetype pos = 0;
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    Decimal d;
    if (!readNumber(text, pos, d))
        return {};
    return d;
}

QString Decimal::toString() const
{
    const bool negative = mantissa < 0;
    QString digits = QString::number(negative ? quint64(0) - quint64(mantissa) : quint64(mantissa));
    if (scale > 0) {
        // Pads so that a digit stands before the point: mantissa 5 with scale 3 becomes "0005" and
        // then "0.005".
        if (digits.size() <= scale)
            digits.prepend(QString(scale - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - scale, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

Amount Amount::fromDecimal(const Decimal &value)
{
    // For 12.345 the mantissa 12345 is shifted by 3 - 2 = 1 and gives 1235 centavos. A value
    // beyond the range is clamped without a report, as no flag is passed.
    return Amount(saturate(scaleTo(value.mantissa, value.scale - 2), nullptr));
}

Amount Amount::fromText(const QString &text) { return fromDecimal(Decimal::prefix(text)); }

std::optional<Amount> Amount::tryParse(const QString &text)
{
    const std::optional<Decimal> d = Decimal::parse(text);
    if (!d)
        return std::nullopt;
    return fromDecimal(*d);
}

// Here ok tells whether the text was a number; on failure the result is a default Amount.
Amount Amount::parse(const QString &text, bool *ok)
{
    const std::optional<Amount> a = tryParse(text);
    if (ok)
        *ok = a.has_value();
    return a.value_or(Amount());
}

Amount Amount::product(const Decimal &price, const Decimal &quantity, bool *ok)
{
    // Two mantissas of at most 18 digits multiply to less than 10^36, which leaves room in 128
    // bits for the factor 100 used when neither has decimals.
    const __int128 exact = __int128(price.mantissa) * __int128(quantity.mantissa);
    // Rounded only after multiplying: 1.25 times 3.5 is 4375 with scale 3, shifted by 1 to 438
    // centavos, or 4.38.
    return Amount(saturate(scaleTo(exact, price.scale + quantity.scale - 2), ok));
}

Amount Amount::times(const Decimal &quantity, bool *ok) const
{
    // The amount enters as a Decimal with scale 2, so 10.00 times 0.333 follows the same path and
    // gives 3.33.
    return product(Decimal{m_centavos, 2}, quantity, ok);
}

QString Amount::toString() const
{
    const bool negative = m_centavos < 0;
    // Magnitude as unsigned, so the smallest value still prints.
    const quint64 magnitude = negative ? quint64(0) - quint64(m_centavos) : quint64(m_centavos);
    QString cents = QString::number(magnitude % 100);
    if (cents.size() < 2)
        cents.prepend(QLatin1Char('0'));
    // The sign is added apart because the whole part can be 0: -5 centavos gives "-0.05".
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + QLatin1Char('.') + cents;
}
