#pragma once

#include <QString>
#include <QStringView>

// Reads a statement text as the database reads it, one token at a time: quoted texts
// ('...' with '' inside), quoted names ("...", [...], `...`), line and block comments,
// value places (? and ?N), statement ends (;), blanks, words and single other characters.
// Everything that looks at the inside of a statement (name translation, counting places,
// finding statement ends, splitting a procedure call) walks it with this one reader, so a
// quote inside a comment or a "--" inside a text is seen the same way everywhere.
class SqlScanner
{
public:
    enum class Kind {
        Blank,     // spaces, tabs, line ends
        Word,      // a name or keyword or number: letters, digits, _ $ @ #
        Text,      // '...'
        Name,      // "...", [...] or `...`
        Comment,   // -- to the line end, or /* ... */
        Place,     // ? or ?N
        End,       // ;
        Other,     // any other single character (operators, dots, commas, brackets)
    };
    struct Token
    {
        Kind kind = Kind::Blank;
        qsizetype begin = 0;
        qsizetype end = 0;      // one past the last character
        int number = 0;         // a Place's N (0 for a bare ?)
        bool closed = true;     // false for a Text, Name or block Comment cut off by the end
        qsizetype size() const { return end - begin; }
    };

    explicit SqlScanner(QStringView sql) : m_sql(sql) {}

    // The next token; false at the end of the text.
    bool next(Token *token);
    QStringView text(const Token &t) const { return m_sql.mid(t.begin, t.size()); }
    qsizetype position() const { return m_pos; }

    // A quoted text's value: the quotes taken off and doubled quotes made single.
    static QString unquote(QStringView quoted);
    // True when nothing but blanks, comments and statement ends is in the text.
    static bool onlyBlanks(QStringView sql);
    // True when the text holds more than one statement (an end followed by more).
    static bool holdsSeveralStatements(QStringView sql);
    // The highest ?N place of the text (0 when it has none).
    static int highestPlace(QStringView sql);

private:
    QStringView m_sql;
    qsizetype m_pos = 0;
};
