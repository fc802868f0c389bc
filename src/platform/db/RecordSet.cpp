/*
 * Builds a result cell by cell in one UTF-8 buffer and reads it back by row and column. Column
 * names are set first; each row is then beginRow(), one append per cell from left to right, and
 * endRow(). Each append records where its text ends, and a cell is found by its running number,
 * which holds only while every row has as many cells as there are columns.
 */
#include "RecordSet.h"

#include <QStringDecoder>

RecordSet::RecordSet() = default;

// Call this before the first row: another number of columns later would change which cell
// cellIndex() arrives at.
void RecordSet::setColumns(const QStringList &names)
{
    m_columns = names;
    m_lowerColumns.clear();
    m_lowerColumns.reserve(names.size());
    for (const QString &n : names)
        m_lowerColumns.push_back(n.toLower());
}

void RecordSet::reserveRows(qsizetype rows)
{
    // One end offset is kept per cell, so this reserves nothing until the columns are set.
    m_ends.reserve(size_t(rows * m_columns.size()));
}

void RecordSet::beginRow() { m_cellsInRow = 0; }

void RecordSet::appendNull()
{
    // The bit words grow only when a Null arrives, so isNull() takes a cell beyond them as not
    // Null.
    const size_t cell = m_ends.size();
    if (cell / 64 >= m_nullBits.size())
        m_nullBits.resize(cell / 64 + 1, 0);
    m_nullBits[cell / 64] |= (quint64(1) << (cell % 64));
    m_ends.push_back(quint32(m_text.size()));
    ++m_cellsInRow;
}

void RecordSet::appendText(const char *utf8, qsizetype length)
{
    if (length > 0)
        m_text.append(utf8, length);
    m_ends.push_back(quint32(m_text.size()));
    ++m_cellsInRow;
}

void RecordSet::appendText(const QString &text)
{
    const QByteArray u = text.toUtf8();
    appendText(u.constData(), u.size());
}

void RecordSet::endRow()
{
    // A short row is filled up with Nulls, or the next row would begin at the wrong cell.
    while (m_cellsInRow < m_columns.size())
        appendNull();
    ++m_rows;
}

int RecordSet::columnIndex(const QString &name) const
{
    // Compared without making a lower-case copy: a field is read by name in every row.
    for (size_t i = 0; i < m_lowerColumns.size(); ++i)
        if (m_lowerColumns[i].size() == name.size() && m_lowerColumns[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

qsizetype RecordSet::cellIndex(qsizetype row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_columns.size())
        return -1;
    return row * m_columns.size() + col;
}

QByteArrayView RecordSet::utf8(qsizetype row, int col) const
{
    const qsizetype cell = cellIndex(row, col);
    if (cell < 0)
        return {};
    // A cell begins where the one before it ends: for "ab", Null, "c" the ends are 2, 2, 3, so the
    // third cell runs from 2 to 3.
    const quint32 begin = cell == 0 ? 0 : m_ends[size_t(cell - 1)];
    const quint32 end = m_ends[size_t(cell)];
    return QByteArrayView(m_text.constData() + begin, qsizetype(end - begin));
}

QString RecordSet::value(qsizetype row, int col) const
{
    const QByteArrayView v = utf8(row, col);
    // An empty cell stays the empty text, which binds as such; only a Null reads null.
    if (v.isEmpty())
        return isNull(row, col) ? QString() : QString(QLatin1String(""));
    // QString::fromUtf8 drops a leading byte-order mark; a stored text keeps it.
    if (v.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decode(v);
    }
    return QString::fromUtf8(v);
}

QString RecordSet::value(qsizetype row, const QString &name) const
{
    return value(row, columnIndex(name));
}

bool RecordSet::isNull(qsizetype row, int col) const
{
    const qsizetype cell = cellIndex(row, col);
    if (cell < 0)
        return true;
    const size_t word = size_t(cell) / 64;
    return word < m_nullBits.size() && (m_nullBits[word] >> (size_t(cell) % 64)) & 1;
}

bool RecordSet::isNull(qsizetype row, const QString &name) const
{
    return isNull(row, columnIndex(name));
}

bool RecordSet::flagValue(qsizetype row, const QString &name) const
{
    // A column that does not exist gives the empty text here and so reads as false.
    const QString v = value(row, name).trimmed().toLower();
    if (v.isEmpty() || v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("n")
        || v == QLatin1String("no") || v == QLatin1String("0.0"))
        return false;
    return true;
}

qsizetype RecordSet::memoryUsed() const
{
    return qsizetype(sizeof(*this)) + m_text.capacity() + qsizetype(m_ends.capacity() * sizeof(quint32))
        + qsizetype(m_nullBits.capacity() * sizeof(quint64));
}
