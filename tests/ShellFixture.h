#pragma once

// Shared set-up of the shell tests: a program folder holding a sandbox and a
// configuration file, sign-in answers queued for the current-user component, and the
// statements sent counted.

#include "TestSupport.h"

#include "components/ComponentRegistry.h"
#include "components/clsCodeSearch.h"
#include "components/clsCurrentUser.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"
#include "shell/frmMain.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QPair>
#include <QStringList>

namespace ShellFixture {

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Queued sign-in answers: (user, password); an empty user code means Cancel.
struct Logins
{
    QList<QPair<QString, QString>> answers;
    int asked = 0;
    Logins()
    {
        clsCurrentUser::setLoginPrompt([this](QString &user, QString &password) {
            ++asked;
            if (answers.isEmpty())
                return false;
            const auto a = answers.takeFirst();
            if (a.first.isEmpty())
                return false;
            user = a.first;
            password = a.second;
            return true;
        });
    }
    ~Logins() { clsCurrentUser::setLoginPrompt({}); }
    void good() { answers.append({QStringLiteral("1001"), TestSandbox::password()}); }
};

inline void prepare(const TestSandbox &sb, const QByteArray &ini = "DeptCode = HC\r\nDeptDesc = HEMODIALYSIS\r\n")
{
    session().reset();
    session().gConnection.reset();
    ComponentRegistry::clearFailures();
    session().setAppPath(sb.appFolder());
    writeFile(sb.appFolder() + QStringLiteral("/talvenkel.ini"), ini);
}

// A program folder with a fresh sandbox and configuration, one good sign-in queued, and
// every message recorded; Main(false) then starts the real program on it.
struct SignedInDesk
{
    TestSandbox sb;
    Logins logins;
    MessageBoxHook boxes;
    SignedInDesk()
    {
        prepare(sb);
        logins.good();
    }
};

// Closes and deletes the main window left open by Main(false).
inline void closeMain()
{
    if (frmMain *m = qobject_cast<frmMain *>(session().mainForm.data())) {
        m->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace ShellFixture
