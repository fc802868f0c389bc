/*
 * Checks the part of the start-up that comes before the sign-in: reading and writing
 * talvenkel.ini, asking for the department in the setup window, and creating the components. The
 * file tests set session().gIniPath, write bytes, and compare what ReadIniValue, WriteIniValue or
 * IniText make of them. The window tests type into a frmSetup and compare the bytes of the saved
 * file. The remaining tests call Main(false) or InitComponents() and look at the messages, the
 * exit status and which session members were filled. The session and the registry are shared, so
 * cleanup() empties them after each test.
 */
#include "ShellFixture.h"

#include "components/OtherComponents.h"
#include "components/clsDrug.h"
#include "platform/db/Connection.h"
#include "shell/frmSetup.h"
#include "shell/modINI.h"
#include "shell/modMain.h"
#include "platform/text/IniText.h"
#include "platform/ui/Keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QRadioButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace ShellFixture;

namespace {
// A setup window on a configuration file of its own, shown, with every message recorded.
struct SetupOnFile
{
    // Members are destroyed in reverse order, so the setup window goes first, then the message
    // hook, and the folder with the file last. The hook is also in place before the window is
    // made.
    QTemporaryDir dir;
    MessageBoxHook hook;
    std::unique_ptr<frmSetup> setup;
    explicit SetupOnFile(const QByteArray &content)
    {
        // The path and the content must be set before the window is constructed, because the
        // constructor already loads the two boxes from the file.
        session().gIniPath = dir.filePath(QStringLiteral("talvenkel.ini"));
        writeFile(session().gIniPath, content);
        setup = std::make_unique<frmSetup>();
        setup->show();
    }
    QByteArray file() const { return readFile(session().gIniPath); }
};

// Finds the setup window that Main() opened by itself, for which a test has no pointer. Hidden
// windows are passed over, and the result is null if none is on the screen.
frmSetup *openSetup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<frmSetup *>(w); s && s->isVisible())
            return s;
    return nullptr;
}
} // namespace

class tst_shell_startup : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so the Enter key rule is in force for each setup window
    // opened here.
    void initTestCase() { Keys::enterPressesFocusedButton(); }

    // Runs after each test and data row. A planned component failure left in the registry would
    // stop the next start-up, and a leftover gIniPath would point into a folder already deleted.
    void cleanup()
    {
        closeMain();
        ComponentRegistry::clearFailures();
        session().reset();
    }

    void iniPath()
    {
        QCOMPARE(iniPathFor(QStringLiteral("/opt/talven")), QStringLiteral("/opt/talven/talvenkel.ini"));
    }

    void readingRules_data()
    {
        // The line is split at its first equals sign, so "DeptDesc = a=b = c" gives "a=b = c".
        // Blanks are trimmed only at the ends: "   H C   " gives "H C". Of two lines with the same
        // key the first counts, even when its value is empty, so "late" is not returned in the
        // last row. A missing key and an empty file both give an empty string.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as written") << QByteArray("DeptCode = HC\r\nDeptDesc = HEMO\r\n") << "DeptDesc" << "HEMO";
        QTest::newRow("key case") << QByteArray("deptcode = HC\r\n") << "DEPTCODE" << "HC";
        QTest::newRow("blanks around") << QByteArray("  DeptCode   =   H C   \r\n") << "DeptCode" << "H C";
        QTest::newRow("first wins") << QByteArray("DeptCode = A\r\nDeptCode = B\r\n") << "DeptCode" << "A";
        QTest::newRow("value holds =") << QByteArray("DeptDesc = a=b = c\r\n") << "DeptDesc" << "a=b = c";
        QTest::newRow("line without =") << QByteArray("DeptCode HC\r\nDeptCode=X\r\n") << "DeptCode" << "X";
        QTest::newRow("missing key") << QByteArray("DeptCode = HC\r\n") << "DeptDesc" << "";
        QTest::newRow("empty file") << QByteArray() << "DeptCode" << "";
        QTest::newRow("bare LF, no end") << QByteArray("A = 1\nDeptCode = Z") << "DeptCode" << "Z";
        // The literal is split because a hex escape in C++ takes in each hex digit that follows,
        // and the letter A is one.
        QTest::newRow("single-byte text") << QByteArray("DeptDesc = PE\xD1" "A\r\n") << "DeptDesc"
                                          << QString::fromUtf8("PE\xC3\x91" "A");
        QTest::newRow("empty value") << QByteArray("DeptCode =\r\nDeptCode = late\r\n") << "DeptCode" << "";
    }
    void readingRules()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        session().gIniPath = dir.filePath(QStringLiteral("talvenkel.ini"));
        writeFile(session().gIniPath, content);
        QCOMPARE(ReadIniValue(key), expected);
    }

    void writesLatin1WithCrLf()
    {
        QTemporaryDir dir;
        session().gIniPath = dir.filePath(QStringLiteral("talvenkel.ini"));
        // The old line shows that CreateIniFile() empties a file that already exists: after the
        // following write, only the new line is left.
        writeFile(session().gIniPath, "Old = line\r\n");
        CreateIniFile();
        WriteIniValue(QStringLiteral("DeptDesc"), QString::fromUtf8("PE\xC3\x91" "A"));
        QCOMPARE(readFile(session().gIniPath), QByteArray("DeptDesc = PE\xD1" "A\r\n"));
    }

    // First start in an empty folder: the file is created, the department asked for in
    // the modal setup window, and the program ends without a login or a component.
    void firstStart_data()
    {
        // Cancelling still leaves a file, but an empty one, because it is created before the setup
        // window opens. The next start would find no department and ask again.
        QTest::addColumn<bool>("save");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("saved") << true << QByteArray("DeptCode = X\r\nDeptDesc = Y\r\n");
        QTest::newRow("cancelled") << false << QByteArray();
    }
    void firstStart()
    {
        QFETCH(bool, save);
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        session().setAppPath(dir.path());
        Logins logins;
        MessageBoxHook hook;
        // Proves that the queued checks ran. Without it the test could pass although the setup
        // window never opened and none of the checks inside the lambda was reached.
        bool setupSeen = false;
        // Main() blocks inside the modal setup window, so these steps are queued beforehand and
        // run from that window's own event loop. They must end by closing it, or Main() would not
        // return.
        QTimer::singleShot(0, [&] {
            frmSetup *s = openSetup();
            QVERIFY(s);
            setupSeen = true;
            QVERIFY(s->isModal());
            QVERIFY(s->txtDeptCode->text().isEmpty() && s->txtDeptDesc->text().isEmpty());
            QCOMPARE(hook.texts(), QStringList{QStringLiteral("Department not set.")});
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("talvenkel.ini"))));
            // Both boxes are filled in the cancelled case too, so the empty file at the end proves
            // that Escape drops what was typed.
            QTest::keyClicks(s->txtDeptCode, QStringLiteral("X"));
            QTest::keyClicks(s->txtDeptDesc, QStringLiteral("Y"));
            if (save)
                QTest::keyClick(s->txtDeptDesc, Qt::Key_Return);   // the default button
            else
                QTest::keyClick(s->txtDeptDesc, Qt::Key_Escape);
        });
        QCOMPARE(Main(false), 0);
        QVERIFY(setupSeen);
        QCOMPARE(hook.texts(), (QStringList{QStringLiteral("Department not set."), QStringLiteral("Restart Program.")}));
        QCOMPARE(hook.shown().at(1).icon, MessageBox::NoIcon);
        QCOMPARE(hook.shown().at(1).title, QStringLiteral("TALVEN KEL"));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("talvenkel.ini"))), file);
        // The run ends before any component is created: the new department takes effect only when
        // the program is started again, which is what the second message asks for, also after
        // Cancel.
        QCOMPARE(logins.asked, 0);
        QVERIFY(!session().gCurrentUser);
        QVERIFY(session().mainForm.isNull());
    }

    // A DeptCode line without a value counts as no department at all, and the department name
    // alone is not enough to go on.
    void emptyDeptCodeAsksAgain()
    {
        TestSandbox sb;
        prepare(sb, "DeptCode =\r\nDeptDesc = HEMODIALYSIS\r\n");
        MessageBoxHook hook;
        QTimer::singleShot(0, [] { if (frmSetup *s = openSetup()) s->reject(); });
        QCOMPARE(Main(false), 0);
        QCOMPARE(hook.texts().value(0), QStringLiteral("Department not set."));
        QVERIFY(!session().gCurrentUser);
    }

    // The setup window's controls, and a save through it: the file then holds exactly
    // the two lines as typed; other lines and the check box's state are not kept.
    void setupWindowSaves()
    {
        QTemporaryDir dir;
        session().gIniPath = dir.filePath(QStringLiteral("talvenkel.ini"));
        // The old file has the two keys in the opposite order with another line between them.
        // After the save, DeptCode comes first and the other line is gone, which shows the file is
        // written anew and not edited in place.
        writeFile(session().gIniPath, "DeptDesc = OLD\r\nOther = kept?\r\nDeptCode = LB\r\n");
        MessageBoxHook hook;
        frmSetup setup;
        QCOMPARE(setup.windowTitle(), QStringLiteral("Setup"));
        QCOMPARE(setup.lblDeptCode->text(), QStringLiteral("Department Code:"));
        QCOMPARE(setup.lblDeptDesc->text(), QStringLiteral("Department Name:"));
        QCOMPARE(setup.cmdOK->text(), QStringLiteral("&OK"));
        QCOMPARE(setup.cmdCancel->text(), QStringLiteral("&Cancel"));
        QCOMPARE(setup.cmdSelectDepartment->text(), QStringLiteral("&Select Department"));
        auto *check = setup.findChild<QCheckBox *>(QStringLiteral("chkOneInstance"));
        QVERIFY(check && check == setup.chkOneInstance);
        QCOMPARE(check->text(), QStringLiteral("Allow only one program instance to run."));
        QCOMPARE(setup.txtDeptCode->text(), QStringLiteral("LB"));
        QCOMPARE(setup.txtDeptDesc->text(), QStringLiteral("OLD"));
        setup.show();
        // This button neither closes the window nor raises a message.
        setup.cmdSelectDepartment->click();
        QVERIFY(setup.isVisible());
        check->click();
        setup.txtDeptCode->setText(QStringLiteral(" HC"));
        setup.txtDeptDesc->setText(QStringLiteral("HEMO = DIALYSIS "));
        setup.cmdOK->click();
        QVERIFY(!setup.isVisible());
        QCOMPARE(hook.count(), 0);
        // The text is saved as typed, outer blanks included: " HC" follows the separator's own
        // blank, which makes two. The reader trims such blanks, so they would not come back on the
        // next load.
        QCOMPARE(readFile(session().gIniPath), QByteArray("DeptCode =  HC\r\nDeptDesc = HEMO = DIALYSIS \r\n"));
    }

    // Enter presses "&OK", the default button, wherever the focus is, except on another
    // button, which Enter presses itself; a check box or option button is not toggled.
    void setupEnterKey_data()
    {
        // Two outcomes are told apart: whether the file was rewritten and whether the window is
        // still open. Cancel closes without saving, and Select Department does neither.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("open");
        QTest::newRow("OK button") << "cmdOK" << true << false;
        QTest::newRow("code box") << "txtDeptCode" << true << false;
        QTest::newRow("name box") << "txtDeptDesc" << true << false;
        QTest::newRow("check box") << "chkOneInstance" << true << false;
        QTest::newRow("option button") << "optTest" << true << false;
        QTest::newRow("Cancel button") << "cmdCancel" << false << false;
        QTest::newRow("Select Department button") << "cmdSelectDepartment" << false << true;
    }
    void setupEnterKey()
    {
        QFETCH(QString, focus);
        QFETCH(bool, saved);
        QFETCH(bool, open);
        SetupOnFile f("DeptCode = LB\r\nDeptDesc = OLD\r\n");
        frmSetup &setup = *f.setup;
        // The option button exists only for this test, added to try Enter on that kind of control.
        // Its object name lets the findChild() call below treat it like the window's own controls.
        auto *option = new QRadioButton(QStringLiteral("Option"), &setup);
        option->setObjectName(QStringLiteral("optTest"));
        option->show();
        setup.txtDeptCode->setText(QStringLiteral("HC"));
        setup.txtDeptDesc->setText(QStringLiteral("HEMODIALYSIS"));
        QVERIFY(QTest::qWaitForWindowActive(&setup));
        auto *target = setup.findChild<QWidget *>(focus);
        QVERIFY(target);
        target->setFocus();
        // Confirms that the focus arrived; otherwise Enter could act on another control and the
        // row would test something else.
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(setup.isVisible(), open);
        QCOMPARE(f.file(), saved ? QByteArray("DeptCode = HC\r\nDeptDesc = HEMODIALYSIS\r\n") : QByteArray("DeptCode = LB\r\nDeptDesc = OLD\r\n"));
        // Enter saves the file from the check box and from the option button, but must not tick
        // either of them.
        QVERIFY(!setup.chkOneInstance->isChecked());
        QVERIFY(!option->isChecked());
        QCOMPARE(f.hook.count(), 0);
    }

    // The file's code page is Windows-1252: 0x80-0x9F are its typographic signs (the five
    // bytes it leaves undefined stay control characters), the rest is ISO-8859-1.
    void codePage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Indexed by byte minus 0x80: byte 0x85 is entry 5, U+2026. The five undefined bytes hold
        // their own number, as 0x81 does with U+0081.
        const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
        for (int b = 0x80; b <= 0x9F; ++b)
            QTest::addRow("0x%X", b) << QByteArray(1, char(b)) << QString(QChar(high[b - 0x80]));
        QTest::newRow("PEÑA€") << QByteArray("PE\xD1" "A\x80") << QStringLiteral("PEÑA€");
        QTest::newRow("’ and –") << QByteArray("O\x92" "BRIEN \x96 UNIT") << QStringLiteral("O’BRIEN – UNIT");
        QTest::newRow("latin-1 range") << QByteArray("\xA0\xE9\xF1\xFF") << QStringLiteral("\u00A0éñÿ");
        QTest::newRow("ascii") << QByteArray("DeptCode = HC") << QStringLiteral("DeptCode = HC");
    }
    // Each row is checked in both directions, so a character that decodes properly but is written
    // back as another byte is caught too.
    void codePage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(IniText::decode(bytes), text);
        QCOMPARE(IniText::encode(text), bytes);
    }

    // What the code page cannot hold is written as one "?" a character; the control
    // characters whose bytes mean other signs are among them.
    void codePageOutside()
    {
        // Traced by character: the first has no byte and gives "?", the euro sign gives 0x80, the
        // emoji gives a single "?" although it takes two UTF-16 units, the two control characters
        // give "?" each, and x stays. Writing U+0080 as byte 0x80 would turn it into a euro sign
        // at the next reading.
        QCOMPARE(IniText::encode(QStringLiteral("漢€🙂\u0080\u0099x")), QByteArray("?\x80???x"));
    }

    // Through the setup window: typed signs of the code page are saved as its bytes and
    // read back as typed.
    void setupSavesCodePageText()
    {
        SetupOnFile f("");
        f.setup->txtDeptCode->setText(QStringLiteral("HC"));
        f.setup->txtDeptDesc->setText(QStringLiteral("PEÑA – ’€"));
        f.setup->cmdOK->click();
        QCOMPARE(f.file(), QByteArray("DeptCode = HC\r\nDeptDesc = PE\xD1" "A \x96 \x92\x80\r\n"));
        QCOMPARE(ReadIniValue(QStringLiteral("DeptDesc")), QStringLiteral("PEÑA – ’€"));
    }

    // A pasted line break never reaches the file: the boxes drop it, so the file still
    // holds exactly its two lines and no injected setting.
    void setupDropsPastedLineBreaks()
    {
        SetupOnFile f("");
        frmSetup &setup = *f.setup;
        QVERIFY(QTest::qWaitForWindowActive(&setup));
        setup.txtDeptCode->clear();
        setup.txtDeptDesc->clear();
        // If the break were kept, the saved code would spill over into a second DeptDesc line
        // placed before the real one, and since the first line with a key wins, that one would be
        // read as the department name.
        QGuiApplication::clipboard()->setText(QStringLiteral("HC\r\nDeptDesc = INJECTED"));
        setup.txtDeptCode->setFocus();
        QTest::keyClick(setup.txtDeptCode, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(setup.txtDeptCode->text(), QStringLiteral("HCDeptDesc = INJECTED"));
        QCOMPARE(setup.txtDeptCode->cursorPosition(), setup.txtDeptCode->text().size());
        QGuiApplication::clipboard()->setText(QStringLiteral("HEMO\nDIALYSIS\n"));
        setup.txtDeptDesc->setFocus();
        QTest::keyClick(setup.txtDeptDesc, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(setup.txtDeptDesc->text(), QStringLiteral("HEMODIALYSIS"));
        setup.cmdOK->click();
        QCOMPARE(f.hook.count(), 0);
        QCOMPARE(f.file(), QByteArray("DeptCode = HCDeptDesc = INJECTED\r\nDeptDesc = HEMODIALYSIS\r\n"));
        // The code line now contains the text "DeptDesc =", but its key ends at the first equals
        // sign and is DeptCode, so the name is still read from its own line.
        QCOMPARE(ReadIniValue(QStringLiteral("DeptDesc")), QStringLiteral("HEMODIALYSIS"));
    }

    // A write that fails part-way (here on a value that would add lines of its own) keeps
    // the old file whole and leaves no temporary file behind; the appending writer refuses
    // such a value too.
    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("talvenkel.ini"));
        const QByteArray old("DeptCode = HC\r\nDeptDesc = HEMODIALYSIS\r\n");
        writeFile(path, old);
        // The first pair is valid and the second is not, so a writer that worked directly on the
        // file could already have replaced the code by the time it refused the name.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 IniText::writeValues(path, {{QStringLiteral("DeptCode"), QStringLiteral("LB")},
                                                             {QStringLiteral("DeptDesc"), QStringLiteral("A\r\nDeptCode = X")}}));
        QCOMPARE(readFile(path), old);
        // Hidden files are listed as well, since a temporary file left behind might be one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("talvenkel.ini")});
        session().gIniPath = path;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, WriteIniValue(QStringLiteral("DeptDesc"), QStringLiteral("A\nB")));
        QCOMPARE(readFile(path), old);
        // After the two refusals, a valid write to the same path still succeeds and replaces the
        // whole content.
        IniText::writeValues(path, {{QStringLiteral("DeptCode"), QStringLiteral("LB")}, {QStringLiteral("DeptDesc"), QStringLiteral("LAB")}});
        QCOMPARE(readFile(path), QByteArray("DeptCode = LB\r\nDeptDesc = LAB\r\n"));
    }

    void setupSaveFails()
    {
        QTemporaryDir dir;
        // A folder in the file's place: nothing can be written there.
        QDir(dir.path()).mkdir(QStringLiteral("talvenkel.ini"));
        session().gIniPath = dir.filePath(QStringLiteral("talvenkel.ini"));
        MessageBoxHook hook;
        frmSetup setup;
        setup.show();
        setup.txtDeptCode->setText(QStringLiteral("HC"));
        setup.cmdOK->click();
        QCOMPARE(hook.count(), 1);
        QVERIFY(hook.last().startsWith(QStringLiteral("Cannot Save. You may not have rights. ")));
        // The text must go on after the fixed words, so the user is also given the cause and not
        // only the guess about rights.
        QVERIFY(hook.last().size() > QStringLiteral("Cannot Save. You may not have rights. ").size());
        // The window stays open after a failed save, so the entry is not lost and can be tried
        // again.
        QVERIFY(setup.isVisible());
    }

    void unwritableProgramFolder()
    {
        QTemporaryDir dir;
        // The program folder is placed below a regular file, where nothing can exist. The start-up
        // fails while creating the settings file, tells it once, and returns 1 before a component
        // or a login is reached.
        writeFile(dir.filePath(QStringLiteral("plainfile")), "x");
        session().setAppPath(dir.filePath(QStringLiteral("plainfile/program")));
        Logins logins;
        MessageBoxHook hook;
        QCOMPARE(Main(false), 1);
        QCOMPARE(hook.count(), 1);
        QVERIFY(hook.last().contains(QStringLiteral("cannot be created")));
        QCOMPARE(logins.asked, 0);
        QVERIFY(!session().gCurrentUser);
    }

    // A component that cannot be created stops the start-up with its description.
    void componentFails_data()
    {
        // The second column tells how far creation got. The code search is the sixth component, so
        // a failure in one of the first six leaves it unset, while the two after it in the order
        // find it already made.
        QTest::addColumn<QString>("progId");
        QTest::addColumn<bool>("codeSearchMade");
        for (const char *id : {"TALVEN_User.clsCurrentUser", "Orrin.clsDrug", "Pelsor.Labresultviewer",
                               "Quintal.clsPatientSearch", "Ravick.clsListDrugs", "Sondrel.clsCodeSearch"})
            QTest::newRow(id) << QString::fromLatin1(id) << false;
        QTest::newRow("Tessaly.clsSOA") << "Tessaly.clsSOA" << true;
        QTest::newRow("Ulvane.ICDCodeSearch") << "Ulvane.ICDCodeSearch" << true;
    }
    void componentFails()
    {
        QFETCH(QString, progId);
        QFETCH(bool, codeSearchMade);
        TestSandbox sb;
        prepare(sb);
        ComponentRegistry::setFailure(progId, QStringLiteral("Class not registered"));
        Logins logins;
        MessageBoxHook hook;
        QCOMPARE(Main(false), 1);
        // The message is a fixed beginning with the component's own description joined on
        // directly, and it is compared letter for letter, including its spelling.
        QCOMPARE(hook.texts(), QStringList{QStringLiteral("Error Initalizing DLLs...Class not registered")});
        QCOMPARE(hook.shown().at(0).icon, MessageBox::NoIcon);
        QCOMPARE(bool(session().gCodeSearch), codeSearchMade);
        QCOMPARE(logins.asked, 0);
        QVERIFY(session().mainForm.isNull());
    }

    void componentsInOrder()
    {
        TestSandbox sb;
        prepare(sb);
        QStringList made;
        // The order of this list must match that of the created array below, because the loop
        // compares them by position.
        const QStringList ids = {"TALVEN_User.clsCurrentUser", "Orrin.clsDrug", "Pelsor.Labresultviewer",
                                 "Quintal.clsPatientSearch", "Ravick.clsListDrugs", "Sondrel.clsCodeSearch",
                                 "Tessaly.clsSOA", "Ulvane.ICDCodeSearch"};
        QVERIFY(InitComponents());
        QVERIFY(session().gCurrentUser && session().gDrug && session().gLabResultViewer && session().gPatientSearch
                && session().gListDrugs && session().gCodeSearch && session().gStatementOfAccount
                && session().gICDSearch);
        // Before the login the diagnosis search holds the connection as it then is: none.
        QVERIFY(!session().gICDSearch->ActiveConnection);
        // The order: the first failure stops every later creation.
        for (int i = 0; i < ids.size(); ++i) {
            // Each round starts from an empty session with exactly one planned failure. Otherwise
            // components made in the round before would still be set, and an earlier failure would
            // stop the creation too soon.
            session().reset();
            ComponentRegistry::clearFailures();
            ComponentRegistry::setFailure(ids.at(i), QStringLiteral("x"));
            MessageBoxHook hook;
            QVERIFY(!InitComponents());
            const bool created[] = {bool(session().gCurrentUser), bool(session().gDrug),
                                    bool(session().gLabResultViewer), bool(session().gPatientSearch),
                                    bool(session().gListDrugs), bool(session().gCodeSearch),
                                    bool(session().gStatementOfAccount), bool(session().gICDSearch)};
            // Only components before the failing one may exist. With i = 2 the user and the drug
            // component are made, and the failing viewer and the five after it are not.
            for (int j = 0; j < ids.size(); ++j)
                QCOMPARE(created[j], j < i);
        }
    }
};

QTEST_MAIN(tst_shell_startup)
#include "tst_shell_startup.moc"
