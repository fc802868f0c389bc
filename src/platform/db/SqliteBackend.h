#pragma once

#include "Connection.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The embedded sandbox: one SQLite file per hospital database in a folder, each attached
// under its name. Statements are written as for SQL Server; the names "DB..table" and
// "DB.owner.table" become "DB.table", and a DELETE without FROM gets one. A procedure call
// runs the procedure's SQL (sandbox/procedures/<database>/<name>.sql, compiled in) with
// its arguments bound as ?1, ?2, ...; the rows of its last statement that returns rows are
// the result, and the procedure is all or nothing.
//
// A transaction, a procedure or a text of several statements that writes more than one of
// the files commits all of them or none, also when the process dies half way: the files
// keep rollback journals and the connection's main database is a file of its own in the
// sandbox folder (sandbox.db, never holding a table), beside which SQLite writes the
// super-journal that ties the files' commits together. A transaction locks only the files
// it writes, when it first writes them; a lock held by another desk is waited for a few
// seconds at most. A file removed or replaced while the program runs is noticed before
// the next write.
class SqliteBackend : public Backend
{
public:
    explicit SqliteBackend(const QString &folder);
    ~SqliteBackend() override;

    RecordSet execute(const QString &statement, const QVariantList &values) override;
    RecordSet callProcedure(const ObjectName &procedure, const QVariantList &values) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    void setTimeout(int seconds) override;
    void setDefaultDatabase(const QString &database) override;
    QString kind() const override { return QStringLiteral("sandbox"); }

    // The hospital databases a sandbox holds, in the order they are attached.
    static const QStringList &databaseNames();
    // The file that holds one of them in a sandbox folder.
    static QString databaseFile(const QString &folder, const QString &database);
    // The connection's own main database in a sandbox folder (holds no table).
    static QString mainFile(const QString &folder);
    // How long a statement waits for another desk's lock before it gives up.
    static constexpr int kLockWaitSeconds = 3;
    // "Clinical_Area..tbX" -> "Clinical_Area.tbX", "Delete X" -> "DELETE FROM X".
    static QString translate(const QString &statement);
    // Procedure SQL by "database.name" (any letter case); empty when unknown.
    static QString procedureText(const QString &database, const QString &name);

    // The number of arguments a procedure's SQL takes: its highest ?N.
    static int argumentCount(const QString &sql);
    // Adds the functions the sandbox's procedures use to a connection: raise_error(text)
    // refuses the call with that text, as a procedure on the server raises an error.
    static void addFunctions(sqlite3 *db);

    sqlite3 *handle() const { return m_db; }
    // True when a statement text holds more than one statement.
    static bool holdsSeveralStatements(const QString &sql);

    // Throws DbError(NotOpen) naming the first database whose file is no longer the one
    // open (removed, or replaced by another file).
    void checkFilesInPlace() const;

private:
    enum class Binding { Sequential, Numbered };
    // One statement of a text, prepared once and kept for the next run of the same text.
    struct Piece
    {
        sqlite3_stmt *statement = nullptr;   // null for a stretch of blanks or comments
        int next = 0;                        // where the text goes on after it (UTF-8 offset)
        bool last = false;                   // nothing but blanks and comments follows
    };
    struct PreparedText
    {
        QByteArray utf8;
        std::vector<Piece> pieces;   // prepared as far as a run has come
        quint64 lastUse = 0;
    };
    PreparedText &prepared(const QString &sql);
    void finalize(PreparedText &text);
    RecordSet run(const QString &sql, const QVariantList &values, Binding binding, const QString &what);
    // True when the text was prepared before and is one statement that writes nothing.
    bool isSingleRead(const QString &sql) const;
    void exec(const char *sql);
    // Releases a savepoint; when that commits (no transaction around it) the files are
    // checked first.
    void release(const char *savepoint, bool wrote);
    [[noreturn]] void fail(int rc, const QString &what) const;
    void closeAll();

    static int progress(void *self);

    QString m_folder;
    QString m_defaultDatabase;
    sqlite3 *m_db = nullptr;
    int m_timeoutSeconds = 30;
    bool m_inTransaction = false;
    bool m_wrote = false;    // the last run changed something
    QElapsedTimer m_clock;   // started when a statement starts, for the command time-out
    std::map<QString, PreparedText> m_statements;   // by translated text, a bounded number
    std::map<std::string, sqlite3_stmt *> m_control;   // savepoints, begin, commit
    quint64 m_useCount = 0;
};
