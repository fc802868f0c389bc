#pragma once

#include "components/Component.h"

#include <QString>
#include <functional>
#include <memory>

class Connection;

// The current-user component (TALVEN_User.clsCurrentUser): logs the user on, owns the
// session connection and knows who the user is and which credentials reports use.
//
// Its connection settings live in its own file beside the program, talven_user.ini:
//   Backend = sandbox | odbc            (sandbox when missing)
//   SandboxFolder = <folder>            (<program folder>/sandbox when missing; a relative
//                                        folder is taken below the program folder)
//   Driver, Server, Port, Database, User   (ODBC only)
//   Encrypt, TrustServerCertificate, HostNameInCertificate   (ODBC only, optional)
//   LoginTimeout = <seconds>            (ODBC only, 15 when missing)
// The database password is never kept in a file: it comes from the environment variable
// TALVENKEL_DB_PASSWORD.
class clsCurrentUser : public Component
{
    Q_OBJECT
public:
    clsCurrentUser();
    ~clsCurrentUser() override;

    QString PasswordDeptCode;
    quintptr hwndParentForm = 0;

    // Shows the login; returns when it is finished (Connected tells how).
    void ShowMain();
    bool Connected() const { return m_connected; }
    // After ShowMain without a connection: true when the sign-in could not run (the
    // database could not be opened, or the user could not be checked; already shown to
    // the user), false when the user cancelled.
    bool SignInFailed() const { return m_failed; }
    std::shared_ptr<Connection> SQLConnection() const { return m_connection; }

    QString Initial() const { return m_initial; }
    QString EmployeeName() const { return m_employeeName; }
    QString EmployeeCode() const { return m_employeeCode; }

    QString ServerName() const { return m_serverName; }
    QString Database() const { return m_database; }
    QString UserId() const { return m_userId; }
    QString serverpassword() const { return m_serverPassword; }

    // Signs in without the dialog: true when the user exists and the password matches its
    // stored hash. Needs the connection.
    bool logOn(const QString &userCode, const QString &password);
    // Uses this connection as the session connection (skips the settings file).
    void setConnection(std::shared_ptr<Connection> connection) { m_connection = std::move(connection); }

    // Opens the session connection from the settings file (creating a missing sandbox
    // first). False after a failure that was shown to the user.
    bool openConnection();

    // Test seams replacing the dialogs. The login prompt fills the user code and password
    // and returns false for Cancel; the sandbox prompt returns the chosen password (empty:
    // cancelled).
    using LoginPrompt = std::function<bool(QString &userCode, QString &password)>;
    using SandboxPasswordPrompt = std::function<QString()>;
    static void setLoginPrompt(LoginPrompt prompt);
    static void setSandboxPasswordPrompt(SandboxPasswordPrompt prompt);

    // The ODBC settings of a connection to SQL Server.
    struct OdbcSettings {
        QString driver, server, port, database, user, password;
        QString encrypt, trustServerCertificate, hostNameInCertificate;
        int loginTimeout = 15;
    };
    // The ODBC connection string of these settings; every value braced so that none can
    // add or change an attribute (with FreeTDS, which reads a brace as the end of a
    // braced value, a value holding "}" goes unbraced when it can, and is refused when it
    // also holds ";"). Without a user, the server's own sign-in is trusted (Kerberos on
    // this system). FreeTDS always gets TDS 7.4 and the UTF-8 client character set. The
    // server sees the program's name and US English. DbError(BadValue) for a setting
    // that is not one of its allowed values.
    static QString odbcConnectionString(const OdbcSettings &settings);
    static QString odbcConnectionString(const QString &driver, const QString &server, const QString &port,
                                        const QString &database, const QString &user, const QString &password);
    static bool isFreeTds(const QString &driver);

    // A connection to another server or database (a report's table on another server)
    // with this session's own driver settings: driver, port, encryption, login time-out,
    // character set and program name. Throws DbError when it cannot be opened (always on
    // the sandbox, which has no other server).
    std::shared_ptr<Connection> openConnectionTo(const QString &server, const QString &database, const QString &user,
                                                 const QString &password) const;
    // The ODBC settings of the settings file (without the password).
    OdbcSettings odbcSettings() const;

    static QString settingsFileName() { return QStringLiteral("talven_user.ini"); }
    static QString passwordVariable() { return QStringLiteral("TALVENKEL_DB_PASSWORD"); }

protected:
    QString setting(const QString &key) const;

    bool m_connected = false;
    bool m_failed = false;
    std::shared_ptr<Connection> m_connection;
    QString m_initial, m_employeeName, m_employeeCode;
    QString m_serverName, m_database, m_userId, m_serverPassword;
};
