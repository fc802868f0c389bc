#include "modINI.h"

#include "session/Session.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <stdexcept>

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

[[noreturn]] void fail(const QFile &file)
{
    throw std::runtime_error(file.errorString().toStdString());
}
} // namespace

QString iniPathFor(const QString &programFolder)
{
    QString path = programFolder + QStringLiteral("\\talvenkel.ini");
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

bool CheckIniFile()
{
    if (QFile::exists(session().gIniPath))
        return true;
    CreateIniFile();
    return false;
}

void CreateIniFile()
{
    QFile file(session().gIniPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(file);
    file.close();
}

QString readIniValueFrom(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QStringDecoder decode(QStringConverter::Latin1);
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

QString ReadIniValue(const QString &key)
{
    return readIniValueFrom(session().gIniPath, key);
}

void WriteIniValue(const QString &key, const QString &value)
{
    QFile file(session().gIniPath);
    if (!file.exists())
        throw std::runtime_error("The configuration file does not exist.");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        fail(file);
    QStringEncoder encode(QStringConverter::Latin1);
    const QByteArray line = encode(key + QStringLiteral(" = ") + value + QStringLiteral("\r\n"));
    if (file.write(line) != line.size())
        fail(file);
    file.close();
}
