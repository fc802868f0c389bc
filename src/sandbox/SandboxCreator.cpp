/*
 * Builds a folder of SQLite databases from schema and seed scripts compiled in as resources, and
 * runs the command-line tool around that. Creation works in a staging folder inside the target,
 * fills one file per database name, stores a password hash for the seeded users, and then swaps
 * the finished files in with an undo if a move fails. The command line parses its options first,
 * creates the sandbox when it is needed, and hands filling over to SandboxGenerator. Failures
 * travel as DbError and become messages and exit codes in commandLine.
 */
#include "SandboxCreator.h"

#include "SandboxGenerator.h"

#include "platform/db/DbError.h"
#include "platform/db/SqliteBackend.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <sodium.h>
#include <sqlite3.h>
#include <termios.h>
#include <unistd.h>

namespace {
// A path that cannot be opened gives an empty string, which execScript takes as nothing to run.
QString resourceText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Gives the seed scripts of one database in the order they must run: the single file named after
// the database first, then the scripts in its folder. A database may have either, both or none.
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
    // The iterator promises no order, so the paths are sorted to make the run repeatable. It is a
    // text sort: "10.sql" runs before "9.sql", so numbered scripts need leading zeros.
    more.sort();
    return files + more;
}

// Runs a script of any number of statements on an open handle; the first one that fails stops it.
// What was run before stays in the open transaction, which create drops by closing the handle. The
// last argument just names the script in the error message.
void execScript(sqlite3 *db, const QString &sql, const QString &what)
{
    if (sql.trimmed().isEmpty())
        return;
    char *err = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_exec(db, u.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "unknown error");
        // SQLite allocated the message, so it is freed here, after the copy and before the throw.
        sqlite3_free(err);
        throw DbError(DbError::Statement, QStringLiteral("Creating the sandbox failed in %1: %2").arg(what, msg));
    }
}

// Gives one text that carries the salt and the cost settings along with the hash, so a later check
// needs no other column. The salt is random: the same password gives a different text on another
// call.
QString hashPassword(const QString &password)
{
    // A result of 1 means the library was already started, which is fine; a negative one is a
    // failure.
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

namespace {
// Counts by file name alone and opens nothing, so a damaged or empty file still counts. exists
// wants the full number, holdsAny at least one.
qsizetype databaseFilesIn(const QString &folder)
{
    qsizetype n = 0;
    for (const QString &db : SqliteBackend::databaseNames())
        n += QFileInfo::exists(SqliteBackend::databaseFile(folder, db)) ? 1 : 0;
    return n;
}
} // namespace

bool SandboxCreator::exists(const QString &folder)
{
    return databaseFilesIn(folder) == SqliteBackend::databaseNames().size();
}

bool SandboxCreator::holdsAny(const QString &folder)
{
    return databaseFilesIn(folder) > 0;
}

QString SandboxCreator::passwordSetting()
{
    return qEnvironmentVariable("TALVENKEL_SANDBOX_PASSWORD");
}

// Checks the folder, builds the databases in a staging folder, then swaps them in; until the swap
// starts, database files already in the folder are untouched. It replaces an existing sandbox
// without asking, so the caller has to test exists first, as commandLine does.
void SandboxCreator::create(const QString &folder, const QString &seedPassword)
{
    if (seedPassword.isEmpty())
        throw DbError(DbError::BadValue, QStringLiteral("A password for the sandbox's users is needed to create it."));
    QDir dir(folder);
    // Makes the folder with its missing parents; a folder that is already there counts as success.
    if (!dir.mkpath(QStringLiteral(".")))
        throw DbError(DbError::NotOpen, QStringLiteral("The sandbox folder \"%1\" cannot be created.").arg(folder));
    // The database file itself and the side files SQLite may keep next to it. A journal left from
    // an old database must not stay beside a new file of the same name, because SQLite could try
    // to replay it.
    const QStringList suffixes{QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    // Whatever stands in the way of a database file must be a file that can be moved aside.
    for (const QString &db : SqliteBackend::databaseNames())
        for (const QString &suffix : suffixes) {
            const QFileInfo target(dir.filePath(db + QStringLiteral(".db") + suffix));
            if (target.exists() && !target.isFile())
                throw DbError(DbError::NotOpen, QStringLiteral("The sandbox cannot be created in \"%1\": %2 is in the way and is not a database file.")
                                                    .arg(folder, target.fileName()));
        }
    // Build in a temporary folder next to the target, then move the files in, so a failed
    // creation never leaves a half-made sandbox that looks complete.
    const QString staging = dir.filePath(QStringLiteral(".creating"));
    // Clears what an interrupted earlier run left, so that the databases below start as new files.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging))
        throw DbError(DbError::NotOpen, QStringLiteral("The sandbox folder \"%1\" is not writable.").arg(folder));
    // Deletes the staging folder on return and on a throw alike. After a successful swap this also
    // deletes the replaced files, which were moved into it; after a failed one, undo has run
    // before this destructor does.
    struct RemoveStaging {
        QString path;
        ~RemoveStaging() { QDir(path).removeRecursively(); }
    } removeStaging{staging};
    // Hashed once, so the seeded users share one stored text, and a failure here comes before any
    // database is built.
    const QString hash = hashPassword(seedPassword);
    for (const QString &db : SqliteBackend::databaseNames()) {
        const QString file = SqliteBackend::databaseFile(staging, db);
        sqlite3 *h = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            // SQLite can hand out a handle even when opening fails, and it has to be closed too;
            // closing a null handle does nothing.
            sqlite3_close(h);
            throw DbError(DbError::NotOpen, QStringLiteral("The sandbox file \"%1\" cannot be created.").arg(file));
        }
        try {
            // Rollback journals, as the connection keeps them (its commits over several files
            // need them).
            execScript(h, QStringLiteral("PRAGMA journal_mode=DELETE;"), db);
            // The journal mode is set before this line because it cannot change inside a
            // transaction. Schema, seeds and passwords then form one commit per file.
            execScript(h, QStringLiteral("BEGIN;"), db);
            // The tables must exist before the seeds fill them.
            execScript(h, resourceText(QStringLiteral(":/sandbox/schema/%1.sql").arg(db)), db + QStringLiteral(" schema"));
            for (const QString &seed : seedFiles(db))
                execScript(h, resourceText(seed), QFileInfo(seed).fileName());
            // Comes after the seeds because the UPDATE reaches just the rows that exist by now.
            if (db == QLatin1String("PASSWORD")) {
                // Users without a hash could never sign in: a failure here fails the creation.
                sqlite3_stmt *st = nullptr;
                int rc = sqlite3_prepare_v2(h, "UPDATE tbPasswordMain SET PasswordHash = ?1", -1, &st, nullptr);
                if (rc == SQLITE_OK) {
                    const QByteArray u = hash.toUtf8();
                    sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                    rc = sqlite3_step(st);
                }
                // Read before the finalize, while the handle still holds the message of the failed
                // call.
                const QString msg = QString::fromUtf8(sqlite3_errmsg(h));
                sqlite3_finalize(st);
                // One test covers both calls: a failed prepare leaves its own error code in rc,
                // and a failed step is not SQLITE_DONE either. Finalizing a null statement is
                // harmless.
                if (rc != SQLITE_DONE)
                    throw DbError(DbError::Statement,
                                  QStringLiteral("Creating the sandbox failed: the users' passwords could not be stored (%1).").arg(msg));
            }
            execScript(h, QStringLiteral("COMMIT;"), db);
        } catch (...) {
            // Closing the handle rolls back the open transaction. The password statement is
            // already finalized at this point, so it cannot hold the close up.
            sqlite3_close(h);
            throw;
        }
        sqlite3_close(h);
    }
    // Swap the files in: an earlier sandbox is moved aside first and put back when any
    // move fails, so the folder ends up holding either the old sandbox or the new one.
    const QString aside = QDir(staging).filePath(QStringLiteral("replaced"));
    if (!QDir().mkpath(aside))
        throw DbError(DbError::NotOpen, QStringLiteral("The sandbox folder \"%1\" is not writable.").arg(folder));
    QStringList movedAside, movedIn;
    // Takes the swap back from the two lists, which hold just the moves that worked. New files go
    // first, because QFile::rename refuses to overwrite: an old file could not return while a new
    // one holds its name.
    auto undo = [&] {
        for (const QString &name : std::as_const(movedIn))
            QFile::remove(dir.filePath(name));
        for (const QString &name : std::as_const(movedAside))
            QFile::rename(QDir(aside).filePath(name), dir.filePath(name));
    };
    for (const QString &db : SqliteBackend::databaseNames())
        for (const QString &suffix : suffixes) {
            const QString name = db + QStringLiteral(".db") + suffix;
            if (!QFileInfo::exists(dir.filePath(name)))
                continue;
            if (!QFile::rename(dir.filePath(name), QDir(aside).filePath(name))) {
                undo();
                throw DbError(DbError::NotOpen, QStringLiteral("The sandbox file %1 in \"%2\" cannot be replaced.").arg(name, folder));
            }
            movedAside << name;
        }
    // Moves the main files alone: with the DELETE journal mode no journal is left after the commit
    // and close.
    for (const QString &db : SqliteBackend::databaseNames()) {
        const QString name = db + QStringLiteral(".db");
        if (!QFile::rename(QDir(staging).filePath(name), dir.filePath(name))) {
            undo();
            throw DbError(DbError::NotOpen, QStringLiteral("The sandbox file %1 cannot be written in \"%2\".").arg(name, folder));
        }
        movedIn << name;
    }
}

namespace {
// Reads the password for the seeded users: from TALVENKEL_SANDBOX_PASSWORD, else asked for
// on the terminal without echo (or read from a pipe).
QString askPassword(QTextStream &err)
{
    // A non-empty setting wins, so scripts can run without a prompt.
    QString password = SandboxCreator::passwordSetting();
    if (!password.isEmpty())
        return password;
    const bool terminal = isatty(STDIN_FILENO);
    termios saved {};
    if (terminal) {
        err << "Password for the sandbox's users: " << Qt::flush;
        // The settings are saved before the echo goes off. ECHONL still shows the Enter key, so
        // the next output starts on a new line, and TCSAFLUSH drops keys typed before the prompt.
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= tcflag_t(~ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QTextStream in(stdin);
    // End of input gives an empty string, which commandLine refuses.
    password = in.readLine();
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return password;
}

// Accepts whole numbers from 0 up and writes the value just on success. "12x", "-1", an empty text
// and a number too big for 64 bits are refused.
bool parseCount(const QString &text, qint64 *value)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < 0)
        return false;
    *value = v;
    return true;
}

// A folder that exists (or can be made) and takes files.
bool writableFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    return QFileInfo(folder).isWritable();
}
} // namespace

// Returns 0 on success, 1 when the work fails or is refused, and 2 when the arguments are wrong.
// Arguments are checked in full before the disk is touched.
int SandboxCreator::commandLine(const QStringList &arguments)
{
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QString usage = QStringLiteral(
        "usage: talvenkel-sandbox create DIR [--force]\n"
        "       talvenkel-sandbox generate DIR [--patients N] [--charges N] [--revenues N] [--medicines N]\n"
        "                                      [--treatments N] [--reversals N] [--assessments N] [--walk-ins N]\n"
        "                                      [--requests N] [--pending N]\n"
        "\n"
        "create    builds a new sandbox of the hospital databases in DIR with the seed data;\n"
        "          an existing sandbox is kept unless --force is given.\n"
        "generate  fills the sandbox in DIR (created first when there is none) with a large\n"
        "          unit: N patients (default 200000), N charge lines (1000000), N other\n"
        "          revenues (20000), N medicines and supplies (5000), N hemodialysis\n"
        "          treatment records (20000) and N assessment lines (200000), and reverses N\n"
        "          of every thousand charge lines (0); --walk-ins N adds N walk-in patients\n"
        "          besides; with --requests, N nursing requests of which the --pending N\n"
        "          newest still wait for the unit.\n"
        "The seeded users' password comes from TALVENKEL_SANDBOX_PASSWORD, or is asked for.\n");
    // The first argument is the program's own name, so command and folder make three.
    if (arguments.size() < 3) {
        err << usage;
        return 2;
    }
    const QString command = arguments.at(1);
    const QString folder = arguments.at(2);
    bool force = false;
    SandboxGenerator::Counts counts;
    qint64 requests = 0, pendingRequests = 0;
    qint64 walkIns = 0;   // walk-in patients added after the unit
    for (int i = 3; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        qint64 *target = nullptr;
        if (command == QLatin1String("create") && a == QLatin1String("--force")) {
            force = true;
            continue;
        }
        // The table pairs an option with a member pointer; the loop turns a match into the address
        // of that field in counts, where parseCount writes. Options not given keep the defaults of
        // Counts.
        if (command == QLatin1String("generate")) {
            // One line per count the generator takes.
            static const struct { const char *option; qint64 SandboxGenerator::Counts::*count; } options[] = {
                {"--patients", &SandboxGenerator::Counts::patients},
                {"--charges", &SandboxGenerator::Counts::charges},
                {"--revenues", &SandboxGenerator::Counts::revenues},
                {"--medicines", &SandboxGenerator::Counts::medicines},
                {"--treatments", &SandboxGenerator::Counts::treatments},
                {"--reversals", &SandboxGenerator::Counts::reversalsPerThousand},
                {"--medicines", &SandboxGenerator::Counts::medicines},
                {"--assessments", &SandboxGenerator::Counts::assessments},
            };
            for (const auto &o : options)
                if (a == QLatin1String(o.option))
                    target = &(counts.*o.count);
            if (a == QLatin1String("--walk-ins"))
                target = &walkIns;
            else if (a == QLatin1String("--requests"))
                target = &requests;
            else if (a == QLatin1String("--pending"))
                target = &pendingRequests;
        }
        // An unknown command matches no option, so with options behind it the option is reported
        // here, before the command is looked at.
        if (!target) {
            err << "talvenkel-sandbox: unknown option \"" << a << "\"\n" << usage;
            return 2;
        }
        if (i + 1 >= arguments.size() || !parseCount(arguments.at(i + 1), target)) {
            err << "talvenkel-sandbox: " << a << " needs a whole number of at least 0\n" << usage;
            return 2;
        }
        // Steps over the value just read, so it is not taken for an option.
        ++i;
    }
    if (command != QLatin1String("create") && command != QLatin1String("generate")) {
        err << "talvenkel-sandbox: unknown command \"" << command << "\"\n" << usage;
        return 2;
    }
    try {
        const bool present = exists(folder);
        if (command == QLatin1String("create") && present && !force) {
            err << "talvenkel-sandbox: \"" << folder << "\" already holds a sandbox; give --force to replace it.\n";
            return 1;
        }
        // A create gets here without a complete sandbox or with --force; a generate builds one
        // when none is complete.
        if (!present || command == QLatin1String("create")) {
            if (!writableFolder(folder)) {
                err << "talvenkel-sandbox: the folder \"" << folder << "\" cannot be written.\n";
                return 1;
            }
            const QString password = askPassword(err);
            if (password.isEmpty()) {
                err << "talvenkel-sandbox: a password for the sandbox's users is needed.\n";
                return 1;
            }
            create(folder, password);
            out << "Sandbox created in " << folder << "\n" << Qt::flush;
        }
        if (command == QLatin1String("generate")) {
            // Started after the creation, so the time shown covers the main fill without the
            // password prompt.
            QElapsedTimer timer;
            timer.start();
            const SandboxGenerator::Result r = SandboxGenerator::generate(folder, counts);
            out << "Added " << r.patients << " patients (" << r.admissions << " admissions, " << r.visits
                << " out-patient visits), " << r.charges << " charge lines (" << r.reversals << " reversed), " << r.revenues
                << " other revenues, " << r.treatments << " treatment records, " << r.medicines << " medicines and supplies and "
                << r.assessments << " assessment lines in "
                << QString::number(double(timer.elapsed()) / 1000.0, 'f', 1) << " s\n";
            // Walk-ins and requests follow after generate has committed: if one of them fails, the
            // unit already added stays.
            if (walkIns > 0)
                out << "Added " << SandboxGenerator::addWalkIns(folder, walkIns) << " walk-in patients\n";
            if (requests > 0) {
                const SandboxGenerator::RequestResult q = SandboxGenerator::generateRequests(folder, requests, pendingRequests);
                out << "Added " << q.requests << " nursing requests, " << q.pending << " of them pending\n";
            }
        }
        return 0;
    } catch (const DbError &e) {
        err << "talvenkel-sandbox: " << e.Description() << "\n";
        return 1;
    }
}
