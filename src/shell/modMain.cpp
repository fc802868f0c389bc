/*
 * Starts the program in a fixed order: the configuration path and file, the department, the
 * components, then the main window with its sign-in. The steps hand their results on through the
 * session, so each relies on those before it. A step that cannot go on ends the start-up, and Main
 * turns the outcome into the exit code.
 */
#include "modMain.h"

#include "frmMain.h"
#include "frmSetup.h"
#include "modINI.h"

#include "components/ComponentRegistry.h"
#include "components/OtherComponents.h"
#include "components/clsCodeSearch.h"
#include "components/clsCurrentUser.h"
#include "components/clsDrug.h"
#include "components/clsPatientSearch.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"

#include <QApplication>
#include <exception>

bool LoadDepartmentSetting()
{
    Session &s = session();
    s.gDeptCode = ReadIniValue(QStringLiteral("DeptCode"));
    s.gDeptDesc = ReadIniValue(QStringLiteral("DeptDesc"));
    if (!s.gDeptCode.isEmpty() && !s.gDeptDesc.isEmpty())
        return true;
    MessageBox::show(QStringLiteral("Department not set."));
    {
        // The block destroys the dialog before the next message appears. Its result is not
        // examined: saved or cancelled, the session keeps the values read above, so the program
        // has to start again to pick up new ones.
        frmSetup setup;
        setup.exec();
    }
    MessageBox::show(QStringLiteral("Restart Program."));
    return false;
}

bool InitComponents()
{
    Session &s = session();
    try {
        // Must come before the diagnosis search, which takes its connection from this component.
        // If a later creation throws, the components already made stay in the session.
        s.gCurrentUser = ComponentRegistry::createAs<clsCurrentUser>(QStringLiteral("TALVEN_User.clsCurrentUser"));
        s.gDrug = ComponentRegistry::createAs<clsDrug>(QStringLiteral("Orrin.clsDrug"));
        s.gLabResultViewer = ComponentRegistry::createAs<Labresultviewer>(QStringLiteral("Pelsor.Labresultviewer"));
        s.gPatientSearch = ComponentRegistry::createAs<clsPatientSearch>(QStringLiteral("Quintal.clsPatientSearch"));
        s.gListDrugs = ComponentRegistry::createAs<clsListDrugs>(QStringLiteral("Ravick.clsListDrugs"));
        s.gCodeSearch = ComponentRegistry::createAs<clsCodeSearch>(QStringLiteral("Sondrel.clsCodeSearch"));
        s.gStatementOfAccount = ComponentRegistry::createAs<clsSOA>(QStringLiteral("Tessaly.clsSOA"));
        s.gICDSearch = ComponentRegistry::createAs<ICDCodeSearch>(QStringLiteral("Ulvane.ICDCodeSearch"));
        // The diagnosis search holds the connection as it is before the login.
        s.gICDSearch->ActiveConnection = s.gCurrentUser->SQLConnection();
    } catch (const std::exception &e) {
        MessageBox::show(QStringLiteral("Error Initalizing DLLs...") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

int Main(bool runEventLoop)
{
    Keys::enterPressesFocusedButton();
    Session &s = session();
    s.gIniPath = iniPathFor(s.appPath());
    try {
        CheckIniFile();
    } catch (const std::exception &e) {
        MessageBox::show(QStringLiteral("The configuration file %1 cannot be created: %2")
                             .arg(s.gIniPath, QString::fromUtf8(e.what())),
                         MessageBox::Critical);
        return 1;
    }
    // An unset department is a normal end with status 0, while failed components give 1.
    if (!LoadDepartmentSetting())
        return 0;
    if (!InitComponents())
        return 1;

    auto *main = new frmMain();
    // Once shown, the window frees itself on closing, so the pointer must not be used after that.
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->quitOnClose = runEventLoop;
    // A cancelled sign-in ends the program normally; a start-up failure (already shown)
    // ends it with a non-zero status, so that a script can tell the two apart.
    if (!main->Form_Load()) {
        const int status = main->loadFailed() ? 1 : 0;
        // The window has not been shown or closed at this point, so it is deleted directly.
        delete main;
        return status;
    }
    main->showMaximized();
    if (!runEventLoop)
        return 0;
    return QApplication::exec();
}
