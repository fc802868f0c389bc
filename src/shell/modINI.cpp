/*
 * Creates, reads and appends to the configuration file, leaving the line format to IniText. Apart
 * from iniPathFor and readIniValueFrom, the functions work on session().gIniPath, which must be
 * set first.
 */
#include "modINI.h"

#include "platform/text/IniText.h"
#include "session/Session.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace {
[[noreturn]] void fail(const QFile &file)
{
    throw std::runtime_error(file.errorString().toStdString());
}
} // namespace

QString iniPathFor(const QString &programFolder)
{
    QString path = programFolder + QStringLiteral("\\talvenkel.ini");
    // Slashes come first because Qt treats a backslash as an ordinary character outside Windows.
    // cleanPath then folds the double separator left by a folder that ends in one.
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
    return IniText::readValue(path, key);
}

QString ReadIniValue(const QString &key)
{
    return readIniValueFrom(session().gIniPath, key);
}

void WriteIniValue(const QString &key, const QString &value)
{
    QFile file(session().gIniPath);
    // Checked first because opening for append would create a missing file.
    if (!file.exists())
        throw std::runtime_error("The configuration file does not exist.");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        fail(file);
    const QByteArray line = IniText::line(key, value);
    // A short write counts as a failure too.
    if (file.write(line) != line.size())
        fail(file);
    file.close();
}
