#include "SqliteBackend.h"

#include <QDateTime>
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

QString SqliteBackend::mainFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("sandbox.db"));
}

namespace {
// The database names as SQLite takes them.
const std::vector<QByteArray> &databaseNamesUtf8()
{
    static const std::vector<QByteArray> names = [] {
        std::vector<QByteArray> v;
        for (const QString &db : SqliteBackend::databaseNames())
            v.push_back(db.toUtf8());
        return v;
    }();
    return names;
}

constexpr size_t kPreparedTexts = 64;   // statement texts kept prepared per connection
} // namespace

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
    // A main database in a file (not in memory) is what lets SQLite commit several
    // attached files as one.
    const QByteArray main = mainFile(folder).toUtf8();
    int rc = sqlite3_open_v2(main.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory");
        closeAll();
        throw DbError(DbError::NotOpen, QStringLiteral("The sandbox in \"%1\" cannot be opened (%2).").arg(folder, msg));
    }
    sqlite3_extended_result_codes(m_db, 0);
    setTimeout(30);
    sqlite3_progress_handler(m_db, 20000, &SqliteBackend::progress, this);
    auto giveUp = [this](int code, const QString &text) {
        closeAll();
        throw DbError(code, text);
    };
    // A file that another desk holds locked is waited for briefly, then said so.
    auto check = [&](int result, const QString &db, const char *failure) {
        if (result == SQLITE_BUSY || result == SQLITE_LOCKED)
            giveUp(DbError::Busy, QStringLiteral("The sandbox database %1 is locked by another desk. Please try again in a moment.").arg(db));
        if (result != SQLITE_OK && result != SQLITE_DONE)
            giveUp(DbError::NotOpen, QStringLiteral("The sandbox database %1 %2 (%3).")
                                         .arg(db, QLatin1String(failure), QString::fromUtf8(sqlite3_errmsg(m_db))));
    };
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
        check(rc, db, "cannot be opened");
    }
    for (const QString &db : databaseNames()) {
        // Reading the schema checks that the file really is a database (an unreadable or
        // foreign file fails here); a file another desk holds locked is waited for briefly.
        const QByteArray probe = QStringLiteral("SELECT count(*) FROM \"%1\".sqlite_master").arg(db).toUtf8();
        check(sqlite3_exec(m_db, probe.constData(), nullptr, nullptr, nullptr), db, "cannot be read");
        // Rollback journals: a write-ahead log would commit each file on its own. A
        // sandbox made by an earlier version is switched over here, once.
        QByteArray mode;
        const QByteArray journal = QStringLiteral("PRAGMA \"%1\".journal_mode=DELETE").arg(db).toUtf8();
        rc = sqlite3_exec(m_db, journal.constData(),
                          [](void *out, int, char **values, char **) {
                              *static_cast<QByteArray *>(out) = values[0] ? QByteArray(values[0]) : QByteArray();
                              return 0;
                          },
                          &mode, nullptr);
        check(rc, db, "cannot be opened");
        if (mode.toLower() != "delete")
            giveUp(DbError::Busy, QStringLiteral("The sandbox database %1 is in use by a desk of an earlier version of the program. "
                                                 "Close it there, then try again.").arg(db));
        const QByteArray sync = QStringLiteral("PRAGMA \"%1\".synchronous=NORMAL").arg(db).toUtf8();
        sqlite3_exec(m_db, sync.constData(), nullptr, nullptr, nullptr);
        // Up to 16 MiB of each file's pages stay in memory (only pages read count), so a
        // repeated search over a unit of hospital size does not go back to the disk.
        const QByteArray cache = QStringLiteral("PRAGMA \"%1\".cache_size=-16384").arg(db).toUtf8();
        sqlite3_exec(m_db, cache.constData(), nullptr, nullptr, nullptr);
    }
}

SqliteBackend::~SqliteBackend()
{
    closeAll();
}

void SqliteBackend::closeAll()
{
    for (auto &[sql, text] : m_statements)
        finalize(text);
    m_statements.clear();
    for (auto &[sql, st] : m_control)
        sqlite3_finalize(st);
    m_control.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SqliteBackend::finalize(PreparedText &text)
{
    for (Piece &p : text.pieces)
        sqlite3_finalize(p.statement);
    text.pieces.clear();
}

void SqliteBackend::setTimeout(int seconds)
{
    m_timeoutSeconds = seconds;
    // A lock is waited for a few seconds at most, whatever the command time-out: a long
    // read may run its whole time-out, a desk waiting for another desk's write may not.
    const int wait = seconds > 0 ? std::min(seconds, kLockWaitSeconds) : kLockWaitSeconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, wait * 1000);
}

// Called by SQLite every few thousand steps of a running statement: a statement that
// runs longer than the command time-out is interrupted.
int SqliteBackend::progress(void *self)
{
    const auto *backend = static_cast<const SqliteBackend *>(self);
    return backend->m_timeoutSeconds > 0 && backend->m_clock.isValid()
        && backend->m_clock.elapsed() > qint64(backend->m_timeoutSeconds) * 1000;
}

void SqliteBackend::checkFilesInPlace() const
{
    if (!m_db)
        return;
    const std::vector<QByteArray> &names = databaseNamesUtf8();
    for (size_t i = 0; i < names.size(); ++i) {
        int moved = 0;
        if (sqlite3_file_control(m_db, names[i].constData(), SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
            throw DbError(DbError::NotOpen,
                          QStringLiteral("The sandbox database %1 is no longer in \"%2\": its file was removed or replaced "
                                         "while the program ran. Nothing was saved; please restart the program.")
                              .arg(databaseNames().at(qsizetype(i)), m_folder));
    }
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
                      QStringLiteral("The database is busy: another desk is writing to it. Please try again in a moment. (%1)").arg(what));
    if (rc == SQLITE_INTERRUPT)
        throw DbError(DbError::Timeout, QStringLiteral("%1: the database did not answer in time.").arg(what));
    if (rc == SQLITE_READONLY && sqlite3_extended_errcode(m_db) == SQLITE_READONLY_DBMOVED)
        checkFilesInPlace();   // names the file that went
    if (rc == SQLITE_CANTOPEN || rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_IOERR
        || rc == SQLITE_READONLY || rc == SQLITE_FULL)
        throw DbError(DbError::NotOpen, QStringLiteral("%1: the sandbox cannot be used (%2).").arg(what, msg));
    throw DbError(DbError::Statement, QStringLiteral("%1 was refused by the database: %2.").arg(what, msg));
}

void SqliteBackend::exec(const char *sql)
{
    // The few fixed statements (savepoints, begin, commit) stay prepared too.
    sqlite3_stmt *&st = m_control[sql];
    if (!st) {
        const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
            fail(rc, QString::fromUtf8(sql));
        }
    }
    struct Reset { sqlite3_stmt *st; ~Reset() { sqlite3_reset(st); } } reset{st};
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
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
    // Dates and times in the one sortable form the sandbox stores, so that a range
    // compares as it does on the server.
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QByteArray u = (v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                              : v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                 .toUtf8();
        sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return;
    }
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

SqliteBackend::PreparedText &SqliteBackend::prepared(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        if (m_statements.size() >= kPreparedTexts) {
            // The least recently used text makes room.
            auto oldest = m_statements.begin();
            for (auto i = m_statements.begin(); i != m_statements.end(); ++i)
                if (i->second.lastUse < oldest->second.lastUse)
                    oldest = i;
            finalize(oldest->second);
            m_statements.erase(oldest);
        }
        it = m_statements.emplace(sql, PreparedText{}).first;
        it->second.utf8 = sql.toUtf8();
    }
    it->second.lastUse = ++m_useCount;
    return it->second;
}

bool SqliteBackend::isSingleRead(const QString &sql) const
{
    const auto it = m_statements.find(sql);
    if (it == m_statements.end())
        return false;
    const std::vector<Piece> &pieces = it->second.pieces;
    return pieces.size() == 1 && pieces.front().last && pieces.front().statement
           && sqlite3_stmt_readonly(pieces.front().statement);
}

RecordSet SqliteBackend::run(const QString &sql, const QVariantList &values, Binding binding, const QString &what,
                             RowSink *sink)
{
    if (!m_db)
        throw DbError(DbError::NotOpen, QStringLiteral("The sandbox is not open."));
    m_clock.start();
    struct StopClock { QElapsedTimer &clock; ~StopClock() { clock.invalidate(); } } stopClock{m_clock};
    PreparedText &text = prepared(sql);
    const char *const base = text.utf8.constData();
    const int size = int(text.utf8.size());
    RecordSet result;
    bool haveRows = false;
    qsizetype nextValue = 0;
    qint64 changes = -1;
    m_wrote = false;
    for (size_t index = 0;; ++index) {
        if (index == text.pieces.size()) {
            // The first run of a text prepares its statements one by one as it reaches
            // them (a statement may need a table that an earlier one creates).
            const int from = index == 0 ? 0 : text.pieces.back().next;
            if (from >= size)
                break;
            Piece piece;
            const char *next = nullptr;
            const int rc = sqlite3_prepare_v3(m_db, base + from, size - from, SQLITE_PREPARE_PERSISTENT, &piece.statement, &next);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(piece.statement);
                fail(rc, what);
            }
            piece.next = int(next - base);
            piece.last = onlyBlanks(next, base + size);
            text.pieces.push_back(piece);
        }
        const Piece &piece = text.pieces[index];
        sqlite3_stmt *st = piece.statement;
        if (st) {
            struct Reset {
                sqlite3_stmt *st;
                ~Reset() { sqlite3_reset(st); sqlite3_clear_bindings(st); }
            } reset{st};
            const int params = sqlite3_bind_parameter_count(st);
            for (int p = 1; p <= params; ++p) {
                if (binding == Binding::Numbered)
                    bindValue(st, p, p - 1 < values.size() ? values.at(p - 1) : QVariant());
                else
                    bindValue(st, p, values.value(nextValue++));
            }
            // As the server does, a statement is refused when its "?" places and the values
            // given do not match, before it runs (a text of several runs inside a savepoint).
            if (binding == Binding::Sequential
                && (nextValue > values.size() || (nextValue < values.size() && piece.last))) {
                qsizetype places = nextValue;
                for (const char *rest = base + piece.next; !onlyBlanks(rest, base + size);) {
                    sqlite3_stmt *more = nullptr;
                    if (sqlite3_prepare_v2(m_db, rest, int(base + size - rest), &more, &rest) != SQLITE_OK || !more) {
                        sqlite3_finalize(more);
                        break;
                    }
                    places += sqlite3_bind_parameter_count(more);
                    sqlite3_finalize(more);
                }
                throw DbError(DbError::Statement, QStringLiteral("%1 has %2 places for values, but %3 were given.")
                                                      .arg(what).arg(places).arg(values.size()));
            }
            const bool readOnly = sqlite3_stmt_readonly(st);
            if (!readOnly)
                checkFilesInPlace();   // never write into a file that is gone
            // The columns are read after the first step: a kept statement is prepared
            // again there when the tables changed since.
            int rc = sqlite3_step(st);
            const int cols = sqlite3_column_count(st);
            RecordSet rs;
            if (sink && piece.last)
                rs.streamTo(sink);
            if (cols > 0) {
                QStringList names;
                names.reserve(cols);
                for (int c = 0; c < cols; ++c)
                    names << QString::fromUtf8(sqlite3_column_name(st, c));
                rs.setColumns(names);
            }
            for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
                rs.beginRow();
                for (int c = 0; c < cols; ++c) {
                    // Only a cell without text (a Null, or an empty blob) needs its type asked.
                    const char *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                    if (t)
                        rs.appendText(t, sqlite3_column_bytes(st, c));
                    else if (sqlite3_column_type(st, c) == SQLITE_NULL)
                        rs.appendNull();
                    else
                        rs.appendText(nullptr, 0);
                }
                rs.endRow();
            }
            if (rc != SQLITE_DONE)
                fail(rc, what);
            if (!readOnly) {
                changes = sqlite3_changes64(m_db);
                m_wrote = true;
            }
            if (cols > 0) {
                result = std::move(rs);
                haveRows = true;
            }
        }
        if (piece.last)
            break;
    }
    if (!haveRows)
        result = RecordSet();
    result.setRowsAffected(changes);
    return result;
}

void SqliteBackend::release(const char *savepoint, bool wrote)
{
    // Outside a transaction the release is the commit: the files must still be there.
    if (wrote && !m_inTransaction)
        checkFilesInPlace();
    exec(QByteArray("RELEASE ").append(savepoint).constData());
}

RecordSet SqliteBackend::execute(const QString &statement, const QVariantList &values)
{
    return executeInto(statement, values, nullptr);
}

RecordSet SqliteBackend::executeStreamed(const QString &statement, const QVariantList &values, RowSink &sink)
{
    return executeInto(statement, values, &sink);
}

RecordSet SqliteBackend::callProcedure(const ObjectName &procedure, const QVariantList &values)
{
    return callInto(procedure, values, nullptr);
}

RecordSet SqliteBackend::callProcedureStreamed(const ObjectName &procedure, const QVariantList &values, RowSink &sink)
{
    return callInto(procedure, values, &sink);
}

std::unique_ptr<Backend> SqliteBackend::twin() const
{
    auto backend = std::make_unique<SqliteBackend>(m_folder);
    for (const QString &db : databaseNames()) {
        const QByteArray cache = QStringLiteral("PRAGMA \"%1\".cache_size=-1024").arg(db).toUtf8();
        sqlite3_exec(backend->m_db, cache.constData(), nullptr, nullptr, nullptr);
    }
    return backend;
}

void SqliteBackend::interrupt()
{
    if (m_db)
        sqlite3_interrupt(m_db);
}

RecordSet SqliteBackend::executeInto(const QString &statement, const QVariantList &values, RowSink *sink)
{
    const QString what = describeStatement(statement);
    const QString sql = translate(statement);
    // One statement is atomic by itself; a text of several is made all or nothing, also
    // inside the caller's transaction (a savepoint nests in it).
    const bool several = holdsSeveralStatements(sql);
    if (several)
        exec("SAVEPOINT stmt");
    try {
        RecordSet rs = run(sql, values, Binding::Sequential, what, sink);
        if (several)
            release("stmt", m_wrote);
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

RecordSet SqliteBackend::callInto(const ObjectName &written, const QVariantList &values, RowSink *sink)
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
    // A procedure that is one statement reading only is atomic by itself: it runs without
    // the savepoint (the pending-request poll calls one four times a second). Known once
    // the text has been prepared by an earlier call.
    if (isSingleRead(prepared.sql))
        return run(prepared.sql, values, Binding::Numbered, what, sink);
    // A procedure is all or nothing, also when it writes several tables and also inside
    // the caller's transaction: a failed one leaves nothing that a later commit could keep.
    exec("SAVEPOINT proc");
    try {
        RecordSet rs = run(prepared.sql, values, Binding::Numbered, what, sink);
        release("proc", m_wrote);
        return rs;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK TO proc", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE proc", nullptr, nullptr, nullptr);
        throw;
    }
}

// A deferred transaction: each file is locked when the transaction first writes it, so a
// transaction blocks other desks only on the databases it really writes.
void SqliteBackend::begin()
{
    exec("BEGIN");
    m_inTransaction = true;
}

void SqliteBackend::commit()
{
    checkFilesInPlace();
    exec("COMMIT");
    m_inTransaction = false;
}

void SqliteBackend::rollback()
{
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_inTransaction = false;
}
