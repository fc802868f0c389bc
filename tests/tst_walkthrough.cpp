/*
 * Fills the shell's windows with sample values and saves pictures of them, with a few checks on
 * the way. Most slots hand a shown window to TestSupport::saveShot, while the menu slot paints its
 * pictures itself, because an open menu is a window of its own. The treatment record slot makes no
 * picture: it saves a record and compares it with what is loaded back. Each slot builds what it
 * needs, and the two that work with a sandbox put it in use before anything else.
 */
#include "TestSupport.h"

#include "components/frmCodeList.h"
#include "components/frmLogin.h"
#include "session/Session.h"
#include "shell/frmMain.h"
#include "shell/frmAbout.h"
#include "shell/frmSetup.h"
#include "components/clsCurrentUser.h"
#include "treatment/clsSaveTreatmentRecord.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QtTest>

// Pictures of the shell's windows for a look by eye: the setup window, the sign-in, and
// the main window with each menu dropped down.
class tst_walkthrough : public QObject
{
    Q_OBJECT
private slots:
    void setupWindow()
    {
        TestSandbox sb;
        TestSupport::useSandbox(sb);
        // The settings path is moved into the sandbox's folder before the window is made, so the
        // window does not meet the path of a real installation.
        session().gIniPath = sb.appFolder() + QStringLiteral("/talvenkel.ini");
        frmSetup w;
        w.txtDeptCode->setText(QStringLiteral("HC"));
        w.txtDeptDesc->setText(QStringLiteral("HEMODIALYSIS"));
        w.show();
        QVERIFY(!TestSupport::saveShot(&w, QStringLiteral("shell_setup")).isEmpty());
    }

    void login()
    {
        // Nothing is pressed, so the code and password are there for the picture and no sign-in
        // takes place.
        frmLogin w;
        w.txtUserCode->setText(QStringLiteral("1001"));
        w.txtPassword->setText(QStringLiteral("secret"));
        w.show();
        TestSupport::saveShot(&w, QStringLiteral("shell_login"));
        frmSandboxPassword p;
        p.show();
        TestSupport::saveShot(&p, QStringLiteral("shell_sandbox_password"));
    }

    void codePickList()
    {
        RecordSet rows;
        rows.setColumns({QStringLiteral("ResultCode"), QStringLiteral("LastName"), QStringLiteral("FirstName"),
                         QStringLiteral("MiddleName")});
        // The values follow the order of setColumns, with the code first. The list below asks for
        // its columns by name and can therefore show the code last.
        const char *doctors[][4] = {{"D01", "REYES", "JOSE", "CRUZ"}, {"D02", "SANTOS", "ANA", "LIM"},
                                    {"D03", "SANTIAGO", "PEDRO", "GO"}, {"D04", "DELA CRUZ", "MARIA", "SY"}};
        for (const auto &d : doctors) {
            rows.beginRow();
            for (const char *v : d)
                rows.appendText(QString::fromLatin1(v));
            rows.endRow();
        }
        // The column names and the captions are paired by position, so both lists must keep the
        // same order and length. The last argument is the search text the list opens with.
        frmCodeList w(QStringLiteral("Doctor"), rows,
                      {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("MiddleName"),
                       QStringLiteral("ResultCode")},
                      {QStringLiteral("Last Name"), QStringLiteral("First Name"), QStringLiteral("Middle Name"),
                       QStringLiteral("Code")},
                      QStringLiteral("SAN"));
        w.show();
        // Of the four last names, SANTOS and SANTIAGO match SAN, while REYES and DELA CRUZ do not.
        QCOMPARE(w.visibleCount(), 2);
        TestSupport::saveShot(&w, QStringLiteral("shell_code_list"));
    }

    // The about window as it stands once faded in (here, without transparency, at once).
    void aboutWindow()
    {
        frmAbout w;
        // The load routine shows the window itself, which is why there is no call to show here.
        w.Form_Load();
        QVERIFY(w.isVisible());
        TestSupport::saveShot(&w, QStringLiteral("shell_about"));
    }

    // The treatment record has no window: the session's record is filled as the
    // result-entry module fills it, saved, and loaded back into another record.
    void treatmentRecord()
    {
        TestSandbox sb;
        TestSupport::useSandbox(sb);
        auto user = std::make_shared<clsCurrentUser>();
        user->setConnection(session().gConnection);
        // The current user is put into the session before the record is fetched and saved.
        session().gCurrentUser = user;
        clsSaveTreatmentRecord &r = TreatmentRecord();
        r.setHospNum(QStringLiteral("100234"));
        r.setIdNum(QStringLiteral("261001"));
        r.setRequestNum(QStringLiteral("HD-0000001"));
        r.setHdStartTime(QStringLiteral("08:05 AM"));
        r.setHdEndTime(QStringLiteral("12:05 PM"));
        r.setDryWeight(QStringLiteral("58.0"));
        r.setBP1(QStringLiteral("130/80"));
        r.setTIMETIME1(QStringLiteral("08:30 AM"));
        r.setLungsRalesText(QStringLiteral("bibasal"));
        r.setPDEvalNurse(QStringLiteral("ROSARIO RN"));
        r.SaveDialysisTreatmentRecord();
        clsSaveTreatmentRecord back;
        // Despite its name this call loads: it fills the empty record from the one saved under the
        // same ID and request number.
        back.UpdateDialysisTreatmentRecord(QStringLiteral("261001"), QStringLiteral("HD-0000001"));
        // Fields are numbered from 1, so the loop includes FieldCount itself. Fields never set
        // above are compared as well, which shows that blanks come back as blanks.
        for (int p = 1; p <= clsSaveTreatmentRecord::FieldCount; ++p)
            QCOMPARE(back.field(p), r.field(p));
        // The session is reset while the sandbox still exists, so that later slots do not start
        // with this user and record.
        session().reset();
    }

    void mainWindowMenus()
    {
        frmMain m;
        m.setWindowTitle(QStringLiteral("TALVEN HEMODIALYSIS ver.5.5.2"));
        m.resize(1100, 620);
        // Both panels are shown explicitly so that they appear in the picture.
        m.pctPending->show();
        m.Picture1->show();
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        TestSupport::saveShot(&m, QStringLiteral("shell_main"));
        int index = 0;
        for (QAction *top : m.menuBar()->actions()) {
            // Entries without a menu and hidden ones are passed over before the counter moves, so
            // the picture numbers have no gaps.
            QMenu *menu = top->menu();
            if (!menu || !top->isVisible())
                continue;
            // The window with the dropped-down menu drawn at its place below the menu bar.
            menu->popup(m.mapToGlobal(m.menuBar()->actionGeometry(top).bottomLeft()));
            // Lets the menu lay itself out and appear before it is grabbed.
            QCoreApplication::processEvents();
            // Grabbing the main window leaves the open menu out, so the menu is grabbed separately
            // and painted on top.
            QPixmap shot = m.grab();
            QPainter p(&shot);
            // The popup above needed screen coordinates, but the picture starts at the window's
            // own corner, so the same point is mapped again.
            const QPoint at = m.menuBar()->mapTo(&m, m.menuBar()->actionGeometry(top).bottomLeft());
            p.drawPixmap(at, menu->grab());
            p.end();
            const QString folder = QStringLiteral(TALVENKEL_BINARY_DIR) + QStringLiteral("/walkthrough/");
            // The counter goes up here, before use, so the first picture is number 1. The sub-menu
            // pictures below reuse the number of their parent menu.
            shot.save(folder + QStringLiteral("shell_menu_%1_%2.png").arg(++index).arg(menu->objectName()));
            // Each sub-menu beside its item, one picture each.
            for (QAction *a : menu->actions())
                if (a->menu()) {
                    // Each sub-menu is painted on its own copy, so no picture shows the sub-menu
                    // of an earlier item.
                    QPixmap sub = shot;
                    QPainter sp(&sub);
                    const QRect r = menu->actionGeometry(a);
                    // The sub-menu starts level with its item and overlaps the menu by 4 pixels:
                    // beside a menu 200 wide it begins 196 from the menu's left edge.
                    sp.drawPixmap(at + QPoint(menu->width() - 4, r.top()), a->menu()->grab());
                    sp.end();
                    sub.save(folder + QStringLiteral("shell_menu_%1_%2.png").arg(index).arg(a->menu()->objectName()));
                }
            menu->hide();
        }
        // Guards against a loop that found next to nothing to draw: at least four menus must have
        // been pictured.
        QVERIFY(index >= 4);
    }
};

QTEST_MAIN(tst_walkthrough)
#include "tst_walkthrough.moc"
