#pragma once

#include <QString>

// Settings files of the program's own format: single-byte text in the desk's code page,
// one "Key = Value" line per setting, CR LF line ends.
namespace IniText {

// The trimmed value of the first line whose key matches (case-insensitively); the empty
// text when no line carries the key or the file cannot be read.
QString readValue(const QString &path, const QString &key);

// The file's single-byte text to and from Unicode.
QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);

} // namespace IniText
