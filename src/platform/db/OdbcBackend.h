#pragma once

#include "Connection.h"

#include <QStringList>

// The hospital's SQL Server (or any ODBC data source) through the ODBC driver manager
// (unixODBC with FreeTDS or the vendor's driver), on the ODBC call level itself: every
// result of a statement is stepped through (an error raised after a procedure's rows is
// not lost), every diagnostic record is read, and long text is read in pieces so that any
// length arrives whole.
//
// Statements go as written with their "?" values bound; procedures as
// "{CALL db.owner.name(?, ...)}" with their values bound. Every cell is read into the
// RecordSet as text: date-times as "YYYY-MM-DD HH:MM:SS" (with ".mmm" when they hold
// milliseconds), numbers without locale formatting and with their leading zero, money
// as an amount ("1234.50"), fixed-width text without its padding, a Null as a Null.
class OdbcBackend : public Backend
{
public:
    struct Options {
        int loginTimeout = 15;        // seconds to wait for the server at sign-in
        int lockTimeout = 5;          // seconds a statement waits for another desk's lock
    };

    // Opens the connection at once; DbError(Connect) when the server cannot be reached,
    // DbError(LoginFailed) when it refuses the credentials.
    explicit OdbcBackend(const QString &connectionString);
    OdbcBackend(const QString &connectionString, Options options);
    ~OdbcBackend() override;

    RecordSet execute(const QString &statement, const QVariantList &values) override;
    RecordSet callProcedure(const ObjectName &procedure, const QVariantList &values) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    void setTimeout(int seconds) override;
    void setDefaultDatabase(const QString &database) override;
    bool takeLostTransaction() override;
    qint64 executeCounted(const QString &statement, const QVariantList &values) override;
    QString kind() const override { return QStringLiteral("odbc"); }
    // The first result's rows go to the sink as they are fetched.
    RecordSet executeStreamed(const QString &statement, const QVariantList &values, RowSink &sink) override;
    RecordSet callProcedureStreamed(const ObjectName &procedure, const QVariantList &values, RowSink &sink) override;
    std::unique_ptr<Backend> twin() const override;
    // Cancels the statement running now (SQLCancel, from any thread).
    void interrupt() override;

    // The statement text sent to SQL Server for a procedure with n arguments:
    // "{CALL Clinical_Area.dbo.spX(?, ?)}" (owner "dbo" when the name is written "db..name").
    static QString procedureCallText(const ObjectName &procedure, int argumentCount);
    // True for a plain name (letters, digits, underscore) that may be put into a statement.
    static bool isPlainIdentifier(const QString &name);
    // A driver message with any password (PWD=...) blotted out.
    static QString withoutSecrets(const QString &text);
    // One connection-string attribute value in braces ("}" doubled), so that no character
    // of it can end the value or start another attribute.
    static QString bracedValue(const QString &value);

    // How an error is classified from the diagnostic records of a failed call: each
    // record's SQLSTATE and native error number.
    struct Diagnostic {
        QString state;
        int native = 0;
        QString text;
    };
    static int classify(const QList<Diagnostic> &records);

    // What the session runs on a SQL Server right after connecting (and after each
    // reconnect): the date order the program writes dates in, and a lock time-out.
    QStringList sessionSetup() const;

private:
    struct Handles;
    void connect();
    void disconnect();
    void ensureConnected();
    RecordSet run(const QString &sql, const QVariantList &values, const QString &what, RowSink *sink = nullptr);
    RecordSet callInto(const ObjectName &procedure, const QVariantList &values, RowSink *sink);
    [[noreturn]] void fail(const QList<Diagnostic> &records, const QString &what);

    QString m_connectionString;   // kept for a reconnect; never shown or logged
    Options m_options;
    Handles *m_h = nullptr;
    QString m_catalog;
    int m_timeout = 30;
    bool m_inTransaction = false;
    bool m_lostTransaction = false;
    bool m_dead = false;
    bool m_sqlServer = false;
};
