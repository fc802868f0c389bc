#pragma once

#include "Connection.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

// The embedded sandbox: one SQLite file per hospital database in a folder, each attached
// under its name. Statements are written as for SQL Server; the names "DB..table" and
// "DB.owner.table" become "DB.table", and a DELETE without FROM gets one. A procedure call
// runs the procedure's SQL (sandbox/procedures/<database>/<name>.sql, compiled in) with
// its arguments bound as ?1, ?2, ...; the rows of its last statement that returns rows are
// the result, and the procedure is all or nothing.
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

private:
    enum class Binding { Sequential, Numbered };
    RecordSet run(const QString &sql, const QVariantList &values, Binding binding, const QString &what);
    void exec(const char *sql);
    [[noreturn]] void fail(int rc, const QString &what) const;

    static int progress(void *self);

    QString m_folder;
    QString m_defaultDatabase;
    sqlite3 *m_db = nullptr;
    int m_timeoutSeconds = 30;
    QElapsedTimer m_clock;   // started when a statement starts, for the command time-out
};
