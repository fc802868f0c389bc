#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QLabel;

// The sign-in dialog of the current-user component: user code and password.
class frmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);

    QLineEdit *txtUserCode = nullptr;
    QLineEdit *txtPassword = nullptr;
    QLabel *lblMessage = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};

// Asked once when the program creates its sandbox: the sign-in password for the seeded
// users, entered twice.
class frmSandboxPassword : public QDialog
{
    Q_OBJECT
public:
    explicit frmSandboxPassword(QWidget *parent = nullptr);
    QString password() const;

    QLineEdit *txtPassword = nullptr;
    QLineEdit *txtConfirm = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void check();
    QLabel *m_hint = nullptr;
};
