#include "OdbcBackend.h"

#include <QAtomicInteger>
#include <QDate>
#include <QDateTime>
#include <QLibrary>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>

#include <sqlext.h>

namespace {
QString newConnectionName()
{
    static QAtomicInteger<int> next = 0;
    return QStringLiteral("talvenkel-odbc-%1").arg(next.fetchAndAddRelaxed(1) + 1);
}

// The driver's own words, without the "[unixODBC][Driver]" prefixes and never a password.
QString driverWords(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    // Each diagnostic record starts with its "[vendor][component]" prefixes.
    static const QRegularExpression prefixes(QStringLiteral("(\\[[^\\]]*\\])+"));
    QStringList records;
    for (QString part : text.split(prefixes, Qt::SkipEmptyParts)) {
        part = part.simplified();
        while (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(';')))
            part.chop(1);
        if (!part.isEmpty() && !records.contains(part))
            records << part;
    }
    return OdbcBackend::withoutSecrets(records.join(QStringLiteral("; ")));
}

// The text form of one cell: dates in ISO form, numbers as the C locale writes them.
void appendCell(RecordSet &rs, const QVariant &v)
{
    if (v.isNull()) {
        rs.appendNull();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        rs.appendText(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return;
    case QMetaType::QDate:
        rs.appendText(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        return;
    case QMetaType::QTime:
        rs.appendText(v.toTime().toString(QStringLiteral("HH:mm:ss")));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        rs.appendText(QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
        return;
    case QMetaType::Bool:
        rs.appendText(v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        rs.appendText(b.constData(), b.size());
        return;
    }
    default:
        rs.appendText(v.toString());
    }
}

// A bound value: a Null keeps a type so that the driver can bind it, and every other
// value goes as the program gave it.
QVariant boundValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    return v;
}

using SetStmtAttrFn = SQLRETURN (*)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER);

SetStmtAttrFn setStmtAttr()
{
    // The driver manager is already loaded by the QODBC plugin; this finds the same copy.
    static const SetStmtAttrFn fn = [] {
        QLibrary lib(QStringLiteral("odbc"), 2);
        return reinterpret_cast<SetStmtAttrFn>(lib.resolve("SQLSetStmtAttr"));
    }();
    return fn;
}
} // namespace

OdbcBackend::OdbcBackend(const QString &connectionString) : m_connectionName(newConnectionName())
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        throw DbError(DbError::Connect,
                      QStringLiteral("The database server cannot be reached: the ODBC client is not installed on this machine."));
    QString message;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);
        db.setDatabaseName(connectionString);
        if (db.open())
            return;
        message = driverWords(db.lastError());
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    if (message.isEmpty())
        message = QStringLiteral("no answer from the server");
    throw DbError(DbError::Connect, QStringLiteral("The database server cannot be reached: %1.").arg(message));
}

OdbcBackend::~OdbcBackend()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString OdbcBackend::withoutSecrets(const QString &text)
{
    // A braced value may hold "}}" for each "}" of the password: it ends at a lone "}".
    static const QRegularExpression pwd(QStringLiteral("\\b(PWD|Password)\\s*=\\s*(\\{(?:[^}]|\\}\\})*\\}|[^;]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(pwd, QStringLiteral("\\1=*****"));
    // No trace of the key itself either.
    static const QRegularExpression key(QStringLiteral("PWD="), QRegularExpression::CaseInsensitiveOption);
    out.replace(key, QStringLiteral("password "));
    return out;
}

bool OdbcBackend::isPlainIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

QString OdbcBackend::procedureCallText(const ObjectName &procedure, int argumentCount)
{
    QStringList marks;
    for (int i = 0; i < argumentCount; ++i)
        marks << QStringLiteral("?");
    QString name = procedure.name;
    if (!procedure.database.isEmpty())
        name = procedure.database + QLatin1Char('.')
            + (procedure.owner.isEmpty() ? QStringLiteral("dbo") : procedure.owner) + QLatin1Char('.') + procedure.name;
    return QStringLiteral("{CALL %1(%2)}").arg(name, marks.join(QStringLiteral(", ")));
}

void OdbcBackend::fail(const QSqlError &error, const QString &what) const
{
    const QString words = driverWords(error);
    const QString lower = words.toLower();
    const QString code = error.nativeErrorCode();
    if (lower.contains(QLatin1String("timeout expired")) || lower.contains(QLatin1String("query timeout"))
        || lower.contains(QLatin1String("timed out")))
        throw DbError(DbError::Timeout, QStringLiteral("%1: the database did not answer in time.").arg(what));
    if (lower.contains(QLatin1String("communication link")) || lower.contains(QLatin1String("connection is busy"))
        || lower.contains(QLatin1String("not connected")) || lower.contains(QLatin1String("connection failure"))
        || lower.contains(QLatin1String("server is unavailable")) || lower.contains(QLatin1String("server unavailable")))
        throw DbError(DbError::Connect,
                      QStringLiteral("%1: the connection to the database server was lost (%2).").arg(what, words));
    if (code == QLatin1String("2812") || lower.contains(QLatin1String("could not find stored procedure")))
        throw DbError(DbError::UnknownProcedure, QStringLiteral("%1: the stored procedure does not exist (%2).").arg(what, words));
    if (code == QLatin1String("1205") || code == QLatin1String("1222") || lower.contains(QLatin1String("deadlock")) || lower.contains(QLatin1String("locked")))
        throw DbError(DbError::Busy,
                      QStringLiteral("%1: the database is busy (another desk is writing to it). Please try again.").arg(what));
    throw DbError(DbError::Statement, QStringLiteral("%1 was refused by the database: %2.").arg(what, words));
}

void OdbcBackend::applyTimeout(QSqlQuery &query) const
{
    // QtSql has no query time-out of its own; the statement handle takes it directly.
    const SetStmtAttrFn fn = setStmtAttr();
    if (!fn || !query.result())
        return;
    const QVariant h = query.result()->handle();
    if (!h.isValid() || h.typeId() != QMetaType::VoidStar)
        return;
    void *stmt = *static_cast<void *const *>(h.constData());
    if (!stmt)
        return;
    fn(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<quintptr>(m_timeout < 0 ? 0 : m_timeout)),
       SQL_IS_UINTEGER);
}

RecordSet OdbcBackend::run(const QString &sql, const QVariantList &values, const QString &what)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen())
        throw DbError(DbError::NotOpen, QStringLiteral("There is no connection to the database server."));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);   // amounts come back exactly as stored
    if (!q.prepare(sql))
        fail(q.lastError(), what);
    applyTimeout(q);
    for (const QVariant &v : values)
        q.addBindValue(boundValue(v));
    if (!q.exec())
        fail(q.lastError(), what);

    RecordSet rs;
    const qint64 affected = q.numRowsAffected();
    // Row counts of the statements inside a procedure come first; the rows follow.
    for (;;) {
        const QSqlRecord rec = q.record();
        if (rec.count() > 0) {
            QStringList names;
            names.reserve(rec.count());
            for (int c = 0; c < rec.count(); ++c)
                names << rec.fieldName(c);
            rs.setColumns(names);
            const int cols = rec.count();
            while (q.next()) {
                rs.beginRow();
                for (int c = 0; c < cols; ++c)
                    appendCell(rs, q.value(c));
                rs.endRow();
            }
            if (q.lastError().isValid())
                fail(q.lastError(), what);
            break;
        }
        if (!q.nextResult()) {
            // The end of the results, or an error a later statement of a procedure raised.
            if (q.lastError().isValid())
                fail(q.lastError(), what);
            break;
        }
    }
    rs.setRowsAffected(affected);
    return rs;
}

RecordSet OdbcBackend::execute(const QString &statement, const QVariantList &values)
{
    return run(statement, values, describeStatement(statement));
}

RecordSet OdbcBackend::callProcedure(const ObjectName &procedure, const QVariantList &values)
{
    const QString full = procedure.database + QStringLiteral("..") + procedure.name;
    // Procedure names are the program's own; anything else is refused before it is sent.
    if (!isPlainIdentifier(procedure.name) || (!procedure.database.isEmpty() && !isPlainIdentifier(procedure.database))
        || (!procedure.owner.isEmpty() && !isPlainIdentifier(procedure.owner)))
        throw DbError(DbError::UnknownProcedure, QStringLiteral("The stored procedure %1 does not exist in the database.").arg(full));
    return run(procedureCallText(procedure, int(values.size())), values, QStringLiteral("The procedure %1").arg(full));
}

void OdbcBackend::begin()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.transaction())
        fail(db.lastError(), QStringLiteral("Starting a transaction"));
}

void OdbcBackend::commit()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.commit())
        fail(db.lastError(), QStringLiteral("Saving the transaction"));
}

void OdbcBackend::rollback()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.rollback();
}

void OdbcBackend::setTimeout(int seconds) { m_timeout = seconds; }

void OdbcBackend::setDefaultDatabase(const QString &database)
{
    if (database.isEmpty())
        return;
    if (!isPlainIdentifier(database))
        throw DbError(DbError::BadValue, QStringLiteral("\"%1\" is not a database name.").arg(database));
    run(QStringLiteral("USE [%1]").arg(database), {}, QStringLiteral("Choosing the database %1").arg(database));
}

QString OdbcBackend::bracedValue(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}
