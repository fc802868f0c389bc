#pragma once

#include "components/Component.h"

#include <QString>
#include <memory>

class Connection;

// The current-user component (TALVEN_User.clsCurrentUser): logs the user on, owns the
// session connection and knows who the user is and which credentials reports use.
class clsCurrentUser : public Component
{
    Q_OBJECT
public:
    clsCurrentUser();
    ~clsCurrentUser() override;

    QString PasswordDeptCode;
    quintptr hwndParentForm = 0;

    // Shows the login; returns when it is finished.
    void ShowMain();
    bool Connected() const { return m_connected; }
    std::shared_ptr<Connection> SQLConnection() const { return m_connection; }

    QString Initial() const { return m_initial; }
    QString EmployeeName() const { return m_employeeName; }
    QString EmployeeCode() const { return m_employeeCode; }

    QString ServerName() const { return m_serverName; }
    QString Database() const { return m_database; }
    QString UserId() const { return m_userId; }
    QString serverpassword() const { return m_serverPassword; }

    // For tests and tools: sign in without the dialog (true when the user and password match).
    bool logOn(const QString &userCode, const QString &password);
    // For tests: use this connection as the session connection.
    void setConnection(std::shared_ptr<Connection> connection) { m_connection = std::move(connection); }

protected:
    bool m_connected = false;
    std::shared_ptr<Connection> m_connection;
    QString m_initial, m_employeeName, m_employeeCode;
    QString m_serverName, m_database, m_userId, m_serverPassword;
};
