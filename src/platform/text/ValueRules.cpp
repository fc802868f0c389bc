/*
 * Reads the desk's texts as numbers and dates and writes dates and times back in fixed formats.
 * Date reading all goes through toDateTime, so toDate, isDate and formatDateText accept exactly
 * the same forms. Failure is a return value: 0, false, an invalid date, an empty text or the input
 * unchanged.
 */
#include "ValueRules.h"

#include <QLocale>
#include <QRegularExpression>

namespace ValueRules {

double numericPrefix(const QString &text)
{
    // Matching stops at the first character that cannot continue the number, so a thousands comma
    // ends it: "1,500" gives 1.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

bool isNumeric(const QString &text)
{
    // Anchored at both ends, unlike numericPrefix: "1.5e3" passes, "12 pcs", "1,500" and the empty
    // text do not.
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return re.match(text).hasMatch();
}

QDateTime toDateTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    static const QRegularExpression mdy(QStringLiteral(
        "^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\.\\d+)?\\s*([AaPp][Mm])?)?$"));
    static const QRegularExpression ymd(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\.\\d+)?)?$"));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    QString ampm;
    QRegularExpressionMatch m = mdy.match(t);
    if (m.hasMatch()) {
        mo = m.captured(1).toInt(); d = m.captured(2).toInt(); y = m.captured(3).toInt();
        // Groups that did not take part read as 0, so a date alone means midnight. Fractions of a
        // second are matched but dropped.
        h = m.captured(4).toInt(); mi = m.captured(5).toInt(); s = m.captured(6).toInt();
        ampm = m.captured(7).toUpper();
    } else if ((m = ymd.match(t)).hasMatch()) {
        y = m.captured(1).toInt(); mo = m.captured(2).toInt(); d = m.captured(3).toInt();
        h = m.captured(4).toInt(); mi = m.captured(5).toInt(); s = m.captured(6).toInt();
    } else {
        return {};
    }
    // Without AM or PM the hour is taken as 24-hour. With it, 1 PM becomes 13, 12 PM stays 12 and
    // 12 AM becomes 0.
    if (!ampm.isEmpty()) {
        if (h < 1 || h > 12)
            return {};
        if (ampm == QLatin1String("PM") && h != 12) h += 12;
        if (ampm == QLatin1String("AM") && h == 12) h = 0;
    }
    // The patterns check only digit counts; this refuses 02/30/2024 or 25:00.
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QDate toDate(const QString &text) { return toDateTime(text).date(); }
bool isDate(const QString &text) { return toDateTime(text).isValid(); }

QString formatDate(const QDate &date) { return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString(); }

QString formatDateTime(const QDateTime &dt)
{
    // The C locale keeps AM and PM the same on every desk.
    return dt.isValid() ? QLocale::c().toString(dt, QStringLiteral("MM/dd/yyyy hh:mm:ss AP")) : QString();
}

QString formatTime(const QTime &time)
{
    return time.isValid() ? QLocale::c().toString(time, QStringLiteral("hh:mm:ss AP")) : QString();
}


QString formatDateText(const QString &text)
{
    // A time in the text is lost: "2024-03-05 14:30" gives "03/05/2024".
    const QDate d = toDate(text);
    return d.isValid() ? formatDate(d) : text;
}

QString trimEnd(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

} // namespace ValueRules
