#include "IniText.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <stdexcept>

namespace IniText {

namespace {
// Blanks at both ends, as the file's writers and readers have always trimmed them.
QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}
} // namespace

// Windows-1252 is ISO-8859-1 except for 0x80-0x9F, where it puts typographic signs in
// place of the control characters. The five bytes it leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) read as the control characters of the same number, as Windows reads them.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,   // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,   // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,   // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,   // 0x98
};

QString decode(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray encode(const QString &text)
{
    static const QHash<char16_t, char> high = [] {
        QHash<char16_t, char> h;
        for (int i = 0; i < 32; ++i)
            h.insert(kHigh[i], char(0x80 + i));
        return h;
    }();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(char(u));
        } else if (const auto it = high.constFind(u); it != high.constEnd()) {
            bytes.append(*it);
        } else {
            // Not in the code page: one "?" for the character, also for a surrogate pair.
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            bytes.append('?');
        }
    }
    return bytes;
}

QByteArray line(const QString &key, const QString &value)
{
    for (const QString *part : {&key, &value})
        if (part->contains(QLatin1Char('\r')) || part->contains(QLatin1Char('\n')))
            throw std::runtime_error("A setting cannot hold a line break.");
    return encode(key + QStringLiteral(" = ") + value + QStringLiteral("\r\n"));
}

void writeValues(const QString &path, const QList<QPair<QString, QString>> &settings)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    for (const auto &setting : settings) {
        const QByteArray bytes = line(setting.first, setting.second);   // may throw: nothing is kept
        if (file.write(bytes) != bytes.size())
            throw std::runtime_error(file.errorString().toStdString());
    }
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

QString readValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString wanted = key.toLower();
    while (!file.atEnd()) {
        QByteArray raw = file.readLine();
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        const QString line = decode(raw);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (trimBlanks(line.left(eq)).toLower() == wanted)
            return trimBlanks(line.mid(eq + 1));
    }
    return QString();
}

} // namespace IniText
