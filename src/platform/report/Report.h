#pragma once

#include <functional>

#include <QDate>
#include <QHash>
#include <QList>
#include <QPageLayout>
#include <QPageRanges>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class Connection;
class RecordSet;
class RowSink;

// A report that cannot be opened, read or filled: a missing template, a bad header, a
// table that cannot be read, a value that does not convert. guarded() shows its text.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description) {}
    const QString &Description() const { return m_description; }

private:
    QString m_description;
};

// One parameter field of a template. Its value types carry the engine's numbers, so a
// caller can tell a date field (10) or a date-time field (16) apart.
class ReportParameter
{
public:
    enum ValueType { Number = 7, Date = 10, Text = 12, DateTime = 16 };

    ReportParameter(QString name, ValueType type) : m_name(std::move(name)), m_type(type) {}

    const QString &Name() const { return m_name; }
    ValueType valueType() const { return m_type; }

    // Sets the field's current value. A date or date-time field takes a date, a
    // date-time or a text written "mm/dd/yyyy" (a time may follow); a number field a
    // number or a numeric text. A value that does not convert throws ReportError.
    void AddCurrentValue(const QVariant &value);
    void ClearCurrentValues() { m_value = QVariant(); m_hasValue = false; }

    bool hasCurrentValue() const { return m_hasValue; }
    // QDate for a date field, QDateTime for a date-time field, double for a number
    // field, the text for a text field; invalid when the field has no value.
    QVariant currentValue() const { return m_value; }
    // The value as the report prints it ("mm/dd/yyyy" for dates); empty without a value.
    QString displayText() const;

private:
    QString m_name;
    ValueType m_type;
    QVariant m_value;
    bool m_hasValue = false;
};

// One table of a template: where it is read from ("database.owner.table") and the
// credentials it is read with. The password stays in memory only.
class ReportTable
{
public:
    ReportTable(QString name, QString location) : m_name(std::move(name)), m_location(std::move(location)) {}

    const QString &Name() const { return m_name; }
    const QString &Location() const { return m_location; }
    void setLocation(const QString &location) { m_location = location; }

    void SetLogOnInfo(const QString &server, const QString &database, const QString &user,
                      const QString &password);
    bool loggedOn() const { return m_loggedOn; }
    const QString &logOnServer() const { return m_server; }
    const QString &logOnDatabase() const { return m_database; }
    const QString &logOnUser() const { return m_user; }
    bool hasPassword() const { return !m_password.isEmpty(); }

    // The location as it goes into a statement; throws ReportError when a part of it is
    // not a plain name (a location never carries anything but names into SQL).
    QString sqlName() const;

private:
    friend class Report;
    QString m_name;
    QString m_location;
    QString m_server, m_database, m_user, m_password;
    bool m_loggedOn = false;
};

// One group of the report as laid out for the last device it was painted on.
struct ReportGroup
{
    QString value;
    int page = 0;   // 0-based page of the group's header
};

// An opened report template: a JSON header (parameter fields, tables, how rows are read,
// grouping and totals) and an HTML body in Mustache, split into sections (page header,
// report header, group header, detail, group footer, report footer, page footer).
//
// The file is the header, a line holding only "---", then the body:
//   {
//     "title": "Charge Slip",
//     "page": {"size": "letter|a4|a5|legal|half-letter", "orientation": "portrait|landscape",
//              "margin_mm": 12.7, "font": "DejaVu Sans", "font_pt": 9},
//     "parameters": [{"name": "SlipNo", "type": "text|number|date|date-time"}, ...],
//     "tables": [{"name": "Lines", "location": "Clinical_Area.dbo.tbEarCareChargePrint"}, ...],
//     "heading": {"query": "SELECT company, Address1 FROM {table:Hospital}"},
//     "rows": {"query": "SELECT ... FROM {table:Lines} WHERE x >= ?", "bind": ["SlipNo"]},
//          (or {"procedure": "Clinical_Area..spX", "bind": [...]})
//     "group": {"field": "Department"},
//     "sums": ["Amount"],
//     "formats": {"Amount": "amount", "Quantity": "number", "ChargeDate": "date", "Code": "trim"},
//     "columns": [{"field": "TransDate", "title": "Date", "width": 12, "align": "left|right|center"}, ...]
//   }
// With "columns", each line prints as one row of cells (widths in percent of the printable
// width, each cell clipped to its width), drawn straight and fast; the detail section is
// then not used. Without it, each line is the detail section's HTML.
//   ---
//   <!-- section style -->          CSS for every section
//   <!-- section page-header -->    {{page}}, {{pages}} here and in the page footer
//   <!-- section report-header -->  (text before any marker belongs here)
//   <!-- section group-header -->   {{group}} and the first line's fields
//   <!-- section detail -->         one per line: the line's fields by column name
//   <!-- section group-footer -->   {{group}}, {{count}}, {{sum_Amount}}
//   <!-- section report-footer -->  {{total_count}}, {{total_Amount}}
//   <!-- section page-footer -->
// Every section also sees the parameter fields by name (a leading "@" may be left out),
// the heading's first row by column name and {{title}}. Values are HTML-escaped.
// "{table:Name}" expands to the table's current location; "?" places take the bound
// parameter fields in order.
//
// Rows are read when the report is laid out, forward only, and placed on their pages as
// they arrive; the pages are kept in a spool file, not in memory, and the rows are not
// kept. They are read through the session connection when the tables are logged on to
// the session's own server, or (startLayout()) through a second connection to it on a
// thread of their own. Any page can be drawn alone, on any device, as soon as it is laid
// out, so a viewer shows the first page at once and draws only the pages it shows. Sums
// are exact (Amount).
class Report
{
public:
    // Opens the template at a path written with either separator; throws ReportError.
    static std::shared_ptr<Report> open(const QString &path);
    // The same from a template's text (tests, tools); sourceName names it in errors.
    static std::shared_ptr<Report> fromText(const QString &text, const QString &sourceName);
    ~Report();

    const QString &filePath() const { return m_path; }
    // The path as the caller wrote it (either separator), before it was looked up.
    const QString &openedPath() const { return m_openedPath; }
    const QString &Title() const { return m_title; }

    // Tables in the template's order.
    const std::vector<std::unique_ptr<ReportTable>> &Tables() const { return m_tables; }
    ReportTable *table(const QString &name) const;   // case-insensitive; nullptr when absent

    // Parameter fields in the template's order; by name without regard to case.
    int parameterCount() const { return int(m_parameters.size()); }
    ReportParameter *parameter(int index) const;
    ReportParameter *parameter(const QString &name) const;
    const std::vector<std::unique_ptr<ReportParameter>> &ParameterFields() const { return m_parameters; }

    const QPageLayout &pageLayout() const { return m_pageLayout; }
    bool hasGroups() const { return !m_groupField.isEmpty(); }

    // Where the rows are read: tables logged on to ownServer through `own`; a table
    // logged on to another server through a connection that openOther opens for it
    // (server, database, user, password). The report service sets these when it opens
    // a report; without them a report that reads rows fails with a ReportError.
    using ConnectionOpener = std::function<std::shared_ptr<Connection>(
        const QString &server, const QString &database, const QString &user, const QString &password)>;
    void setConnections(const QString &ownServer, std::shared_ptr<Connection> own, ConnectionOpener openOther);

    // Reads the rows again on the next paint (after a change of values or log-on);
    // nothing once fetchRows() has kept them.
    void refresh();
    // Reads every row the report prints now and keeps them: later paints, the viewer's
    // included, read nothing again. A slip filled inside a save's transaction is read
    // inside it, so it shows that save's rows and no other desk's.
    void fetchRows();
    bool rowsKept() const { return m_rowsKept; }

    // Reads the rows (once) and places every section on its page; returns the page count.
    // A layout already under way is waited for; its error is thrown here.
    int layOut();
    // Begins the layout and returns at once: the rows are read on a thread of their own,
    // through a connection of their own to the same server (the session's connection
    // stays the interface's), and each page can be drawn as soon as it is laid out. A
    // report whose rows are kept, or whose connection cannot open another, is laid out
    // here and now. An error before the reading begins is thrown; a later one is kept
    // for layoutProgress(), layOut() and waitForPages().
    void startLayout();
    // Stops a layout under way (closing its connection) and drops the layout.
    void cancelLayout();
    // Waits until the first `pages` pages are laid out (all of them for -1) or the
    // layout has ended; throws the layout's error. False when the report has fewer
    // pages, or no layout was begun.
    bool waitForPages(int pages);
    struct LayoutProgress
    {
        bool started = false, finished = false, failed = false;
        qint64 lines = 0;   // lines read so far
        int pages = 0;      // pages laid out so far
        QString error;
    };
    LayoutProgress layoutProgress() const;
    // Tests: called on the thread that lays the report out, before each line is placed,
    // with the line's number from 1.
    void setLineHook(std::function<void(qint64 line)> hook) { m_lineHook = std::move(hook); }
    // Draws one page (0-based) in layout pixels: the origin is the printable area's
    // top-left corner, and layoutPageSize() is the whole sheet in the same units.
    void drawPage(QPainter &painter, int page);
    QSizeF layoutPageSize() const;
    QPointF layoutPageOrigin() const;   // the printable area's corner on the sheet

    // Lays the report out and paints every page, or only the pages in the
    // chosen ranges when some are given; returns the report's page count.
    // The device's page layout should be the report's (print() and exportPdf() set it).
    int paint(QPagedPaintDevice *device, int resolution, const QPageRanges &chosen = {});
    // Prints on the printer: only the pages chosen in the print dialog when some were.
    void print(QPrinter &printer);
    void exportPdf(const QString &fileName, int resolution = 300);

    // The groups (with their pages) and the page count of the layout so far.
    QList<ReportGroup> groups() const;
    int pageCount() const;

    // The HTML of every section placed on the pages, in order (a line in columns gives its
    // cells joined by tabs), for checks of what a report prints.
    QStringList renderedFragments();

private:
    Report() = default;
    friend struct ReportLayout;
    struct Impl;
    struct Data;
    struct Placed;
    struct Laid;
    struct Column
    {
        QString field, title;
        double width = 0;   // share of the printable width
        Qt::Alignment align = Qt::AlignLeft;
    };
    void parseHeader(const QByteArray &json);
    void parseBody(const QString &body);
    const Data &data();
    RecordSet readRows(const QString &what, const QString &query, const QString &procedure,
                       const QStringList &bind) const;
    // ownThread: a connection of its own for a thread of its own (nullptr when the
    // session's connection cannot open one, or is inside a transaction).
    std::shared_ptr<Connection> connectionFor(const QString &query, bool ownThread = false) const;
    // What the lines are read with: the statement with its tables named, or the procedure.
    struct LayoutSource
    {
        QString query, procedure;
        QVariantList values;
    };
    LayoutSource rowsSource() const;
    QString expandTables(const QString &query) const;
    QString readFailure(const QString &description) const;
    void readInto(Connection &connection, const LayoutSource &source, RowSink &sink) const;
    std::unique_ptr<Laid> newLayout();
    const std::vector<Placed> &pageItems(int page);

    QString m_path;
    QString m_openedPath;
    QString m_title;
    QString m_ownServer;
    std::shared_ptr<Connection> m_own;
    ConnectionOpener m_openOther;
    bool m_rowsKept = false;
    std::vector<std::unique_ptr<ReportTable>> m_tables;
    std::vector<std::unique_ptr<ReportParameter>> m_parameters;
    QPageLayout m_pageLayout;
    QString m_groupField;
    QStringList m_sums;
    QHash<QString, QString> m_formats;   // lower-case field -> "amount" | "number" | "date" | "trim"
    QString m_fontFamily;
    double m_fontPoints = 9;
    QString m_headingQuery, m_headingProcedure, m_rowsQuery, m_rowsProcedure;
    QStringList m_headingBind, m_rowsBind;
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<Data> m_data;
    std::vector<Column> m_columns;
    std::unique_ptr<Laid> m_laid;
    std::function<void(qint64)> m_lineHook;
};
