#pragma once

#include <QString>

// The program's configuration file (talvenkel.ini beside the program): single-byte text,
// one "Key = Value" line per setting, CR LF line ends. Each call opens and closes the file.

// The configuration file's path for a program folder ("\talvenkel.ini" appended, then
// written with this platform's separators).
QString iniPathFor(const QString &programFolder);

// True when the file at gIniPath exists; otherwise creates it empty and returns false.
// Throws std::runtime_error when it cannot be created.
bool CheckIniFile();
// Creates the file at gIniPath empty, replacing any existing file. Throws
// std::runtime_error with the reason when the file cannot be written.
void CreateIniFile();
// The trimmed value of the first line whose key matches (case-insensitively); the empty
// text when no line carries the key or the file cannot be read.
QString ReadIniValue(const QString &key);
// Appends "key = value" to the existing file. Throws std::runtime_error on failure, and
// for a key or value holding a line break (which would add lines of its own).
void WriteIniValue(const QString &key, const QString &value);

// The same reading rule for any settings file of this format.
QString readIniValueFrom(const QString &path, const QString &key);
