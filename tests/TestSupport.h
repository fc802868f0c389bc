#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// A fresh sandbox in a temporary folder for one test. The sandbox is created once per
// test program (password hashing is deliberately slow) and copied for every test.
class TestSandbox
{
public:
    TestSandbox();
    QString folder() const { return m_dir.path() + QStringLiteral("/sandbox"); }
    QString appFolder() const { return m_dir.path(); }   // a program folder holding it
    std::shared_ptr<Connection> connect() const { return Connection::openSandbox(folder()); }
    static QString password() { return QStringLiteral("test-pass-123"); }

private:
    QTemporaryDir m_dir;
};

namespace TestSupport {
// A statement sent on a connection, with its bound values.
struct SentStatement
{
    QString statement;
    QVariantList values;
};
// From now on, every statement sent on the connection is appended to the list (which must
// outlive the connection's use).
void recordStatements(Connection &connection, QList<SentStatement> &into);
// Sets up the session for a window test: program folder, connection, hospital info.
void useSandbox(const TestSandbox &sandbox);
// Runs fn on the next modal window that opens (waiting a few seconds at most), as the
// user would act in it; the window is closed afterwards if fn left it open, so a failed
// check inside never leaves the test waiting.
void onModal(std::function<void(class QWidget *)> fn);
// Writes a PNG of a widget into the build folder's walkthrough/ folder.
QString saveShot(class QWidget *w, const QString &name);
// The text of a PDF file as pdftotext reads it (with its layout kept unless told not to).
QString pdfText(const QString &pdf, bool layout = true);
// Child mode of a test program started with "--hold-lock FILE": holds the database file
// locked (no reader or writer gets in), prints "locked" and waits to be killed.
int holdLock(const char *file);
}
