#include "SqliteBackend.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

const QStringList &SqliteBackend::databaseNames()
{
    static const QStringList names = {
        QStringLiteral("PATIENT_DATA"), QStringLiteral("BILLING"), QStringLiteral("Clinical_Area"),
        QStringLiteral("HEMODIALYSIS"), QStringLiteral("RADIOLOGY"), QStringLiteral("PASSWORD"),
        QStringLiteral("build_file"), QStringLiteral("INVENTORY"), QStringLiteral("REPORTS"),
    };
    return names;
}

QString SqliteBackend::databaseFile(const QString &folder, const QString &database)
{
    return QDir(folder).filePath(database + QStringLiteral(".db"));
}

SqliteBackend::SqliteBackend(const QString &folder) : m_folder(folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        throw DbError(DbError::NotOpen, QStringLiteral("The sandbox folder \"%1\" does not exist.").arg(folder));
    for (const QString &db : databaseNames()) {
        if (!QFileInfo::exists(databaseFile(folder, db)))
            throw DbError(DbError::NotOpen,
                          QStringLiteral("The sandbox in \"%1\" is incomplete: the database %2 is missing.").arg(folder, db));
    }
    int rc = sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(DbError::NotOpen, QStringLiteral("The sandbox cannot be opened."));
    }
    sqlite3_extended_result_codes(m_db, 0);
    setTimeout(30);
    sqlite3_progress_handler(m_db, 20000, &SqliteBackend::progress, this);
    addFunctions(m_db);
    for (const QString &db : databaseNames()) {
        const QString file = databaseFile(folder, db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(m_db, "ATTACH DATABASE ?1 AS ?2", -1, &st, nullptr);
        const QByteArray f = file.toUtf8(), n = db.toUtf8();
        sqlite3_bind_text(st, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DbError(DbError::NotOpen,
                          QStringLiteral("The sandbox database %1 cannot be opened (%2).").arg(db, msg));
        }
        // Several desks on one machine may share a sandbox: readers do not block the writer.
        const QByteArray wal = QStringLiteral("PRAGMA \"%1\".journal_mode=WAL").arg(db).toUtf8();
        sqlite3_exec(m_db, wal.constData(), nullptr, nullptr, nullptr);
        const QByteArray sync = QStringLiteral("PRAGMA \"%1\".synchronous=NORMAL").arg(db).toUtf8();
        sqlite3_exec(m_db, sync.constData(), nullptr, nullptr, nullptr);
    }
    // Check that the files really are databases (an unreadable or foreign file fails here).
    for (const QString &db : databaseNames()) {
        const QByteArray probe = QStringLiteral("SELECT count(*) FROM \"%1\".sqlite_master").arg(db).toUtf8();
        char *err = nullptr;
        if (sqlite3_exec(m_db, probe.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err ? err : "");
            sqlite3_free(err);
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DbError(DbError::NotOpen,
                          QStringLiteral("The sandbox database %1 cannot be read (%2).").arg(db, msg));
        }
    }
}

SqliteBackend::~SqliteBackend()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

void SqliteBackend::setTimeout(int seconds)
{
    m_timeoutSeconds = seconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, seconds <= 0 ? 0 : seconds * 1000);
}

// Called by SQLite every few thousand steps of a running statement: a statement that
// runs longer than the command time-out is interrupted.
int SqliteBackend::progress(void *self)
{
    const auto *backend = static_cast<const SqliteBackend *>(self);
    return backend->m_timeoutSeconds > 0 && backend->m_clock.isValid()
        && backend->m_clock.elapsed() > qint64(backend->m_timeoutSeconds) * 1000;
}

void SqliteBackend::fail(int rc, const QString &what) const
{
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    static const QRegularExpression missing(QStringLiteral("^no such (table|function|column): (.*)$"));
    const QRegularExpressionMatch m = missing.match(msg);
    if (m.hasMatch())
        throw DbError(DbError::Statement, QStringLiteral("%1 was refused by the database: the %2 %3 does not exist.")
                                              .arg(what, m.captured(1), m.captured(2)));
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw DbError(DbError::Busy,
                      QStringLiteral("%1: the database is busy (another desk is writing to it). Please try again.").arg(what));
    if (rc == SQLITE_INTERRUPT)
        throw DbError(DbError::Timeout, QStringLiteral("%1: the database did not answer in time.").arg(what));
    if (rc == SQLITE_CANTOPEN || rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_IOERR
        || rc == SQLITE_READONLY || rc == SQLITE_FULL)
        throw DbError(DbError::NotOpen, QStringLiteral("%1: the sandbox cannot be used (%2).").arg(what, msg));
    throw DbError(DbError::Statement, QStringLiteral("%1 was refused by the database: %2.").arg(what, msg));
}

void SqliteBackend::exec(const char *sql)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, QString::fromUtf8(sql));
}

static bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#'); }
static bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('@') || c == QLatin1Char('#'); }

QString SqliteBackend::translate(const QString &statement)
{
    static const QSet<QString> dbs = [] {
        QSet<QString> s;
        for (const QString &d : databaseNames())
            s.insert(d.toLower());
        return s;
    }();
    QString out;
    out.reserve(statement.size());
    const qsizetype n = statement.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = statement.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype start = i++;
            while (i < n) {
                if (statement.at(i) == c) {
                    if (i + 1 < n && statement.at(i + 1) == c) { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            out += QStringView(statement).mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && statement.at(i + 1) == QLatin1Char('-')) {
            const qsizetype start = i;
            while (i < n && statement.at(i) != QLatin1Char('\n')) ++i;
            out += QStringView(statement).mid(start, i - start);
            continue;
        }
        if (isIdentStart(c) && (i == 0 || !isIdentChar(statement.at(i - 1)))) {
            qsizetype j = i;
            while (j < n && isIdentChar(statement.at(j))) ++j;
            const QString word = statement.mid(i, j - i);
            if (j < n && statement.at(j) == QLatin1Char('.') && dbs.contains(word.toLower())) {
                // DB..name or DB.owner.name -> DB.name
                qsizetype k = j + 1;
                if (k < n && statement.at(k) == QLatin1Char('.')) {
                    out += word + QLatin1Char('.');
                    i = k + 1;
                    continue;
                }
                qsizetype e = k;
                while (e < n && isIdentChar(statement.at(e))) ++e;
                if (e < n && statement.at(e) == QLatin1Char('.') && e > k) {
                    out += word + QLatin1Char('.');
                    i = e + 1;
                    continue;
                }
            }
            out += word;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    static const QRegularExpression deleteWithoutFrom(QStringLiteral("^(\\s*)delete\\s+(?!from\\b)"),
                                                      QRegularExpression::CaseInsensitiveOption);
    out.replace(deleteWithoutFrom, QStringLiteral("\\1DELETE FROM "));
    return out;
}

namespace {
// A procedure ready to run: its SQL translated for the sandbox and the number of
// arguments it takes.
struct PreparedProcedure
{
    QString sql;
    int arguments = 0;
};

struct ProcedureIndex
{
    QHash<QString, QString> files;   // "database.name" in lower case -> resource path
    QHash<QString, QString> texts;   // cache of the SQL read
    QHash<QString, PreparedProcedure> prepared;   // cache of what a call needs of it
    QMutex mutex;
};

ProcedureIndex &procedures()
{
    static ProcedureIndex index;
    static bool built = false;
    QMutexLocker lock(&index.mutex);
    if (!built) {
        built = true;
        QDirIterator it(QStringLiteral(":/sandbox/procedures"), {QStringLiteral("*.sql")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo fi(path);
            const QString key = fi.dir().dirName().toLower() + QLatin1Char('.') + fi.completeBaseName().toLower();
            index.files.insert(key, path);
        }
    }
    return index;
}
} // namespace

QString SqliteBackend::procedureText(const QString &database, const QString &name)
{
    ProcedureIndex &index = procedures();
    QMutexLocker lock(&index.mutex);
    const QString key = database.toLower() + QLatin1Char('.') + name.toLower();
    auto cached = index.texts.constFind(key);
    if (cached != index.texts.constEnd())
        return *cached;
    const QString path = index.files.value(key);
    if (path.isEmpty())
        return QString();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(f.readAll());
    index.texts.insert(key, text);
    return text;
}

namespace {
// The procedure as a call runs it, translated and counted once; empty SQL when unknown.
PreparedProcedure preparedProcedure(const QString &database, const QString &name)
{
    const QString key = database.toLower() + QLatin1Char('.') + name.toLower();
    {
        ProcedureIndex &index = procedures();
        QMutexLocker lock(&index.mutex);
        auto cached = index.prepared.constFind(key);
        if (cached != index.prepared.constEnd())
            return *cached;
    }
    const QString text = SqliteBackend::procedureText(database, name);
    if (text.isEmpty())
        return {};
    const PreparedProcedure p{SqliteBackend::translate(text), SqliteBackend::argumentCount(text)};
    ProcedureIndex &index = procedures();
    QMutexLocker lock(&index.mutex);
    index.prepared.insert(key, p);
    return p;
}
} // namespace

static void bindValue(sqlite3_stmt *st, int index, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(st, index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, index, v.toDouble());
        return;
    default: {
        const QByteArray u = v.toString().toUtf8();
        sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    }
}

// True when nothing but blanks, semicolons and comments is left of a statement text.
static bool onlyBlanks(const char *from, const char *end)
{
    while (from < end) {
        const char c = *from;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') {
            ++from;
        } else if (c == '-' && from + 1 < end && from[1] == '-') {
            while (from < end && *from != '\n') ++from;
        } else if (c == '/' && from + 1 < end && from[1] == '*') {
            from += 2;
            while (from + 1 < end && !(from[0] == '*' && from[1] == '/')) ++from;
            from = from + 1 < end ? from + 2 : end;
        } else {
            return false;
        }
    }
    return true;
}

RecordSet SqliteBackend::run(const QString &sql, const QVariantList &values, Binding binding, const QString &what)
{
    if (!m_db)
        throw DbError(DbError::NotOpen, QStringLiteral("The sandbox is not open."));
    m_clock.start();
    struct StopClock { QElapsedTimer &clock; ~StopClock() { clock.invalidate(); } } stopClock{m_clock};
    const QByteArray text = sql.toUtf8();
    const char *tail = text.constData();
    const char *end = text.constData() + text.size();
    RecordSet result;
    bool haveRows = false;
    qsizetype nextValue = 0;
    qint64 changes = -1;
    while (tail < end) {
        sqlite3_stmt *st = nullptr;
        const char *next = nullptr;
        int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &st, &next);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            fail(rc, what);
        }
        tail = next;
        if (!st)
            continue;   // whitespace or a comment
        const int params = sqlite3_bind_parameter_count(st);
        for (int p = 1; p <= params; ++p) {
            if (binding == Binding::Numbered) {
                bindValue(st, p, p - 1 < values.size() ? values.at(p - 1) : QVariant());
            } else {
                bindValue(st, p, values.value(nextValue++));
            }
        }
        // As the server does, a statement is refused when its "?" places and the values
        // given do not match, before it runs (a text of several runs inside a savepoint).
        if (binding == Binding::Sequential
            && (nextValue > values.size() || (nextValue < values.size() && onlyBlanks(tail, end)))) {
            sqlite3_finalize(st);
            qsizetype places = nextValue;
            for (const char *rest = tail; !onlyBlanks(rest, end);) {
                sqlite3_stmt *more = nullptr;
                if (sqlite3_prepare_v2(m_db, rest, int(end - rest), &more, &rest) != SQLITE_OK || !more) {
                    sqlite3_finalize(more);
                    break;
                }
                places += sqlite3_bind_parameter_count(more);
                sqlite3_finalize(more);
            }
            throw DbError(DbError::Statement, QStringLiteral("%1 has %2 places for values, but %3 were given.")
                                                  .arg(what).arg(places).arg(values.size()));
        }
        const int cols = sqlite3_column_count(st);
        RecordSet rs;
        if (cols > 0) {
            QStringList names;
            names.reserve(cols);
            for (int c = 0; c < cols; ++c)
                names << QString::fromUtf8(sqlite3_column_name(st, c));
            rs.setColumns(names);
        }
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            rs.beginRow();
            for (int c = 0; c < cols; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                    rs.appendNull();
                } else {
                    const char *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                    rs.appendText(t, sqlite3_column_bytes(st, c));
                }
            }
            rs.endRow();
        }
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(st);
            fail(rc, what);
        }
        const bool readOnly = sqlite3_stmt_readonly(st);
        sqlite3_finalize(st);
        if (!readOnly)
            changes = sqlite3_changes64(m_db);
        if (cols > 0) {
            result = std::move(rs);
            haveRows = true;
        }
    }
    if (!haveRows)
        result = RecordSet();
    result.setRowsAffected(changes);
    return result;
}

RecordSet SqliteBackend::execute(const QString &statement, const QVariantList &values)
{
    const QString what = describeStatement(statement);
    const QString sql = translate(statement);
    // One statement is atomic by itself; a text of several is made all or nothing, also
    // inside the caller's transaction (a savepoint nests in it).
    const bool several = holdsSeveralStatements(sql);
    if (several)
        exec("SAVEPOINT stmt");
    try {
        RecordSet rs = run(sql, values, Binding::Sequential, what);
        if (several)
            exec("RELEASE stmt");
        return rs;
    } catch (...) {
        if (several) {
            sqlite3_exec(m_db, "ROLLBACK TO stmt", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE stmt", nullptr, nullptr, nullptr);
        }
        throw;
    }
}

bool SqliteBackend::holdsSeveralStatements(const QString &sql)
{
    // A ';' outside quotes and comments with more than blanks after it.
    const qsizetype n = sql.size();
    qsizetype i = 0;
    bool ended = false;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            if (ended)
                return true;
            ++i;
            while (i < n && sql.at(i) != close) ++i;
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
            continue;
        }
        if (c == QLatin1Char(';'))
            ended = true;
        else if (!c.isSpace() && ended)
            return true;
        ++i;
    }
    return false;
}

int SqliteBackend::argumentCount(const QString &sql)
{
    // The highest ?N outside comments and quoted texts.
    int count = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            while (i < n && sql.at(i) != c) ++i;
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (c == QLatin1Char('?')) {
            qsizetype j = ++i;
            while (j < n && sql.at(j).isDigit()) ++j;
            count = std::max(count, sql.mid(i, j - i).toInt());
            i = j;
        } else {
            ++i;
        }
    }
    return count;
}

void SqliteBackend::addFunctions(sqlite3 *db)
{
    sqlite3_create_function(
        db, "raise_error", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context *ctx, int, sqlite3_value **argv) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
            sqlite3_result_error(ctx, text ? text : "the call was refused", -1);
        },
        nullptr, nullptr);
}

void SqliteBackend::setDefaultDatabase(const QString &database) { m_defaultDatabase = database; }

RecordSet SqliteBackend::callProcedure(const ObjectName &written, const QVariantList &values)
{
    ObjectName procedure = written;
    if (procedure.database.isEmpty())
        procedure.database = m_defaultDatabase;   // a bare name lives in the default database
    const QString full = procedure.database + QStringLiteral("..") + procedure.name;
    const PreparedProcedure prepared = preparedProcedure(procedure.database, procedure.name);
    if (prepared.sql.isEmpty())
        throw DbError(DbError::UnknownProcedure,
                      QStringLiteral("The stored procedure %1 does not exist in the database.").arg(full));
    const QString what = QStringLiteral("The procedure %1").arg(full);
    // As on the server, a call with too many or too few arguments is refused before it runs.
    if (values.size() != prepared.arguments)
        throw DbError(DbError::Statement, QStringLiteral("%1 takes %2 arguments, but %3 were given.")
                                              .arg(what).arg(prepared.arguments).arg(values.size()));
    // A procedure is all or nothing, also when it writes several tables and also inside
    // the caller's transaction: a failed one leaves nothing that a later commit could keep.
    exec("SAVEPOINT proc");
    try {
        RecordSet rs = run(prepared.sql, values, Binding::Numbered, what);
        exec("RELEASE proc");
        return rs;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK TO proc", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE proc", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteBackend::begin() { exec("BEGIN IMMEDIATE"); }
void SqliteBackend::commit() { exec("COMMIT"); }
void SqliteBackend::rollback() { sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); }
