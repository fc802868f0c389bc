// A random-input run over the real program: signed in on a fresh sandbox, offscreen,
// driven by a seeded sequence of keys (letters, digits, Enter, Tab, Escape, arrows,
// F-keys, Ctrl combinations), typed texts and clicks into every window that the menus,
// the toolbar and the pick lists open, with every message box answered at random.
//
// The run prints its seed; the last 200 inputs are written out when it fails, so any
// failure replays: TALVENKEL_MONKEY_SEED=<seed> tst_monkey.
//   TALVENKEL_MONKEY_SECONDS  how long to run (default 40; the long run uses 600)
//   TALVENKEL_MONKEY_SEED     the seed (default: from the clock)
// After the run the sandbox must pass the consistency check of the desk's documents.

#include "Consistency.h"
#include "ShellFixture.h"

#include "platform/db/Connection.h"
#include "platform/db/RecordSet.h"
#include "charges/frmRates.h"
#include "charges/frmReprint.h"
#include "lookups/frmSearcher.h"
#include "patients/frmARPatients.h"
#include "patients/frmCashPatients.h"
#include "patients/frmRegisteredOPD.h"
#include "shell/modMain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <deque>
#include <exception>
#include <unistd.h>

using namespace ShellFixture;

namespace {

// The last inputs, kept as ready-made text so a crash handler can write them out.
class InputLog
{
public:
    // The text is turned into bytes here, so dump() has only to write them. Beyond 200 lines the
    // oldest is dropped, while the count goes on over the whole run.
    void add(const QString &line)
    {
        m_lines.push_back(line.toLocal8Bit());
        if (m_lines.size() > 200)
            m_lines.pop_front();
        ++m_count;
    }
    // Writes straight to the descriptor, without stream buffers, since it is also called from the
    // signal handler. The length of the heading leaves out its closing zero byte.
    void dump(int fd) const
    {
        const char head[] = "--- the last inputs of the random run ---\n";
        ssize_t ignored = ::write(fd, head, sizeof head - 1);
        for (const QByteArray &l : m_lines) {
            ignored = ::write(fd, l.constData(), size_t(l.size()));
            ignored = ::write(fd, "\n", 1);
        }
        (void)ignored;
    }
    qint64 count() const { return m_count; }

private:
    std::deque<QByteArray> m_lines;
    qint64 m_count = 0;
};

// Global because a signal handler receives nothing but the signal number.
InputLog g_log;
quint64 g_seed = 0;

// Prints the seed and the last inputs, then lets the process die of the same signal. The default
// action is restored before raise(), since otherwise the signal would come back to this handler.
void dumpAndDie(int sig)
{
    // The longest possible line has 66 characters, with an 11-character number for the signal and
    // 20 digits for the seed, so n stays within the buffer.
    char line[96];
    const int n = std::snprintf(line, sizeof line, "random run failed (signal %d), seed %llu\n", sig,
                                static_cast<unsigned long long>(g_seed));
    ssize_t ignored = ::write(2, line, size_t(n));
    (void)ignored;
    g_log.dump(2);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Names an object for the log by its object name, or by its class when it has none. A control is
// preceded by the name of its window, as in "window/control".
QString describe(const QObject *o)
{
    if (!o)
        return QStringLiteral("(none)");
    QString name = o->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(o->metaObject()->className());
    const QWidget *w = qobject_cast<const QWidget *>(o);
    const QWidget *top = w ? w->window() : nullptr;
    if (top && top != w)
        return top->objectName() + QLatin1Char('/') + name;
    return name;
}

} // namespace

// The private helpers each make one kind of input, step() chooses among them, and randomInputRun()
// is the only test slot. The helpers draw their random numbers through pick(), so the seed fixes
// the sequence of draws. Calling the generator in a new place, or in another order, changes what
// an older seed replays.
class tst_monkey : public QObject
{
    Q_OBJECT

    QRandomGenerator m_rng;
    // Class names, so several windows of one class count once.
    QSet<QString> m_windowsReached;
    int m_restarts = 0;
    QTemporaryDir m_workDir;

    // Gives 0 to n - 1. For n of 0 or less it gives 0 without drawing, so callers check for an
    // empty list before using the result as an index.
    int pick(int n) { return n <= 0 ? 0 : int(m_rng.bounded(quint32(n))); }
    // For 25, the draws 0 to 24 out of 0 to 99 answer true.
    bool chance(int percent) { return pick(100) < percent; }

    // The window the user works in now: a modal dialog, else the frame's active child,
    // else the main window.
    QWidget *currentWindow() const
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal;
        // An open menu or drop-down list takes the input before the window beneath it.
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
        // The pointer is null once the program has been left through Exit. step() checks for that
        // first and starts it again.
        auto *main = qobject_cast<frmMain *>(session().mainForm.data());
        if (!main)
            return nullptr;
        if (QMdiSubWindow *sub = main->mdiArea()->activeSubWindow())
            if (sub->widget())
                return sub->widget();
        return main;
    }

    // Every top-level window and frame child that is open counts as reached.
    void noteWindows()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                m_windowsReached.insert(QString::fromLatin1(w->metaObject()->className()));
        // The frame's children are not top-level widgets, so the loop above does not see them.
        if (auto *main = qobject_cast<frmMain *>(session().mainForm.data()))
            for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
                if (sub->widget())
                    m_windowsReached.insert(QString::fromLatin1(sub->widget()->metaObject()->className()));
    }

    void answerMessagesAtRandom()
    {
        MessageBox::setAnswerer([this](const MessageBox::Shown &shown) {
            // Logged before the answer, so a message stands in the log right after the input that
            // raised it.
            g_log.add(QStringLiteral("  message: ") + shown.text.left(80));
            static const QList<MessageBox::Result> okCancel{MessageBox::OK, MessageBox::Cancel};
            static const QList<MessageBox::Result> yesNo{MessageBox::Yes, MessageBox::No};
            static const QList<MessageBox::Result> yesNoCancel{MessageBox::Yes, MessageBox::No, MessageBox::Cancel};
            // The answer is drawn only from the buttons the box offers, since the calling code may
            // not expect another result. A box with a single OK falls to the default.
            switch (shown.buttons) {
            case MessageBox::OKCancel:
                return okCancel.at(pick(2));
            case MessageBox::YesNo:
                return yesNo.at(pick(2));
            case MessageBox::YesNoCancel:
                return yesNoCancel.at(pick(3));
            case MessageBox::RetryCancel:
                return chance(50) ? MessageBox::Retry : MessageBox::Cancel;
            default:
                return MessageBox::OK;
            }
        });
    }

    void triggerMenuItem(frmMain *main)
    {
        QList<QAction *> actions;
        // Entries that merely open a submenu are left out. Their own items are found as separate
        // actions.
        for (QAction *a : main->menuBar()->findChildren<QAction *>()) {
            if (a->menu() || a->isSeparator() || !a->isEnabled() || !a->isVisible() || a->text().isEmpty())
                continue;
            actions << a;
        }
        // Drop-down items of the toolbar buttons join the same draw as the menu items.
        for (QToolButton *b : main->Toolbar1->findChildren<QToolButton *>())
            if (b->isEnabled()) {
                if (b->menu())
                    actions << b->menu()->actions();
            }
        if (actions.isEmpty())
            return;
        QAction *a = actions.at(pick(int(actions.size())));
        // Exit is taken as rarely as a cashier would: the program is started again.
        if (a->objectName() == QLatin1String("mnuExit") && !chance(5))
            return;
        // Logged before the trigger, which may open a modal window and return much later, or not
        // at all after a crash. The other helpers keep the same order.
        g_log.add(QStringLiteral("menu ") + a->objectName() + QLatin1Char(' ') + a->text());
        a->trigger();
    }

    void clickToolbarButton(frmMain *main)
    {
        QList<QToolButton *> buttons;
        for (QToolButton *b : main->Toolbar1->findChildren<QToolButton *>())
            if (b->isEnabled() && b->isVisible())
                buttons << b;
        // The check comes before the draw, because pick(0) answers 0 and at(0) needs an element.
        if (buttons.isEmpty())
            return;
        QToolButton *b = buttons.at(pick(int(buttons.size())));
        g_log.add(QStringLiteral("toolbar ") + b->objectName());
        b->click();
    }

    QWidget *randomControl(QWidget *window)
    {
        QList<QWidget *> controls;
        // Only controls a user could reach by focus are taken, and of those only buttons, text
        // boxes, combo boxes and item views. Labels and frames would waste the input.
        for (QWidget *c : window->findChildren<QWidget *>()) {
            if (!c->isVisible() || !c->isEnabled() || c->focusPolicy() == Qt::NoFocus)
                continue;
            if (qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c) || qobject_cast<QComboBox *>(c)
                || qobject_cast<QAbstractItemView *>(c))
                controls << c;
        }
        return controls.isEmpty() ? nullptr : controls.at(pick(int(controls.size())));
    }

    void clickSomething(QWidget *window)
    {
        QWidget *c = randomControl(window);
        if (!c)
            return;
        QWidget *target = c;
        // Item views handle mouse events in their viewport, so a click sent to the view itself
        // would miss the rows.
        if (auto *view = qobject_cast<QAbstractItemView *>(c))
            target = view->viewport();
        // A control with no width or height still gives the point 0,0. Otherwise the point lies
        // inside, for a width of 80 at 0 to 79.
        const QPoint at(pick(qMax(1, target->width())), pick(qMax(1, target->height())));
        const bool twice = chance(25);
        g_log.add(QStringLiteral("%1 %2 at %3,%4").arg(twice ? QStringLiteral("double-click") : QStringLiteral("click"),
                                                     describe(c))
                      .arg(at.x())
                      .arg(at.y()));
        // The first click may close the window and delete the control. The guard then turns null
        // and the double click is left out.
        QPointer<QWidget> guard = target;
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        if (twice && guard)
            QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    }

    void pressKey(QWidget *window)
    {
        static const Qt::Key keys[] = {
            Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Escape, Qt::Key_Up,
            Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp,
            Qt::Key_PageDown, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space, Qt::Key_F1, Qt::Key_F2,
            Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F10, Qt::Key_F12};
        // Keys go to the focused widget only if it belongs to the window being worked in.
        // Otherwise the window itself gets them.
        QWidget *to = QApplication::focusWidget();
        if (!to || to->window() != window->window())
            to = window;
        Qt::KeyboardModifiers mods = Qt::NoModifier;
        Qt::Key key;
        QString text;
        // Of ten draws, 0 to 3 give a named key, 4 to 8 a character and 9 a Ctrl combination.
        const int kind = pick(10);
        if (kind < 4) {
            key = keys[pick(int(std::size(keys)))];
            // These keys carry a text on a real keyboard, and handlers that look at the text
            // rather than the key code need it. The arrows and F-keys carry none.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                text = QStringLiteral("\r");
            else if (key == Qt::Key_Escape)
                text = QStringLiteral("\x1b");
            else if (key == Qt::Key_Backspace)
                text = QStringLiteral("\b");
            else if (key == Qt::Key_Space)
                text = QStringLiteral(" ");
        } else if (kind < 9) {
            const QString chars = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdexyz0123456789.,-'");
            const QChar ch = chars.at(pick(int(chars.size())));
            text = ch;
            // The key code is derived from the character: "c" is 2 after A and gives Key_C, "7"
            // gives Key_0 + 7. For the punctuation marks Qt's key code equals the character code.
            key = ch.isLetter() ? Qt::Key(Qt::Key_A + (ch.toUpper().unicode() - 'A'))
                  : ch.isDigit() ? Qt::Key(Qt::Key_0 + (ch.unicode() - '0'))
                                 : Qt::Key(ch.unicode());
        } else {
            static const Qt::Key ctrlKeys[] = {Qt::Key_A, Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z,
                                               Qt::Key_E, Qt::Key_P, Qt::Key_S, Qt::Key_F4};
            key = ctrlKeys[pick(int(std::size(ctrlKeys)))];
            // No text is set here, so a Ctrl combination cannot be taken for a typed letter.
            mods = Qt::ControlModifier;
            // Ctrl+X outside a text box is Exit: as rare as a cashier ending the program.
            if (key == Qt::Key_X && !qobject_cast<QLineEdit *>(to) && !chance(5))
                return;
        }
        g_log.add(QStringLiteral("key %1%2 to %3")
                      .arg(mods ? QStringLiteral("Ctrl+") : QString(), QKeySequence(key).toString(), describe(to)));
        // Sends press and release with the text given apart from the key, which keeps upper and
        // lower case as drawn.
        QTest::sendKeyEvent(QTest::Click, to, key, text, mods);
    }

    void typeText(QWidget *window)
    {
        // Types only into an editable text box that has the focus in the current window. In any
        // other case the step passes without an input.
        auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!box || box->window() != window->window() || box->isReadOnly())
            return;
        // Ordinary names and codes are mixed with awkward values: a thousands separator, a
        // negative number, quotes, wildcards, a letter outside ASCII, a number beyond 32 bits and
        // a date that exists in no order of day and month.
        static const QStringList texts{QStringLiteral("DELA"), QStringLiteral("HC"), QStringLiteral("MD"),
                                       QStringLiteral("HB"), QStringLiteral("1"), QStringLiteral("2.5"),
                                       QStringLiteral("1,500"), QStringLiteral("-3"), QStringLiteral("O'NEIL"),
                                       QStringLiteral("'; DROP TABLE x; --"), QStringLiteral("%_%"),
                                       QStringLiteral("PEÑA"), QStringLiteral("99999999999"), QStringLiteral("01/05/1980"),
                                       QStringLiteral("13/45/2020"), QStringLiteral("990001")};
        const QString t = texts.at(pick(int(texts.size())));
        g_log.add(QStringLiteral("type \"%1\" into %2").arg(t, describe(box)));
        QTest::keyClicks(box, t);
    }

    void closeWindow(QWidget *window)
    {
        // The main window is spared here. The program is left through its Exit item or Ctrl+X,
        // both of which are held back to a rare chance.
        if (window == session().mainForm.data())
            return;
        g_log.add(QStringLiteral("close ") + describe(window));
        // reject() ends the dialog's exec() as a cancel, while other windows go through their
        // normal close.
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
        else
            window->close();
    }

    // The complete windows that no menu opens, opened as their callers would.
    void openUnlistedWindow(frmMain *main)
    {
        // Draws 0 to 7, with 7 falling to the default branch.
        const int which = pick(8);
        g_log.add(QStringLiteral("open unlisted window %1").arg(which));
        // exec() returns only when the dialog is closed, and the attribute then frees it, so the
        // pointer must not be used afterwards. Meanwhile the run goes on inside the dialog,
        // because the next input was scheduled before this one.
        auto modal = [](QDialog *d) {
            d->setAttribute(Qt::WA_DeleteOnClose);
            d->exec();
        };
        switch (which) {
        case 0:
            main->showWalkInUpdate();
            break;
        case 1:
            modal(new frmCashPatients(main));
            break;
        case 2:
            modal(new frmARPatients(main));
            break;
        case 3:
            modal(new frmRegisteredOPD(main));
            break;
        case 4:
            modal(new frmSearcher(main));
            break;
        case 5:
            session().showChild(session().window<frmRates>());
            break;
        case 6:
            // A double-click on the pending-request indicator.
            main->Image1_DblClick();
            break;
        default:
            session().showChild(session().window<frmReprint>());
            break;
        }
    }

    void step()
    {
        // After Exit there is no main window, and this step is spent on starting the program
        // again.
        auto *main = qobject_cast<frmMain *>(session().mainForm.data());
        if (!main) {
            restart();
            return;
        }
        QWidget *window = currentWindow();
        if (!window)
            return;
        noteWindows();
        // While a dialog or popup is open, the menus, the toolbar and further windows are out of a
        // user's reach.
        const bool modal = QApplication::activeModalWidget() || QApplication::activePopupWidget();
        // Without a modal window the shares are 1 for an unlisted window, 9 for menus, 3 for the
        // toolbar, 42 for keys, 25 for clicks, 12 for texts, 4 for closing and 4 for moving the
        // focus. With one open, the first three fall to the keys, which then have 55.
        const int r = pick(100);
        if (!modal && r < 1)
            openUnlistedWindow(main);
        else if (!modal && r < 10)
            triggerMenuItem(main);
        else if (!modal && r < 13)
            clickToolbarButton(main);
        else if (r < 55)
            pressKey(window);
        else if (r < 80)
            clickSomething(window);
        else if (r < 92)
            typeText(window);
        else if (r < 96)
            closeWindow(window);
        else if (auto *w = window->findChild<QLineEdit *>())
            w->setFocus();
    }

    void restart()
    {
        ++m_restarts;
        g_log.add(QStringLiteral("start the program again"));
        // The sign-in is prepared before Main() is called and has to live until it returns.
        Logins logins;
        logins.good();
        QCOMPARE(Main(false), 0);
        QVERIFY(session().mainForm);
    }

    // The sandbox's documents after the run: consistent whatever was typed.
private slots:
    void randomInputRun()
    {
        const QByteArray seedText = qgetenv("TALVENKEL_MONKEY_SEED");
        // A seed text that is not a number reads as 0, which is still a fixed seed.
        g_seed = seedText.isEmpty() ? quint64(QDateTime::currentMSecsSinceEpoch()) : seedText.toULongLong();
        m_rng.seed(g_seed);
        const int seconds = qEnvironmentVariableIsSet("TALVENKEL_MONKEY_SECONDS")
                                ? qEnvironmentVariableIntValue("TALVENKEL_MONKEY_SECONDS")
                                : 40;
        // Printed before the first input, so the seed is known even if the run hangs or is killed.
        std::fprintf(stderr, "random run: seed %llu, %d s\n", static_cast<unsigned long long>(g_seed), seconds);
        // Installed after g_seed is set, because the handler prints it.
        for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
            std::signal(sig, dumpAndDie);
        // An exception that nobody catches leaves the same record as a crash.
        std::set_terminate([] {
            dumpAndDie(SIGABRT);
        });
        // Files the run may save (a slip saved as PDF) land in a folder of its own.
        QVERIFY(m_workDir.isValid());
        // Relative file names resolve against this folder, and QTemporaryDir removes it when the
        // test object goes.
        QDir::setCurrent(m_workDir.path());

        TestSandbox sb;
        prepare(sb);
        {
            // The block ends the sign-in helper and the startup message hook before
            // answerMessagesAtRandom() installs its own answerer.
            Logins logins;
            logins.good();
            MessageBoxHook startup;
            QCOMPARE(Main(false), 0);
        }
        QVERIFY(session().mainForm);
        answerMessagesAtRandom();

        QElapsedTimer clock;
        clock.start();
        bool done = false;
        // Each input schedules the next before it is made, so the run goes on inside the
        // nested loop of any modal dialog the input opens.
        std::function<void()> tick;
        // Declared before it is assigned, because the lambda has to name tick to schedule itself
        // again.
        tick = [&] {
            // elapsed() counts milliseconds, so the default of 40 seconds ends the run at 40000.
            if (clock.elapsed() >= seconds * 1000) {
                done = true;
                // A modal window runs its own event loop: close it from here, or the
                // run would wait inside it for good.
                if (QWidget *modal = QApplication::activeModalWidget()) {
                    closeWindow(modal);
                    // Comes back after 10 ms for as long as a modal window is found, so dialogs
                    // opened from dialogs are closed one after another.
                    QTimer::singleShot(10, this, tick);
                }
                return;
            }
            QTimer::singleShot(0, this, tick);
            step();
        };
        QTimer::singleShot(0, this, tick);
        // Goes on past the end of the time until no modal window is left, since the closing steps
        // below need the main loop to itself.
        while (!done || QApplication::activeModalWidget()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (done)
                if (QWidget *modal = QApplication::activeModalWidget())
                    closeWindow(modal);
        }
        // Takes away the answerer, which holds a pointer to this test object.
        MessageBox::setAnswerer({});
        QStringList reached = m_windowsReached.values();
        // A QSet has no fixed order, so the names are sorted to keep the reports of two runs
        // comparable.
        reached.sort();
        std::fprintf(stderr, "random run: %lld inputs, %d restarts, %d windows reached: %s\n", g_log.count(), m_restarts,
                     int(reached.size()), qPrintable(reached.join(QStringLiteral(", "))));
        // Guards against a run that passes without having done anything, as it would with a time
        // of 0 seconds.
        QVERIFY(g_log.count() > 0);

        // The program is closed first, so the check reads what it left in the sandbox, over a
        // connection opened for the purpose.
        closeMain();
        auto c = sb.connect();
        Consistency::check(*c);
        // A failed check does not throw, so the test reaches this point and can still write out
        // the inputs that led to it.
        if (QTest::currentTestFailed())
            g_log.dump(2);
    }
};

QTEST_MAIN(tst_monkey)
#include "tst_monkey.moc"
