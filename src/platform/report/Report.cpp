#include "Report.h"

#include "platform/db/Connection.h"
#include "platform/db/OdbcBackend.h"
#include "platform/text/Amount.h"
#include "platform/text/ValueRules.h"

#include <kainjow/mustache.hpp>

#include <QAbstractTextDocumentLayout>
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
#include <QTextDocument>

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
    m_laid.reset();
    m_data.reset();
}

void Report::fetchRows()
{
    m_rowsKept = false;
    m_laid.reset();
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

std::shared_ptr<Connection> Report::connectionFor(const QString &query) const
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
        return m_own;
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
        // Table names come from the tables' locations (checked to be plain names);
        // values only ever travel bound.
        QString sql;
        qsizetype from = 0;
        auto it = tablePlaceholder().globalMatch(query);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const ReportTable *t = table(m.captured(1));
            if (!t)
                throw ReportError(QStringLiteral("The report \"%1\" reads the unknown table \"%2\".")
                                      .arg(m_title, m.captured(1)));
            sql += query.mid(from, m.capturedStart() - from) + t->sqlName();
            from = m.capturedEnd();
        }
        sql += query.mid(from);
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
// A report is laid out once, at a fixed resolution, into a list of placed sections: for
// each its kind, its row or group, and where it stands on its page. Pages are drawn from
// that list one at a time, on whatever device, scaled from the layout's resolution, so
// the viewer can show any page without drawing the others and every device agrees on
// where the pages break (and so on "Page N of M").
//
// Lines in columns (a "columns" list in the header) are drawn straight with the painter
// at one fixed height; sections written in HTML are laid out with QTextDocument. A
// line's values are formatted again when its page is drawn; only the HTML of the few
// header and footer sections is kept.

namespace {
constexpr int kLayoutDpi = 300;
constexpr qsizetype kKeptHtmlLines = 2000;

QString fromUtf8(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A 1 x 1 image at the layout's resolution: fonts and documents are measured on it.
QImage &layoutDevice()
{
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(kLayoutDpi / 0.0254);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}
} // namespace

struct Report::Placed
{
    int section;
    qsizetype row;   // the line of a detail section, else -1
    int group;       // the group of a group header, else -1
    double y;        // top on its page, in layout pixels below the printable area's top
    QString html;    // header and footer sections only
};

struct Report::Laid
{
    std::vector<Placed> placed;
    std::vector<size_t> pageStart;   // index into placed of each page's first section
    std::vector<int> columnOf;       // row column of each column of the template
    std::vector<QString> formatOf;   // format of each row column
    std::vector<std::string> names;  // row column names for the sections
    mu::data base;
    QFont lineFont;                  // pixel-sized, so it scales with the painter
    double width = 0, height = 0, top = 0, bottom = 0;
    double headerHeight = 0, lineHeight = 0, titleHeight = 0;
    bool hasHeader = false, hasFooter = false;
};

// The helpers of the layout that need the report's inner parts.
struct ReportLayout
{
    static QString cellText(const Report &r, qsizetype row, int col);
    static QString renderSection(const Report &r, int section, const mu::data &ctx);
    static mu::data rowContext(const Report &r, qsizetype row);
    static mu::data pageContext(const Report &r, int page, int pages);
};

Report::~Report() = default;

QString ReportLayout::cellText(const Report &r, qsizetype row, int col)
{
    const Report::Laid &l = *r.m_laid;
    const QString v = r.m_data->rows.value(row, col);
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

mu::data ReportLayout::rowContext(const Report &r, qsizetype row)
{
    const Report::Laid &l = *r.m_laid;
    mu::data ctx = l.base;
    for (size_t c = 0; c < l.names.size(); ++c)
        ctx.set(l.names[c], utf8(cellText(r, row, int(c))));
    return ctx;
}

mu::data ReportLayout::pageContext(const Report &r, int page, int pages)
{
    mu::data ctx = r.m_laid->base;
    ctx.set("page", utf8(QString::number(page)));
    ctx.set("pages", utf8(QString::number(pages)));
    return ctx;
}

static mu::data baseContext(const QString &title, const std::vector<std::unique_ptr<ReportParameter>> &params,
                            const QStringList &headingColumns, const QStringList &headingValues)
{
    mu::data base;
    base.set("title", utf8(title));
    for (qsizetype i = 0; i < headingColumns.size(); ++i)
        base.set(utf8(headingColumns[i]), utf8(headingValues.value(i)));
    for (const auto &p : params) {
        const std::string v = utf8(p->displayText());
        base.set(utf8(p->Name()), v);
        if (p->Name().startsWith(QLatin1Char('@')))
            base.set(utf8(p->Name().mid(1)), v);
    }
    return base;
}

int Report::layOut()
{
    if (m_laid)
        return m_pageCount;
    const Data &d = data();
    const RecordSet &rows = d.rows;
    auto l = std::make_unique<Laid>();
    m_laid = std::move(l);
    Laid &L = *m_laid;
    try {
        L.base = baseContext(m_title, m_parameters, d.headingColumns, d.headingValues);
        const int cols = rows.columnCount();
        for (int c = 0; c < cols; ++c) {
            L.names.push_back(utf8(rows.columnName(c)));
            L.formatOf.push_back(m_formats.value(rows.columnName(c).toLower()));
        }
        for (const Column &c : m_columns) {
            const int index = rows.columnIndex(c.field);
            if (index < 0 && cols > 0)
                throw ReportError(QStringLiteral("The report prints the column \"%1\", which its lines do not hold.").arg(c.field));
            L.columnOf.push_back(index);
        }
        std::vector<int> sumCols;
        for (const QString &s : std::as_const(m_sums))
            sumCols.push_back(rows.columnIndex(s));
        const int groupCol = m_groupField.isEmpty() ? -1 : rows.columnIndex(m_groupField);
        if (!m_groupField.isEmpty() && groupCol < 0 && cols > 0)
            throw ReportError(QStringLiteral("The report groups by \"%1\", which its lines do not hold.").arg(m_groupField));

        QImage &device = layoutDevice();
        const QRect area = m_pageLayout.paintRectPixels(kLayoutDpi);
        L.width = area.width();
        L.height = area.height();
        QFont font(m_fontFamily);
        font.setPointSizeF(m_fontPoints);
        QTextDocument doc;
        doc.documentLayout()->setPaintDevice(&device);
        doc.setDefaultFont(font);
        doc.setDefaultStyleSheet(m_impl->css);
        doc.setUndoRedoEnabled(false);
        doc.setDocumentMargin(0);
        doc.setTextWidth(L.width);
        auto measure = [&](const QString &html) {
            doc.setHtml(html);
            return doc.size().height();
        };
        L.lineFont = QFont(m_fontFamily);
        L.lineFont.setPixelSize(qMax(1, qRound(m_fontPoints * kLayoutDpi / 72.0)));
        L.lineHeight = std::ceil(QFontMetricsF(L.lineFont).height() * 1.25);
        bool anyTitle = false;
        for (const Column &c : m_columns)
            anyTitle = anyTitle || !c.title.isEmpty();
        L.titleHeight = anyTitle ? L.lineHeight * 1.2 : 0;

        L.hasHeader = bool(m_impl->sections[PageHeader]);
        L.hasFooter = bool(m_impl->sections[PageFooter]);
        L.headerHeight = L.hasHeader ? measure(ReportLayout::renderSection(*this, PageHeader, ReportLayout::pageContext(*this, 9999, 9999))) : 0;
        const double footerHeight = L.hasFooter ? measure(ReportLayout::renderSection(*this, PageFooter, ReportLayout::pageContext(*this, 9999, 9999))) : 0;
        L.top = L.headerHeight + L.titleHeight;
        L.bottom = std::max(L.top + 1, L.height - footerHeight);

        // Every section in order, with its height.
        const bool htmlDetail = m_columns.empty() && m_impl->sections[Detail];
        // A short report in HTML (a slip) keeps its lines' HTML, so they are not rendered
        // twice; a long one renders a line again when its page is drawn, so what it holds
        // stays bounded.
        const bool keepDetailHtml = htmlDetail && rows.RecordCount() <= kKeptHtmlLines;
        std::vector<double> heights;
        auto add = [&](int section, qsizetype row, int group, QString html) {
            double h = 0;
            if (section == Detail && !m_columns.empty())
                h = L.lineHeight;
            else
                h = measure(html);
            if (section == Detail && !keepDetailHtml)
                html.clear();   // drawn again from the row when its page is drawn
            L.placed.push_back({section, row, group, 0, std::move(html)});
            heights.push_back(h);
        };
        std::vector<Amount> groupSums(size_t(m_sums.size())), totals(size_t(m_sums.size()));
        qsizetype groupCount = 0;
        auto sumsInto = [&](mu::data &ctx, const char *prefix, const std::vector<Amount> &values) {
            for (qsizetype i = 0; i < m_sums.size(); ++i)
                ctx.set(prefix + utf8(m_sums[i]), utf8(values[size_t(i)].toString()));
        };
        QStringList groupValues;
        auto closeGroup = [&](const QString &value) {
            if (m_impl->sections[GroupFooter]) {
                mu::data ctx = L.base;
                ctx.set("group", utf8(value));
                sumsInto(ctx, "sum_", groupSums);
                ctx.set("count", utf8(QString::number(groupCount)));
                add(GroupFooter, -1, -1, ReportLayout::renderSection(*this, GroupFooter, ctx));
            }
            std::fill(groupSums.begin(), groupSums.end(), Amount());
            groupCount = 0;
        };
        if (m_impl->sections[ReportHeader])
            add(ReportHeader, -1, -1, ReportLayout::renderSection(*this, ReportHeader, L.base));
        QString currentGroup;
        for (qsizetype r = 0; r < rows.RecordCount(); ++r) {
            if (groupCol >= 0) {
                const QString g = rows.value(r, groupCol);
                if (r == 0 || g != currentGroup) {
                    if (r > 0)
                        closeGroup(currentGroup);
                    currentGroup = g;
                    groupValues.append(g);
                    if (m_impl->sections[GroupHeader]) {
                        mu::data ctx = ReportLayout::rowContext(*this, r);
                        ctx.set("group", utf8(g));
                        add(GroupHeader, -1, int(groupValues.size() - 1), ReportLayout::renderSection(*this, GroupHeader, ctx));
                    } else {
                        L.placed.push_back({GroupHeader, -1, int(groupValues.size() - 1), 0, QString()});
                        heights.push_back(0);
                    }
                }
            }
            if (htmlDetail)
                add(Detail, r, -1, ReportLayout::renderSection(*this, Detail, ReportLayout::rowContext(*this, r)));
            else if (!m_columns.empty())
                add(Detail, r, -1, QString());
            for (size_t i = 0; i < sumCols.size(); ++i) {
                const Amount v = sumCols[i] >= 0 ? Amount::fromText(rows.value(r, sumCols[i])) : Amount();
                groupSums[i] += v;
                totals[i] += v;
            }
            ++groupCount;
        }
        if (groupCol >= 0 && rows.RecordCount() > 0)
            closeGroup(currentGroup);
        if (m_impl->sections[ReportFooter]) {
            mu::data ctx = L.base;
            sumsInto(ctx, "total_", totals);
            ctx.set("total_count", utf8(QString::number(rows.RecordCount())));
            add(ReportFooter, -1, -1, ReportLayout::renderSection(*this, ReportFooter, ctx));
        }

        // Place the sections on pages; a group header keeps its first line with it.
        m_groups.clear();
        L.pageStart.push_back(0);
        double y = L.top;
        for (size_t i = 0; i < L.placed.size(); ++i) {
            Placed &p = L.placed[i];
            double need = heights[i];
            if (p.section == GroupHeader && i + 1 < L.placed.size())
                need += heights[i + 1];
            if (y + need > L.bottom && y > L.top) {
                L.pageStart.push_back(i);
                y = L.top;
            }
            p.y = y;
            if (p.group >= 0)
                m_groups.append({groupValues.value(p.group), int(L.pageStart.size() - 1)});
            y += heights[i];
        }
    } catch (...) {
        m_laid.reset();
        throw;
    }
    m_pageCount = int(m_laid->pageStart.size());
    return m_pageCount;
}

QSizeF Report::layoutPageSize() const { return m_pageLayout.fullRectPixels(kLayoutDpi).size(); }

QPointF Report::layoutPageOrigin() const { return m_pageLayout.paintRectPixels(kLayoutDpi).topLeft(); }

void Report::drawPage(QPainter &painter, int page)
{
    layOut();
    if (page < 0 || page >= m_pageCount)
        return;
    const Laid &L = *m_laid;
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&layoutDevice());
    QFont font(m_fontFamily);
    font.setPointSizeF(m_fontPoints);
    doc.setDefaultFont(font);
    doc.setDefaultStyleSheet(m_impl->css);
    doc.setUndoRedoEnabled(false);
    doc.setDocumentMargin(0);
    doc.setTextWidth(L.width);
    auto drawHtml = [&](const QString &html, double y) {
        doc.setHtml(html);
        painter.save();
        painter.translate(0, y);
        doc.drawContents(&painter);
        painter.restore();
    };
    if (L.hasHeader)
        drawHtml(ReportLayout::renderSection(*this, PageHeader, ReportLayout::pageContext(*this, page + 1, m_pageCount)), 0);
    if (L.hasFooter)
        drawHtml(ReportLayout::renderSection(*this, PageFooter, ReportLayout::pageContext(*this, page + 1, m_pageCount)), L.bottom);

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
    const size_t from = L.pageStart[size_t(page)];
    const size_t to = size_t(page) + 1 < L.pageStart.size() ? L.pageStart[size_t(page) + 1] : L.placed.size();
    for (size_t i = from; i < to; ++i) {
        const Placed &p = L.placed[i];
        if (p.section != Detail) {
            if (!p.html.isEmpty()) {
                drawHtml(p.html, p.y);
                painter.setFont(L.lineFont);
            }
        } else if (m_columns.empty()) {
            drawHtml(p.html.isEmpty() ? ReportLayout::renderSection(*this, Detail, ReportLayout::rowContext(*this, p.row))
                                      : p.html,
                     p.y);
        } else {
            for (size_t c = 0; c < m_columns.size(); ++c) {
                const int col = L.columnOf[c];
                if (col < 0)
                    continue;
                painter.drawText(QRectF(cells[c].first + pad, p.y, cells[c].second - 2 * pad, L.lineHeight),
                                 int(m_columns[c].align | Qt::AlignVCenter), ReportLayout::cellText(*this, p.row, col));
            }
        }
    }
}

QStringList Report::renderedFragments()
{
    layOut();
    QStringList out;
    for (const Placed &p : m_laid->placed) {
        if (p.section != Detail) {
            if (!p.html.isEmpty())
                out << p.html;
        } else if (m_columns.empty()) {
            out << (p.html.isEmpty() ? ReportLayout::renderSection(*this, Detail, ReportLayout::rowContext(*this, p.row))
                                     : p.html);
        } else {
            QStringList cells;
            for (const int col : m_laid->columnOf)
                cells << (col >= 0 ? ReportLayout::cellText(*this, p.row, col) : QString());
            out << cells.join(QLatin1Char('\t'));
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
