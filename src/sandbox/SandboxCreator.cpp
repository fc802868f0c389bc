#include "SandboxCreator.h"

#include "platform/db/DbError.h"
#include "platform/db/SqliteBackend.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <sodium.h>
#include <sqlite3.h>

namespace {
QString resourceText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QStringList seedFiles(const QString &db)
{
    QStringList files;
    const QString single = QStringLiteral(":/sandbox/seed/%1.sql").arg(db);
    if (QFileInfo::exists(single))
        files << single;
    QDirIterator it(QStringLiteral(":/sandbox/seed/%1").arg(db), {QStringLiteral("*.sql")}, QDir::Files);
    QStringList more;
    while (it.hasNext())
        more << it.next();
    more.sort();
    return files + more;
}

void execScript(sqlite3 *db, const QString &sql, const QString &what)
{
    if (sql.trimmed().isEmpty())
        return;
    char *err = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_exec(db, u.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        throw DbError(DbError::Statement, QStringLiteral("Creating the sandbox failed in %1: %2").arg(what, msg));
    }
}

QString hashPassword(const QString &password)
{
    if (sodium_init() < 0)
        throw DbError(DbError::Statement, QStringLiteral("The password library could not start."));
    char out[crypto_pwhash_STRBYTES];
    const QByteArray p = password.toUtf8();
    if (crypto_pwhash_str(out, p.constData(), quint64(p.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DbError(DbError::Statement, QStringLiteral("The password could not be hashed (out of memory)."));
    return QString::fromLatin1(out);
}
} // namespace

QString SandboxCreator::defaultFolder(const QString &appPath)
{
    return QDir(appPath).filePath(QStringLiteral("sandbox"));
}

bool SandboxCreator::exists(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &db : SqliteBackend::databaseNames())
        if (!QFileInfo::exists(dir.filePath(db + QStringLiteral(".db"))))
            return false;
    return true;
}

QString SandboxCreator::passwordSetting()
{
    return qEnvironmentVariable("TALVENKEL_SANDBOX_PASSWORD");
}

void SandboxCreator::create(const QString &folder, const QString &seedPassword)
{
    if (seedPassword.isEmpty())
        throw DbError(DbError::BadValue, QStringLiteral("A password for the sandbox's users is needed to create it."));
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        throw DbError(DbError::NotOpen, QStringLiteral("The sandbox folder \"%1\" cannot be created.").arg(folder));
    // Build in a temporary folder next to the target, then move the files in, so a failed
    // creation never leaves a half-made sandbox that looks complete.
    const QString staging = dir.filePath(QStringLiteral(".creating"));
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging))
        throw DbError(DbError::NotOpen, QStringLiteral("The sandbox folder \"%1\" is not writable.").arg(folder));
    const QString hash = hashPassword(seedPassword);
    for (const QString &db : SqliteBackend::databaseNames()) {
        const QString file = QDir(staging).filePath(db + QStringLiteral(".db"));
        sqlite3 *h = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            sqlite3_close(h);
            throw DbError(DbError::NotOpen, QStringLiteral("The sandbox file \"%1\" cannot be created.").arg(file));
        }
        try {
            execScript(h, QStringLiteral("PRAGMA journal_mode=WAL;"), db);
            execScript(h, QStringLiteral("BEGIN;"), db);
            execScript(h, resourceText(QStringLiteral(":/sandbox/schema/%1.sql").arg(db)), db + QStringLiteral(" schema"));
            for (const QString &seed : seedFiles(db))
                execScript(h, resourceText(seed), QFileInfo(seed).fileName());
            if (db == QLatin1String("PASSWORD")) {
                sqlite3_stmt *st = nullptr;
                if (sqlite3_prepare_v2(h, "UPDATE tbPasswordMain SET PasswordHash = ?1", -1, &st, nullptr) == SQLITE_OK) {
                    const QByteArray u = hash.toUtf8();
                    sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                    sqlite3_step(st);
                }
                sqlite3_finalize(st);
            }
            execScript(h, QStringLiteral("COMMIT;"), db);
        } catch (...) {
            sqlite3_close(h);
            QDir(staging).removeRecursively();
            throw;
        }
        sqlite3_close(h);
    }
    for (const QString &db : SqliteBackend::databaseNames()) {
        const QString name = db + QStringLiteral(".db");
        QFile::remove(dir.filePath(name));
        QFile::remove(dir.filePath(name + QStringLiteral("-wal")));
        QFile::remove(dir.filePath(name + QStringLiteral("-shm")));
        if (!QFile::rename(QDir(staging).filePath(name), dir.filePath(name)))
            throw DbError(DbError::NotOpen, QStringLiteral("The sandbox file %1 cannot be written in \"%2\".").arg(name, folder));
    }
    QDir(staging).removeRecursively();
}

int SandboxCreator::commandLine(const QStringList &arguments)
{
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QString usage = QStringLiteral(
        "usage: talvenkel-sandbox create DIR\n"
        "       (the seeded users' password comes from TALVENKEL_SANDBOX_PASSWORD, or is asked for)\n");
    if (arguments.size() < 3) {
        err << usage;
        return 2;
    }
    const QString command = arguments.at(1);
    const QString folder = arguments.at(2);
    try {
        if (command == QLatin1String("create")) {
            QString password = passwordSetting();
            if (password.isEmpty()) {
                out << "Password for the sandbox's users: " << Qt::flush;
                QTextStream in(stdin);
                password = in.readLine();
            }
            create(folder, password);
            out << "Sandbox created in " << folder << "\n";
            return 0;
        }
    } catch (const DbError &e) {
        err << e.Description() << "\n";
        return 1;
    }
    err << usage;
    return 2;
}
