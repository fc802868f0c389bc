#include "Report.h"

#include "platform/db/Connection.h"
#include "platform/db/OdbcBackend.h"
#include "platform/text/ValueRules.h"

#include <kainjow/mustache.hpp>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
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

Report::~Report() = default;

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
    if (!m_rowsKept)
        m_data.reset();
}

void Report::fetchRows()
{
    m_rowsKept = false;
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
// Layout

namespace {
struct Fragment
{
    int section;
    int group;   // index into the groups, -1 outside a group header
    QString html;
};

QString fromUtf8(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// An amount as the desk writes it, thousands separators allowed ("1,250.00").
double amountOf(const QString &text)
{
    return ValueRules::numericPrefix(QString(text).remove(QLatin1Char(',')));
}
} // namespace

// Every section of the report in order, rendered to HTML.
static std::vector<Fragment> buildFragments(const std::unique_ptr<mu::mustache> *sections,
                                            const mu::data &base, const RecordSet &rows,
                                            const QString &groupField, const QStringList &sums,
                                            const QHash<QString, QString> &formats, QStringList *groupValues)
{
    std::vector<Fragment> out;
    out.reserve(size_t(rows.RecordCount()) + 8);
    auto render = [&](int s, const mu::data &ctx, int group = -1) {
        if (!sections[s])
            return;
        out.push_back({s, group, fromUtf8(sections[s]->render(ctx))});
        if (!sections[s]->error_message().empty())
            throw ReportError(QStringLiteral("The report cannot be printed: %1")
                                  .arg(QString::fromStdString(sections[s]->error_message())));
    };

    const int cols = rows.columnCount();
    std::vector<std::string> names(static_cast<size_t>(cols));
    std::vector<QString> formatOf(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) {
        names[size_t(c)] = utf8(rows.columnName(c));
        formatOf[size_t(c)] = formats.value(rows.columnName(c).toLower());
    }
    std::vector<int> sumCols;
    for (const QString &s : sums)
        sumCols.push_back(rows.columnIndex(s));
    const int groupCol = groupField.isEmpty() ? -1 : rows.columnIndex(groupField);
    if (!groupField.isEmpty() && groupCol < 0 && rows.columnCount() > 0)
        throw ReportError(QStringLiteral("The report groups by \"%1\", which its lines do not hold.").arg(groupField));

    std::vector<double> groupSums(sums.size(), 0.0), totals(sums.size(), 0.0);
    qsizetype groupCount = 0;

    auto rowContext = [&](qsizetype r) {
        mu::data ctx = base;
        for (int c = 0; c < cols; ++c) {
            const QString v = rows.value(r, c);
            const QString &f = formatOf[size_t(c)];
            QString shown = v;
            if (f == QLatin1String("amount") && !v.trimmed().isEmpty())
                shown = ValueRules::formatAmount(amountOf(v));
            else if (f == QLatin1String("date"))
                shown = ValueRules::formatDateText(v);
            else if (f == QLatin1String("number") && ValueRules::isNumeric(v))
                shown = QString::number(ValueRules::numericPrefix(v), 'g', 15);
            else if (f == QLatin1String("trim"))
                shown = v.trimmed();
            ctx.set(names[size_t(c)], utf8(shown));
        }
        return ctx;
    };
    auto sumsInto = [&](mu::data &ctx, const char *prefix, const std::vector<double> &values) {
        for (qsizetype i = 0; i < sums.size(); ++i)
            ctx.set(prefix + utf8(sums[i]), utf8(ValueRules::formatAmount(values[size_t(i)])));
    };
    auto closeGroup = [&](const QString &value) {
        mu::data ctx = base;
        ctx.set("group", utf8(value));
        sumsInto(ctx, "sum_", groupSums);
        ctx.set("count", utf8(QString::number(groupCount)));
        render(GroupFooter, ctx);
        std::fill(groupSums.begin(), groupSums.end(), 0.0);
        groupCount = 0;
    };

    render(ReportHeader, base);
    QString currentGroup;
    for (qsizetype r = 0; r < rows.RecordCount(); ++r) {
        if (groupCol >= 0) {
            const QString g = rows.value(r, groupCol);
            if (r == 0 || g != currentGroup) {
                if (r > 0)
                    closeGroup(currentGroup);
                currentGroup = g;
                groupValues->append(g);
                mu::data ctx = rowContext(r);
                ctx.set("group", utf8(g));
                render(GroupHeader, ctx, int(groupValues->size() - 1));
            }
        }
        render(Detail, rowContext(r));
        for (size_t i = 0; i < sumCols.size(); ++i) {
            const double v = sumCols[i] >= 0 ? amountOf(rows.value(r, sumCols[i])) : 0.0;
            groupSums[i] += v;
            totals[i] += v;
        }
        ++groupCount;
    }
    if (groupCol >= 0 && rows.RecordCount() > 0)
        closeGroup(currentGroup);
    mu::data ctx = base;
    sumsInto(ctx, "total_", totals);
    ctx.set("total_count", utf8(QString::number(rows.RecordCount())));
    render(ReportFooter, ctx);
    return out;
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

QStringList Report::renderedFragments()
{
    const Data &d = data();
    QStringList groups;
    const auto frags = buildFragments(m_impl->sections, baseContext(m_title, m_parameters, d.headingColumns, d.headingValues),
                                      d.rows, m_groupField, m_sums, m_formats, &groups);
    QStringList out;
    for (const Fragment &f : frags)
        out << f.html;
    return out;
}

int Report::paint(QPagedPaintDevice *device, int resolution, const QPageRanges &chosen)
{
    const Data &d = data();
    const mu::data base = baseContext(m_title, m_parameters, d.headingColumns, d.headingValues);
    QStringList groupValues;
    const std::vector<Fragment> frags =
        buildFragments(m_impl->sections, base, d.rows, m_groupField, m_sums, m_formats, &groupValues);

    const QRect area = device->pageLayout().paintRectPixels(resolution);
    const double width = area.width();
    const double height = area.height();
    QFont font(m_fontFamily);
    font.setPointSizeF(m_fontPoints);

    // One small document per section: each is laid out on its own, so no layout ever
    // spans more than one section and the cost stays proportional to the rows.
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(device);
    doc.setDefaultFont(font);
    doc.setDefaultStyleSheet(m_impl->css);
    doc.setUndoRedoEnabled(false);
    doc.setDocumentMargin(0);
    doc.setTextWidth(width);
    auto layoutHtml = [&](const QString &html) {
        doc.setHtml(html);
        return doc.size().height();
    };
    auto pageSection = [&](int s, int page, int pages) -> QString {
        if (!m_impl->sections[s])
            return {};
        mu::data ctx = base;
        ctx.set("page", utf8(QString::number(page)));
        ctx.set("pages", utf8(QString::number(pages)));
        return fromUtf8(m_impl->sections[s]->render(ctx));
    };
    const QString sampleHeader = pageSection(PageHeader, 9999, 9999);
    const QString sampleFooter = pageSection(PageFooter, 9999, 9999);
    const double headerHeight = sampleHeader.isEmpty() ? 0 : layoutHtml(sampleHeader);
    const double footerHeight = sampleFooter.isEmpty() ? 0 : layoutHtml(sampleFooter);
    const double top = headerHeight;
    const double bottom = std::max(top + 1, height - footerHeight);

    QPainter painter;
    if (!painter.begin(device))
        throw ReportError(QStringLiteral("The report \"%1\" cannot be printed: the printer is not ready.").arg(m_title));

    auto drawAt = [&](const QString &html, double y) {
        doc.setHtml(html);
        painter.save();
        painter.translate(0, y);
        doc.drawContents(&painter);
        painter.restore();
    };
    auto drawPageFrame = [&](int page, int pages) {
        if (!sampleHeader.isEmpty())
            drawAt(pageSection(PageHeader, page, pages), 0);
        if (!sampleFooter.isEmpty())
            drawAt(pageSection(PageFooter, page, pages), bottom);
    };

    // Place the sections on pages; a group header keeps its first line with it. When no
    // page header or footer prints the page count, each section is drawn as it is placed.
    // Chosen pages are drawn once every section is placed, so the others can be skipped.
    const bool deferred = m_impl->pagesNeeded || !chosen.isEmpty();
    std::vector<int> pageOf(frags.size());
    std::vector<double> yOf(frags.size());
    m_groups.clear();
    int page = 0;
    double y = top;
    for (size_t i = 0; i < frags.size(); ++i) {
        const double h = layoutHtml(frags[i].html);
        double need = h;
        if (frags[i].section == GroupHeader && i + 1 < frags.size()) {
            need += layoutHtml(frags[i + 1].html);
            doc.setHtml(frags[i].html);
        }
        if (y + need > bottom && y > top) {
            if (!deferred) {
                drawPageFrame(page + 1, 0);
                device->newPage();
            }
            ++page;
            y = top;
        }
        pageOf[i] = page;
        yOf[i] = y;
        if (frags[i].group >= 0)
            m_groups.append({groupValues.value(frags[i].group), page});
        if (!deferred) {
            painter.save();
            painter.translate(0, y);
            doc.drawContents(&painter);
            painter.restore();
        }
        y += h;
    }
    const int pages = page + 1;
    if (!deferred) {
        drawPageFrame(pages, pages);
    } else {
        size_t i = 0;
        bool anyDrawn = false;
        for (int p = 0; p < pages; ++p) {
            const bool drawn = chosen.isEmpty() || chosen.contains(p + 1);
            if (drawn) {
                if (anyDrawn)
                    device->newPage();
                anyDrawn = true;
                drawPageFrame(p + 1, pages);
            }
            for (; i < frags.size() && pageOf[i] == p; ++i)
                if (drawn)
                    drawAt(frags[i].html, yOf[i]);
        }
    }
    painter.end();
    m_pageCount = pages;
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
