#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The value rules used everywhere on the desk.
namespace ValueRules {
// The number a text begins with, leading blanks ignored ("12 pcs" -> 12, "abc" -> 0).
double numericPrefix(const QString &text);
// True when the whole text (blanks at the ends allowed) reads as a number.
bool isNumeric(const QString &text);
// True when the text reads as a date: "mm/dd/yyyy", "m/d/yyyy", "yyyy-mm-dd", with an
// optional time after it.
bool isDate(const QString &text);
// The date a text holds (the forms of isDate); invalid when it holds none.
QDate toDate(const QString &text);
QDateTime toDateTime(const QString &text);

QString formatDate(const QDate &date);              // "mm/dd/yyyy"
QString formatDateTime(const QDateTime &dateTime);  // "MM/DD/YYYY hh:mm:ss AM/PM"
QString formatTime(const QTime &time);              // "hh:mm:ss AM/PM"
// A date text from the database, written "mm/dd/yyyy"; the text unchanged when it holds no date.
QString formatDateText(const QString &text);
QString trimEnd(const QString &text);               // trailing blanks removed, leading kept
} // namespace ValueRules
