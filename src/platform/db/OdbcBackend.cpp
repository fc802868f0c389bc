/*
 * Runs statements and procedure calls over ODBC and turns their failures into DbError. The public
 * calls meet in run, which binds the values, executes, steps through the results and fills a
 * RecordSet or feeds a sink. Failures there go to fail, which sorts the driver's records, marks a
 * broken link as dead, undoes an open transaction where the outcome is in doubt, and throws. A
 * dead connection is opened again at the next use outside a transaction; inside one the call is
 * refused, because the earlier steps are gone. The running statement's handle is shared with
 * interrupt under a mutex.
 */
#include "OdbcBackend.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <mutex>
#include <vector>

// wide and fromWide reinterpret QString's 16-bit buffer as SQLWCHAR; with a wider SQLWCHAR those
// casts would read garbage, so the build stops here.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager speaks UTF-16");

// Created by connect and deleted by disconnect, which are the owners of these handles.
struct OdbcBackend::Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    // The statement running now, for a cancel from another thread.
    std::mutex runningMutex;
    // Null while nothing runs. It is set and cleared under runningMutex, so that a cancel cannot
    // meet a freed handle.
    SQLHSTMT running = SQL_NULL_HSTMT;
};

namespace {
// Native error numbers of SQL Server that the program treats in their own way.
constexpr int kDeadlock = 1205;
constexpr int kLockTimeout = 1222;
constexpr int kLoginFailed = 18456;
constexpr int kNoSuchProcedure = 2812;

// The pointer leads into the text's own buffer, ended by a zero: it holds only while that string
// lives unchanged, so pass a named string and not a temporary that ends before the ODBC call.
const SQLWCHAR *wide(const QString &text) { return reinterpret_cast<const SQLWCHAR *>(text.utf16()); }

// The length counts characters. Callers that get a length in bytes from the driver halve it first.
QString fromWide(const SQLWCHAR *text, qsizetype length)
{
    return QString(reinterpret_cast<const QChar *>(text), length);
}

// Must run before another ODBC call on the same handle, since that call discards the records. It
// stops at the first number without a record, after 63 at most; a null handle gives an empty list.
QList<OdbcBackend::Diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QList<OdbcBackend::Diagnostic> out;
    if (!handle)
        return out;
    for (SQLSMALLINT i = 1; i < 64; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, text, SQLSMALLINT(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        OdbcBackend::Diagnostic d;
        d.state = fromWide(state, 5);
        d.native = int(native);
        // For a cut message the driver reports the full length: 3000 characters reported in this
        // buffer means 1023 are there, and reading more would run past its end.
        d.text = fromWide(text, qMin<qsizetype>(length, qsizetype(std::size(text)) - 1));
        out << d;
    }
    return out;
}

// The driver's own words, without the "[unixODBC][Driver]" prefixes and never a password.
QString driverWords(const QList<OdbcBackend::Diagnostic> &records)
{
    static const QRegularExpression prefixes(QStringLiteral("^(\\[[^\\]]*\\])+"));
    QStringList parts;
    for (const OdbcBackend::Diagnostic &d : records) {
        QString part = d.text;
        part.remove(prefixes);
        part = part.simplified();
        // The callers put the words inside sentences of their own, so closing dots and semicolons
        // go: "[A][B]Login failed." becomes "Login failed".
        while (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(';')))
            part.chop(1);
        // Drivers may repeat one message in several records; each wording is kept once.
        if (!part.isEmpty() && !parts.contains(part))
            parts << part;
    }
    return OdbcBackend::withoutSecrets(parts.join(QStringLiteral("; ")));
}

// A bound value and the buffers that hold it while the statement runs.
struct Bound {
    // These defaults describe a varchar of size 1, which is also the form in which a Null is sent.
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    // For text the length in bytes, for a Null the mark SQL_NULL_DATA; the driver reads it when
    // the statement executes, not when it is bound.
    SQLLEN indicator = 0;
    QString text;
    qint64 number = 0;
    double real = 0;
    unsigned char bit = 0;
    SQL_TIMESTAMP_STRUCT stamp{};
    // Points into this object, so a Bound must neither move nor change between binding and
    // executing.
    SQLPOINTER data() const
    {
        switch (cType) {
        case SQL_C_SBIGINT: return SQLPOINTER(&number);
        case SQL_C_DOUBLE: return SQLPOINTER(&real);
        case SQL_C_BIT: return SQLPOINTER(&bit);
        case SQL_C_TYPE_TIMESTAMP: return SQLPOINTER(&stamp);
        default: return SQLPOINTER(text.utf16());
        }
    }
};

// Expects a fresh Bound, as each branch sets just the fields that differ from the defaults. The C
// type chosen here must match the member that data() returns.
void bindInto(Bound &b, const QVariant &v)
{
    // A real Null is the only Null: an empty text, null or not, travels as the empty text.
    if (!v.isValid() || (v.isNull() && v.typeId() != QMetaType::QString)) {
        b.indicator = SQL_NULL_DATA;
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        b.cType = SQL_C_BIT;
        b.sqlType = SQL_BIT;
        b.bit = v.toBool() ? 1 : 0;
        return;
    // Whole numbers of these types share one 64-bit form. An unsigned 64-bit value is not listed
    // and goes as text through the last branch.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        b.cType = SQL_C_SBIGINT;
        b.sqlType = SQL_BIGINT;
        b.number = v.toLongLong();
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        b.cType = SQL_C_DOUBLE;
        b.sqlType = SQL_DOUBLE;
        b.real = v.toDouble();
        return;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // Sent as a date-time value, not as text: no language or date order reads it.
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        b.cType = SQL_C_TYPE_TIMESTAMP;
        b.sqlType = SQL_TYPE_TIMESTAMP;
        // 23 is the length of "yyyy-mm-dd hh:mm:ss.fff", with three digits after the second.
        b.size = 23;
        b.digits = 3;
        b.stamp.year = SQLSMALLINT(dt.date().year());
        b.stamp.month = SQLUSMALLINT(dt.date().month());
        b.stamp.day = SQLUSMALLINT(dt.date().day());
        b.stamp.hour = SQLUSMALLINT(dt.time().hour());
        b.stamp.minute = SQLUSMALLINT(dt.time().minute());
        b.stamp.second = SQLUSMALLINT(dt.time().second());
        // ODBC counts the fraction in billionths of a second: 250 milliseconds become 250000000.
        b.stamp.fraction = SQLUINTEGER(dt.time().msec()) * 1000000u;
        return;
    }
    default:
        break;
    }
    b.text = v.toString();
    // In bytes and without the closing zero: "abc" gives 6.
    b.indicator = SQLLEN(b.text.size() * 2);
    // Text within Latin-1 goes as varchar, so that it meets the hospital's varchar
    // columns (and their indexes) in their own type; anything wider as nvarchar.
    bool narrow = true;
    for (QChar c : std::as_const(b.text))
        if (c.unicode() > 0xFF) {
            narrow = false;
            break;
        }
    // Counted in characters: a varchar parameter holds up to 8000 and an nvarchar up to 4000.
    // Longer text is declared as a long type instead of being cut.
    const qsizetype limit = narrow ? 8000 : 4000;
    // An empty text still declares size 1; its indicator of 0 tells the driver that it has no
    // characters.
    b.size = SQLULEN(qMax<qsizetype>(1, b.text.size()));
    if (b.text.size() > limit)
        b.sqlType = narrow ? SQL_LONGVARCHAR : SQL_WLONGVARCHAR;
    else
        b.sqlType = narrow ? SQL_VARCHAR : SQL_WVARCHAR;
}

// "1234.5000" -> "1234.50", ".50" -> "0.50", "-.25" -> "-0.25": the text the program
// writes amounts in, with no digit lost.
QString normalisedNumber(QString text, bool money)
{
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    else if (text.startsWith(QLatin1String("-.")))
        text.insert(1, QLatin1Char('0'));
    if (money) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return text + QStringLiteral(".00");
        // Zeros are removed down to two decimals, and other digits stop the loop: "1234.5670"
        // becomes "1234.567".
        while (text.size() - dot - 1 > 2 && text.endsWith(QLatin1Char('0')))
            text.chop(1);
        // Fills up short amounts: "5.5" becomes "5.50".
        while (text.size() - dot - 1 < 2)
            text += QLatin1Char('0');
    }
    return text;
}

// What run keeps about a column for its rows. The money flag comes from the type's name, because
// the SQL type code reports money as an ordinary decimal.
struct Column {
    SQLSMALLINT type = 0;
    bool money = false;
};

// Reads one cell as text, in pieces, so that a value of any length arrives whole (a
// driver that cannot tell a long value's length in advance still hands over all of it).
bool readText(SQLHSTMT stmt, SQLUSMALLINT col, QString *out, QList<OdbcBackend::Diagnostic> *errors)
{
    // Room for 2047 characters a piece, as the driver ends each piece with a zero. The caller
    // tells a database Null from an empty text by the result being null or merely empty.
    SQLWCHAR buffer[2048];
    out->clear();
    bool any = false;
    for (;;) {
        SQLLEN indicator = 0;
        // Each call continues the same column where the previous one stopped, and the indicator
        // gives the bytes still left before this piece.
        const SQLRETURN rc = SQLGetData(stmt, col, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc)) {
            *errors = diagnostics(SQL_HANDLE_STMT, stmt);
            return false;
        }
        if (indicator == SQL_NULL_DATA) {
            *out = QString();
            return true;
        }
        any = true;
        const qsizetype room = qsizetype(std::size(buffer)) - 1;
        // A value of 5000 characters comes as 2047, 2047 and 906: the first two calls report more
        // than fits, the third reports 1812 bytes and ends the loop. Without a known length a full
        // piece is taken and the loop asks again.
        const bool whole = rc == SQL_SUCCESS && indicator != SQL_NO_TOTAL && indicator / 2 <= room;
        out->append(reinterpret_cast<const QChar *>(buffer), whole ? indicator / 2 : room);
        if (whole)
            break;
    }
    // Appending nothing can leave the string null, which the caller would store as a database
    // Null; an empty text must stay an empty text.
    if (any && out->isNull())
        *out = QString(QLatin1String(""));
    return true;
}
} // namespace

OdbcBackend::OdbcBackend(const QString &connectionString) : OdbcBackend(connectionString, Options{}) {}

OdbcBackend::OdbcBackend(const QString &connectionString, Options options)
    : m_connectionString(connectionString), m_options(options)
{
    // Throws when the sign-in fails. The destructor does not run then, so connect frees its
    // handles itself.
    connect();
}

OdbcBackend::~OdbcBackend()
{
    disconnect();
    m_connectionString.fill(QLatin1Char(' '));
}

void OdbcBackend::connect()
{
    // Stored before anything can fail, so that disconnect finds whatever was allocated.
    m_h = new Handles;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_h->env);
    // The environment needs its ODBC version before a connection handle can be made from it.
    SQLSetEnvAttr(m_h->env, SQL_ATTR_ODBC_VERSION, SQLPOINTER(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, m_h->env, &m_h->dbc);
    // Takes effect only when set before connecting. Zero means waiting without a limit, and
    // negative settings are raised to it.
    SQLSetConnectAttr(m_h->dbc, SQL_ATTR_LOGIN_TIMEOUT, SQLPOINTER(SQLULEN(qMax(0, m_options.loginTimeout))), 0);
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnectW(m_h->dbc, nullptr, const_cast<SQLWCHAR *>(wide(m_connectionString)),
                                           SQL_NTS, out, SQLSMALLINT(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // Read before disconnect, which frees the handle that the records belong to.
        const QList<Diagnostic> records = diagnostics(SQL_HANDLE_DBC, m_h->dbc);
        disconnect();
        const int code = classify(records);
        QString words = driverWords(records);
        if (words.isEmpty())
            words = QStringLiteral("no answer from the server");
        // A refused sign-in keeps its own code; other causes, a time-out among them, are reported
        // as Connect.
        if (code == DbError::LoginFailed)
            throw DbError(DbError::LoginFailed,
                          QStringLiteral("The database server refused the sign-in (%1). Check the user and its password.").arg(words));
        throw DbError(DbError::Connect, QStringLiteral("The database server cannot be reached: %1.").arg(words));
    }
    // Must come before the set-up below: run calls ensureConnected, which would otherwise find the
    // connection dead and start connecting again from inside connect.
    m_dead = false;
    SQLWCHAR name[128] = {};
    SQLSMALLINT nameLength = 0;
    // The length comes back in bytes, hence the halving on the next line. The answer switches on
    // the session set-up and the row count made for SQL Server.
    SQLGetInfoW(m_h->dbc, SQL_DBMS_NAME, name, sizeof name, &nameLength);
    m_sqlServer = fromWide(name, nameLength / 2).contains(QLatin1String("SQL Server"), Qt::CaseInsensitive);
    try {
        for (const QString &statement : sessionSetup())
            run(statement, {}, QStringLiteral("Preparing the session"));
        // Empty at the first connect; after a reconnect it brings the session back to the database
        // chosen earlier.
        if (!m_catalog.isEmpty())
            setDefaultDatabase(m_catalog);
    } catch (const DbError &) {
        // A session without its set-up must not be used: with the handles gone, the next use
        // starts from the beginning.
        disconnect();
        throw;
    }
}

// May be called again without harm, since the pointer is cleared at the end. The order is fixed by
// ODBC: disconnect, free the connection, then its environment.
void OdbcBackend::disconnect()
{
    if (!m_h)
        return;
    if (m_h->dbc) {
        SQLDisconnect(m_h->dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_h->dbc);
    }
    if (m_h->env)
        SQLFreeHandle(SQL_HANDLE_ENV, m_h->env);
    delete m_h;
    m_h = nullptr;
}

QStringList OdbcBackend::sessionSetup() const
{
    // The SET commands below belong to SQL Server, and other databases get none. LOCK_TIMEOUT
    // counts milliseconds, so an option of 5 seconds is sent as 5000; 0 gives up at once on a
    // locked row.
    if (!m_sqlServer)
        return {};
    // The program writes dates month first; a login whose language reads them otherwise
    // would swap day and month. A desk blocked by another desk gives up after a few
    // seconds instead of waiting for the statement time-out.
    return {QStringLiteral("SET DATEFORMAT mdy; SET LOCK_TIMEOUT %1").arg(qMax(0, m_options.lockTimeout) * 1000)};
}

void OdbcBackend::ensureConnected()
{
    if (m_h && !m_dead)
        return;
    // A connection lost outside a transaction is opened again once, with its set-up;
    // a statement that was under way when it dropped is not sent again.
    disconnect();
    // When this throws, no handles remain, so the next call tries to connect again.
    connect();
}

// Reading clears the flag, so one undone transaction is reported once.
bool OdbcBackend::takeLostTransaction()
{
    const bool lost = m_lostTransaction;
    m_lostTransaction = false;
    return lost;
}

QString OdbcBackend::withoutSecrets(const QString &text)
{
    // A braced value may hold "}}" for each "}" of the password: it ends at a lone "}".
    static const QRegularExpression pwd(QStringLiteral("\\b(PWD|Password)\\s*=\\s*(\\{(?:[^}]|\\}\\})*\\}|[^;]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    // "UID=a;PWD=b;DSN=c" becomes "UID=a;PWD=*****;DSN=c" here and "UID=a;password *****;DSN=c"
    // after the second replacement. The text passed in is left as it was.
    QString out = text;
    out.replace(pwd, QStringLiteral("\\1=*****"));
    // No trace of the key itself either.
    static const QRegularExpression key(QStringLiteral("PWD="), QRegularExpression::CaseInsensitiveOption);
    out.replace(key, QStringLiteral("password "));
    return out;
}

// For names that have to stand in the statement or call text, where no "?" can take their place:
// letters, digits and underscores, not starting with a digit.
bool OdbcBackend::isPlainIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// Database D, no owner, name p and two arguments give "{CALL D.dbo.p(?, ?)}". The values are not
// written here; run binds them to the marks in order.
QString OdbcBackend::procedureCallText(const ObjectName &procedure, int argumentCount)
{
    QStringList marks;
    for (int i = 0; i < argumentCount; ++i)
        marks << QStringLiteral("?");
    QString name = procedure.name;
    // Without a database the name goes alone and is looked up in the session's current one.
    // ObjectName::parse yields an owner only together with a database, so none is lost here.
    if (!procedure.database.isEmpty())
        name = procedure.database + QLatin1Char('.')
            + (procedure.owner.isEmpty() ? QStringLiteral("dbo") : procedure.owner) + QLatin1Char('.') + procedure.name;
    return QStringLiteral("{CALL %1(%2)}").arg(name, marks.join(QStringLiteral(", ")));
}

// The order of the tests decides when the records name several causes: 28000 together with an 08
// state counts as a refused sign-in, not as a broken link. An empty list ends as Statement.
int OdbcBackend::classify(const QList<Diagnostic> &records)
{
    // Every record counts: a lock time-out (1222) is followed by "the statement has been
    // terminated" (3621), and the record that names the cause is not always the last.
    auto any = [&](auto test) {
        for (const Diagnostic &d : records)
            if (test(d))
                return true;
        return false;
    };
    if (any([](const Diagnostic &d) { return d.state == QLatin1String("28000") || d.native == kLoginFailed; }))
        return DbError::LoginFailed;
    // The SQLSTATE class 08 covers connection errors.
    if (any([](const Diagnostic &d) { return d.state.startsWith(QLatin1String("08")); }))
        return DbError::Connect;
    if (any([](const Diagnostic &d) { return d.state == QLatin1String("40001") || d.native == kDeadlock; }))
        return DbError::Deadlock;
    // Asked before the time-out states, so that a lock wait given up is reported as Busy even when
    // the driver also calls it a time-out.
    if (any([](const Diagnostic &d) { return d.native == kLockTimeout; }))
        return DbError::Busy;
    if (any([](const Diagnostic &d) { return d.state == QLatin1String("HYT00") || d.state == QLatin1String("HYT01"); }))
        return DbError::Timeout;
    if (any([](const Diagnostic &d) { return d.native == kNoSuchProcedure; }))
        return DbError::UnknownProcedure;
    // A file database reports its lock in words only.
    if (any([](const Diagnostic &d) {
            return d.text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
                || d.text.contains(QLatin1String("database is busy"), Qt::CaseInsensitive);
        }))
        return DbError::Busy;
    return DbError::Statement;
}

// Never returns: each branch of the closing switch throws, and callers go on as if the failed step
// could not be passed. The text in "what" opens the message.
void OdbcBackend::fail(const QList<Diagnostic> &records, const QString &what)
{
    int code = classify(records);
    const QString words = driverWords(records);
    // A driver may name a broken link in words of its own ("Unexpected EOF from the
    // server", SQLSTATE 01000); the driver manager's own question settles it.
    SQLUINTEGER dead = SQL_CD_FALSE;
    // Not asked when the records already say so. If the driver cannot answer the question, the
    // code found above stands.
    if (m_h && code != DbError::Connect
        && SQL_SUCCEEDED(SQLGetConnectAttr(m_h->dbc, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr))
        && dead == SQL_CD_TRUE)
        code = DbError::Connect;
    // From here on calls outside a transaction reconnect first, and rollback no longer talks to
    // the server.
    if (code == DbError::Connect || code == DbError::LoginFailed)
        m_dead = true;
    // After a time-out, a lock time-out or a deadlock the server may or may not have
    // undone the transaction itself: it is undone here, so that nothing half-done stays.
    if (m_inTransaction
        && (code == DbError::Timeout || code == DbError::Busy || code == DbError::Deadlock || m_dead)) {
        // rollback clears m_inTransaction, so the flag is raised separately for
        // Connection::guardedCall, which then sets its depth to 0. A plain refusal does not come
        // here: the transaction stays open and the caller decides whether to roll back.
        rollback();
        m_lostTransaction = true;
    }
    switch (code) {
    case DbError::Timeout:
        throw DbError(DbError::Timeout, QStringLiteral("%1: the database did not answer in time.").arg(what));
    // The session had signed in before, so a sign-in error at this stage is told as a lost
    // connection.
    case DbError::Connect:
    case DbError::LoginFailed:
        throw DbError(DbError::Connect,
                      QStringLiteral("%1: the connection to the database server was lost (%2).").arg(what, words));
    case DbError::UnknownProcedure:
        throw DbError(DbError::UnknownProcedure, QStringLiteral("%1: the stored procedure does not exist (%2).").arg(what, words));
    case DbError::Busy:
        throw DbError(DbError::Busy, QStringLiteral("%1: the database is busy: another desk is working on this; try again.").arg(what));
    case DbError::Deadlock:
        throw DbError(DbError::Deadlock,
                      QStringLiteral("%1: another desk was working on the same records and this step was undone; try again.")
                          .arg(what));
    default:
        throw DbError(DbError::Statement, QStringLiteral("%1 was refused by the database: %2.").arg(what, words));
    }
}

RecordSet OdbcBackend::run(const QString &sql, const QVariantList &values, const QString &what, RowSink *sink)
{
    // Reconnecting is allowed only outside a transaction. Inside one a new session would lack the
    // earlier steps, and the later ones would be saved without them.
    if (!m_inTransaction)
        ensureConnected();
    else if (!m_h || m_dead)
        throw DbError(DbError::Connect, QStringLiteral("%1: the connection to the database server was lost.").arg(what));
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    // There is no statement yet, so the records are asked of the connection handle.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_h->dbc, &stmt)))
        fail(diagnostics(SQL_HANDLE_DBC, m_h->dbc), what);
    {
        std::lock_guard lock(m_h->runningMutex);
        m_h->running = stmt;
    }
    // Cleans up on return and on a throw alike. The handle is withdrawn from interrupt first and
    // freed afterwards; the other way round, a cancel could reach a freed statement.
    struct Release {
        Handles *h;
        SQLHSTMT s;
        ~Release()
        {
            {
                std::lock_guard lock(h->runningMutex);
                h->running = SQL_NULL_HSTMT;
            }
            SQLFreeHandle(SQL_HANDLE_STMT, s);
        }
    } release{m_h, stmt};
    // Call it straight after the failing ODBC call, while the statement still carries its records.
    auto failHere = [&]() { fail(diagnostics(SQL_HANDLE_STMT, stmt), what); };

    // In seconds, and 0 means no limit. It has to be set before the statement executes.
    SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, SQLPOINTER(SQLULEN(qMax(0, m_timeout))), 0);
    // Given its full size at once: the driver keeps the addresses of these buffers until
    // execution, and a growing vector would move them.
    std::vector<Bound> bound(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        Bound &b = bound[size_t(i)];
        bindInto(b, values.at(i));
        // In bytes with the closing zero; for the fixed-size types ODBC ignores it.
        const SQLLEN bufferLength = b.cType == SQL_C_WCHAR ? SQLLEN(b.text.size() * 2 + 2) : 0;
        if (!SQL_SUCCEEDED(SQLBindParameter(stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, b.cType, b.sqlType, b.size,
                                            b.digits, b.data(), bufferLength, &b.indicator)))
            failHere();
    }
    SQLRETURN rc = SQLExecDirectW(stmt, const_cast<SQLWCHAR *>(wide(sql)), SQL_NTS);
    // SQL_NO_DATA is no failure: it is the answer to an update or delete that matched no row.
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc))
        failHere();

    RecordSet rs;
    bool haveRows = false;
    // Below zero means that no count is known yet.
    qint64 affected = -1;
    // Row counts of the statements inside a procedure come first; the rows follow. Every
    // later result is stepped through too: an error raised after the rows comes only
    // there.
    for (;;) {
        SQLSMALLINT cols = 0;
        if (rc != SQL_NO_DATA)
            SQLNumResultCols(stmt, &cols);
        // The first result with columns is the one returned. Later row sets are stepped over
        // unread, though their errors still count.
        if (cols > 0 && !haveRows) {
            haveRows = true;
            QStringList names;
            std::vector<Column> columns(static_cast<size_t>(cols));
            // ODBC numbers columns from 1 and the vector from 0, hence the c - 1 here and in the
            // row loop.
            for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(cols); ++c) {
                SQLWCHAR name[256] = {};
                SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
                SQLULEN size = 0;
                SQLDescribeColW(stmt, c, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size, &digits, &nullable);
                names << fromWide(name, qMin<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
                SQLWCHAR typeName[64] = {};
                SQLSMALLINT typeNameLength = 0;
                SQLColAttributeW(stmt, c, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeNameLength, nullptr);
                const QString tn = fromWide(typeName, typeNameLength / 2).toLower();
                columns[c - 1] = Column{type, tn == QLatin1String("money") || tn == QLatin1String("smallmoney")};
            }
            if (sink)
                rs.streamTo(sink);
            rs.setColumns(names);
            QString text;
            QList<Diagnostic> errors;
            for (;;) {
                const SQLRETURN f = SQLFetch(stmt);
                if (f == SQL_NO_DATA)
                    break;
                if (!SQL_SUCCEEDED(f))
                    failHere();
                rs.beginRow();
                // Columns are read from left to right because many drivers refuse SQLGetData on an
                // earlier column.
                for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(cols); ++c) {
                    const Column &col = columns[c - 1];
                    // Read as numbers and written here, so the text does not depend on the
                    // driver's date format. A pure date gets no time part.
                    if (col.type == SQL_TYPE_TIMESTAMP || col.type == SQL_TYPE_DATE) {
                        SQL_TIMESTAMP_STRUCT ts{};
                        SQLLEN ind = 0;
                        if (!SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind)))
                            failHere();
                        if (ind == SQL_NULL_DATA) {
                            rs.appendNull();
                            continue;
                        }
                        const QDate d(ts.year, ts.month, ts.day);
                        if (col.type == SQL_TYPE_DATE) {
                            rs.appendText(d.toString(QStringLiteral("yyyy-MM-dd")));
                            continue;
                        }
                        // Billionths back to milliseconds: 123000000 gives 123. Finer digits are
                        // dropped, and a whole second is written without a fraction.
                        const int ms = int(ts.fraction / 1000000u);
                        const QTime t(ts.hour, ts.minute, ts.second, ms);
                        rs.appendText(QDateTime(d, t).toString(ms ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                                  : QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                        continue;
                    }
                    // readText has already collected the records, so they are passed on as they
                    // are.
                    if (!readText(stmt, c, &text, &errors))
                        fail(errors, what);
                    if (text.isNull()) {
                        rs.appendNull();
                        continue;
                    }
                    // Fixed-width columns arrive padded with blanks: "M   " becomes "M".
                    // Variable-width text keeps its trailing blanks.
                    if (col.type == SQL_CHAR || col.type == SQL_WCHAR) {
                        qsizetype end = text.size();
                        while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
                            --end;
                        text.truncate(end);
                    } else if (col.type == SQL_DECIMAL || col.type == SQL_NUMERIC) {
                        // Decimals are reshaped as text and never pass through a double, which
                        // could change their digits.
                        text = normalisedNumber(text, col.money);
                    }
                    rs.appendText(text);
                }
                rs.endRow();
            }
        } else if (cols == 0 && rc != SQL_NO_DATA && affected < 0) {
            // The first count the driver knows is kept. An answer of -1 leaves the field below
            // zero, so a later result may still supply it.
            SQLLEN n = -1;
            if (SQL_SUCCEEDED(SQLRowCount(stmt, &n)))
                affected = qint64(n);
        }
        // Moves to the next result of the batch and discards what is left of this one.
        rc = SQLMoreResults(stmt);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            failHere();
    }
    rs.setRowsAffected(affected);
    return rs;
}

qint64 OdbcBackend::executeCounted(const QString &statement, const QVariantList &values)
{
    // Other databases answer with the count that run took from the driver.
    if (!m_sqlServer)
        return Backend::executeCounted(statement, values);
    // The row count a server sends can be a trigger's, or missing under NOCOUNT: the
    // update answers for itself in the same batch.
    const RecordSet rs = run(statement + QStringLiteral("; SELECT @@ROWCOUNT"), values, describeStatement(statement));
    if (rs.RecordCount() < 1)
        throw DbError(DbError::Statement, QStringLiteral("%1 did not say how many rows it changed.").arg(describeStatement(statement)));
    // The update brings no columns, so the row kept by run is that of the added SELECT: one
    // changed row reads "1".
    return rs.value(0, 0).toLongLong();
}

RecordSet OdbcBackend::execute(const QString &statement, const QVariantList &values)
{
    return run(statement, values, describeStatement(statement));
}

RecordSet OdbcBackend::executeStreamed(const QString &statement, const QVariantList &values, RowSink &sink)
{
    return run(statement, values, describeStatement(statement), &sink);
}

RecordSet OdbcBackend::callProcedure(const ObjectName &procedure, const QVariantList &values)
{
    return callInto(procedure, values, nullptr);
}

RecordSet OdbcBackend::callProcedureStreamed(const ObjectName &procedure, const QVariantList &values, RowSink &sink)
{
    return callInto(procedure, values, &sink);
}

// The lock is held through the cancel, so run cannot free the handle meanwhile. With nothing
// running it does nothing; otherwise the cancelled call fails in its own thread, and run throws
// there.
void OdbcBackend::interrupt()
{
    if (!m_h)
        return;
    std::lock_guard lock(m_h->runningMutex);
    if (m_h->running)
        SQLCancel(m_h->running);
}

std::unique_ptr<Backend> OdbcBackend::twin() const
{
    // Signs in at once and throws if that fails. The statement time-out is not copied here;
    // Connection::twin sets it afterwards.
    auto backend = std::make_unique<OdbcBackend>(m_connectionString, m_options);
    if (!m_catalog.isEmpty())
        backend->setDefaultDatabase(m_catalog);
    return backend;
}

RecordSet OdbcBackend::callInto(const ObjectName &procedure, const QVariantList &values, RowSink *sink)
{
    // Serves the messages only; the text sent is built by procedureCallText, owner included.
    const QString full = procedure.database + QStringLiteral("..") + procedure.name;
    // Procedure names are the program's own; anything else is refused before it is sent.
    if (!isPlainIdentifier(procedure.name) || (!procedure.database.isEmpty() && !isPlainIdentifier(procedure.database))
        || (!procedure.owner.isEmpty() && !isPlainIdentifier(procedure.owner)))
        throw DbError(DbError::UnknownProcedure, QStringLiteral("The stored procedure %1 does not exist in the database.").arg(full));
    return run(procedureCallText(procedure, int(values.size())), values, QStringLiteral("The procedure %1").arg(full), sink);
}

void OdbcBackend::begin()
{
    // Nothing has been done yet, so a lost connection can still be replaced here.
    ensureConnected();
    // ODBC has no call to begin: with autocommit off, the next statement opens the transaction.
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(m_h->dbc, SQL_ATTR_AUTOCOMMIT, SQLPOINTER(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER)))
        fail(diagnostics(SQL_HANDLE_DBC, m_h->dbc), QStringLiteral("Starting a transaction"));
    m_inTransaction = true;
}

void OdbcBackend::commit()
{
    if (!m_h || !m_inTransaction)
        return;
    // When this fails, m_inTransaction stays set unless fail undid the work, so the caller can
    // still roll back.
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m_h->dbc, SQL_COMMIT)))
        fail(diagnostics(SQL_HANDLE_DBC, m_h->dbc), QStringLiteral("Saving the transaction"));
    m_inTransaction = false;
    // Left off, the next single statement would silently open a transaction that nobody commits.
    SQLSetConnectAttr(m_h->dbc, SQL_ATTR_AUTOCOMMIT, SQLPOINTER(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
}

void OdbcBackend::rollback()
{
    // Never throws: it runs while another error is on its way to the user.
    m_inTransaction = false;
    if (!m_h)
        return;
    // A lost session cannot be asked any more; the server undoes its open work by itself.
    if (!m_dead)
        SQLEndTran(SQL_HANDLE_DBC, m_h->dbc, SQL_ROLLBACK);
    // Has to follow the rollback: switching autocommit on commits whatever is still open.
    SQLSetConnectAttr(m_h->dbc, SQL_ATTR_AUTOCOMMIT, SQLPOINTER(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
}

void OdbcBackend::setTimeout(int seconds) { m_timeout = seconds; }

void OdbcBackend::setDefaultDatabase(const QString &database)
{
    if (database.isEmpty())
        return;
    if (!isPlainIdentifier(database))
        throw DbError(DbError::BadValue, QStringLiteral("\"%1\" is not a database name.").arg(database));
    // Within a transaction the session is kept, for the same reason as in run.
    if (!m_inTransaction)
        ensureConnected();
    // The connection's own catalog lasts for the session; a "USE" sent as a prepared
    // statement would last only for its own batch.
    if (!SQL_SUCCEEDED(SQLSetConnectAttrW(m_h->dbc, SQL_ATTR_CURRENT_CATALOG, const_cast<SQLWCHAR *>(wide(database)),
                                          SQLINTEGER(database.size() * 2))))
        fail(diagnostics(SQL_HANDLE_DBC, m_h->dbc), QStringLiteral("Choosing the database %1").arg(database));
    // Remembered only once the server accepted it, because connect chooses it again after a
    // reconnect.
    m_catalog = database;
}

// Inside braces a semicolon belongs to the value, and a closing brace is doubled: "a}b;c" becomes
// "{a}}b;c}". withoutSecrets relies on this form to find where a password ends.
QString OdbcBackend::bracedValue(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}
