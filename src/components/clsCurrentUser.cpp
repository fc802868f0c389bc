/*
 * Signs a user on: opens the database the settings name, asks for code and password until they
 * match or the user gives up, and keeps the employee's names. ShowMain drives this through
 * openConnection and then logOn, and leaves the outcome in m_connected and m_failed. The settings
 * file chooses between a local sandbox and an ODBC server; for ODBC, odbcSettings reads and checks
 * the values and odbcConnectionString turns them into driver text. The server password is kept in
 * the object until it is destroyed.
 */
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
#include <QRegularExpression>
#include <sodium.h>

namespace {
// Shared by all instances, like the sandbox prompt below; an empty function means that the real
// dialog is shown.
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
    // sodium_memzero is used because a compiler may drop an ordinary memset on a buffer that is
    // about to be freed.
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

// QWidget::find knows only windows of this process, so a handle from elsewhere, like a handle of
// 0, falls back to the main form.
static QWidget *ownerWindow(quintptr handle)
{
    if (handle)
        if (QWidget *w = QWidget::find(WId(handle)))
            return w;
    return session().mainForm.data();
}

// The driver may be given by its registered name or as the path of its library, hence the two
// tests.
bool clsCurrentUser::isFreeTds(const QString &driver)
{
    return driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive) || driver.contains(QLatin1String("libtdsodbc"));
}

namespace {
// One of the allowed words of a setting, in its canonical spelling; empty stays empty.
QString allowedWord(const QString &key, const QString &value, const QStringList &allowed)
{
    // Returns the listed spelling and not the typed one, "yes" giving "Yes", because the callers
    // compare the result with exact words. An unlisted word throws.
    if (value.isEmpty())
        return value;
    for (const QString &word : allowed)
        if (word.compare(value, Qt::CaseInsensitive) == 0)
            return word;
    throw DbError(DbError::BadValue, QStringLiteral("The sign-in setting %1 = \"%2\" is not one of: %3.")
                                         .arg(key, value, allowed.join(QStringLiteral(", "))));
}
} // namespace

// The port, certificate host and encryption words are checked before any text is built. The two
// driver families then part ways on quoting, on where the port goes and on encryption keywords;
// the rest is common.
QString clsCurrentUser::odbcConnectionString(const OdbcSettings &s)
{
    const bool freeTds = isFreeTds(s.driver);
    // FreeTDS ends a braced value at its first "}" and does not undo a doubled one.
    auto value = [&](const QString &key, const QString &v) -> QString {
        // For FreeTDS "a}b" goes out unbraced just as it is. "a}b;c" is refused, because without
        // braces the semicolon would end the value and the rest would be read as another keyword.
        if (!freeTds || !v.contains(QLatin1Char('}')))
            return OdbcBackend::bracedValue(v);
        if (v.contains(QLatin1Char(';')) || v.startsWith(QLatin1Char('{')) || v != v.trimmed())
            throw DbError(DbError::BadValue,
                          QStringLiteral("The sign-in %1 holds both \"}\" and \";\" (or starts with \"{\" or a space), "
                                         "which the FreeTDS driver cannot be given; choose another one.")
                              .arg(key));
        return v;
    };
    // For FreeTDS the port is written into the text without braces, so nothing but one to five
    // digits may pass.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!s.port.isEmpty() && !digits.match(s.port).hasMatch())
        throw DbError(DbError::BadValue, QStringLiteral("The sign-in setting Port = \"%1\" is not a port number.").arg(s.port));
    // A star is allowed because a certificate may be issued to a wildcard name. The first
    // character cannot be a dot or a hyphen.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9*][A-Za-z0-9.*-]*$"));
    if (!s.hostNameInCertificate.isEmpty() && !hostName.match(s.hostNameInCertificate).hasMatch())
        throw DbError(DbError::BadValue, QStringLiteral("The sign-in setting HostNameInCertificate = \"%1\" is not a host name.")
                                             .arg(s.hostNameInCertificate));
    const QString encrypt = allowedWord(QStringLiteral("Encrypt"), s.encrypt,
                                        {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Mandatory"),
                                         QStringLiteral("Optional"), QStringLiteral("Strict")});
    // Checked for FreeTDS as well, though only the other drivers are given it, so a misspelt word
    // is reported whichever driver is set.
    const QString trust = allowedWord(QStringLiteral("TrustServerCertificate"), s.trustServerCertificate,
                                      {QStringLiteral("Yes"), QStringLiteral("No")});

    QString text = QStringLiteral("Driver=%1;").arg(value(QStringLiteral("driver"), s.driver));
    if (freeTds) {
        text += QStringLiteral("Server=%1;").arg(value(QStringLiteral("server"), s.server));
        if (!s.port.isEmpty())
            text += QStringLiteral("Port=%1;").arg(s.port);
    } else {
        // Here the port is part of the server value, after a comma: "dbhost" and "1433" become
        // "dbhost,1433", put in braces as one value.
        text += QStringLiteral("Server=%1;").arg(OdbcBackend::bracedValue(s.port.isEmpty() ? s.server : s.server + QLatin1Char(',') + s.port));
    }
    text += QStringLiteral("Database=%1;").arg(value(QStringLiteral("database"), s.database));
    // An empty user asks for the operating system's own sign-in, and any password in the settings
    // struct is then left out.
    if (!s.user.isEmpty())
        text += QStringLiteral("Uid=%1;Pwd=%2;").arg(value(QStringLiteral("user"), s.user), value(QStringLiteral("password"), s.password));
    else
        text += QStringLiteral("Trusted_Connection=Yes;");
    if (freeTds) {
        // Text travels as UTF-8 whatever the machine's locale; without it a "Ñ" is lost.
        text += QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;");
        // FreeTDS knows no certificate options of its own: Encrypt says whether it must
        // encrypt; it checks a certificate only against a CA file named in freetds.conf.
        if (encrypt == QLatin1String("Yes") || encrypt == QLatin1String("Mandatory") || encrypt == QLatin1String("Strict"))
            text += QStringLiteral("Encryption=require;");
        else if (!encrypt.isEmpty())
            text += QStringLiteral("Encryption=request;");
    } else {
        // Options that are not set are not written, which leaves the driver's own default in
        // force.
        if (!encrypt.isEmpty())
            text += QStringLiteral("Encrypt=%1;").arg(encrypt);
        if (!trust.isEmpty())
            text += QStringLiteral("TrustServerCertificate=%1;").arg(trust);
        if (!s.hostNameInCertificate.isEmpty())
            text += QStringLiteral("HostNameInCertificate=%1;").arg(OdbcBackend::bracedValue(s.hostNameInCertificate));
    }
    // The server's administrator sees which program holds a session.
    text += QStringLiteral("APP={TALVEN KEL};Language=us_english;");
    return text;
}

// The encryption and certificate options stay empty here, so none of them appears in the text.
QString clsCurrentUser::odbcConnectionString(const QString &driver, const QString &server, const QString &port,
                                             const QString &database, const QString &user, const QString &password)
{
    OdbcSettings s;
    s.driver = driver;
    s.server = server;
    s.port = port;
    s.database = database;
    s.user = user;
    s.password = password;
    return odbcConnectionString(s);
}

// The file is looked up beside the program, not in the current directory, and read anew on each
// call.
QString clsCurrentUser::setting(const QString &key) const
{
    return IniText::readValue(QDir(session().appPath()).filePath(settingsFileName()), key);
}

// Holds everything but the password, which the callers add themselves. Only the database has a
// default; the other texts stay empty when the file lacks them.
clsCurrentUser::OdbcSettings clsCurrentUser::odbcSettings() const
{
    OdbcSettings s;
    s.driver = setting(QStringLiteral("Driver"));
    s.server = setting(QStringLiteral("Server"));
    s.port = setting(QStringLiteral("Port"));
    s.database = setting(QStringLiteral("Database"));
    if (s.database.isEmpty())
        s.database = QStringLiteral("PASSWORD");
    s.user = setting(QStringLiteral("User"));
    s.encrypt = setting(QStringLiteral("Encrypt"));
    s.trustServerCertificate = setting(QStringLiteral("TrustServerCertificate"));
    s.hostNameInCertificate = setting(QStringLiteral("HostNameInCertificate"));
    const QString timeout = setting(QStringLiteral("LoginTimeout"));
    if (!timeout.isEmpty()) {
        bool ok = false;
        const int seconds = timeout.toInt(&ok);
        // "30" passes, while "0", "601" and "abc" throw. An absent setting never gets here and
        // keeps the default of the struct.
        if (!ok || seconds < 1 || seconds > 600)
            throw DbError(DbError::BadValue,
                          QStringLiteral("The sign-in setting LoginTimeout = \"%1\" is not a number of seconds (1 to 600).").arg(timeout));
        s.loginTimeout = seconds;
    }
    return s;
}

// Opens a further connection for the caller and does not touch m_connection. Driver, port,
// encryption and timeout still come from the settings file; only the four arguments replace its
// values.
std::shared_ptr<Connection> clsCurrentUser::openConnectionTo(const QString &server, const QString &database,
                                                             const QString &user, const QString &password) const
{
    const QString backend = setting(QStringLiteral("Backend")).toLower();
    // An absent setting is refused here too, since openConnection takes it to mean the sandbox.
    if (backend != QLatin1String("odbc"))
        throw DbError(DbError::Connect,
                      QStringLiteral("The database server %1 cannot be reached: this desk works on the sandbox.").arg(server));
    OdbcSettings s = odbcSettings();
    s.server = server;
    s.database = database;
    s.user = user;
    s.password = password;
    QString text = odbcConnectionString(s);
    auto connection = Connection::openOdbc(text, s.loginTimeout);
    text.fill(QLatin1Char(' '));
    return connection;
}

// Does nothing when a connection is already open, so a repeated sign-on reuses it. False with
// m_failed still unset means that the user gave no sandbox password; in the other failing cases a
// message is shown and m_failed is set.
bool clsCurrentUser::openConnection()
{
    // A driver may echo what it was given: the password never reaches the message.
    auto failed = [this](QString description) {
        m_connection.reset();
        m_failed = true;
        // The test is needed: replacing an empty text would put the stars between all the
        // characters of the message.
        if (!m_serverPassword.isEmpty())
            description.replace(m_serverPassword, QStringLiteral("****"));
        MessageBox::show(QStringLiteral("The database cannot be opened: ") + description, MessageBox::Critical);
    };
    if (m_connection)
        return true;
    const QString backend = setting(QStringLiteral("Backend")).toLower();
    try {
        if (backend.isEmpty() || backend == QLatin1String("sandbox")) {
            QString folder = setting(QStringLiteral("SandboxFolder"));
            if (folder.isEmpty())
                folder = SandboxCreator::defaultFolder(session().appPath());
            else   // a relative folder is beside the program, wherever it was started from
                folder = QDir(session().appPath()).absoluteFilePath(folder);
            // Only a folder without any of the databases gets a new sandbox: one that lost
            // a file keeps the unit's data and is reported by the opening below.
            if (!SandboxCreator::holdsAny(folder)) {
                // The password for the new sandbox's users comes from the setting if there is one,
                // then from the test prompt, and only then from the dialog.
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
                // Giving up here is not a failure: no message is shown and no sandbox folder is
                // filled.
                if (seed.isEmpty())
                    return false;
                SandboxCreator::create(folder, seed);
                wipe(seed);
            }
            m_connection = Connection::openSandbox(folder);
            m_serverName = QStringLiteral("sandbox");
            m_database = QStringLiteral("PASSWORD");
            // The sandbox has no server account, so these are emptied rather than left with values
            // of another backend.
            m_userId.clear();
            m_serverPassword.clear();
        } else if (backend == QLatin1String("odbc")) {
            OdbcSettings s = odbcSettings();
            m_serverName = s.server;
            m_database = s.database;
            m_userId = s.user;
            // The password is read from the environment, not from the settings file. It is stored
            // before the connection is opened because the failure handler needs it to mask the
            // driver's message.
            m_serverPassword = qEnvironmentVariable(passwordVariable().toLatin1().constData());
            s.password = m_serverPassword;
            QString text = odbcConnectionString(s);
            wipe(s.password);
            m_connection = Connection::openOdbc(text, s.loginTimeout);
            wipe(text);
        } else {
            MessageBox::show(QStringLiteral("The sign-in settings in %1 name an unknown backend \"%2\".")
                                 .arg(settingsFileName(), backend),
                             MessageBox::Critical);
            m_failed = true;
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

// The caller reads the result from two flags: m_connected after a good sign-on, m_failed after a
// database error, and neither when the user cancels. A wrong password only starts another round.
void clsCurrentUser::ShowMain()
{
    m_connected = false;
    m_failed = false;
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
            // Empty in the first round; afterwards it repeats why the last attempt was turned
            // down.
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
            // Blanks around the user code are ignored, but the password is passed exactly as
            // typed, since blanks may belong to it.
            good = logOn(user.trimmed(), password);
        } catch (const DbError &e) {
            wipe(password);
            MessageBox::show(QStringLiteral("The user cannot be checked: ") + e.Description(), MessageBox::Critical);
            m_failed = true;
            return;
        }
        wipe(password);
        if (good)
            return;
        // One text for an unknown code and for a wrong password, so it does not give away which
        // codes exist.
        message = QStringLiteral("Wrong user code or password.");
        MessageBox::show(message, MessageBox::Exclamation);
    }
}

// Checks the password here against the stored hash; the query carries only the user code.
// m_connected is dropped first, so a failed attempt also ends an earlier sign-on.
bool clsCurrentUser::logOn(const QString &userCode, const QString &password)
{
    m_connected = false;
    if (!m_connection || userCode.isEmpty())
        return false;
    // libsodium returns 1 when it is already started, so calling this at each attempt is fine;
    // only a negative result is an error.
    if (sodium_init() < 0)
        throw DbError(DbError::NotOpen, QStringLiteral("The password library cannot start."));
    RecordSet rs = m_connection->execute(
        QStringLiteral("select EmployeeID, LastName, FirstName, MiddleName, Initial, DeptCode, PasswordHash "
                       "from PASSWORD..tbPasswordMain where EmployeeID = ?"),
        {userCode});
    if (rs.RecordCount() < 1)
        return false;
    // The stored hash is plain ASCII text that carries its own salt and cost settings, so Latin-1
    // keeps it intact and the check needs no other column.
    const QByteArray hash = rs.value(0, QStringLiteral("PasswordHash")).toLatin1();
    QByteArray secret = password.toUtf8();
    // A user without a stored hash can never sign on, not even with an empty password.
    const bool match = !hash.isEmpty()
        && crypto_pwhash_str_verify(hash.constData(), secret.constData(), quint64(secret.size())) == 0;
    // Done before the result is looked at, so the copy is overwritten after a mismatch as well.
    wipe(secret);
    if (!match)
        return false;
    // Taken from the row and not from what was typed, so the code has the database's spelling even
    // where the comparison there ignores case.
    m_employeeCode = rs.value(0, QStringLiteral("EmployeeID")).trimmed();
    m_initial = rs.value(0, QStringLiteral("Initial")).trimmed();
    const QString first = rs.value(0, QStringLiteral("FirstName")).trimmed();
    const QString last = rs.value(0, QStringLiteral("LastName")).trimmed();
    // The outer trim removes the joining blank when either name is empty.
    m_employeeName = (first + QLatin1Char(' ') + last).trimmed();
    m_connected = true;
    return true;
}
