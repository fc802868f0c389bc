#pragma once

#include "Connection.h"

// The hospital's SQL Server (or any ODBC data source) through the ODBC driver manager,
// with QtSql's QODBC driver as the client library. Statements go as written; procedures
// as "{CALL name(?, ...)}" with their values bound.
class OdbcBackend : public Backend
{
public:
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

    // The statement text sent to SQL Server for a procedure with n arguments.
    static QString procedureCallText(const ObjectName &procedure, int argumentCount);

private:
    QString m_connectionName;
    int m_timeout = 30;
};
