/*
 * Opens report templates, logs their tables on, fills their parameters and shows them. The
 * session's gReport links the steps: OpenReport stores the report there and ShowReport's viewer
 * takes it from there, so a report must be opened before it is shown. Credentials are read from
 * the current user at each call and not kept.
 */
#include "modReport.h"

#include "components/clsCurrentUser.h"
#include "frmReportviewer.h"
#include "platform/db/Connection.h"
#include "platform/report/Report.h"
#include "session/Session.h"

#include <memory>

namespace {
struct Credentials
{
    QString server, database, user, password;
};

// Without a signed-in user all four fields stay empty; the connection callback in ConnectReport is
// what raises an error in that case.
Credentials currentCredentials()
{
    Credentials c;
    if (const auto &user = session().gCurrentUser) {
        c.server = user->ServerName();
        c.database = user->Database();
        c.user = user->UserId();
        c.password = user->serverpassword();
    }
    return c;
}
} // namespace

void ConnectReport(Report &report)
{
    const Credentials c = currentCredentials();
    report.setConnections(c.server, session().gConnection,
                          [](const QString &server, const QString &database, const QString &user, const QString &password) {
                              // With the session's own driver settings: this machine's driver,
                              // port, encryption and time-outs, not a driver name of another system.
                              if (!session().gCurrentUser)
                                  throw DbError(DbError::NotOpen, QStringLiteral("There is no database connection."));
                              return session().gCurrentUser->openConnectionTo(server, database, user, password);
                          });
}

void OpenReport(const QString &reportPath, const QVariantList &values)
{
    const qsizetype n = values.size();
    session().gReport = Report::open(reportPath);
    Report &report = *session().gReport;
    ConnectReport(report);

    const Credentials c = currentCredentials();
    for (const auto &table : report.Tables())
        table->SetLogOnInfo(c.server, c.database, c.user, c.password);

    if (n == 0)
        return;
    // Stops at the shorter of the two lists: with five values and four parameters the fifth value
    // is dropped, and with two values the last two parameters get none.
    for (int i = 0; i < report.parameterCount(); ++i) {
        if (i >= n)
            break;
        report.parameter(i)->AddCurrentValue(values.at(i));
    }
}

void LogOnReportTable(ReportTable *table, const QString &database)
{
    if (!table)
        return;
    // "Clinical_Area.dbo.tbX" -> "<database>.dbo.tbX"; a location without any "." is a
    // bare table name, which keeps its name behind the database and the default owner.
    const QString location = table->Location();
    const qsizetype dot = location.indexOf(QLatin1Char('.'));
    table->setLocation(dot >= 0 ? database + location.mid(dot) : database + QStringLiteral("..") + location);

    const Credentials c = currentCredentials();
    table->SetLogOnInfo(c.server, database, c.user, c.password);
}

void ShowReport(bool showGroupTree, const QString &title, bool directPrint)
{
    // The settings must be in place before runModal, which reads them while loading. The
    // unique_ptr destroys the viewer also when runModal throws.
    auto viewer = std::make_unique<frmReportviewer>();
    viewer->ShowGroupTree = showGroupTree;
    viewer->setWindowTitle(title);
    viewer->DirectPrint = directPrint;
    viewer->runModal();
}
