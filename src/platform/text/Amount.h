#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

// An exact decimal number as the desk types it or the database gives it: a whole-number
// mantissa and a count of decimals ("0.5" is 5 with one decimal, "1.115" is 1115 with
// three). Quantities are decimals (half a vial), and so is a rate given with more than two
// decimals, so that a line's amount is rounded once, at the end.
struct Decimal
{
    qint64 mantissa = 0;
    int scale = 0;

    // The whole text (blanks at its ends allowed) as a number: an optional sign, digits
    // with optional thousands commas ("1,250"), an optional decimal point and decimals, an
    // optional exponent ("1.5e3"). Nothing when the text is empty or anything else
    // ("1.2.3", "12 pcs", "abc") or has more than 18 digits.
    static std::optional<Decimal> parse(const QString &text);
    // The number at the start of the text, leading blanks skipped ("12 pcs" is 12,
    // "1,500" is 1500, "1.2.3" is 1.2); a text that does not start with a number is 0.
    static Decimal prefix(const QString &text);

    bool isNegative() const { return mantissa < 0; }
    bool isZero() const { return mantissa == 0; }
    // With its own decimals: "0.5", "3", "-1.250".
    QString toString() const;
};

// Exact money: a 64-bit count of centavos. Parsed from the desk's and the database's
// texts, multiplied by a quantity with rounding half away from zero to the centavo, added
// exactly, formatted "0.00". No floating point holds money anywhere in the program.
class Amount
{
public:
    constexpr Amount() = default;
    static constexpr Amount fromCentavos(qint64 centavos) { return Amount(centavos); }
    // A decimal rounded half away from zero to the centavo.
    static Amount fromDecimal(const Decimal &value);

    // The cell rule of the desk: the number at the start of the text (leading blanks
    // skipped, thousands commas read as such: "1,500" is 1500.00); a text that does not
    // start with a number, and the empty text, count as 0.00.
    static Amount fromText(const QString &text);
    // The whole text as an amount ("1,250.50", "-12.5", "125", or "1.5e3" as the database
    // may write a real); more than two decimals round half away from zero. A text that is
    // not wholly a number reads as zero, and *ok tells the two apart.
    static Amount parse(const QString &text, bool *ok = nullptr);
    // The same, as nothing when the text is not a number.
    static std::optional<Amount> tryParse(const QString &text);

    // price x quantity, rounded half away from zero to the centavo (1.5 x 0.57 = 0.86).
    // Rounding happens once, on the exact product, so a rate with three decimals is not
    // rounded twice. Saturates and clears *ok when the result does not fit.
    static Amount product(const Decimal &price, const Decimal &quantity, bool *ok = nullptr);
    Amount times(const Decimal &quantity, bool *ok = nullptr) const;

    constexpr qint64 centavos() const { return m_centavos; }
    constexpr bool isZero() const { return m_centavos == 0; }
    constexpr bool isNegative() const { return m_centavos < 0; }

    // "0.00": a minus sign when negative, no thousands separators.
    QString toString() const;

    constexpr Amount operator+(Amount other) const { return Amount(m_centavos + other.m_centavos); }
    constexpr Amount operator-(Amount other) const { return Amount(m_centavos - other.m_centavos); }
    constexpr Amount operator-() const { return Amount(-m_centavos); }
    Amount &operator+=(Amount other) { m_centavos += other.m_centavos; return *this; }
    Amount &operator-=(Amount other) { m_centavos -= other.m_centavos; return *this; }
    constexpr auto operator<=>(const Amount &) const = default;

private:
    constexpr explicit Amount(qint64 centavos) : m_centavos(centavos) {}
    qint64 m_centavos = 0;
};
