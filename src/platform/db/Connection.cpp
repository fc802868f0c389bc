/*
 * Gives callers one session over whichever backend it was opened with. A statement is shown to the
 * observer, sorted into plain SQL or a procedure call, and passed to the backend; streamed calls
 * end in handOver, so a sink gets its rows even from a backend that buffers. Statements, procedure
 * calls, begin and commit run inside guardedCall, which refuses a missing backend and resets the
 * transaction depth when the backend undid the transaction. The depth lets nested BeginTrans and
 * CommitTrans pairs share one backend transaction, while a single RollbackTrans ends them
 * together.
 */
#include "Connection.h"

#include "OdbcBackend.h"
#include "SqlScanner.h"
#include "SqliteBackend.h"

#include <QRegularExpression>

// "A..b" gives database A, no owner and name b. With one dot the first part is the database, not
// the owner: "A.b" is b in A. Dots past the second stay in the name, so "a.b.c.d" has the name
// "c.d".
ObjectName ObjectName::parse(const QString &text)
{
    ObjectName n;
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() >= 3) {
        n.database = parts.at(0);
        n.owner = parts.at(1);
        n.name = parts.mid(2).join(QLatin1Char('.'));
    } else if (parts.size() == 2) {
        n.database = parts.at(0);
        n.name = parts.at(1);
    } else {
        n.name = parts.value(0);
    }
    return n;
}

Connection::Connection(std::unique_ptr<Backend> backend, QString connectionString)
    : m_backend(std::move(backend)), m_connectionString(OdbcBackend::withoutSecrets(connectionString))
{
    // The backend starts with the same time-out that CommandTimeout() reports. A null backend is
    // accepted here and is refused at the first statement.
    if (m_backend)
        m_backend->setTimeout(m_commandTimeout);
}

Connection::~Connection() = default;

std::shared_ptr<Connection> Connection::openSandbox(const QString &folder)
{
    auto backend = std::make_unique<SqliteBackend>(folder);
    // The backend was opened from the folder alone; this text just gives ConnectionString()
    // something to report.
    return std::make_shared<Connection>(std::move(backend), QStringLiteral("Provider=TalvenKelSandbox;Data Source=") + folder);
}

std::shared_ptr<Connection> Connection::openOdbc(const QString &odbcConnectionString, int loginTimeout)
{
    OdbcBackend::Options options;
    options.loginTimeout = loginTimeout;
    // The backend signs in while it is constructed, so a refused sign-in throws here and no
    // Connection comes into being.
    auto backend = std::make_unique<OdbcBackend>(odbcConnectionString, options);
    return std::make_shared<Connection>(std::move(backend), odbcConnectionString);
}

QString Backend::describeStatement(const QString &statement)
{
    QString what = statement.simplified();
    // The cut leaves 77 characters plus three dots, which makes 80: a statement of 100 characters
    // loses its last 23.
    if (what.size() > 80)
        what = what.left(77) + QStringLiteral("...");
    return QStringLiteral("The statement \"%1\"").arg(what);
}

void Connection::notify(const QString &statement, const QVariantList &values) const
{
    if (m_observer)
        m_observer(statement, values);
}

// Compares without regard to case. It is asked about the part before the first dot, so that SQL
// whose first word happens to carry a dot is not sent as a procedure call.
static bool isSqlKeyword(const QString &word)
{
    static const QStringList keywords = {
        QStringLiteral("select"), QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete"),
        QStringLiteral("with"), QStringLiteral("create"), QStringLiteral("drop"), QStringLiteral("alter"),
        QStringLiteral("pragma"), QStringLiteral("begin"), QStringLiteral("commit"), QStringLiteral("rollback"),
        QStringLiteral("replace"), QStringLiteral("values"), QStringLiteral("set"), QStringLiteral("declare"),
        QStringLiteral("attach"), QStringLiteral("detach"), QStringLiteral("savepoint"), QStringLiteral("release"),
        QStringLiteral("vacuum"), QStringLiteral("analyze"), QStringLiteral("explain"), QStringLiteral("if"),
    };
    return keywords.contains(word.toLower());
}

// Both outputs are written on success alone; after false they are untouched. "A..b 'HC', ?, 5"
// with the value 7 gives procedure b in A and the arguments HC, 7 and the text "5": bare numbers
// travel as text.
bool Connection::parseProcedureStatement(const QString &statement, const QVariantList &values,
                                         ObjectName *procedure, QVariantList *arguments)
{
    QString s = statement.trimmed();
    static const QRegularExpression execPrefix(QStringLiteral("^(exec|execute)\\s+"),
                                               QRegularExpression::CaseInsensitiveOption);
    s.remove(execPrefix);
    // At least one dot is required, so a bare procedure name stays a plain statement. A part after
    // a dot may be empty, which lets ".." through, and the name must end at a blank or at the end
    // of the text, so "a.b(1)" is no match.
    static const QRegularExpression head(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z0-9_]*)+)(\\s+|$)"));
    const QRegularExpressionMatch m = head.match(s);
    if (!m.hasMatch())
        return false;
    const QString name = m.captured(1);
    if (isSqlKeyword(name.section(QLatin1Char('.'), 0, 0)) || !name.contains(QLatin1Char('.')))
        return false;
    // The arguments: quoted texts, bound "?" places and bare words (numbers, NULL),
    // separated by commas; comments and blanks between them do not count.
    QVariantList args;
    int nextValue = 0;
    SqlScanner scanner(QStringView(s).mid(m.capturedEnd(0)));
    SqlScanner::Token t;
    QString word;            // a bare argument, gathered from its tokens
    // True while a complete argument stands since the last comma. It catches both a second
    // argument without a comma and a comma with nothing before it.
    bool haveArgument = false;
    // Closes the bare word gathered so far and does nothing when there is none, so it can be
    // called at each blank and comma. The word null, in either case, becomes a real Null; the
    // quoted text 'null' does not pass through here and stays text.
    auto finishWord = [&] {
        if (word.isEmpty())
            return;
        if (word.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
            args << QVariant();
        else
            args << word;
        word.clear();
        haveArgument = true;
    };
    while (scanner.next(&t)) {
        const QStringView text = scanner.text(t);
        using Kind = SqlScanner::Kind;
        if (t.kind == Kind::Blank || t.kind == Kind::Comment) {
            // A blank closes the word, so "1 2" is seen as two arguments and refused instead of
            // being joined to 12.
            finishWord();
            continue;
        }
        if (t.kind == Kind::Other && text == QLatin1String(",")) {
            finishWord();
            if (!haveArgument)
                return false;   // ", ," or a leading comma
            haveArgument = false;
            continue;
        }
        if (haveArgument || t.kind == Kind::End || t.kind == Kind::Name || !t.closed)
            return false;       // two arguments without a comma, or not a call at all
        if (t.kind == Kind::Text) {
            // A word still open here means the quoted text touches it with no comma between, which
            // is not an argument list.
            if (!word.isEmpty())
                return false;
            args << SqlScanner::unquote(text);
            haveArgument = true;
        } else if (t.kind == Kind::Place) {
            if (!word.isEmpty())
                return false;
            args << values.value(nextValue++);
            haveArgument = true;
        } else {
            // Tokens that touch are joined into one bare argument until a blank, a comment, a
            // comma or the end closes it.
            word += text;
        }
    }
    // No comma follows the last argument; without this call "a.b 5" would lose its 5.
    finishWord();
    *procedure = ObjectName::parse(name);
    *arguments = args;
    return true;
}

// Runs one call of the backend; when the backend had to undo the open transaction on
// the way (time-out, deadlock, lost connection), the depth goes back to none, so that the
// next BeginTrans really starts one and autocommit is not left off.
template <typename Call> auto Connection::guardedCall(Call call)
{
    if (!m_backend)
        throw DbError(DbError::NotOpen, QStringLiteral("There is no database connection."));
    try {
        return call();
    } catch (const DbError &) {
        // Asking also clears the backend's flag. With the depth at 0, the caller's later
        // CommitTrans or RollbackTrans does nothing, and the error still goes on to the caller.
        // Exceptions other than DbError, such as a sink's own, pass by with the depth unchanged.
        if (m_backend->takeLostTransaction())
            m_transactionDepth = 0;
        throw;
    }
}

RecordSet Connection::execute(const QString &statement, const QVariantList &values)
{
    return guardedCall([&] {
        notify(statement, values);
        const ParsedStatement p = parse(statement, values);
        // A call uses the arguments taken from the text, with bound values already put in their
        // places; a plain statement keeps the caller's values as they came.
        return p.isCall ? m_backend->callProcedure(p.procedure, p.arguments) : m_backend->execute(statement, values);
    });
}

Connection::ParsedStatement Connection::parse(const QString &statement, const QVariantList &values)
{
    ParsedStatement parsed;
    // With values the arguments differ from call to call although the text is the same, so such a
    // result must not enter the table.
    if (!values.isEmpty()) {
        parsed.isCall = parseProcedureStatement(statement, values, &parsed.procedure, &parsed.arguments);
        return parsed;
    }
    const auto it = m_parsed.constFind(statement);
    if (it != m_parsed.constEnd())
        return *it;
    constexpr qsizetype kParsedStatements = 64;
    // The 65th different text empties the table and becomes its first new entry. Losing entries
    // costs a new parse and nothing else.
    if (m_parsed.size() >= kParsedStatements)
        m_parsed.clear();
    parsed.isCall = parseProcedureStatement(statement, values, &parsed.procedure, &parsed.arguments);
    m_parsed.insert(statement, parsed);
    return parsed;
}

RecordSet Connection::callProcedure(const QString &procedure, const QVariantList &values)
{
    return guardedCall([&] {
        notify(procedure, values);
        return m_backend->callProcedure(ObjectName::parse(procedure), values);
    });
}

namespace {
// Rows that a backend returned buffered go to the sink afterwards.
void handOver(const RecordSet &result, RowSink &sink)
{
    // Rows that were streamed have already reached the sink; replaying them would deliver them
    // twice.
    if (!result.streamed())
        result.replay(sink);
}
} // namespace

void Connection::stream(const QString &statement, const QVariantList &values, RowSink &sink)
{
    guardedCall([&] {
        notify(statement, values);
        const ParsedStatement p = parse(statement, values);
        RecordSet rs = p.isCall ? m_backend->callProcedureStreamed(p.procedure, p.arguments, sink)
                                : m_backend->executeStreamed(statement, values, sink);
        handOver(rs, sink);
    });
}

void Connection::streamProcedure(const QString &procedure, const QVariantList &values, RowSink &sink)
{
    guardedCall([&] {
        notify(procedure, values);
        RecordSet rs = m_backend->callProcedureStreamed(ObjectName::parse(procedure), values, sink);
        handOver(rs, sink);
    });
}

std::shared_ptr<Connection> Connection::twin() const
{
    std::unique_ptr<Backend> backend = m_backend ? m_backend->twin() : nullptr;
    if (!backend)
        return nullptr;
    // Built without a connection text, because the stored one already has its password blotted out
    // and is copied as it is. The twin starts with no observer and outside any transaction.
    auto c = std::make_shared<Connection>(std::move(backend));
    c->m_connectionString = m_connectionString;
    // Set through the connection and not the backend alone, so that DefaultDatabase() of the twin
    // answers the same name.
    if (!m_defaultDatabase.isEmpty())
        c->setDefaultDatabase(m_defaultDatabase);
    c->setCommandTimeout(m_commandTimeout);
    return c;
}

// Stays outside guardedCall because it may run on another thread: it touches neither the depth nor
// the observer, and the error surfaces in the thread that runs the statement.
void Connection::interrupt()
{
    if (m_backend)
        m_backend->interrupt();
}

QString Connection::takeCounter(const QString &table, const QString &column)
{
    return takeCounter(table, column, {});
}

// With "0041" stored, this writes "0042" and returns "0041". It opens no transaction of its own;
// inside the caller's transaction, a rollback gives the number back.
QString Connection::takeCounter(const QString &table, const QString &column, const std::function<void()> &betweenReadAndWrite)
{
    // Table and column are constants of the program, never user input; anything but a
    // plain name is refused before it reaches a statement.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z0-9_]*){0,2}$"));
    if (!plainName.match(table).hasMatch() || !plainName.match(column).hasMatch())
        throw DbError(DbError::BadValue, QStringLiteral("\"%1\" is not a counter of the database.").arg(table + QLatin1Char('.') + column));
    const RecordSet rs = execute(QStringLiteral("select %1 from %2").arg(column, table));
    // A counter is one row: with none there is no number to take, with several every
    // desk's write would move them all. Refused before anything is written.
    if (rs.RecordCount() != 1)
        throw DbError(DbError::BadValue,
                      QStringLiteral("The counter table %1 holds %2 rows instead of one. Nothing was saved; "
                                     "please ask the system administrator to correct it.")
                          .arg(table).arg(rs.RecordCount()));
    // The text as read goes into the where clause, to be compared with what the row holds; the
    // trimmed copy serves the arithmetic and the result.
    const QString read = rs.value(0, 0);
    const QString trimmed = read.trimmed();
    bool ok = false;
    const qlonglong number = trimmed.toLongLong(&ok);
    if (!ok)
        throw DbError(DbError::BadValue,
                      QStringLiteral("The counter %1 in %2 does not hold a whole number (\"%3\").").arg(column, table, read));
    // A counter kept with leading zeros keeps its width.
    QString taken = QString::number(number + 1);
    // "0099" becomes "100" and is padded to "0100". "9999" has no leading zero and simply grows to
    // "10000".
    if (trimmed.startsWith(QLatin1Char('0')) && taken.size() < trimmed.size())
        taken = taken.rightJustified(trimmed.size(), QLatin1Char('0'));
    if (betweenReadAndWrite)
        betweenReadAndWrite();
    // The read value in the where clause is what detects another desk: once the row has moved on,
    // no row matches and the count is 0.
    const QString update = QStringLiteral("update %1 set %2 = ? where %2 = ?").arg(table, column);
    // Counted by the backend's own method because the result decides whether the number is ours.
    // It bypasses execute, so the observer is told here.
    const qint64 changed = guardedCall([&] {
        notify(update, {taken, read});
        return m_backend->executeCounted(update, {taken, read});
    });
    if (changed != 1)
        throw DbError(DbError::CounterTaken,
                      QStringLiteral("Another desk took number %1 of %2 at the same moment. Nothing was saved; please try again.")
                          .arg(trimmed, table));
    return trimmed;
}

void Connection::BeginTrans()
{
    // Only the outermost call reaches the backend. When begin throws, the depth has not yet been
    // raised, so no transaction is believed open.
    if (m_transactionDepth == 0)
        guardedCall([&] { m_backend->begin(); });
    ++m_transactionDepth;
}

void Connection::CommitTrans()
{
    if (m_transactionDepth == 0)
        return;
    // At depth 2 a commit just lowers the count to 1; the work becomes permanent with the
    // outermost commit.
    if (m_transactionDepth == 1) {
        // When the commit fails the transaction is still open: the depth stays, so that
        // the caller's RollbackTrans really undoes it (unless the backend undid it).
        guardedCall([&] { m_backend->commit(); });
    }
    --m_transactionDepth;
}

void Connection::RollbackTrans()
{
    if (m_transactionDepth == 0)
        return;
    // One rollback undoes every level, so outer CommitTrans calls that follow find depth 0 and do
    // nothing. A depth above 0 also proves that there is a backend.
    m_transactionDepth = 0;
    m_backend->rollback();
    // A flag left standing would make the next unrelated DbError reset the depth of a newer
    // transaction.
    m_backend->takeLostTransaction();   // undone either way
}

void Connection::setDefaultDatabase(const QString &database)
{
    // The backend goes first: if it refuses the name by throwing, the remembered name stays the
    // old one.
    if (m_backend)
        m_backend->setDefaultDatabase(database);
    m_defaultDatabase = database;
}

void Connection::setCommandTimeout(int seconds)
{
    m_commandTimeout = seconds;
    if (m_backend)
        m_backend->setTimeout(seconds);
}

QString Connection::backendKind() const
{
    return m_backend ? m_backend->kind() : QString();
}
