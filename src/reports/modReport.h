#pragma once

#include <QString>
#include <QVariantList>

class Report;
class ReportTable;

// The report service: every printed document is opened, logged on, filled and shown here.

// Opens the template at the path into gReport, logs every table on with the current
// user's credentials and gives the parameter fields the values by position (values
// beyond the last field are ignored, fields beyond the last value get none; date and
// date-time fields receive the value as a date). Errors reach the caller.
void OpenReport(const QString &reportPath, const QVariantList &values = {});

// Gives a report the session's connection for its own server's tables and a way to
// reach another server's (OpenReport does this for every report it opens).
void ConnectReport(Report &report);

// Points a table of the open report at another database (the database part of its
// location "database.owner.table" is replaced) and logs it on to that database.
void LogOnReportTable(ReportTable *table, const QString &database);

// Shows gReport in a new modal report viewer with that title; returns when it closes.
void ShowReport(bool showGroupTree, const QString &title, bool directPrint);
