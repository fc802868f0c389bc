#include "TestSupport.h"

#include "sandbox/SandboxCreator.h"
#include "session/Session.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QStandardPaths>
#include <QWidget>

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

QString saveShot(QWidget *w, const QString &name)
{
    const QString dir = QStringLiteral(TALVENKEL_BINARY_DIR) + QStringLiteral("/walkthrough");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    w->grab().save(path);
    return path;
}
} // namespace TestSupport
