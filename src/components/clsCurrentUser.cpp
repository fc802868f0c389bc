#include "clsCurrentUser.h"

#include "components/frmLogin.h"
#include "platform/db/Connection.h"
#include "platform/db/OdbcBackend.h"
#include "platform/ui/MessageBox.h"
#include "sandbox/SandboxCreator.h"
#include "session/Session.h"
#include "platform/text/IniText.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <sodium.h>

namespace {
clsCurrentUser::LoginPrompt &loginPrompt()
{
    static clsCurrentUser::LoginPrompt p;
    return p;
}
clsCurrentUser::SandboxPasswordPrompt &sandboxPrompt()
{
    static clsCurrentUser::SandboxPasswordPrompt p;
    return p;
}

// Overwrites the bytes of a secret before its buffer is released.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}
void wipe(QString &text)
{
    text.fill(QLatin1Char(' '));
    text.clear();
}
} // namespace

clsCurrentUser::clsCurrentUser() : Component(QStringLiteral("TALVEN_User.clsCurrentUser")) {}

clsCurrentUser::~clsCurrentUser() { wipe(m_serverPassword); }

void clsCurrentUser::setLoginPrompt(LoginPrompt prompt) { loginPrompt() = std::move(prompt); }
void clsCurrentUser::setSandboxPasswordPrompt(SandboxPasswordPrompt prompt) { sandboxPrompt() = std::move(prompt); }

static QWidget *ownerWindow(quintptr handle)
{
    if (handle)
        if (QWidget *w = QWidget::find(WId(handle)))
            return w;
    return session().mainForm.data();
}

QString clsCurrentUser::odbcConnectionString(const QString &driver, const QString &server, const QString &port,
                                             const QString &database, const QString &user, const QString &password)
{
    QString host = server;
    if (!port.isEmpty())
        host += QLatin1Char(',') + port;
    QString text = QStringLiteral("Driver=%1;Server=%2;Database=%3;").arg(OdbcBackend::bracedValue(driver), OdbcBackend::bracedValue(host), OdbcBackend::bracedValue(database));
    if (!user.isEmpty())
        text += QStringLiteral("Uid=%1;Pwd=%2;").arg(OdbcBackend::bracedValue(user), OdbcBackend::bracedValue(password));
    else
        text += QStringLiteral("Trusted_Connection=Yes;");
    return text;
}

bool clsCurrentUser::openConnection()
{
    // A driver may echo what it was given: the password never reaches the message.
    auto failed = [this](QString description) {
        m_connection.reset();
        if (!m_serverPassword.isEmpty())
            description.replace(m_serverPassword, QStringLiteral("****"));
        MessageBox::show(QStringLiteral("The database cannot be opened: ") + description, MessageBox::Critical);
    };
    if (m_connection)
        return true;
    const QString settings = QDir(session().appPath()).filePath(settingsFileName());
    auto setting = [&](const char *key) { return IniText::readValue(settings, QString::fromLatin1(key)); };
    const QString backend = setting("Backend").toLower();
    try {
        if (backend.isEmpty() || backend == QLatin1String("sandbox")) {
            QString folder = setting("SandboxFolder");
            if (folder.isEmpty())
                folder = SandboxCreator::defaultFolder(session().appPath());
            else   // a relative folder is beside the program, wherever it was started from
                folder = QDir(session().appPath()).absoluteFilePath(folder);
            // Only a folder without any of the databases gets a new sandbox: one that lost
            // a file keeps the unit's data and is reported by the opening below.
            if (!SandboxCreator::holdsAny(folder)) {
                QString seed = SandboxCreator::passwordSetting();
                if (seed.isEmpty()) {
                    if (sandboxPrompt()) {
                        seed = sandboxPrompt()();
                    } else {
                        frmSandboxPassword dialog(ownerWindow(hwndParentForm));
                        if (dialog.exec() == QDialog::Accepted)
                            seed = dialog.password();
                    }
                }
                if (seed.isEmpty())
                    return false;
                SandboxCreator::create(folder, seed);
                wipe(seed);
            }
            m_connection = Connection::openSandbox(folder);
            m_serverName = QStringLiteral("sandbox");
            m_database = QStringLiteral("PASSWORD");
            m_userId.clear();
            m_serverPassword.clear();
        } else if (backend == QLatin1String("odbc")) {
            m_serverName = setting("Server");
            m_database = setting("Database");
            if (m_database.isEmpty())
                m_database = QStringLiteral("PASSWORD");
            m_userId = setting("User");
            m_serverPassword = qEnvironmentVariable(passwordVariable().toLatin1().constData());
            QString text = odbcConnectionString(setting("Driver"), m_serverName, setting("Port"), m_database,
                                                m_userId, m_serverPassword);
            m_connection = Connection::openOdbc(text);
            wipe(text);
        } else {
            MessageBox::show(QStringLiteral("The sign-in settings in %1 name an unknown backend \"%2\".")
                                 .arg(settingsFileName(), backend),
                             MessageBox::Critical);
            return false;
        }
    } catch (const DbError &e) {
        failed(e.Description());
        return false;
    } catch (const std::exception &e) {
        failed(QString::fromUtf8(e.what()));
        return false;
    }
    return m_connection != nullptr;
}

void clsCurrentUser::ShowMain()
{
    m_connected = false;
    // The connection (and a sandbox on its first start) is ready before the dialog shows;
    // opening it sends no statement, so a cancelled login sends nothing.
    if (!openConnection())
        return;
    QString message;
    for (;;) {
        QString user, password;
        bool ok = false;
        if (loginPrompt()) {
            ok = loginPrompt()(user, password);
        } else {
            frmLogin dialog(ownerWindow(hwndParentForm));
            dialog.lblMessage->setText(message);
            ok = dialog.exec() == QDialog::Accepted;
            user = dialog.txtUserCode->text();
            password = dialog.txtPassword->text();
            dialog.txtPassword->clear();
        }
        if (!ok)
            return;
        bool good = false;
        try {
            good = logOn(user.trimmed(), password);
        } catch (const DbError &e) {
            wipe(password);
            MessageBox::show(QStringLiteral("The user cannot be checked: ") + e.Description(), MessageBox::Critical);
            return;
        }
        wipe(password);
        if (good)
            return;
        message = QStringLiteral("Wrong user code or password.");
        MessageBox::show(message, MessageBox::Exclamation);
    }
}

bool clsCurrentUser::logOn(const QString &userCode, const QString &password)
{
    m_connected = false;
    if (!m_connection || userCode.isEmpty())
        return false;
    if (sodium_init() < 0)
        throw DbError(DbError::NotOpen, QStringLiteral("The password library cannot start."));
    RecordSet rs = m_connection->execute(
        QStringLiteral("select EmployeeID, LastName, FirstName, MiddleName, Initial, DeptCode, PasswordHash "
                       "from PASSWORD..tbPasswordMain where EmployeeID = ?"),
        {userCode});
    if (rs.RecordCount() < 1)
        return false;
    const QByteArray hash = rs.value(0, QStringLiteral("PasswordHash")).toLatin1();
    QByteArray secret = password.toUtf8();
    const bool match = !hash.isEmpty()
        && crypto_pwhash_str_verify(hash.constData(), secret.constData(), quint64(secret.size())) == 0;
    wipe(secret);
    if (!match)
        return false;
    m_employeeCode = rs.value(0, QStringLiteral("EmployeeID")).trimmed();
    m_initial = rs.value(0, QStringLiteral("Initial")).trimmed();
    const QString first = rs.value(0, QStringLiteral("FirstName")).trimmed();
    const QString last = rs.value(0, QStringLiteral("LastName")).trimmed();
    m_employeeName = (first + QLatin1Char(' ') + last).trimmed();
    m_connected = true;
    return true;
}
