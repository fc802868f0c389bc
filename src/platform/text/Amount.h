#pragma once

#include <QString>
#include <QtGlobal>

// Money as a whole number of centavos, so that sums and differences are exact.
class Amount
{
public:
    constexpr Amount() = default;
    static constexpr Amount fromCentavos(qint64 c) { Amount a; a.m_centavos = c; return a; }

    // Reads "1,250.50", "-12.5", "125" or "1.5e3" (as the database may write a real);
    // more than two decimals round half away from zero. Text that holds no number reads
    // as zero; *ok tells the two apart.
    static Amount parse(const QString &text, bool *ok = nullptr);

    qint64 centavos() const { return m_centavos; }
    QString toString() const;   // "0.00", "-12.50", no thousands separators

    Amount &operator+=(Amount o) { m_centavos += o.m_centavos; return *this; }
    Amount &operator-=(Amount o) { m_centavos -= o.m_centavos; return *this; }
    friend Amount operator+(Amount a, Amount b) { return a += b; }
    friend Amount operator-(Amount a, Amount b) { return a -= b; }
    friend bool operator==(Amount a, Amount b) { return a.m_centavos == b.m_centavos; }

private:
    qint64 m_centavos = 0;
};
