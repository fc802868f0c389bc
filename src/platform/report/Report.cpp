#include "Report.h"

#include "platform/db/Connection.h"
#include "platform/db/OdbcBackend.h"
#include "platform/text/Amount.h"
#include "platform/text/ValueRules.h"

#include <kainjow/mustache.hpp>

#include <QAbstractTextDocumentLayout>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextDocument>

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace mu = kainjow::mustache;

// ---------------------------------------------------------------------------------------
// Parameter fields and tables

void ReportParameter::AddCurrentValue(const QVariant &value)
{
    const QString text = value.toString();
    auto refuse = [&](const char *what) {
        throw ReportError(QStringLiteral("The value \"%1\" given for the report field \"%2\" is not %3.")
                              .arg(text, m_name, QString::fromLatin1(what)));
    };
    switch (m_type) {
    case Date: {
        QDate d;
        if (value.typeId() == QMetaType::QDate)
            d = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else
            d = ValueRules::toDate(text.trimmed());
        if (!d.isValid())
            refuse("a date (mm/dd/yyyy)");
        m_value = d;
        break;
    }
    case DateTime: {
        QDateTime dt;
        if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else {
            dt = ValueRules::toDateTime(text.trimmed());
            if (!dt.isValid()) {
                const QDate d = ValueRules::toDate(text.trimmed());
                if (d.isValid())
                    dt = d.startOfDay();
            }
        }
        if (!dt.isValid())
            refuse("a date (mm/dd/yyyy)");
        m_value = dt;
        break;
    }
    case Number: {
        bool ok = false;
        double n = 0;
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int
            || value.typeId() == QMetaType::LongLong) {
            n = value.toDouble();
            ok = true;
        } else if (ValueRules::isNumeric(text)) {
            n = text.trimmed().toDouble(&ok);
        }
        if (!ok)
            refuse("a number");
        m_value = n;
        break;
    }
    case Text:
        m_value = text;
        break;
    }
    m_hasValue = true;
}

QString ReportParameter::displayText() const
{
    if (!m_hasValue)
        return {};
    switch (m_type) {
    case Date: return ValueRules::formatDate(m_value.toDate());
    case DateTime: return ValueRules::formatDateTime(m_value.toDateTime());
    case Number: return QString::number(m_value.toDouble(), 'g', 15);
    case Text: break;
    }
    return m_value.toString();
}

void ReportTable::SetLogOnInfo(const QString &server, const QString &database, const QString &user,
                               const QString &password)
{
    m_server = server;
    m_database = database;
    m_user = user;
    m_password = password;
    m_loggedOn = true;
}

QString ReportTable::sqlName() const
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_$#@]*$"));
    const QStringList parts = m_location.split(QLatin1Char('.'));
    bool ok = !m_location.isEmpty() && parts.size() <= 3 && !parts.last().isEmpty();
    for (const QString &p : parts)
        ok = ok && plain.match(p).hasMatch();
    if (!ok)
        throw ReportError(QStringLiteral("The report table \"%1\" has a location that cannot be read: \"%2\".")
                              .arg(m_name, m_location));
    return m_location;
}

// ---------------------------------------------------------------------------------------
// Template

namespace {
enum Section { PageHeader, ReportHeader, GroupHeader, Detail, GroupFooter, ReportFooter, PageFooter, SectionCount };

const char *const kSectionNames[SectionCount] = {"page-header",  "report-header", "group-header", "detail",
                                                 "group-footer", "report-footer", "page-footer"};

std::string utf8(const QString &s) { return s.toStdString(); }

QString resolvePath(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.contains(QStringLiteral("//")))
        p.replace(QStringLiteral("//"), QStringLiteral("/"));
    QFileInfo fi(p);
    if (fi.isFile())
        return fi.absoluteFilePath();
    // Templates are named with varying letter case; find the file regardless of case.
    QDir dir = fi.absoluteDir();
    if (dir.exists()) {
        const QStringList entries = dir.entryList(QDir::Files);
        for (const QString &e : entries)
            if (e.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
                return dir.absoluteFilePath(e);
    }
    return {};
}

QStringList stringList(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &x : v.toArray())
        out << x.toString();
    return out;
}
} // namespace

struct Report::Impl
{
    std::unique_ptr<mu::mustache> sections[SectionCount];
    QString css;
    bool pagesNeeded = false;   // a page header or footer prints the page count
};

struct Report::Data
{
    QStringList headingColumns;
    QStringList headingValues;
    RecordSet rows;
};


std::shared_ptr<Report> Report::open(const QString &path)
{
    const QString file = resolvePath(path);
    if (file.isEmpty())
        throw ReportError(QStringLiteral("The report template \"%1\" cannot be found.").arg(path));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("The report template \"%1\" cannot be opened: %2").arg(path, f.errorString()));
    auto report = fromText(QString::fromUtf8(f.readAll()), path);
    report->m_path = file;
    report->m_openedPath = path;
    return report;
}

std::shared_ptr<Report> Report::fromText(const QString &text, const QString &sourceName)
{
    std::shared_ptr<Report> r(new Report());
    r->m_path = sourceName;
    r->m_impl = std::make_unique<Impl>();
    // A template saved on Windows may carry CRLF line ends and a byte-order mark.
    static const QRegularExpression separator(QStringLiteral("^---[ \\t\\r]*$"), QRegularExpression::MultilineOption);
    const QString body = text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    const QRegularExpressionMatch m = separator.match(body);
    if (!m.hasMatch())
        throw ReportError(QStringLiteral("The report template \"%1\" has no header.").arg(sourceName));
    r->parseHeader(body.left(m.capturedStart()).toUtf8());
    r->parseBody(body.mid(m.capturedEnd()));
    return r;
}

void Report::parseHeader(const QByteArray &json)
{
    auto bad = [&](const QString &why) {
        throw ReportError(QStringLiteral("The report template \"%1\" has a bad header: %2").arg(m_path, why));
    };
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        bad(error.errorString());
    if (!doc.isObject())
        bad(QStringLiteral("it is not an object"));
    const QJsonObject h = doc.object();
    m_title = h.value(QStringLiteral("title")).toString();

    for (const QJsonValue &v : h.value(QStringLiteral("parameters")).toArray()) {
        const QJsonObject p = v.toObject();
        const QString name = p.value(QStringLiteral("name")).toString();
        const QString type = p.value(QStringLiteral("type")).toString(QStringLiteral("text")).toLower();
        if (name.isEmpty())
            bad(QStringLiteral("a parameter field has no name"));
        ReportParameter::ValueType t;
        if (type == QLatin1String("text"))
            t = ReportParameter::Text;
        else if (type == QLatin1String("number"))
            t = ReportParameter::Number;
        else if (type == QLatin1String("date"))
            t = ReportParameter::Date;
        else if (type == QLatin1String("date-time") || type == QLatin1String("datetime"))
            t = ReportParameter::DateTime;
        else
            bad(QStringLiteral("the parameter field \"%1\" has the unknown type \"%2\"").arg(name, type));
        m_parameters.push_back(std::make_unique<ReportParameter>(name, t));
    }
    for (const QJsonValue &v : h.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject t = v.toObject();
        const QString name = t.value(QStringLiteral("name")).toString();
        if (name.isEmpty() || table(name))
            bad(QStringLiteral("a table has no name, or a name used twice"));
        m_tables.push_back(std::make_unique<ReportTable>(name, t.value(QStringLiteral("location")).toString()));
    }
    auto readSource = [&](const char *key, QString *query, QString *procedure, QStringList *bind) {
        const QJsonObject s = h.value(QLatin1String(key)).toObject();
        *query = s.value(QStringLiteral("query")).toString();
        *procedure = s.value(QStringLiteral("procedure")).toString();
        *bind = stringList(s.value(QStringLiteral("bind")));
        for (const QString &b : std::as_const(*bind))
            if (!parameter(b))
                bad(QStringLiteral("\"%1\" binds the unknown parameter field \"%2\"").arg(QLatin1String(key), b));
    };
    readSource("heading", &m_headingQuery, &m_headingProcedure, &m_headingBind);
    readSource("rows", &m_rowsQuery, &m_rowsProcedure, &m_rowsBind);

    const QJsonObject group = h.value(QStringLiteral("group")).toObject();
    m_groupField = group.value(QStringLiteral("field")).toString();
    m_sums = stringList(h.value(QStringLiteral("sums")));
    const QJsonObject formats = h.value(QStringLiteral("formats")).toObject();
    for (auto it = formats.begin(); it != formats.end(); ++it)
        m_formats.insert(it.key().toLower(), it.value().toString().toLower());

    double widths = 0;
    for (const QJsonValue &v : h.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject c = v.toObject();
        Column col;
        col.field = c.value(QStringLiteral("field")).toString();
        col.title = c.value(QStringLiteral("title")).toString();
        col.width = c.value(QStringLiteral("width")).toDouble() / 100.0;
        const QString align = c.value(QStringLiteral("align")).toString().toLower();
        col.align = align == QLatin1String("right") ? Qt::AlignRight
                    : align == QLatin1String("center") ? Qt::AlignHCenter : Qt::AlignLeft;
        if (col.field.isEmpty() || col.width <= 0)
            bad(QStringLiteral("a column has no field or no width"));
        widths += col.width;
        m_columns.push_back(col);
    }
    if (widths > 1.0001)
        bad(QStringLiteral("the columns are wider than the page"));

    const QJsonObject page = h.value(QStringLiteral("page")).toObject();
    QPageSize size(QPageSize::Letter);
    const QString sizeName = page.value(QStringLiteral("size")).toString(QStringLiteral("letter")).toLower();
    if (sizeName == QLatin1String("a4"))
        size = QPageSize(QPageSize::A4);
    else if (sizeName == QLatin1String("a5"))
        size = QPageSize(QPageSize::A5);
    else if (sizeName == QLatin1String("legal"))
        size = QPageSize(QPageSize::Legal);
    else if (sizeName == QLatin1String("half-letter"))
        size = QPageSize(QSizeF(215.9, 139.7), QPageSize::Millimeter, QStringLiteral("Half Letter"));
    const double margin = page.value(QStringLiteral("margin_mm")).toDouble(12.7);
    const bool landscape = page.value(QStringLiteral("orientation")).toString().toLower() == QLatin1String("landscape");
    m_pageLayout = QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                               QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
    m_fontFamily = page.value(QStringLiteral("font")).toString(QStringLiteral("DejaVu Sans"));
    m_fontPoints = page.value(QStringLiteral("font_pt")).toDouble(9);
}

void Report::parseBody(const QString &body)
{
    static const QRegularExpression marker(QStringLiteral("<!--\\s*section\\s+([A-Za-z-]+)\\s*-->"));
    QString texts[SectionCount];
    QString css;
    int current = ReportHeader;
    bool inStyle = false;
    qsizetype from = 0;
    auto flush = [&](qsizetype to) {
        const QString part = body.mid(from, to - from);
        if (inStyle)
            css += part;
        else
            texts[current] += part;
    };
    auto it = marker.globalMatch(body);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        flush(m.capturedStart());
        from = m.capturedEnd();
        const QString name = m.captured(1).toLower();
        inStyle = name == QLatin1String("style");
        if (!inStyle) {
            current = -1;
            for (int s = 0; s < SectionCount; ++s)
                if (name == QLatin1String(kSectionNames[s]))
                    current = s;
            if (current < 0)
                throw ReportError(QStringLiteral("The report template \"%1\" names an unknown section \"%2\".")
                                      .arg(m_path, name));
        }
    }
    flush(body.size());
    m_impl->css = css.trimmed();
    for (int s = 0; s < SectionCount; ++s) {
        const QString t = texts[s].trimmed();
        if (t.isEmpty())
            continue;
        auto tmpl = std::make_unique<mu::mustache>(utf8(t));
        if (!tmpl->is_valid())
            throw ReportError(QStringLiteral("The report template \"%1\" has a bad %2 section: %3")
                                  .arg(m_path, QLatin1String(kSectionNames[s]),
                                       QString::fromStdString(tmpl->error_message())));
        m_impl->sections[s] = std::move(tmpl);
        if ((s == PageHeader || s == PageFooter) && t.contains(QLatin1String("pages")))
            m_impl->pagesNeeded = true;
    }
}

ReportTable *Report::table(const QString &name) const
{
    for (const auto &t : m_tables)
        if (t->Name().compare(name, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

ReportParameter *Report::parameter(int index) const
{
    return index >= 0 && index < int(m_parameters.size()) ? m_parameters[size_t(index)].get() : nullptr;
}

ReportParameter *Report::parameter(const QString &name) const
{
    for (const auto &p : m_parameters)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

void Report::setConnections(const QString &ownServer, std::shared_ptr<Connection> own, ConnectionOpener openOther)
{
    m_ownServer = ownServer;
    m_own = std::move(own);
    m_openOther = std::move(openOther);
}

void Report::refresh()
{
    if (m_rowsKept)
        return;
    cancelLayout();
    m_data.reset();
}

void Report::fetchRows()
{
    m_rowsKept = false;
    cancelLayout();
    m_data.reset();
    data();
    m_rowsKept = true;
}

// ---------------------------------------------------------------------------------------
// Reading

namespace {
// "{table:name}" in a statement stands for the location of the report's table "name".
const QRegularExpression &tablePlaceholder()
{
    static const QRegularExpression placeholder(QStringLiteral("\\{table:([^}]*)\\}"));
    return placeholder;
}
} // namespace

std::shared_ptr<Connection> Report::connectionFor(const QString &query, bool ownThread) const
{
    // The first table the statement reads decides the connection it goes through.
    const ReportTable *first = nullptr;
    auto it = tablePlaceholder().globalMatch(query);
    if (it.hasNext())
        first = table(it.next().captured(1));
    if (!first && !m_tables.empty())
        first = m_tables.front().get();

    if (!first || !first->loggedOn() || first->logOnServer().compare(m_ownServer, Qt::CaseInsensitive) == 0) {
        if (!m_own)
            throw ReportError(QStringLiteral("The report \"%1\" cannot be read: no database connection is open.")
                                  .arg(m_title));
        if (!ownThread)
            return m_own;
        // Inside a transaction of the session the rows are read where that transaction
        // can see its own writes: on the session's connection.
        return m_own->inTransaction() ? nullptr : m_own->twin();
    }
    // Another server: a connection of its own with the table's credentials, kept only
    // while the rows are read.
    if (!m_openOther)
        throw ReportError(QStringLiteral("The report \"%1\" cannot reach the server \"%2\".").arg(m_title, first->m_server));
    return m_openOther(first->m_server, first->m_database, first->m_user, first->m_password);
}

RecordSet Report::readRows(const QString &what, const QString &query, const QString &procedure,
                           const QStringList &bind) const
{
    QVariantList values;
    for (const QString &name : bind) {
        const ReportParameter *p = parameter(name);
        values << (p && p->hasCurrentValue() ? p->currentValue() : QVariant());
    }
    try {
        if (!procedure.isEmpty())
            return connectionFor(QString())->callProcedure(procedure, values);
        const QString sql = expandTables(query);
        return connectionFor(query)->execute(sql, values);
    } catch (const DbError &e) {
        throw ReportError(QStringLiteral("The %1 of the report \"%2\" cannot be read: %3")
                              .arg(what, m_title.isEmpty() ? m_path : m_title, e.Description()));
    }
}

const Report::Data &Report::data()
{
    if (m_data)
        return *m_data;
    auto d = std::make_unique<Data>();
    if (!m_headingQuery.isEmpty() || !m_headingProcedure.isEmpty()) {
        const RecordSet h = readRows(QStringLiteral("heading"), m_headingQuery, m_headingProcedure, m_headingBind);
        d->headingColumns = h.columnNames();
        for (int c = 0; c < h.columnCount(); ++c)
            d->headingValues << h.value(0, c);
    }
    if (!m_rowsQuery.isEmpty() || !m_rowsProcedure.isEmpty())
        d->rows = readRows(QStringLiteral("lines"), m_rowsQuery, m_rowsProcedure, m_rowsBind);
    m_data = std::move(d);
    return *m_data;
}

// ---------------------------------------------------------------------------------------
// Layout and drawing
//
// A report is laid out once, at a fixed resolution, while its rows are read: each row is
// placed as it arrives, and a page is written to a spool file (compressed, with an index
// of where each page starts) as soon as it is full. The rows themselves are not kept, so
// what a layout holds is the index and the groups, whatever the report's length. Pages
// are drawn from the spool one at a time, on whatever device, scaled from the layout's
// resolution, so the viewer can show a page as soon as it is laid out, every device agrees
// on where the pages break, and "Page N of M" is the same everywhere.
//
// Lines in columns (a "columns" list in the header) are drawn straight with the painter at
// one fixed height; sections written in HTML are laid out with QTextDocument, and their
// HTML is spooled with the page.
//
// The layout runs on a thread of its own, reading through a connection of its own, when
// the report can open one (startLayout()); otherwise, and for rows kept by fetchRows(), it
// runs on the calling thread. The page header and footer are drawn with the page count,
// which stays "..." on a page drawn before the layout has ended.

namespace {
constexpr int kLayoutDpi = 300;
constexpr size_t kPagesCached = 6;

QString fromUtf8(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A 1 x 1 image at the layout's resolution: fonts and documents are measured on it. One
// per thread, as the layout may run beside the interface's drawing.
QImage &layoutDevice()
{
    thread_local QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(kLayoutDpi / 0.0254);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

// Thrown by the layout's row sink when the layout is called off; never leaves the layout.
struct LayoutCancelled
{
};

// A text document set up as the report's sections are measured and drawn.
void prepareDocument(QTextDocument &doc, const QString &family, double points, const QString &css, double width)
{
    doc.documentLayout()->setPaintDevice(&layoutDevice());
    QFont font(family);
    font.setPointSizeF(points);
    doc.setDefaultFont(font);
    doc.setDefaultStyleSheet(css);
    doc.setUndoRedoEnabled(false);
    doc.setDocumentMargin(0);
    doc.setTextWidth(width);
}
} // namespace

// One section placed on a page: an HTML section, or a line's cells in columns.
struct Report::Placed
{
    qint8 section = 0;
    double y = 0;        // top on its page, in layout pixels below the printable area's top
    QString html;        // an HTML section
    QStringList cells;   // a line in columns: its cells as printed, one per column
    bool inColumns = false;
};

struct Report::Laid
{
    // Set before the first page is published, then only read.
    std::vector<int> columnOf;       // row column of each column of the template
    std::vector<QString> formatOf;   // format of each row column
    std::vector<std::string> names;  // row column names for the sections
    mu::data base;
    QFont lineFont;                  // pixel-sized, so it scales with the painter
    double width = 0, height = 0, top = 0, bottom = 0;
    double headerHeight = 0, lineHeight = 0, titleHeight = 0;
    bool hasHeader = false, hasFooter = false;

    // Shared by the layout and the pages' readers.
    mutable std::mutex mutex;
    std::condition_variable changed;
    QTemporaryFile spool;
    std::vector<qint64> pageEnds;    // end offset in the spool of each page laid out
    QList<ReportGroup> groups;
    bool finished = false, failed = false;
    QString error;
    std::atomic<qint64> lines{0};
    std::atomic<bool> cancel{false};

    // The connection the rows are read through on the layout's thread (to interrupt it).
    std::mutex readingMutex;
    std::shared_ptr<Connection> reading;
    std::thread worker;

    // Pages read back for drawing (the interface's thread), most recent first.
    std::list<std::pair<int, std::vector<Placed>>> cache;
};

// The helpers of the layout that need the report's inner parts.
struct ReportLayout
{
    static QString cellText(const Report::Laid &l, const RecordSet &row, int col);
    static QString renderSection(const Report &r, int section, const mu::data &ctx);
    static mu::data rowContext(const Report::Laid &l, const RecordSet &row);
    static mu::data pageContext(const Report::Laid &l, int page, const QString &pages);
    static void run(Report &r, Report::Laid &L, const std::function<void(RowSink &)> &read);
    static void publish(Report::Laid &L, const std::vector<Report::Placed> &items, const QList<ReportGroup> &groups);
    static std::vector<Report::Placed> readPage(const Report::Laid &L, int page);
};

Report::~Report() { cancelLayout(); }

QString ReportLayout::cellText(const Report::Laid &l, const RecordSet &row, int col)
{
    const QString v = row.value(0, col);
    const QString &f = l.formatOf[size_t(col)];
    if (f.isEmpty())
        return v;
    if (f == QLatin1String("amount"))
        return v.trimmed().isEmpty() ? v : Amount::fromText(v).toString();
    if (f == QLatin1String("date"))
        return ValueRules::formatDateText(v);
    if (f == QLatin1String("number") && ValueRules::isNumeric(v))
        return QString::number(ValueRules::numericPrefix(v), 'g', 15);
    if (f == QLatin1String("trim"))
        return v.trimmed();
    return v;
}

QString ReportLayout::renderSection(const Report &r, int section, const mu::data &ctx)
{
    mu::mustache &t = *r.m_impl->sections[section];
    QString html = fromUtf8(t.render(ctx));
    if (!t.error_message().empty())
        throw ReportError(QStringLiteral("The report cannot be printed: %1").arg(QString::fromStdString(t.error_message())));
    return html;
}

mu::data ReportLayout::rowContext(const Report::Laid &l, const RecordSet &row)
{
    mu::data ctx = l.base;
    for (size_t c = 0; c < l.names.size(); ++c)
        ctx.set(l.names[c], utf8(cellText(l, row, int(c))));
    return ctx;
}

mu::data ReportLayout::pageContext(const Report::Laid &l, int page, const QString &pages)
{
    mu::data ctx = l.base;
    ctx.set("page", utf8(QString::number(page)));
    ctx.set("pages", utf8(pages));
    return ctx;
}

static mu::data baseContext(const QString &title, const QList<std::pair<QString, QString>> &params,
                            const QStringList &headingColumns, const QStringList &headingValues)
{
    mu::data base;
    base.set("title", utf8(title));
    for (qsizetype i = 0; i < headingColumns.size(); ++i)
        base.set(utf8(headingColumns[i]), utf8(headingValues.value(i)));
    for (const auto &[name, value] : params) {
        const std::string v = utf8(value);
        base.set(utf8(name), v);
        if (name.startsWith(QLatin1Char('@')))
            base.set(utf8(name.mid(1)), v);
    }
    return base;
}

// Writes one finished page to the spool and makes it (and the groups placed so far)
// visible to the readers.
void ReportLayout::publish(Report::Laid &L, const std::vector<Report::Placed> &items, const QList<ReportGroup> &groups)
{
    QByteArray raw;
    {
        QDataStream out(&raw, QIODevice::WriteOnly);
        out << quint32(items.size());
        for (const Report::Placed &p : items) {
            out << p.section << p.y << p.inColumns;
            if (p.inColumns) {
                out << quint32(p.cells.size());
                for (const QString &c : p.cells)
                    out << c.toUtf8();
            } else {
                out << p.html.toUtf8();
            }
        }
    }
    const QByteArray packed = qCompress(raw, 1);
    std::lock_guard lock(L.mutex);
    L.spool.seek(L.pageEnds.empty() ? 0 : L.pageEnds.back());
    if (L.spool.write(packed) != packed.size())
        throw ReportError(QStringLiteral("The report cannot be laid out: its pages cannot be written to the "
                                         "temporary folder (%1).").arg(L.spool.errorString()));
    L.pageEnds.push_back(L.spool.pos());
    L.groups = groups;
    L.changed.notify_all();
}

std::vector<Report::Placed> ReportLayout::readPage(const Report::Laid &L, int page)
{
    QByteArray packed;
    {
        std::lock_guard lock(L.mutex);
        if (page < 0 || size_t(page) >= L.pageEnds.size())
            return {};
        const qint64 from = page == 0 ? 0 : L.pageEnds[size_t(page) - 1];
        auto &spool = const_cast<QTemporaryFile &>(L.spool);
        spool.seek(from);
        packed = spool.read(L.pageEnds[size_t(page)] - from);
    }
    const QByteArray raw = qUncompress(packed);
    QDataStream in(raw);
    quint32 count = 0;
    in >> count;
    std::vector<Report::Placed> items;
    items.reserve(count);
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        Report::Placed p;
        in >> p.section >> p.y >> p.inColumns;
        QByteArray text;
        if (p.inColumns) {
            quint32 cells = 0;
            in >> cells;
            for (quint32 c = 0; c < cells; ++c) {
                in >> text;
                p.cells << QString::fromUtf8(text);
            }
        } else {
            in >> text;
            p.html = QString::fromUtf8(text);
        }
        items.push_back(std::move(p));
    }
    if (in.status() != QDataStream::Ok)
        throw ReportError(QStringLiteral("The report's page %1 cannot be read back from the temporary folder.").arg(page + 1));
    return items;
}

// Places every section on its pages while read() hands the rows to the sink; a group
// header keeps its first line with it. Runs on whichever thread lays the report out.
void ReportLayout::run(Report &r, Report::Laid &L, const std::function<void(RowSink &)> &read)
{
    const auto &sections = r.m_impl->sections;
    L.width = 0;
    const QRect area = r.m_pageLayout.paintRectPixels(kLayoutDpi);
    L.width = area.width();
    L.height = area.height();
    QTextDocument doc;
    prepareDocument(doc, r.m_fontFamily, r.m_fontPoints, r.m_impl->css, L.width);
    auto measure = [&](const QString &html) {
        doc.setHtml(html);
        return doc.size().height();
    };
    L.lineFont = QFont(r.m_fontFamily);
    L.lineFont.setPixelSize(qMax(1, qRound(r.m_fontPoints * kLayoutDpi / 72.0)));
    L.lineHeight = std::ceil(QFontMetricsF(L.lineFont).height() * 1.25);
    bool anyTitle = false;
    for (const Report::Column &c : r.m_columns)
        anyTitle = anyTitle || !c.title.isEmpty();
    L.titleHeight = anyTitle ? L.lineHeight * 1.2 : 0;
    L.hasHeader = bool(sections[PageHeader]);
    L.hasFooter = bool(sections[PageFooter]);
    const QString many = QStringLiteral("9999");
    L.headerHeight = L.hasHeader ? measure(renderSection(r, PageHeader, pageContext(L, 9999, many))) : 0;
    const double footerHeight = L.hasFooter ? measure(renderSection(r, PageFooter, pageContext(L, 9999, many))) : 0;
    L.top = L.headerHeight + L.titleHeight;
    L.bottom = std::max(L.top + 1, L.height - footerHeight);

    // Placing: the page being filled, and a group header waiting for its first line.
    std::vector<Report::Placed> page;
    QList<ReportGroup> groups;
    QStringList groupValues;
    double y = L.top;
    struct Waiting
    {
        Report::Placed item;
        double height;
        int group;
    };
    std::optional<Waiting> waiting;
    auto placeOne = [&](Report::Placed item, double need, double height, int group) {
        if (y + need > L.bottom && y > L.top) {
            publish(L, page, groups);
            page.clear();
            y = L.top;
        }
        item.y = y;
        if (group >= 0)
            groups.append({groupValues.value(group), int(L.pageEnds.size())});
        page.push_back(std::move(item));
        y += height;
    };
    auto add = [&](int section, double height, QString html, QStringList cells, int group = -1) {
        Report::Placed item;
        item.section = qint8(section);
        item.inColumns = section == Detail && !r.m_columns.empty();
        item.html = std::move(html);
        item.cells = std::move(cells);
        if (waiting) {
            Waiting w = std::move(*waiting);
            waiting.reset();
            placeOne(std::move(w.item), w.height + height, w.height, w.group);
        }
        if (section == GroupHeader)
            waiting = Waiting{std::move(item), height, group};
        else
            placeOne(std::move(item), height, height, -1);
    };
    auto addHtml = [&](int section, const mu::data &ctx, int group = -1) {
        const QString html = renderSection(r, section, ctx);
        add(section, measure(html), html, {}, group);
    };

    const bool htmlDetail = r.m_columns.empty() && sections[Detail];
    std::vector<int> sumCols;
    int groupCol = -1;
    std::vector<Amount> groupSums(size_t(r.m_sums.size())), totals(size_t(r.m_sums.size()));
    qsizetype groupCount = 0, count = 0;
    QString currentGroup;
    auto sumsInto = [&](mu::data &ctx, const char *prefix, const std::vector<Amount> &values) {
        for (qsizetype i = 0; i < r.m_sums.size(); ++i)
            ctx.set(prefix + utf8(r.m_sums[i]), utf8(values[size_t(i)].toString()));
    };
    auto closeGroup = [&](const QString &value) {
        if (sections[GroupFooter]) {
            mu::data ctx = L.base;
            ctx.set("group", utf8(value));
            sumsInto(ctx, "sum_", groupSums);
            ctx.set("count", utf8(QString::number(groupCount)));
            addHtml(GroupFooter, ctx);
        }
        std::fill(groupSums.begin(), groupSums.end(), Amount());
        groupCount = 0;
    };

    struct Sink : RowSink
    {
        std::function<void(const RecordSet &)> onColumns, onRow;
        bool columnsSeen = false;
        void columns(const RecordSet &result) override
        {
            if (!columnsSeen)
                onColumns(result);
            columnsSeen = true;
        }
        void row(const RecordSet &current) override { onRow(current); }
    } sink;
    sink.onColumns = [&](const RecordSet &rows) {
        const int cols = rows.columnCount();
        for (int c = 0; c < cols; ++c) {
            L.names.push_back(utf8(rows.columnName(c)));
            L.formatOf.push_back(r.m_formats.value(rows.columnName(c).toLower()));
        }
        for (const Report::Column &c : r.m_columns) {
            const int index = rows.columnIndex(c.field);
            if (index < 0 && cols > 0)
                throw ReportError(QStringLiteral("The report prints the column \"%1\", which its lines do not hold.").arg(c.field));
            L.columnOf.push_back(index);
        }
        for (const QString &s : std::as_const(r.m_sums))
            sumCols.push_back(rows.columnIndex(s));
        groupCol = r.m_groupField.isEmpty() ? -1 : rows.columnIndex(r.m_groupField);
        if (!r.m_groupField.isEmpty() && groupCol < 0 && cols > 0)
            throw ReportError(QStringLiteral("The report groups by \"%1\", which its lines do not hold.").arg(r.m_groupField));
    };
    sink.onRow = [&](const RecordSet &row) {
        if (L.cancel.load(std::memory_order_relaxed))
            throw LayoutCancelled();
        if (r.m_lineHook)
            r.m_lineHook(count + 1);
        if (groupCol >= 0) {
            const QString g = row.value(0, groupCol);
            if (count == 0 || g != currentGroup) {
                if (count > 0)
                    closeGroup(currentGroup);
                currentGroup = g;
                groupValues.append(g);
                const int group = int(groupValues.size() - 1);
                if (sections[GroupHeader]) {
                    mu::data ctx = rowContext(L, row);
                    ctx.set("group", utf8(g));
                    addHtml(GroupHeader, ctx, group);
                } else {
                    add(GroupHeader, 0, QString(), {}, group);
                }
            }
        }
        if (htmlDetail) {
            addHtml(Detail, rowContext(L, row));
        } else if (!r.m_columns.empty()) {
            QStringList cells;
            cells.reserve(qsizetype(L.columnOf.size()));
            for (const int col : L.columnOf)
                cells << (col >= 0 ? cellText(L, row, col) : QString());
            add(Detail, L.lineHeight, QString(), std::move(cells));
        }
        for (size_t i = 0; i < sumCols.size(); ++i) {
            const Amount v = sumCols[i] >= 0 ? Amount::fromText(row.value(0, sumCols[i])) : Amount();
            groupSums[i] += v;
            totals[i] += v;
        }
        ++groupCount;
        ++count;
        L.lines.store(count, std::memory_order_relaxed);
    };

    if (sections[ReportHeader])
        addHtml(ReportHeader, L.base);
    read(sink);
    if (!sink.columnsSeen) {
        RecordSet none;
        sink.columns(none);
    }
    if (groupCol >= 0 && count > 0)
        closeGroup(currentGroup);
    if (sections[ReportFooter]) {
        mu::data ctx = L.base;
        sumsInto(ctx, "total_", totals);
        ctx.set("total_count", utf8(QString::number(count)));
        addHtml(ReportFooter, ctx);
    }
    if (waiting) {
        Waiting w = std::move(*waiting);
        waiting.reset();
        placeOne(std::move(w.item), w.height, w.height, w.group);
    }
    if (!page.empty() || L.pageEnds.empty())
        publish(L, page, groups);
    std::lock_guard lock(L.mutex);
    L.groups = groups;
    L.finished = true;
    L.changed.notify_all();
}

Report::LayoutSource Report::rowsSource() const
{
    LayoutSource s;
    for (const QString &name : m_rowsBind) {
        const ReportParameter *p = parameter(name);
        s.values << (p && p->hasCurrentValue() ? p->currentValue() : QVariant());
    }
    s.procedure = m_rowsProcedure;
    s.query = m_rowsProcedure.isEmpty() ? expandTables(m_rowsQuery) : QString();
    return s;
}

QString Report::expandTables(const QString &query) const
{
    // Table names come from the tables' locations (checked to be plain names); values
    // only ever travel bound.
    QString sql;
    qsizetype from = 0;
    auto it = tablePlaceholder().globalMatch(query);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const ReportTable *t = table(m.captured(1));
        if (!t)
            throw ReportError(QStringLiteral("The report \"%1\" reads the unknown table \"%2\".").arg(m_title, m.captured(1)));
        sql += query.mid(from, m.capturedStart() - from) + t->sqlName();
        from = m.capturedEnd();
    }
    sql += query.mid(from);
    return sql;
}

std::unique_ptr<Report::Laid> Report::newLayout()
{
    auto L = std::make_unique<Laid>();
    L->spool.setFileTemplate(QDir::tempPath() + QStringLiteral("/talvenkel-report-XXXXXX.pages"));
    if (!L->spool.open())
        throw ReportError(QStringLiteral("The report \"%1\" cannot be laid out: no temporary file can be made (%2).")
                              .arg(m_title, L->spool.errorString()));
    QStringList headingColumns, headingValues;
    if (!m_rowsKept && (!m_headingQuery.isEmpty() || !m_headingProcedure.isEmpty())) {
        const RecordSet h = readRows(QStringLiteral("heading"), m_headingQuery, m_headingProcedure, m_headingBind);
        headingColumns = h.columnNames();
        for (int c = 0; c < h.columnCount(); ++c)
            headingValues << h.value(0, c);
    } else if (m_data) {
        headingColumns = m_data->headingColumns;
        headingValues = m_data->headingValues;
    }
    QList<std::pair<QString, QString>> params;
    for (const auto &p : m_parameters)
        params.append({p->Name(), p->displayText()});
    L->base = baseContext(m_title, params, headingColumns, headingValues);
    return L;
}

QString Report::readFailure(const QString &description) const
{
    return QStringLiteral("The lines of the report \"%1\" cannot be read: %2").arg(m_title.isEmpty() ? m_path : m_title, description);
}

void Report::startLayout()
{
    if (m_laid)
        return;
    const bool reads = !m_rowsQuery.isEmpty() || !m_rowsProcedure.isEmpty();
    if (m_rowsKept || !reads) {
        layOut();
        return;
    }
    // The rows are read on a thread of their own through a connection of their own; the
    // session's connection stays with the interface (a result left open on it would stop
    // every other statement there). Without such a connection, here and now.
    std::shared_ptr<Connection> reading;
    try {
        reading = connectionFor(m_rowsQuery, true);
    } catch (const DbError &e) {
        throw ReportError(readFailure(e.Description()));
    }
    if (!reading) {
        layOut();
        return;
    }
    const LayoutSource source = rowsSource();
    std::unique_ptr<Laid> laid = newLayout();
    laid->reading = std::move(reading);
    Laid &L = *laid;
    m_laid = std::move(laid);
    L.worker = std::thread([this, &L, source] {
        try {
            ReportLayout::run(*this, L, [&](RowSink &sink) { readInto(*L.reading, source, sink); });
        } catch (const LayoutCancelled &) {
        } catch (const std::exception &e) {
            std::lock_guard lock(L.mutex);
            if (!L.cancel) {
                L.failed = true;
                L.error = QString::fromUtf8(e.what());
            }
        } catch (...) {
            std::lock_guard lock(L.mutex);
            if (!L.cancel) {
                L.failed = true;
                L.error = readFailure(QStringLiteral("an unexpected error stopped the reading."));
            }
        }
        {
            // The connection closes here, on the thread that used it.
            std::lock_guard lock(L.readingMutex);
            L.reading.reset();
        }
        std::lock_guard lock(L.mutex);
        L.finished = true;
        L.changed.notify_all();
    });
}

void Report::readInto(Connection &connection, const LayoutSource &source, RowSink &sink) const
{
    try {
        if (!source.procedure.isEmpty())
            connection.streamProcedure(source.procedure, source.values, sink);
        else
            connection.stream(source.query, source.values, sink);
    } catch (const DbError &e) {
        throw ReportError(readFailure(e.Description()));
    }
}

void Report::cancelLayout()
{
    if (!m_laid)
        return;
    Laid &L = *m_laid;
    if (L.worker.joinable()) {
        L.cancel = true;
        {
            std::lock_guard lock(L.readingMutex);
            if (L.reading)
                L.reading->interrupt();
        }
        L.worker.join();
    }
    m_laid.reset();
}

int Report::layOut()
{
    if (m_laid) {
        waitForPages(-1);
        return pageCount();
    }
    const bool reads = !m_rowsQuery.isEmpty() || !m_rowsProcedure.isEmpty();
    m_laid = newLayout();
    try {
        ReportLayout::run(*this, *m_laid, [&](RowSink &sink) {
            if (m_rowsKept) {
                // Kept rows (a slip read inside its save's transaction) are laid out from
                // memory, one at a time as they would stream.
                m_data->rows.replay(sink);
            } else if (reads) {
                std::shared_ptr<Connection> connection;
                try {
                    connection = connectionFor(m_rowsQuery);
                } catch (const DbError &e) {
                    throw ReportError(readFailure(e.Description()));
                }
                readInto(*connection, rowsSource(), sink);
            }
        });
    } catch (...) {
        m_laid.reset();
        throw;
    }
    return pageCount();
}

bool Report::waitForPages(int pages)
{
    if (!m_laid)
        return false;
    Laid &L = *m_laid;
    std::unique_lock lock(L.mutex);
    L.changed.wait(lock, [&] { return L.finished || (pages >= 0 && L.pageEnds.size() >= size_t(pages)); });
    if (L.failed)
        throw ReportError(L.error);
    return pages < 0 || L.pageEnds.size() >= size_t(pages);
}

Report::LayoutProgress Report::layoutProgress() const
{
    LayoutProgress p;
    if (!m_laid)
        return p;
    const Laid &L = *m_laid;
    p.started = true;
    p.lines = L.lines.load(std::memory_order_relaxed);
    std::lock_guard lock(L.mutex);
    p.pages = int(L.pageEnds.size());
    p.finished = L.finished;
    p.failed = L.failed;
    p.error = L.error;
    return p;
}

int Report::pageCount() const
{
    if (!m_laid)
        return 0;
    std::lock_guard lock(m_laid->mutex);
    return int(m_laid->pageEnds.size());
}

QList<ReportGroup> Report::groups() const
{
    if (!m_laid)
        return {};
    std::lock_guard lock(m_laid->mutex);
    return m_laid->groups;
}

QSizeF Report::layoutPageSize() const { return m_pageLayout.fullRectPixels(kLayoutDpi).size(); }

QPointF Report::layoutPageOrigin() const { return m_pageLayout.paintRectPixels(kLayoutDpi).topLeft(); }

const std::vector<Report::Placed> &Report::pageItems(int page)
{
    Laid &L = *m_laid;
    for (auto it = L.cache.begin(); it != L.cache.end(); ++it) {
        if (it->first == page) {
            L.cache.splice(L.cache.begin(), L.cache, it);
            return L.cache.front().second;
        }
    }
    L.cache.emplace_front(page, ReportLayout::readPage(L, page));
    while (L.cache.size() > kPagesCached)
        L.cache.pop_back();
    return L.cache.front().second;
}

void Report::drawPage(QPainter &painter, int page)
{
    if (!m_laid)
        layOut();
    if (page < 0 || !waitForPages(page + 1))
        return;
    const Laid &L = *m_laid;
    bool finished = false;
    int pages = 0;
    {
        std::lock_guard lock(L.mutex);
        finished = L.finished;
        pages = int(L.pageEnds.size());
    }
    const QString total = finished ? QString::number(pages) : QStringLiteral("...");
    QTextDocument doc;
    prepareDocument(doc, m_fontFamily, m_fontPoints, m_impl->css, L.width);
    auto drawHtml = [&](const QString &html, double y) {
        doc.setHtml(html);
        painter.save();
        painter.translate(0, y);
        doc.drawContents(&painter);
        painter.restore();
    };
    if (L.hasHeader)
        drawHtml(ReportLayout::renderSection(*this, PageHeader, ReportLayout::pageContext(L, page + 1, total)), 0);
    if (L.hasFooter)
        drawHtml(ReportLayout::renderSection(*this, PageFooter, ReportLayout::pageContext(L, page + 1, total)), L.bottom);

    // Column lines: each cell clipped to its own width, one text call per cell.
    const double pad = L.lineHeight * 0.15;
    std::vector<std::pair<double, double>> cells;   // left, width
    double x = 0;
    for (const Column &c : m_columns) {
        cells.push_back({x, c.width * L.width});
        x += c.width * L.width;
    }
    painter.setFont(L.lineFont);
    painter.setPen(Qt::black);
    if (L.titleHeight > 0) {
        QFont bold = L.lineFont;
        bold.setBold(true);
        painter.setFont(bold);
        for (size_t c = 0; c < m_columns.size(); ++c)
            painter.drawText(QRectF(cells[c].first + pad, L.headerHeight, cells[c].second - 2 * pad, L.lineHeight),
                             int(m_columns[c].align | Qt::AlignVCenter), m_columns[c].title);
        const double ruleY = L.headerHeight + L.titleHeight - L.lineHeight * 0.1;
        painter.drawLine(QPointF(0, ruleY), QPointF(L.width, ruleY));
        painter.setFont(L.lineFont);
    }
    for (const Placed &p : pageItems(page)) {
        if (!p.inColumns) {
            if (!p.html.isEmpty()) {
                drawHtml(p.html, p.y);
                painter.setFont(L.lineFont);
            }
            continue;
        }
        for (size_t c = 0; c < m_columns.size() && c < size_t(p.cells.size()); ++c) {
            if (L.columnOf[c] < 0)
                continue;
            painter.drawText(QRectF(cells[c].first + pad, p.y, cells[c].second - 2 * pad, L.lineHeight),
                             int(m_columns[c].align | Qt::AlignVCenter), p.cells[qsizetype(c)]);
        }
    }
}

QStringList Report::renderedFragments()
{
    const int pages = layOut();
    QStringList out;
    for (int page = 0; page < pages; ++page) {
        for (const Placed &p : ReportLayout::readPage(*m_laid, page)) {
            if (p.inColumns)
                out << p.cells.join(QLatin1Char('\t'));
            else if (!p.html.isEmpty())
                out << p.html;
        }
    }
    return out;
}

int Report::paint(QPagedPaintDevice *device, int resolution, const QPageRanges &chosen)
{
    const int pages = layOut();
    QPainter painter;
    if (!painter.begin(device))
        throw ReportError(QStringLiteral("The report \"%1\" cannot be printed: the printer is not ready.").arg(m_title));
    // The device's origin is the printable area's corner, as in the layout.
    const double scale = double(resolution) / kLayoutDpi;
    bool anyDrawn = false;
    for (int p = 0; p < pages; ++p) {
        if (!chosen.isEmpty() && !chosen.contains(p + 1))
            continue;
        if (anyDrawn)
            device->newPage();
        anyDrawn = true;
        painter.save();
        painter.scale(scale, scale);
        drawPage(painter, p);
        painter.restore();
    }
    painter.end();
    return pages;
}

void Report::print(QPrinter &printer)
{
    printer.setPageLayout(m_pageLayout);
    if (!m_title.isEmpty())
        printer.setDocName(m_title);
    paint(&printer, printer.resolution(),
          printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges());
}

void Report::exportPdf(const QString &fileName, int resolution)
{
    QPdfWriter writer(fileName);
    writer.setResolution(resolution);
    writer.setPageLayout(m_pageLayout);
    writer.setTitle(m_title);
    writer.setCreator(QStringLiteral("TALVEN KEL"));
    paint(&writer, resolution);
}
