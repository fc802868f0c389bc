/*
 * Cuts SQL text into tokens that follow each other without gaps, and answers questions about a
 * statement from them. next() picks the kind of token from its first one or two characters and
 * moves m_pos on by at least one, so the loops over it come to an end. Quoted text and comments
 * come out as single tokens, which keeps a semicolon or question mark inside them from counting as
 * a statement end or a place.
 */
#include "SqlScanner.h"

#include <algorithm>

namespace {
// Digits count as well, so 12 is a Word, and @id or #tmp stays in one piece.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('@')
        || c == QLatin1Char('#');
}
} // namespace

bool SqlScanner::next(Token *token)
{
    const qsizetype n = m_sql.size();
    if (m_pos >= n)
        return false;
    Token t;
    t.begin = m_pos;
    const QChar c = m_sql.at(m_pos);
    auto peek = [&](qsizetype at) { return at < n ? m_sql.at(at) : QChar(); };
    if (c.isSpace()) {
        t.kind = Kind::Blank;
        while (m_pos < n && m_sql.at(m_pos).isSpace())
            ++m_pos;
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
        // A doubled closing quote stands for itself inside the quotes.
        t.kind = c == QLatin1Char('\'') ? Kind::Text : Kind::Name;
        const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        // Stays false when the text runs out before a closing quote; the token then reaches to the
        // end of the text.
        t.closed = false;
        ++m_pos;
        while (m_pos < n) {
            if (m_sql.at(m_pos) == close) {
                if (peek(m_pos + 1) == close) {
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                t.closed = true;
                break;
            }
            ++m_pos;
        }
    } else if (c == QLatin1Char('-') && peek(m_pos + 1) == QLatin1Char('-')) {
        t.kind = Kind::Comment;
        while (m_pos < n && m_sql.at(m_pos) != QLatin1Char('\n'))
            ++m_pos;
    } else if (c == QLatin1Char('/') && peek(m_pos + 1) == QLatin1Char('*')) {
        t.kind = Kind::Comment;
        const qsizetype close = m_sql.indexOf(QLatin1String("*/"), m_pos + 2);
        t.closed = close >= 0;
        m_pos = close < 0 ? n : close + 2;
    } else if (c == QLatin1Char('?')) {
        t.kind = Kind::Place;
        ++m_pos;
        const qsizetype digits = m_pos;
        while (m_pos < n && m_sql.at(m_pos).isDigit())
            ++m_pos;
        // A bare "?" has no digits and gives 0, while "?12" gives 12.
        t.number = m_sql.mid(digits, m_pos - digits).toInt();
    } else if (c == QLatin1Char(';')) {
        t.kind = Kind::End;
        ++m_pos;
    } else if (isWordChar(c)) {
        t.kind = Kind::Word;
        while (m_pos < n && isWordChar(m_sql.at(m_pos)))
            ++m_pos;
    } else {
        t.kind = Kind::Other;
        ++m_pos;
    }
    t.end = m_pos;
    *token = t;
    return true;
}

// Takes the first character as the opening quote, drops the outer pair and halves doubled closing
// quotes: 'it''s' becomes it's, and [a]]b] becomes a]b.
QString SqlScanner::unquote(QStringView quoted)
{
    if (quoted.isEmpty())
        return QString();
    const QChar open = quoted.front();
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    QStringView inner = quoted.mid(1);
    if (quoted.size() >= 2 && inner.endsWith(close))
        inner.chop(1);
    QString out(QLatin1String(""));   // '' is the empty text, never a Null
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        out += inner.at(i);
        if (inner.at(i) == close && i + 1 < inner.size() && inner.at(i + 1) == close)
            ++i;
    }
    return out;
}

bool SqlScanner::onlyBlanks(QStringView sql)
{
    SqlScanner s(sql);
    Token t;
    while (s.next(&t))
        if (t.kind != Kind::Blank && t.kind != Kind::Comment && t.kind != Kind::End)
            return false;
    return true;
}

// Something other than blanks and comments must follow a semicolon: "SELECT 1; -- done" is false,
// "SELECT 1; SELECT 2" is true.
bool SqlScanner::holdsSeveralStatements(QStringView sql)
{
    SqlScanner s(sql);
    Token t;
    bool ended = false;
    while (s.next(&t)) {
        if (t.kind == Kind::End)
            ended = true;
        else if (ended && t.kind != Kind::Blank && t.kind != Kind::Comment)
            return true;
    }
    return false;
}

// Gives 0 when there is no place or only bare ones; "?2, ?1" gives 2.
int SqlScanner::highestPlace(QStringView sql)
{
    SqlScanner s(sql);
    Token t;
    int highest = 0;
    while (s.next(&t))
        if (t.kind == Kind::Place)
            highest = std::max(highest, t.number);
    return highest;
}
