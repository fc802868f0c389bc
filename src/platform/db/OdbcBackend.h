#pragma once

#include "Connection.h"

class QSqlError;
class QSqlQuery;

// The hospital's SQL Server (or any ODBC data source) through the ODBC driver manager,
// with QtSql's QODBC driver as the client library. Statements go as written with their
// "?" values bound; procedures as "{CALL db.owner.name(?, ...)}" with their values bound.
// Every cell is read into the RecordSet as text: dates as "YYYY-MM-DD HH:MM:SS", numbers
// without locale formatting, a Null as a Null.
class OdbcBackend : public Backend
{
public:
    // Opens the connection at once; DbError(Connect) when the server cannot be reached.
    explicit OdbcBackend(const QString &connectionString);
    ~OdbcBackend() override;

    RecordSet execute(const QString &statement, const QVariantList &values) override;
    RecordSet callProcedure(const ObjectName &procedure, const QVariantList &values) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    void setTimeout(int seconds) override;
    void setDefaultDatabase(const QString &database) override;
    QString kind() const override { return QStringLiteral("odbc"); }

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

private:
    RecordSet run(const QString &sql, const QVariantList &values, const QString &what);
    [[noreturn]] void fail(const QSqlError &error, const QString &what) const;
    void applyTimeout(QSqlQuery &query) const;

    QString m_connectionName;
    int m_timeout = 30;
};
