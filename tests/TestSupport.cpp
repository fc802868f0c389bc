/*
 * Gives each test a private sandbox and the helpers to run the program on it. One template is
 * built per process and every TestSandbox copies its files, so a test changes only its own copy.
 * useSandbox then points the global session at such a copy, while the other helpers work on
 * whatever connection, window or file they are handed.
 */
#include "TestSupport.h"

#include "sandbox/SandboxCreator.h"
#include "session/Session.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QFile>
#include <QPixmap>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <sqlite3.h>

namespace {
QString templateFolder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        SandboxCreator::create(dir.path() + QStringLiteral("/sandbox"), TestSandbox::password());
    }
    return dir.path() + QStringLiteral("/sandbox");
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    // Files directly in the folder only, no subfolders; QFile::copy does not overwrite one already
    // there.
    for (const QString &f : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
}
} // namespace

TestSandbox::TestSandbox()
{
    copyFolder(templateFolder(), folder());
}

namespace TestSupport {
void recordStatements(Connection &connection, QList<SentStatement> &into)
{
    // Holds the list by reference, so it must outlive the observer.
    connection.setObserver([&into](const QString &s, const QVariantList &v) { into.append({s, v}); });
}

void useSandbox(const TestSandbox &sandbox)
{
    session().reset();
    session().setAppPath(sandbox.appFolder());
    session().gConnection = sandbox.connect();
    session().gConnection->setDefaultDatabase(QStringLiteral("PASSWORD"));
    session().gConnection->setCommandTimeout(120);
}

// Call before opening the modal window, whose own event loop then runs the timer. It looks up to
// 300 times, 10 ms apart; after about three seconds without a window, fn never runs.
void onModal(std::function<void(QWidget *)> fn)
{
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [fn, tries, poll] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            // fn may delete the window itself; the QPointer then reads null.
            QPointer<QWidget> open(m);
            fn(m);
            if (open && open->isVisible())
                open->close();
            return;
        }
        if (++*tries < 300)
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

QString pdfText(const QString &pdf, bool layout)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << pdf << QStringLiteral("-");
    QProcess text;
    text.start(QStringLiteral("pdftotext"), args);
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

QString saveShot(QWidget *w, const QString &name)
{
    const QString dir = QStringLiteral(TALVENKEL_BINARY_DIR) + QStringLiteral("/walkthrough");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    w->grab().save(path);
    return path;
}
} // namespace TestSupport

int TestSupport::holdLock(const char *file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(file, &db) != SQLITE_OK || sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 2;
    std::printf("locked\n");
    // Flushed because piped output is buffered and the loop below never ends; the lock lasts until
    // the process is killed.
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}
