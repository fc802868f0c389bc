/*
 * Drives the start-up routine Main() and the main window as a user would, and checks what the
 * session and the screen then hold. A start-up test prepares a program folder with its settings,
 * queues sign-in answers in Logins, records message boxes with MessageBoxHook, calls Main(false),
 * and reads the exit status and session(). The window tests build a frmMain directly and work its
 * menu, toolbar and keys. Answers, settings and factories must be in place before Main() runs,
 * because it asks for them on the way. session() and the component registry outlive a single test,
 * so cleanup() resets them in between.
 */
#include "ShellFixture.h"

#include "components/OtherComponents.h"
#include "components/clsDrug.h"
#include "components/clsPatientSearch.h"
#include "platform/db/Connection.h"
#include "shell/frmSetup.h"
#include "session/UnsavedWork.h"
#include "shell/modMain.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

using namespace ShellFixture;

namespace {
// Runs the start-up with the current-user component on a given connection, so that a
// test sees every statement sent.
struct ObservedStart
{
    // Entry i of values holds the bound values of entry i of statements, since the observer
    // appends to both in the same call. A check for text that must not travel to the database
    // therefore has to look through both lists.
    QStringList statements;
    QList<QVariantList> values;
    std::shared_ptr<Connection> connection;
    // Must be constructed before Main() is called: the factory registered here replaces the normal
    // one, and Main() then receives a user component that already has the observed connection
    // instead of opening one from the settings.
    explicit ObservedStart(const TestSandbox &sb)
    {
        connection = sb.connect();
        connection->setObserver([this](const QString &s, const QVariantList &v) {
            statements << s;
            values << v;
        });
        // The factory captures this local copy, so it shares ownership of the connection and does
        // not reach it through the members of this object.
        auto c = connection;
        ComponentRegistry::registerFactory(QStringLiteral("TALVEN_User.clsCurrentUser"), [c] {
            auto user = std::make_shared<clsCurrentUser>();
            user->setConnection(c);
            return user;
        });
    }
    ~ObservedStart()
    {
        // The registry is common to the whole test program. Without a plain factory put back here,
        // later tests would sign in over this test's connection and not over the one their own
        // settings describe.
        ComponentRegistry::registerFactory(QStringLiteral("TALVEN_User.clsCurrentUser"),
                                           [] { return std::make_shared<clsCurrentUser>(); });
    }
};
} // namespace

// A window holding lines the user has not saved.
class UnsavedWindow : public QWidget, public UnsavedWork
{
    Q_OBJECT
public:
    // Set by the test before it triggers the exit; while it is true, the window reports unsaved
    // work and the exit has to ask first.
    bool unsaved = true;
    bool hasUnsavedWork() const override { return unsaved; }
};

// Qt Test runs each private slot as a test. A slot with a partner named with _data runs once for
// each row of that table, and QFETCH finds a column by its name, so a renamed column has to be
// renamed in both slots.
class tst_shell_main : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test and after each data row, also when a check has failed and
    // the test returned early. The main window is closed first, while the session it works with is
    // still filled; the planned component failures and the session values go afterwards.
    void cleanup()
    {
        closeMain();
        ComponentRegistry::clearFailures();
        session().reset();
    }

    // Giving up the sign-in ends the program quietly: the dialog is asked for once, no statement
    // reaches the database, no message appears, and neither the main window nor the session's
    // connection is set.
    void loginCancelled()
    {
        TestSandbox sb;
        prepare(sb);
        ObservedStart observed(sb);
        Logins logins;
        // An empty user code with an empty password is how the scripted dialog reports that the
        // user cancelled.
        logins.answers.append({QString(), QString()});
        MessageBoxHook hook;
        QCOMPARE(Main(false), 0);   // a cancelled sign-in is no failure
        QCOMPARE(logins.asked, 1);
        QVERIFY(observed.statements.isEmpty());
        QCOMPARE(hook.count(), 0);
        QVERIFY(!session().gCurrentUser->Connected());
        QVERIFY(session().mainForm.isNull());
        QVERIFY(!session().gConnection);
    }

    // A wrong password says so and asks again; the right one signs in and the session is
    // set up. The password never travels in a statement.
    void wrongThenRightPassword()
    {
        // Three answers are queued: a known code with a wrong password, an unknown code with the
        // right password, and the good pair. The first two must give the same message, so the text
        // does not tell which half was wrong.
        TestSandbox sb;
        prepare(sb);
        ObservedStart observed(sb);
        Logins logins;
        logins.answers.append({QStringLiteral("1001"), QStringLiteral("not-it")});
        logins.answers.append({QStringLiteral("9999"), TestSandbox::password()});
        logins.good();
        MessageBoxHook hook;
        QCOMPARE(Main(false), 0);
        QCOMPARE(logins.asked, 3);
        QCOMPARE(hook.texts(), QStringList(2, QStringLiteral("Wrong user code or password.")));
        clsCurrentUser *user = session().gCurrentUser.get();
        QVERIFY(user->Connected());
        QCOMPARE(user->EmployeeCode(), QStringLiteral("1001"));
        QCOMPARE(user->Initial(), QStringLiteral("MLS"));
        QCOMPARE(user->EmployeeName(), QStringLiteral("MARIA SANTOS"));
        QCOMPARE(user->PasswordDeptCode, QStringLiteral("HC"));
        // Passwords are looked for in the bound values as well as in the statement text, because a
        // parameter would carry one just as surely. The real password may not even be part of a
        // longer value; the wrong one is compared as a whole value here and as a part of the text
        // below.
        for (const QVariantList &v : observed.values)
            for (const QVariant &x : v)
                QVERIFY(!x.toString().contains(TestSandbox::password()) && x.toString() != QLatin1String("not-it"));
        for (const QString &s : observed.statements)
            QVERIFY(!s.contains(TestSandbox::password()) && !s.contains(QLatin1String("not-it")));

        frmMain *m = qobject_cast<frmMain *>(session().mainForm.data());
        QVERIFY(m && m->isVisible());
        QCOMPARE(m->windowTitle(), QStringLiteral("TALVEN HEMODIALYSIS ver.5.5.2"));
        QVERIFY(!m->mnuMLedger->isEnabled());
        // The session takes over the very connection the user signed in on. The code search and
        // the patient search must hold that same object, while the drug components are compared
        // only by their connection string.
        QCOMPARE(session().gConnection, user->SQLConnection());
        QCOMPARE(session().gConnection->DefaultDatabase(), QStringLiteral("PASSWORD"));
        QCOMPARE(session().gConnection->CommandTimeout(), 120);
        // The two dots are the Transact-SQL form database..table with the owner left out, so the
        // table is found although the connection's default database is PASSWORD.
        QVERIFY(observed.statements.contains(QStringLiteral("select * from PATIENT_DATA..tbhospitalInfo")));
        QVERIFY(!session().gHospitalName.isEmpty());
        clsCodeSearch *codes = session().gCodeSearch.get();
        QVERIFY(codes->SearchMode);
        QCOMPARE(codes->Connection, session().gConnection);
        QCOMPARE(session().gPatientSearch->connection(), session().gConnection);
        QCOMPARE(session().gDrug->connectionString(), session().gConnection->ConnectionString());
        QCOMPARE(session().gDrugList->connectionString(), session().gConnection->ConnectionString());
        QVERIFY(session().gNurseRequest && session().gNurseResults && session().gNurseConfinementResults
                && session().gNurseConfinement);
        QCOMPARE(m->sbPanel1->text(), QStringLiteral("Status"));
        QVERIFY(!m->sbPanel2->text().isEmpty() && !m->sbPanel3->text().isEmpty());
    }

    void hospitalRow_data()
    {
        // The Bygeneric column decides both the session flag and which drug list class is created:
        // 1 gives the generic list, 0 gives the plain one. NULL counts as 0, and a NULL company or
        // address arrives as an empty string, so an incomplete row does not stop the start-up.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("byGeneric");
        QTest::addColumn<QString>("drugList");
        QTest::newRow("nulls") << "update PATIENT_DATA..tbhospitalInfo set company = NULL, Address1 = NULL, Bygeneric = NULL"
                               << "" << "" << false << "Ravick.clsListDrugs";
        QTest::newRow("by generic")
            << "update PATIENT_DATA..tbhospitalInfo set Bygeneric = 1, company = 'ST. LUKE', Address1 = '1 Main St.'"
            << "ST. LUKE" << "1 Main St." << true << "Yavrel.clsListGeneric";
        QTest::newRow("flag off") << "update PATIENT_DATA..tbhospitalInfo set Bygeneric = 0, company = 'H', Address1 = 'A'"
                                  << "H" << "A" << false << "Ravick.clsListDrugs";
    }
    void hospitalRow()
    {
        QFETCH(QString, change);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(bool, byGeneric);
        QFETCH(QString, drugList);
        TestSandbox sb;
        prepare(sb);
        // The row is changed over a connection of its own before Main() starts, because the
        // hospital information is read during the start-up.
        sb.connect()->execute(change);
        Logins logins;
        logins.good();
        MessageBoxHook hook;
        QCOMPARE(Main(false), 0);
        QCOMPARE(hook.count(), 0);
        QCOMPARE(session().gHospitalName, name);
        QCOMPARE(session().gHospitalAddress, address);
        QCOMPARE(session().gByGeneric, byGeneric);
        QCOMPARE(session().gDrugList->progId(), drugList);
    }

    // Set-up failures are told in a message box and the program ends cleanly.
    void setUpFails_data()
    {
        // A row breaks the set-up through the database, through a component that refuses to be
        // created, or through both; an empty string means that way is not used. The last column is
        // only a part of the message, which leaves the rest of the wording free.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("failProgId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no hospital row") << "delete from PATIENT_DATA..tbhospitalInfo" << "" << "holds no row";
        QTest::newRow("database error") << "drop table PATIENT_DATA..tbhospitalInfo" << "" << "hospital information";
        QTest::newRow("nursing component") << "" << "Wexim.clsConfinement" << "Class not registered";
        // Both columns are needed here: the generic list class is asked for only when the flag is
        // 1. With the flag off, the other list would be created and the planned failure would
        // never be met.
        QTest::newRow("generic list") << "update PATIENT_DATA..tbhospitalInfo set Bygeneric = 1"
                                      << "Yavrel.clsListGeneric" << "Class not registered";
    }
    void setUpFails()
    {
        QFETCH(QString, change);
        QFETCH(QString, failProgId);
        QFETCH(QString, expected);
        TestSandbox sb;
        prepare(sb);
        if (!change.isEmpty())
            sb.connect()->execute(change);
        if (!failProgId.isEmpty())
            ComponentRegistry::setFailure(failProgId, QStringLiteral("Class not registered"));
        Logins logins;
        logins.good();
        MessageBoxHook hook;
        QCOMPARE(Main(false), 1);   // a start-up failure: a non-zero exit status
        QCOMPARE(hook.count(), 1);
        QVERIFY2(hook.last().contains(expected), qPrintable(hook.last()));
        QCOMPARE(hook.shown().at(0).icon, MessageBox::Critical);
        // One sign-in was asked for, which places these failures after the login. Components that
        // fail before it are told in a message without an icon and leave this count at 0, as
        // componentFails in the start-up tests checks.
        QCOMPARE(logins.asked, 1);
        QVERIFY(session().mainForm.isNull());
    }

    // A sandbox that cannot be opened or created: a message, Connected stays false, the
    // program ends.
    void sandboxCannotOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("damaged files") << "damaged";
        QTest::newRow("folder cannot be made") << "unwritable";
        // A sandbox that lost one file keeps the unit's data: never silently re-created.
        QTest::newRow("one database missing") << "incomplete";
    }
    void sandboxCannotOpen()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        session().setAppPath(dir.path());
        writeFile(dir.filePath(QStringLiteral("talvenkel.ini")), "DeptCode = HC\r\nDeptDesc = HEMODIALYSIS\r\n");
        QString folder;
        if (kind == QLatin1String("damaged")) {
            // All nine database files exist but hold 4096 letters x each, so nothing is missing
            // and the start-up has to fail on the content of the files.
            folder = dir.filePath(QStringLiteral("sandbox"));
            QDir().mkpath(folder);
            for (const char *db : {"PATIENT_DATA", "BILLING", "Clinical_Area", "HEMODIALYSIS", "RADIOLOGY",
                                   "PASSWORD", "build_file", "INVENTORY", "REPORTS"})
                writeFile(folder + QLatin1Char('/') + QString::fromLatin1(db) + QStringLiteral(".db"),
                          QByteArray(4096, 'x'));
        } else if (kind == QLatin1String("incomplete")) {
            // A complete sandbox is made, moved below dir and then robbed of one file. After the
            // move the files belong to dir, which lives to the end of the test, and no longer to
            // sb, which ends with this block.
            TestSandbox sb;
            folder = dir.filePath(QStringLiteral("sandbox"));
            QVERIFY(QDir().rename(sb.folder(), folder));
            QVERIFY(QFile::remove(folder + QStringLiteral("/REPORTS.db")));
        } else {
            // A regular file stands where a folder would be needed, so no folder can be made below
            // it. Unlike missing access rights, this also stops a user who may write everywhere.
            writeFile(dir.filePath(QStringLiteral("plainfile")), "x");
            folder = dir.filePath(QStringLiteral("plainfile/sandbox"));
        }
        // Taken before the start so that the incomplete case can prove the remaining data was left
        // as it was. For the folder that cannot be made there is no such file, and the value stays
        // empty and unused.
        const QByteArray patientsBefore = QFile::exists(folder + QStringLiteral("/PATIENT_DATA.db"))
            ? readFile(folder + QStringLiteral("/PATIENT_DATA.db")) : QByteArray();
        writeFile(dir.filePath(QStringLiteral("talven_user.ini")),
                  "Backend = sandbox\r\nSandboxFolder = " + folder.toLocal8Bit() + "\r\n");
        // The prompt returns a usable password, so a sandbox could be created if the start-up
        // tried to. The failure can then not be put down to a missing password.
        clsCurrentUser::setSandboxPasswordPrompt([] { return QStringLiteral("seed-pass"); });
        Logins logins;
        logins.good();
        MessageBoxHook hook;
        QCOMPARE(Main(false), 1);   // an unreadable sandbox: a non-zero exit status
        clsCurrentUser::setSandboxPasswordPrompt({});
        QCOMPARE(hook.count(), 1);
        QCOMPARE(hook.shown().at(0).icon, MessageBox::Critical);
        QVERIFY(!session().gCurrentUser->Connected());
        QVERIFY(session().mainForm.isNull());
        // For the incomplete sandbox the message has to name the lost database, the lost file must
        // not reappear, and the patient file must be the same byte for byte. A fresh sandbox
        // written over the old one would fail the last two checks.
        if (kind == QLatin1String("incomplete")) {
            QVERIFY2(hook.shown().at(0).text.contains(QStringLiteral("REPORTS")), qPrintable(hook.shown().at(0).text));
            QVERIFY(!QFile::exists(folder + QStringLiteral("/REPORTS.db")));
            QCOMPARE(readFile(folder + QStringLiteral("/PATIENT_DATA.db")), patientsBefore);
        }
    }

    // First start without a sandbox: it is made with the password chosen in the prompt,
    // and that password then signs in.
    void sandboxCreatedOnFirstStart()
    {
        QTemporaryDir dir;
        session().setAppPath(dir.path());
        // Only the department file is written. With no talven_user.ini in the folder, the start-up
        // falls back to a sandbox in the folder named sandbox below the program folder, which the
        // last check confirms.
        writeFile(dir.filePath(QStringLiteral("talvenkel.ini")), "DeptCode = HC\r\nDeptDesc = HEMODIALYSIS\r\n");
        int prompted = 0;
        Logins logins;
        clsCurrentUser::setSandboxPasswordPrompt([&] {
            ++prompted;
            // Once a login has been asked for, the prompt gives an empty password and the sign-in
            // below could not succeed. A prompt in the wrong place thus fails the test and does
            // not pass unnoticed.
            if (logins.asked != 0)
                return QString();   // must come before the login
            return QStringLiteral("first-start-pass");
        });
        // Cleared so that the result does not depend on what the environment of the test run
        // happens to hold.
        qunsetenv("TALVENKEL_SANDBOX_PASSWORD");
        logins.answers.append({QStringLiteral("1001"), QStringLiteral("first-start-pass")});
        MessageBoxHook hook;
        QCOMPARE(Main(false), 0);
        clsCurrentUser::setSandboxPasswordPrompt({});
        QCOMPARE(prompted, 1);
        QCOMPARE(hook.count(), 0);
        QVERIFY(session().gCurrentUser->Connected());
        QCOMPARE(session().gCurrentUser->ServerName(), QStringLiteral("sandbox"));
        QCOMPARE(session().gCurrentUser->Database(), QStringLiteral("PASSWORD"));
        QVERIFY(session().gCurrentUser->UserId().isEmpty() && session().gCurrentUser->serverpassword().isEmpty());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("sandbox/PASSWORD.db"))));
    }

    // A relative sandbox folder lies below the program folder, whatever folder the
    // program was started from: the unit's existing sandbox is opened, no new one made.
    void relativeSandboxFolder()
    {
        TestSandbox sb;
        prepare(sb);
        QVERIFY(QDir(sb.appFolder()).mkpath(QStringLiteral("data")));
        // The prepared sandbox is moved to data/unit below the program folder, and the settings
        // name it by that relative path. They name no backend, and the sandbox is still the one
        // used.
        QVERIFY(QDir().rename(sb.folder(), sb.appFolder() + QStringLiteral("/data/unit")));
        writeFile(sb.appFolder() + QStringLiteral("/talven_user.ini"), "SandboxFolder = data/unit\r\n");
        QTemporaryDir elsewhere;
        const QString startedIn = QDir::currentPath();
        // The working folder is switched to an empty one. If the relative path were resolved
        // against it, a password prompt or new files would show up there, and both are checked for
        // at the end.
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        int prompted = 0;
        clsCurrentUser::setSandboxPasswordPrompt([&] { ++prompted; return QString(); });
        Logins logins;
        logins.good();
        MessageBoxHook hook;
        // The status is kept and compared later. A failed QCOMPARE returns from the test at once,
        // which would leave the whole test program in the other working folder and with this
        // prompt still set.
        const int code = Main(false);
        clsCurrentUser::setSandboxPasswordPrompt({});
        QDir::setCurrent(startedIn);
        QCOMPARE(code, 0);
        QCOMPARE(prompted, 0);
        QCOMPARE(hook.count(), 0);
        QVERIFY(session().gCurrentUser->Connected());
        QVERIFY(!session().mainForm.isNull());
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // The ODBC settings: server credentials from the settings file and the environment,
    // never shown; a connection that fails ends the program cleanly.
    void odbcSettings()
    {
        QTemporaryDir dir;
        session().setAppPath(dir.path());
        writeFile(dir.filePath(QStringLiteral("talvenkel.ini")), "DeptCode = HC\r\nDeptDesc = HEMODIALYSIS\r\n");
        writeFile(dir.filePath(QStringLiteral("talven_user.ini")),
                  "Backend = odbc\r\nDriver = ODBC Driver 18 for SQL Server\r\nServer = dbhost\r\nPort = 1433\r\n"
                  "Database = PASSWORD\r\nUser = desk\r\n");
        // The password holds a semicolon, the character that separates the parts of an ODBC
        // connection string, so it has to come through whole and not be cut at that point.
        qputenv("TALVENKEL_DB_PASSWORD", "Top$ecret;1");
        Logins logins;
        logins.good();
        MessageBoxHook hook;
        QCOMPARE(Main(false), 1);
        qunsetenv("TALVENKEL_DB_PASSWORD");
        QCOMPARE(hook.count(), 1);
        QVERIFY(hook.last().startsWith(QStringLiteral("The database cannot be opened: ")));
        // Only the part before the semicolon is looked for, so a message that quotes the password
        // cut short at that character is caught as well.
        QVERIFY(!hook.last().contains(QStringLiteral("Top$ecret")));
        clsCurrentUser *user = session().gCurrentUser.get();
        QVERIFY(!user->Connected());
        // The settings remain readable on the user component after the connection has failed; only
        // Connected() tells whether there is a usable connection.
        QCOMPARE(user->ServerName(), QStringLiteral("dbhost"));
        QCOMPARE(user->Database(), QStringLiteral("PASSWORD"));
        QCOMPARE(user->UserId(), QStringLiteral("desk"));
        QCOMPARE(user->serverpassword(), QStringLiteral("Top$ecret;1"));
        QVERIFY(session().mainForm.isNull());
    }

    void odbcValuesBraced_data()
    {
        // Each value is put in braces, inside which a semicolon does not end the value. A closing
        // brace within the value is doubled: a}b;c becomes {a}}b;c}. With an empty user the Uid
        // and Pwd parts are replaced by Trusted_Connection=Yes.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "desk" << "pw" << "Driver={D};Server={h,1433};Database={PASSWORD};Uid={desk};Pwd={pw};APP={TALVEN KEL};Language=us_english;";
        QTest::newRow("injected") << "x;Database=master" << "a}b;c"
                                  << "Driver={D};Server={h,1433};Database={PASSWORD};Uid={x;Database=master};Pwd={a}}b;c};APP={TALVEN KEL};Language=us_english;";
        QTest::newRow("trusted") << "" << "" << "Driver={D};Server={h,1433};Database={PASSWORD};Trusted_Connection=Yes;APP={TALVEN KEL};Language=us_english;";
    }
    void odbcValuesBraced()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QCOMPARE(clsCurrentUser::odbcConnectionString(QStringLiteral("D"), QStringLiteral("h"), QStringLiteral("1433"),
                                                      QStringLiteral("PASSWORD"), user, password),
                 expected);
    }

    void menuTree_data()
    {
        // The first column is the object name used to find the action; the row tag is only a
        // label. Results and Reports are menus, and the action that carries their title has a name
        // ending in Action, which is why tag and name differ in those two rows.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("mnuAssessment") << "mnuAssessment" << "&Assessment" << "Ctrl+A" << true << true;
        QTest::newRow("mnuInTransactionEntry") << "mnuInTransactionEntry" << "In-Patient Trans Entry" << "" << true << true;
        QTest::newRow("mnuOutTransaction") << "mnuOutTransaction" << "Out-Patient Trans Entry" << "" << true << true;
        QTest::newRow("mnuCash") << "mnuCash" << "Cash Patient" << "" << false << false;
        QTest::newRow("mnuExit") << "mnuExit" << "E&xit" << "Ctrl+X" << true << true;
        QTest::newRow("mnuResult") << "mnuResultAction" << "&Results" << "" << false << false;
        QTest::newRow("mnuResultEntry") << "mnuResultEntry" << "Result &Entry" << "Ctrl+E" << true << true;
        QTest::newRow("mnuRandomResult") << "mnuRandomResult" << "Random - &Result Entry" << "" << true << false;
        QTest::newRow("mnuReport") << "mnuReportAction" << "Re&ports" << "" << true << true;
        QTest::newRow("mnuCashIncome") << "mnuCashIncome" << "Cash Income Report" << "" << true << true;
        QTest::newRow("mnuIn") << "mnuIn" << "In Patient" << "" << true << true;
        QTest::newRow("mnuLedger") << "mnuLedger" << "Patient Ledger" << "" << true << true;
        QTest::newRow("mnuMLedger") << "mnuMLedger" << "Patient's Ledger" << "" << true << false;
        QTest::newRow("mnuDuplicate") << "mnuDuplicate" << "Charge Slip Duplicate" << "" << true << false;
        QTest::newRow("mSetup") << "mSetup" << "Setup" << "" << true << true;
        QTest::newRow("mnuAbout") << "mnuAbout" << "&About" << "" << true << true;
    }
    void menuTree()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        // The window is built without Main() and without a sign-in, so the table describes the
        // state the constructor leaves.
        frmMain m;
        QAction *a = m.findChild<QAction *>(name);
        QVERIFY(a);
        QCOMPARE(a->text(), text);
        QCOMPARE(a->shortcut().toString(), shortcut);
        QCOMPARE(a->isVisible(), visible);
        QCOMPARE(a->isEnabled(), enabled);
    }

    void menuOrder()
    {
        // actions() lists hidden entries too. That is why "&Results" and "Cash Patient" stand in
        // these lists although menuTree expects both to be invisible: their place in the order is
        // fixed even while they are not on the screen.
        frmMain m;
        QStringList top;
        for (QAction *a : m.menuBar()->actions())
            top << a->text();
        QCOMPARE(top, (QStringList{"Re&quest", "&Results", "Re&ports", "Patient's Ledger", "Maintenance", "Module"}));
        QStringList request;
        for (QAction *a : m.mnuRequest->actions())
            request << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(request, (QStringList{"&Assessment", "-", "In-Patient Trans Entry", "Out-Patient Trans Entry",
                                       "Cash Patient", "-", "E&xit"}));
        QStringList reports;
        for (QAction *a : m.mnuReport->actions())
            reports << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(reports, (QStringList{"Audit Report", "Income Report", "Monthly Summary Report",
                                       "Monthly Company Report", "Inpatient Census", "-", "Patient Ledger"}));
        QCOMPARE(m.btnAssess->toolTip(), QStringLiteral("Assessment Entry"));
        QCOMPARE(m.btnTrans->toolTip(), QStringLiteral("Transaction Entry"));
        QVERIFY(m.btnReports->toolTip().isEmpty());
        QCOMPARE(m.cmdPrepaid->toolTip(), QStringLiteral("Prepaid Requests"));
        // isVisibleTo() answers for the case that the window were shown. isVisible() would be
        // false for each child here, since this window never is.
        QVERIFY(!m.pctPending->isVisibleTo(&m) && !m.Picture1->isVisibleTo(&m));
    }

    // The dispatch's variables: each entry leaves what it sets; "Patient's Ledger" keeps
    // the search mode.
    void dispatchVariables_data()
    {
        // The steps are triggered in order in one window, and the last columns are what the
        // session holds after the final step. In the second row the charge list sets "I" and
        // "List", and the following "Patient's Ledger" changes neither.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("patientType");
        QTest::addColumn<QString>("searchMode");
        // The charge list selects "In Patient" when it opens, which sets the patient type.
        QTest::newRow("ledger then list") << QStringList{"mnuLedger", "mnuListCharges"} << "I" << "List";
        QTest::newRow("then patient's ledger") << QStringList{"mnuLedger", "mnuListCharges", "mnuMLedger"} << "I" << "List";
        QTest::newRow("in-patient") << QStringList{"mnuInTransactionEntry"} << "I" << "Post";
        QTest::newRow("out-patient") << QStringList{"mnuLedger", "mnuOutTransaction"} << "O" << "Post";
        QTest::newRow("toolbar in then ledger") << QStringList{"tbInpatient", "mnuLedger"} << "I" << "Ledger";
        QTest::newRow("toolbar out") << QStringList{"tbOutpatient"} << "O" << "Post";
    }
    void dispatchVariables()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, patientType);
        QFETCH(QString, searchMode);
        // Starts from an empty session, so that a value found at the end was set by the steps of
        // this row.
        session().reset();
        frmMain m;
        // This entry starts out disabled, and QAction::trigger() does nothing on a disabled
        // action. Without this line the row that ends in it would pass without running its
        // handler.
        m.mnuMLedger->setEnabled(true);
        for (const QString &s : steps) {
            QAction *a = m.findChild<QAction *>(s);
            QVERIFY(a);
            a->trigger();
        }
        QCOMPARE(session().gPatientType, patientType);
        QCOMPARE(session().gSearchMode, searchMode);
    }

    void setupOpensModeless()
    {
        TestSandbox sb;
        prepare(sb);
        // Main() is not run here, so the path it would have set is filled in by hand; the setup
        // window reads its department from that file.
        session().gIniPath = sb.appFolder() + QStringLiteral("/talvenkel.ini");
        frmMain m;
        m.mSetup->trigger();
        frmSetup *s = session().existing<frmSetup>();
        QVERIFY(s && s->isVisible() && !s->isModal());
        QCOMPARE(s->txtDeptDesc->text(), QStringLiteral("HEMODIALYSIS"));
        // A second click must bring back the window already open. A second one would leave two
        // editors on the same file.
        m.mSetup->trigger();
        QCOMPARE(session().existing<frmSetup>(), s);
        s->close();
    }

    void exitWithChildrenOpen()
    {
        // The window is created with new because WA_DeleteOnClose deletes it when it closes, which
        // an object on the stack must not have done to it.
        auto *m = new frmMain();
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->show();
        QPointer<QWidget> child = new QWidget();
        session().showChild(child);
        QCOMPARE(m->mdiArea()->subWindowList().size(), 1);
        MessageBoxHook hook;
        m->mnuExit->trigger();
        // Closing only posts the deletion, and no event loop is running to carry it out. Sending
        // the posted DeferredDelete events by hand makes the windows go now, so that the pointers
        // below can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(hook.count(), 0);
        QVERIFY(session().mainForm.isNull());
        QVERIFY(child.isNull());
    }

    // Ctrl+X and Ctrl+A keep their text-box meaning (cut, select all) while a text box has
    // the focus; elsewhere Ctrl+X is "E&xit" and ends the program at once.
    void ctrlXAndCtrlAInATextBox()
    {
        auto *m = new frmMain();
        m->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmMain> alive(m);
        m->show();
        // Key focus and shortcuts follow the active window, so the keys are sent only once the
        // system has activated this one.
        QVERIFY(QTest::qWaitForWindowActive(m));
        auto *box = new QLineEdit();
        session().showChild(box);
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("DELA CRUZ"));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(box->selectedText(), QStringLiteral("DELA CRUZ"));
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        // Flushed before looking at the window: if the shortcut had closed it, the deletion would
        // still be pending and the check would not notice.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive && alive->isVisible());
        QCOMPARE(box->text(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("DELA CRUZ"));

        // Takes the focus away from the text box, so the same keys now reach the menu's shortcut.
        m->mdiArea()->setFocus();
        QTest::keyClick(m, Qt::Key_X, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
    }

    // Exit asks before unsaved lines are dropped; without them it closes at once.
    void exitAsksOnlyWithUnsavedLines_data()
    {
        // The last row queues Cancel although no question is expected. If the exit did ask, that
        // answer would keep the window open and the row would fail. The answers are stored as int
        // and cast back to the enum when queued.
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("unsaved, OK") << true << int(MessageBox::OK) << true;
        QTest::newRow("unsaved, Cancel") << true << int(MessageBox::Cancel) << false;
        QTest::newRow("nothing unsaved") << false << int(MessageBox::Cancel) << true;
    }
    void exitAsksOnlyWithUnsavedLines()
    {
        QFETCH(bool, unsaved);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QPointer<frmMain> m = new frmMain();
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->show();
        UnsavedWindow *w = session().window<UnsavedWindow>();
        w->unsaved = unsaved;
        session().showChild(w);
        MessageBoxHook hook;
        hook.queue(MessageBox::Result(answer));
        m->mnuExit->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(hook.count(), unsaved ? 1 : 0);
        if (unsaved)
            QCOMPARE(hook.shown().at(0).text, QStringLiteral("Are you sure to close this program?"));
        QCOMPARE(m.isNull(), closes);
        // After Cancel the window is still alive and is deleted here. After a close the QPointer
        // is null, and deleting a null pointer does nothing.
        delete m.data();
    }

    void toolbarExitAsks_data()
    {
        // Unlike the menu entry, the toolbar button asks each time, even with no child window
        // open, so the answer alone decides whether the window closes.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("OK") << int(MessageBox::OK) << true;
        QTest::newRow("Cancel") << int(MessageBox::Cancel) << false;
    }
    void toolbarExitAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QPointer<frmMain> m = new frmMain();
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->show();
        MessageBoxHook hook;
        hook.queue(MessageBox::Result(answer));
        // These two buttons must not raise a message. The queued answer is then still unused when
        // "EXIT" asks its question.
        m->Toolbar1_ButtonClick(QStringLiteral("Reprots"));
        m->Toolbar1_ButtonClick(QStringLiteral("Trans"));
        QCOMPARE(hook.count(), 0);
        m->Toolbar1_ButtonClick(QStringLiteral("EXIT"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(hook.count(), 1);
        const MessageBox::Shown &shown = hook.shown().at(0);
        QCOMPARE(shown.text, QStringLiteral("Are you sure to close this program?"));
        QCOMPARE(shown.title, QStringLiteral("Hemodialysis System"));
        QCOMPARE(shown.icon, MessageBox::Question);
        QCOMPARE(shown.buttons, MessageBox::OKCancel);
        QCOMPARE(m.isNull(), closes);
        delete m.data();
    }
};

// The .moc file is included below because the Q_OBJECT classes are defined in this source file and
// not in a header.
QTEST_MAIN(tst_shell_main)
#include "tst_shell_main.moc"
