#include "OdbcBackend.h"

// Placeholder until the ODBC backend is written: every call reports that it is missing.
OdbcBackend::OdbcBackend(const QString &)
{
    throw DbError(DbError::Connect, QStringLiteral("The ODBC connection is not available in this build."));
}
OdbcBackend::~OdbcBackend() = default;
RecordSet OdbcBackend::execute(const QString &, const QVariantList &) { return {}; }
RecordSet OdbcBackend::callProcedure(const ObjectName &, const QVariantList &) { return {}; }
void OdbcBackend::begin() {}
void OdbcBackend::commit() {}
void OdbcBackend::rollback() {}
void OdbcBackend::setTimeout(int seconds) { m_timeout = seconds; }
void OdbcBackend::setDefaultDatabase(const QString &) {}
QString OdbcBackend::procedureCallText(const ObjectName &procedure, int argumentCount)
{
    QStringList marks;
    for (int i = 0; i < argumentCount; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("{CALL %1.%2.%3(%4)}").arg(procedure.database, procedure.owner, procedure.name, marks.join(QStringLiteral(", ")));
}
