/*
 * Holds the one session object that the program's windows share: the application folder, the
 * connection check, the list of open windows and the way to the main window. Windows are tracked
 * through QPointer, so an entry turns null when its window is destroyed, and lookups have to allow
 * for that. Calls meant for the main window do nothing while there is none.
 */
#include "Session.h"

#include "components/OtherComponents.h"
#include "components/clsCodeSearch.h"
#include "components/clsCurrentUser.h"
#include "components/clsDrug.h"
#include "components/clsPatientSearch.h"
#include "platform/db/Connection.h"
#include "MainFrame.h"
#include "UnsavedWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

Session &session()
{
    static Session s;
    return s;
}

QString Session::appPath() const
{
    if (!m_appPath.isEmpty())
        return m_appPath;
    return QCoreApplication::applicationDirPath();
}

QString Session::appFile(const QString &relative) const
{
    // Leading slashes go so that "\Reports\a.txt" ends up as Reports/a.txt under the application
    // folder.
    QString r = relative;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (r.startsWith(QLatin1Char('/')))
        r.remove(0, 1);
    return QDir::cleanPath(appPath() + QLatin1Char('/') + r);
}

std::shared_ptr<Connection> Session::requireConnection() const
{
    if (!gConnection)
        throw DbError(DbError::NotOpen, QStringLiteral("There is no database connection."));
    return gConnection;
}

void Session::showStatus(const QString &text) const
{
    if (MainFrame *main = mainFrame())
        main->showStatus(text);
}

QWidget *Session::existingByName(const QString &objectName) const
{
    for (const QPointer<QWidget> &w : m_windows)
        if (w && w->objectName() == objectName)
            return w.data();
    return nullptr;
}

bool Session::anyUnsavedWork() const
{
    // A destroyed window needs no check of its own, since dynamic_cast of a null pointer gives
    // null.
    for (const QPointer<QWidget> &w : m_windows)
        if (auto *work = dynamic_cast<const UnsavedWork *>(w.data()); work && work->hasUnsavedWork())
            return true;
    return false;
}

MainFrame *Session::mainFrame() const
{
    return dynamic_cast<MainFrame *>(mainForm.data());
}

void Session::setLedgerMenu(bool enabled) const
{
    if (MainFrame *main = mainFrame())
        main->setLedgerMenuEnabled(enabled);
}

void Session::showChild(QWidget *w)
{
    if (!w)
        return;
    MainFrame *main = mainFrame();
    QMdiArea *area = main ? main->childFrame() : nullptr;
    if (area) {
        // A window shown before already sits in its sub window, which is then reused instead of
        // wrapped again.
        QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        if (!sub || sub->mdiArea() != area) {
            sub = area->addSubWindow(w, w->windowFlags() & ~Qt::WindowType_Mask);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->setWindowTitle(w->windowTitle());
            sub->setWindowIcon(w->windowIcon());
            QObject::connect(w, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
            // Closing also deletes the sub window, so no empty frame remains. With sub as the
            // context, the connection ends if sub goes first.
            QObject::connect(w, &QObject::destroyed, sub, [sub] { sub->close(); });
        }
        sub->show();
        // Showing the parent does not bring back a child that was hidden explicitly.
        w->show();
        // A frame narrower than the window centres it with its left or top edge outside
        // the frame, out of reach; keep the title bar and the first controls visible.
        if (sub->x() < 0 || sub->y() < 0)
            sub->move(qMax(0, sub->x()), qMax(0, sub->y()));
        area->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void Session::reset()
{
    // Deleting sends no close event and asks nothing about unsaved work; check anyUnsavedWork()
    // beforehand.
    for (auto &w : m_windows)
        if (w)
            delete w.data();
    m_windows.clear();
    // The assignment below resets every member, so whatever must outlive a reset has to be saved
    // here and put back.
    const QString app = m_appPath;
    QPointer<QWidget> main = mainForm;
    *this = Session();
    m_appPath = app;
    mainForm = main;
}
