#pragma once

#include "DbError.h"
#include "RecordSet.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// A database object as the program writes it: "Clinical_Area..spEarCare_SearchRevenue",
// "PATIENT_DATA.dbo.tbhospitalInfo" or a bare name.
struct ObjectName
{
    QString database;
    QString owner;
    QString name;
    static ObjectName parse(const QString &text);
};

// What one kind of database (the embedded sandbox, or SQL Server through ODBC) offers the
// connection. Values always travel bound, never spliced into a statement's text.
class Backend
{
public:
    virtual ~Backend() = default;
    // A statement with "?" placeholders bound in order.
    virtual RecordSet execute(const QString &statement, const QVariantList &values) = 0;
    // A stored procedure with its arguments in order.
    virtual RecordSet callProcedure(const ObjectName &procedure, const QVariantList &values) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void setTimeout(int seconds) = 0;
    virtual void setDefaultDatabase(const QString &) {}
    // Runs an update and returns how many rows it changed, counted in a way that no
    // trigger's count or NOCOUNT setting can change.
    virtual qint64 executeCounted(const QString &statement, const QVariantList &values)
    {
        return execute(statement, values).rowsAffected();
    }
    // True once after the backend undid an open transaction itself (after a time-out, a
    // deadlock or a lost connection); the connection then forgets its depth.
    virtual bool takeLostTransaction() { return false; }
    virtual QString kind() const = 0;

    // Forward-only reading: the same as execute and callProcedure, with the rows handed
    // to the sink as they are read instead of being kept. A backend that cannot returns
    // them buffered, and the connection hands them over afterwards.
    virtual RecordSet executeStreamed(const QString &statement, const QVariantList &values, RowSink &sink)
    {
        (void)sink;
        return execute(statement, values);
    }
    virtual RecordSet callProcedureStreamed(const ObjectName &procedure, const QVariantList &values, RowSink &sink)
    {
        (void)sink;
        return callProcedure(procedure, values);
    }
    // A new backend on the same database with the same settings; nullptr when it cannot.
    virtual std::unique_ptr<Backend> twin() const { return {}; }
    // Asks the statement running now to stop; may be called from any thread.
    virtual void interrupt() {}

protected:
    // How an error message names a statement: 'The statement "..."', shortened to 80
    // characters on one line.
    static QString describeStatement(const QString &statement);
};

// The session connection of the whole run (the current-user component's SQLConnection,
// also held in gConnection). Every call either returns a buffered RecordSet or throws
// DbError.
class Connection
{
public:
    explicit Connection(std::unique_ptr<Backend> backend, QString connectionString = {});
    ~Connection();

    // The embedded sandbox in a folder (one file per hospital database).
    static std::shared_ptr<Connection> openSandbox(const QString &folder);
    // The hospital's SQL Server (or any ODBC data source) through the driver manager.
    // Waits at most loginTimeout seconds for the server to answer the sign-in.
    static std::shared_ptr<Connection> openOdbc(const QString &odbcConnectionString, int loginTimeout = 15);

    // A fixed statement with values bound at its "?" places. A statement that is a
    // procedure name followed by literal arguments ("RADIOLOGY..spRadio_CheckPending 'HC'")
    // is sent as a call of that procedure with those values bound.
    RecordSet execute(const QString &statement, const QVariantList &values = {});
    // A named stored procedure ("Clinical_Area..spEarCare_SearchRevenue"), values in order.
    RecordSet callProcedure(const QString &procedure, const QVariantList &values = {});

    // The same, read forward only: each row goes to the sink as it is read and none is
    // kept, so a result of any length holds one row at a time. A sink that throws stops
    // the read; its exception comes out here.
    void stream(const QString &statement, const QVariantList &values, RowSink &sink);
    void streamProcedure(const QString &procedure, const QVariantList &values, RowSink &sink);

    // A connection of its own to the same database, with the same default database and
    // time-out, for reading on another thread (a connection is used by one thread at a
    // time); nullptr when the backend cannot open one.
    std::shared_ptr<Connection> twin() const;
    // Asks the statement running on this connection to stop, from any thread: it then
    // fails with a DbError.
    void interrupt();

    // A one-row document counter: reads the column, writes back value + 1 only where the
    // row still holds the value read, and returns the value read (trimmed). A table that
    // does not hold exactly one row is refused with DbError(BadValue) before anything is
    // written. When another desk changed the row in between, nothing is written and
    // DbError(CounterTaken) is thrown.
    QString takeCounter(const QString &table, const QString &column);
    // The same, with a step run between the read and the conditional write (lets a test
    // put another desk's take in between).
    QString takeCounter(const QString &table, const QString &column, const std::function<void()> &betweenReadAndWrite);

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool inTransaction() const { return m_transactionDepth > 0; }

    QString DefaultDatabase() const { return m_defaultDatabase; }
    void setDefaultDatabase(const QString &database);
    int CommandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(int seconds);
    // The connection text with any password blotted out: it is never shown or logged whole.
    QString ConnectionString() const { return m_connectionString; }
    QString backendKind() const;

    // Test and diagnostics hook: sees every statement before it is sent, with its values.
    using Observer = std::function<void(const QString &statement, const QVariantList &values)>;
    void setObserver(Observer observer) { m_observer = std::move(observer); }

    // Splits "NAME 'a', 'b', ?" into the procedure and its values; false when the text is
    // not a bare procedure call. Public for the tests.
    static bool parseProcedureStatement(const QString &statement, const QVariantList &values,
                                        ObjectName *procedure, QVariantList *arguments);

private:
    void notify(const QString &statement, const QVariantList &values) const;
    template <typename Call> auto guardedCall(Call call);

    std::unique_ptr<Backend> m_backend;
    QString m_connectionString;
    QString m_defaultDatabase;
    int m_commandTimeout = 30;
    int m_transactionDepth = 0;
    Observer m_observer;
    // Statements sent without values, as parsed the first time (a call of a procedure or
    // not): the same text sent again, such as the pending-request poll's, is not parsed
    // again. Bounded: emptied when it is full.
    struct ParsedStatement
    {
        bool isCall = false;
        ObjectName procedure;
        QVariantList arguments;
    };
    QHash<QString, ParsedStatement> m_parsed;
    // The statement as a call of a procedure or not, from the table when it was sent before.
    ParsedStatement parse(const QString &statement, const QVariantList &values);
};

using ConnectionPtr = std::shared_ptr<Connection>;
