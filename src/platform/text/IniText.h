#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Settings files of the program's own format: single-byte text in the desk's code page
// (Windows-1252), one "Key = Value" line per setting, CR LF line ends.
namespace IniText {

// The trimmed value of the first line whose key matches (case-insensitively); the empty
// text when no line carries the key or the file cannot be read.
QString readValue(const QString &path, const QString &key);

// Replaces the whole file with these settings, "key = value" each, in order. The text is
// written to a temporary file beside it, which then takes the old file's place: a write
// that fails part-way leaves the old file whole. A key or value holding a line break
// would add lines of its own and is refused. Throws std::runtime_error with the reason.
void writeValues(const QString &path, const QList<QPair<QString, QString>> &settings);
// The line "key = value" with its CR LF, encoded; std::runtime_error for a line break.
QByteArray line(const QString &key, const QString &value);

// The file's single-byte text (Windows-1252, the code page of the unit's desks) to and
// from Unicode. A character outside the code page is written as "?".
QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);

} // namespace IniText
