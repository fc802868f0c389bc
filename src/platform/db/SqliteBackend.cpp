#include "SqliteBackend.h"

#include "SqlScanner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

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

QString SqliteBackend::translate(const QString &statement)
{
    static const QSet<QString> dbs = [] {
        QSet<QString> s;
        for (const QString &d : databaseNames())
            s.insert(d.toLower());
        return s;
    }();
    using Kind = SqlScanner::Kind;
    std::vector<SqlScanner::Token> tokens;
    SqlScanner scanner(statement);
    for (SqlScanner::Token t; scanner.next(&t);)
        tokens.push_back(t);
    const auto isDot = [&](size_t k) {
        return k < tokens.size() && tokens[k].kind == Kind::Other && statement.at(tokens[k].begin) == QLatin1Char('.');
    };
    const auto isWord = [&](size_t k, QLatin1String word = {}) {
        return k < tokens.size() && tokens[k].kind == Kind::Word
            && (word.isEmpty() || QStringView(statement).mid(tokens[k].begin, tokens[k].size()).compare(word, Qt::CaseInsensitive) == 0);
    };
    // The next token that is neither a blank nor a comment.
    const auto nextCode = [&](size_t k) {
        while (k < tokens.size() && (tokens[k].kind == Kind::Blank || tokens[k].kind == Kind::Comment))
            ++k;
        return k;
    };
    QString out;
    out.reserve(statement.size() + 8);
    bool statementStart = true;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const SqlScanner::Token &t = tokens[k];
        const QStringView text = QStringView(statement).mid(t.begin, t.size());
        if (statementStart && t.kind != Kind::Blank && t.kind != Kind::Comment) {
            statementStart = false;
            // "Delete X" (the server's short form) -> "DELETE FROM X".
            if (isWord(k, QLatin1String("delete")) && !isWord(nextCode(k + 1), QLatin1String("from"))) {
                out += QLatin1String("DELETE FROM ");
                if (k + 1 < tokens.size() && tokens[k + 1].kind == Kind::Blank)
                    ++k;
                continue;
            }
        }
        if (t.kind == Kind::End)
            statementStart = true;
        if (t.kind == Kind::Word && isDot(k + 1) && dbs.contains(text.toString().toLower())) {
            // DB..name or DB.owner.name -> DB.name
            if (isDot(k + 2)) {
                out += text;
                out += QLatin1Char('.');
                k += 2;
                continue;
            }
            if (isWord(k + 2) && isDot(k + 3)) {
                out += text;
                out += QLatin1Char('.');
                k += 3;
                continue;
            }
        }
        out += text;
    }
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
    return SqlScanner::onlyBlanks(QString::fromUtf8(from, end - from));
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
    return SqlScanner::holdsSeveralStatements(sql);
}

int SqliteBackend::argumentCount(const QString &sql)
{
    return SqlScanner::highestPlace(sql);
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
