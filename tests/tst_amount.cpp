/*
 * Reads decimal text into centavo amounts, calculates with them and compares the result as printed
 * text. Two readings are held against tables: a lenient one that takes the number a text starts
 * with, and a strict one that refuses the whole text when part of it is not a number. Products
 * start from decimals that keep their own number of places, so rounding to the centavo comes last.
 * The tests share no state and can run in any order; a table's rows reach the test of the same
 * name through QFETCH.
 */
#include "platform/text/Amount.h"

#include <QtTest>

class tst_amount : public QObject
{
    Q_OBJECT
private slots:
    // The desk's cell rule: the number a text starts with, or 0.00.
    void fromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << "1250" << "1250.00";
        QTest::newRow("thousands and decimals") << "1,250.00" << "1250.00";
        QTest::newRow("thousands, no decimals") << "1,500" << "1500.00";
        // A missing second decimal is filled up: 1,234,567.5 prints as 1234567.50, without the
        // commas.
        QTest::newRow("millions") << "1,234,567.5" << "1234567.50";
        QTest::newRow("blanks around") << " 12.5 " << "12.50";
        QTest::newRow("empty") << "" << "0.00";
        QTest::newRow("blank") << "   " << "0.00";
        QTest::newRow("letters") << "abc" << "0.00";
        QTest::newRow("number then letters") << "12 pcs" << "12.00";
        // Reading stops at the second point, so 1.2 is kept; parse_data refuses the same text.
        QTest::newRow("two points") << "1.2.3" << "1.20";
        QTest::newRow("point first") << ".5" << "0.50";
        QTest::newRow("point last") << "5." << "5.00";
        QTest::newRow("negative") << "-3.10" << "-3.10";
        QTest::newRow("database money") << "2050.0000" << "2050.00";
        // Half a centavo goes away from zero in both directions: 1.115 gives 1.12, and -0.005
        // below gives -0.01, not 0.00.
        QTest::newRow("third decimal rounds up") << "1.115" << "1.12";
        QTest::newRow("third decimal rounds down") << "1.114" << "1.11";
        QTest::newRow("negative half rounds away") << "-0.005" << "-0.01";
        // A comma continues a number only when a digit follows it; here the number ends at 12.
        QTest::newRow("comma not between digits") << "12,a" << "12.00";
    }
    void fromText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Amount::fromText(text).toString(), expected);
    }

    // The strict reading the desk uses to refuse what is not a number.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "12.5" << true << "12.50";
        QTest::newRow("thousands") << "1,500" << true << "1500.00";
        QTest::newRow("blanks") << "  7 " << true << "7.00";
        QTest::newRow("negative") << "-2" << true << "-2.00";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("two points") << "1.2.3" << false << "";
        QTest::newRow("trailing letters") << "12 pcs" << false << "";
        QTest::newRow("sign only") << "-" << false << "";
        QTest::newRow("point only") << "." << false << "";
        // Nineteen digits times 100 centavos is about 1.2e20, more than 64 bits can hold, so the
        // text is refused and not cut short.
        QTest::newRow("too many digits") << "1234567890123456789" << false << "";
        QTest::newRow("a real with an exponent") << "1.5e3" << true << "1500.00";
        // 2.5E-2 is 0.025, which then rounds to 0.03.
        QTest::newRow("a small real") << "2.5E-2" << true << "0.03";
        QTest::newRow("exponent without digits") << "1e" << false << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, expected);
        const std::optional<Amount> a = Amount::tryParse(text);
        QCOMPARE(a.has_value(), valid);
        if (valid)
            QCOMPARE(a->toString(), expected);
        // The same through the form that reads a non-number as zero.
        bool ok = !valid;
        // The flag starts as the opposite of the expected answer, so the test passes only if parse
        // writes it on success and on failure alike.
        QCOMPARE(Amount::parse(text, &ok).toString(), valid ? expected : QStringLiteral("0.00"));
        QCOMPARE(ok, valid);
    }

    // price x quantity, rounded once, half away from zero, to the centavo.
    void product_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1.5 x 0.57") << "1.5" << "0.57" << "0.86";
        QTest::newRow("0.5 x 2.05") << "0.5" << "2.05" << "1.03";
        // 3 x 1.115 is 3.345 and gives 3.35. Rounding the price first would give 3 x 1.12 = 3.36,
        // so this row catches early rounding.
        QTest::newRow("3 x 1.115") << "3" << "1.115" << "3.35";
        QTest::newRow("0.5 x -2.05") << "0.5" << "-2.05" << "-1.03";
        QTest::newRow("-1 x 10") << "-1" << "10" << "-10.00";
        QTest::newRow("0 x 99.99") << "0" << "99.99" << "0.00";
        QTest::newRow("large") << "1,000" << "99,999,999.99" << "99999999990.00";
        QTest::newRow("third of a centavo") << "0.333" << "0.01" << "0.00";
        // 0.005 is exactly half a centavo and rounds up, while the 0.00333 of the row above falls
        // to zero.
        QTest::newRow("half vial of 0.01") << "0.5" << "0.01" << "0.01";
    }
    // The second check goes through an amount, which holds two decimals. It is skipped for 1.115,
    // because that price would already be 1.12 before the multiplication.
    void product()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, expected);
        bool ok = false;
        const Amount a = Amount::product(*Decimal::parse(price), *Decimal::parse(quantity), &ok);
        QVERIFY(ok);
        QCOMPARE(a.toString(), expected);
        // The same through an amount already in centavos, where the price has two decimals.
        if (Decimal::parse(price)->scale <= 2)
            QCOMPARE(Amount::fromText(price).times(*Decimal::parse(quantity)).toString(), expected);
    }

    // A decimal keeps the places it was written with, trailing zeros included (-1.250); only the
    // thousands commas are lost.
    void decimalKeepsItsDecimals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half") << "0.5" << "0.5";
        QTest::newRow("whole") << "3" << "3";
        QTest::newRow("small") << "0.005" << "0.005";
        QTest::newRow("negative with zeros") << "-1.250" << "-1.250";
        QTest::newRow("thousands") << "1,000.5" << "1000.5";
    }
    void decimalKeepsItsDecimals()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Decimal::parse(text)->toString(), expected);
    }

    // The exact product is near 1e36, far outside 64 bits. The flag starts true, so it has to be
    // cleared by the call.
    void overflowIsReported()
    {
        bool ok = true;
        Amount::product(*Decimal::parse("999999999999999999"), *Decimal::parse("999999999999999999"), &ok);
        QVERIFY(!ok);
    }

    // Sums stay exact where binary floating point drifts (0.1 added ten times).
    void addsExactly()
    {
        Amount total;
        for (int i = 0; i < 10; ++i)
            total += Amount::fromText("0.10");
        QCOMPARE(total, Amount::fromText("1.00"));
        QCOMPARE((Amount::fromText("1,250.05") + Amount::fromText("-250.05")).toString(), QStringLiteral("1000.00"));
        QCOMPARE((Amount::fromText("0.30") - Amount::fromText("0.20")).toString(), QStringLiteral("0.10"));
        // The smallest 64-bit value has no positive counterpart, so printing by simply negating it
        // would overflow; the check is that the minus sign survives.
        QCOMPARE(Amount::fromCentavos(std::numeric_limits<qint64>::min()).toString().left(1), QStringLiteral("-"));
        // Amounts under one peso need the leading zeros, and the sign must not get lost when the
        // whole part is 0.
        QCOMPARE(Amount::fromCentavos(5).toString(), QStringLiteral("0.05"));
        QCOMPARE(Amount::fromCentavos(-5).toString(), QStringLiteral("-0.05"));
    }
};

// No application object is needed, as the tests use plain values and no event loop.
QTEST_APPLESS_MAIN(tst_amount)
#include "tst_amount.moc"
