#include "IniText.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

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

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Latin1);
    return decoder(bytes);
}

QByteArray encode(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Latin1);
    return encoder(text);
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
