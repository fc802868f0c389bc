#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// A fully buffered result (a client-side cursor): every row is read when the call
// returns, so the row count is known at once. Cells are kept as UTF-8 text in one
// buffer with an offset per cell, which keeps a large result close to the size of its
// text. Fields are read by position or by name (without regard to letter case); a Null
// reads as the empty text and isNull() tells the two apart.
//
// Besides row-indexed access it offers the record-set cursor the windows are written
// against: EOF(), MoveNext(), MoveFirst() and field(name) on the current row.
class RecordSet;

// Receives a result forward only, one row at a time, as the backend reads it (see
// Connection::stream). The row handed over is row 0 of a set that holds only that row
// and is reused for the next; a sink that throws stops the read.
class RowSink
{
public:
    virtual ~RowSink() = default;
    // The result's columns, before its first row (also when it has none).
    virtual void columns(const RecordSet &result) { (void)result; }
    virtual void row(const RecordSet &current) = 0;
};

class RecordSet
{
public:
    RecordSet();

    // Building (used by the backends).
    void setColumns(const QStringList &names);
    void reserveRows(qsizetype rows);
    void beginRow();
    void appendNull();
    void appendText(const char *utf8, qsizetype length);
    void appendText(const QString &text);
    void endRow();
    void setRowsAffected(qint64 n) { m_rowsAffected = n; }
    // From here on each row goes to the sink as it ends and is not kept.
    void streamTo(RowSink *sink) { m_sink = sink; }
    bool streamed() const { return m_sink != nullptr; }
    // Hands every row held to the sink, one at a time, as a streamed read would.
    void replay(RowSink &sink) const;

    // Shape.
    qsizetype RecordCount() const { return m_rows; }
    qsizetype rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    const QStringList &columnNames() const { return m_columns; }
    QString columnName(int col) const { return m_columns.value(col); }
    int columnIndex(const QString &name) const;   // -1 when absent
    bool hasColumn(const QString &name) const { return columnIndex(name) >= 0; }
    qint64 rowsAffected() const { return m_rowsAffected; }
    bool isEmpty() const { return m_rows == 0; }

    // Cells by row (0-based) and column (0-based). Out of range reads as Null.
    QString value(qsizetype row, int col) const;
    QString value(qsizetype row, const QString &name) const;
    bool isNull(qsizetype row, int col) const;
    bool isNull(qsizetype row, const QString &name) const;
    QByteArrayView utf8(qsizetype row, int col) const;   // no copy; valid while the set lives

    // Cursor on the current row.
    bool Eof() const { return m_cursor >= m_rows; }
    bool BOF() const { return m_cursor < 0 || m_rows == 0; }
    void MoveFirst() { m_cursor = 0; }
    void MoveNext() { if (m_cursor < m_rows) ++m_cursor; }
    void MoveLast() { m_cursor = m_rows > 0 ? m_rows - 1 : 0; }
    qsizetype position() const { return m_cursor; }
    QString field(const QString &name) const { return value(m_cursor, name); }
    QString field(int col) const { return value(m_cursor, col); }
    bool fieldIsNull(const QString &name) const { return isNull(m_cursor, name); }
    // A flag column: Null or empty is false; "0", "false", "n", "no" are false; the rest true.
    bool flag(const QString &name) const { return flagValue(m_cursor, name); }
    bool flagValue(qsizetype row, const QString &name) const;

    // Rough bytes held, for the benchmarks.
    qsizetype memoryUsed() const;

private:
    qsizetype cellIndex(qsizetype row, int col) const;

    QStringList m_columns;
    std::vector<QString> m_lowerColumns;
    QByteArray m_text;                 // all cells' UTF-8 text, one after another
    std::vector<quint32> m_ends;       // end offset of each cell in m_text
    std::vector<quint64> m_nullBits;   // one bit per cell
    qsizetype m_rows = 0;
    qsizetype m_cellsInRow = 0;
    qsizetype m_cursor = 0;
    qint64 m_rowsAffected = -1;
    RowSink *m_sink = nullptr;
};
