#include "TestSupport.h"

#include "platform/ui/WindowOpacity.h"
#include "session/Session.h"
#include "shell/Flash.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {
// Stands in for a platform that can (or cannot) show window transparency, and records
// every opacity set with the window's enabling at that moment.
struct Opacity
{
    struct Step
    {
        int alpha;
        bool enabled;
    };
    QList<Step> steps;
    bool supported = true;
    std::function<void(int index)> onStep;   // runs after each recorded step

    Opacity()
    {
        WindowOpacity::setHook([this](QWidget *w, int alpha) {
            if (!supported)
                return false;
            steps.append({alpha, w->isEnabled()});
            if (onStep)
                onStep(int(steps.size()) - 1);
            return true;
        });
    }
    ~Opacity() { WindowOpacity::setHook({}); }
    QList<int> alphas() const
    {
        QList<int> a;
        for (const Step &s : steps)
            a << s.alpha;
        return a;
    }
};

// 0 first (the window made transparent at once), then the fade.
QList<int> fadeIn()
{
    QList<int> a{0};
    for (int v = 0; v <= 255; v += 3)
        a << v;
    return a;
}
QList<int> fadeOut()
{
    QList<int> a{0};
    for (int v = 255; v >= 0; v -= 3)
        a << v;
    return a;
}

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
} // namespace

class tst_about : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        session().reset();
        flushDeletes();
    }

    void setWindowAlpha_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("set");
        QTest::newRow("0") << 0 << true << 0 << true;
        QTest::newRow("255") << 255 << true << 0 << true;
        QTest::newRow("128") << 128 << true << 0 << true;
        QTest::newRow("-1") << -1 << true << 1 << false;
        QTest::newRow("256") << 256 << true << 1 << false;
        QTest::newRow("-32768") << -32768 << true << 1 << false;
        QTest::newRow("unsupported 0") << 0 << false << 2 << false;
        QTest::newRow("unsupported 255") << 255 << false << 2 << false;
        QTest::newRow("unsupported 256") << 256 << false << 1 << false;
    }
    void setWindowAlpha()
    {
        QFETCH(int, alpha);
        QFETCH(bool, supported);
        QFETCH(int, result);
        QFETCH(bool, set);
        Opacity opacity;
        opacity.supported = supported;
        QWidget w;
        QCOMPARE(SetWindowAlpha(&w, qint16(alpha)), result);
        QCOMPARE(opacity.alphas(), set ? QList<int>{alpha} : QList<int>{});
    }

    // The real platform here (offscreen, or X11 without a compositor) cannot show
    // transparency and says so.
    void offscreenPlatformAnswersTwo()
    {
        QVERIFY(!WindowOpacity::supported());
        QWidget w;
        QCOMPARE(SetWindowAlpha(&w, 0), 2);
        QCOMPARE(SetWindowAlpha(&w, 256), 1);
        QCOMPARE(SetWindowAlpha(nullptr, 100), 2);
    }

    void window()
    {
        frmAbout w;
        QCOMPARE(w.windowTitle(), QStringLiteral("About"));
        QCOMPARE(w.lblVersion->text(), QStringLiteral("Version 5.5"));
        QCOMPARE(w.size(), QSize(488, 417));
        QCOMPARE(w.palette().color(QPalette::Window), QColor(64, 64, 64));
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(w.isWindow());
        QVERIFY(!w.Timer1->isActive());
        QVERIFY(!w.Timer2->isActive());
        QString logo;
        for (QLabel *l : w.lblLogo)
            logo += l->text();
        QCOMPARE(logo, QStringLiteral("TALVENKEL\u00AE"));

        // The credit scroll, though nothing starts it: up 25 twips a tick, and once wholly
        // above the window back in from the bottom; the interval becomes a second.
        const int top = w.Frame1->y();
        w.Timer1_Timer();
        QCOMPARE(w.Frame1->y(), top - 2);
        QCOMPARE(w.Timer1->interval(), 1000);
        w.Frame1->move(w.Frame1->x(), -w.Frame1->height() - 1);
        w.Timer1_Timer();
        QCOMPARE(w.Frame1->y(), w.height() - 1);
    }

    // The fade-in runs 0, 3, ..., 255 with the window taking no input, then enables it;
    // the fade-out runs 255 down to 0 before the window closes and goes.
    void fadesInAndOut()
    {
        Opacity opacity;
        QPointer<frmAbout> w = new frmAbout;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->Form_Load();
        QCOMPARE(opacity.alphas(), fadeIn());
        for (int i = 1; i < opacity.steps.size(); ++i)
            QVERIFY2(!opacity.steps[i].enabled, qPrintable(QString::number(i)));
        QVERIFY(w->isVisible());
        QVERIFY(w->isEnabled());

        opacity.steps.clear();
        bool visibleAtLastStep = false;
        opacity.onStep = [&](int i) {
            if (i == 86)
                visibleAtLastStep = w && w->isVisible();
        };
        QVERIFY(w->close());
        QCOMPARE(opacity.alphas(), fadeOut());
        QVERIFY(visibleAtLastStep);   // fully transparent before it closes
        QVERIFY(w && !w->isVisible());
        flushDeletes();
        QVERIFY(!w);
    }

    // Where the platform cannot set the opacity the window shows and closes at once.
    void withoutTransparencyShowsAndClosesAtOnce()
    {
        Opacity opacity;
        opacity.supported = false;
        QPointer<frmAbout> w = new frmAbout;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->Form_Load();
        QVERIFY(w->isVisible());
        QVERIFY(w->isEnabled());
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
        flushDeletes();
        QVERIFY(!w);
        QVERIFY(opacity.steps.isEmpty());
    }

    // Events run between the fade-out's steps: another close from any side joins the one
    // under way; the fade runs once, and the window closes and is deleted once.
    void closingAgainDuringTheFadeOut_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close again") << "close";
        QTest::newRow("close event sent") << "event";
        QTest::newRow("queued close (a timer tick)") << "queued";
        QTest::newRow("main window Exit") << "exit";
    }
    void closingAgainDuringTheFadeOut()
    {
        QFETCH(QString, how);
        Opacity opacity;
        auto *main = new frmMain;
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->show();
        QPointer<frmMain> mainAlive(main);
        QPointer<frmAbout> w = new frmAbout;
        w->setAttribute(Qt::WA_DeleteOnClose);
        int destroyed = 0;
        connect(w, &QObject::destroyed, this, [&destroyed] { ++destroyed; });
        w->Form_Load();
        opacity.steps.clear();
        opacity.onStep = [&](int i) {
            if (i != 30 || !w)
                return;
            if (how == QLatin1String("close")) {
                w->close();
            } else if (how == QLatin1String("event")) {
                QCloseEvent e;
                QCoreApplication::sendEvent(w, &e);
            } else if (how == QLatin1String("queued")) {
                QTimer::singleShot(0, w, [w] { w->close(); });
            } else {
                main->mnuExit->trigger();
            }
        };
        w->close();
        QCOMPARE(opacity.alphas(), fadeOut());
        QVERIFY(w && !w->isVisible());
        flushDeletes();
        QVERIFY(!w);
        QCOMPARE(destroyed, 1);
        if (how == QLatin1String("exit"))
            QVERIFY(!mainAlive);
        else
            delete main;
    }

    // "Module > About" opens the one window, faded in; asking again while it is open
    // brings it forward without a second window or a second fade.
    void openedFromTheMainWindow()
    {
        Opacity opacity;
        frmMain main;
        main.show();
        main.mnuAbout->trigger();
        frmAbout *w = session().existing<frmAbout>();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(opacity.alphas(), fadeIn());
        main.mnuAbout->trigger();
        QCOMPARE(session().existing<frmAbout>(), w);
        QCOMPARE(opacity.steps.size(), fadeIn().size());
        QPointer<frmAbout> alive(w);
        w->close();
        flushDeletes();
        QVERIFY(!alive);
        QVERIFY(!session().existing<frmAbout>());
    }
};

QTEST_MAIN(tst_about)
#include "tst_about.moc"
