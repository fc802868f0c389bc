#pragma once

#include <QString>
#include <QStringList>

// Creates the embedded stand-in of the hospital's databases in a folder: one SQLite file
// per database, its schema and seed data from the compiled-in sandbox/ files. Seeded users
// receive the password given here (from a setting or the person creating the sandbox);
// only its salted hash is stored.
class SandboxCreator
{
public:
    // Throws DbError when the folder cannot be written or a file fails.
    static void create(const QString &folder, const QString &seedPassword);
    // True when the folder holds a complete sandbox.
    static bool exists(const QString &folder);
    // True when the folder holds at least one of the sandbox's database files (a complete
    // sandbox, or one that lost a file: never to be replaced without asking).
    static bool holdsAny(const QString &folder);
    // The sandbox folder the program uses beside its executable.
    static QString defaultFolder(const QString &appPath);
    // "talvenkel-sandbox create DIR" and "talvenkel-sandbox generate DIR [options]".
    static int commandLine(const QStringList &arguments);
    // The password setting for seeded users (environment TALVENKEL_SANDBOX_PASSWORD).
    static QString passwordSetting();
};
