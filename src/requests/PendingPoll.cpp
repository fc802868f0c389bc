/*
 * Polls the database for pending requests and drives the main window's indicator. Each check
 * either starts the blink and type-out timers and shows the controls, or stops the timers and
 * hides the controls. The running flags, not the QTimer objects, hold the logical state, so the
 * same code works with real timers and with the clock of advance(). For that clock, holdTimers()
 * has to be called first, or real ticks would mix with the simulated ones.
 */
#include "PendingPoll.h"

#include "components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "session/Session.h"

#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QWidget>

PendingPoll::PendingPoll(QWidget *pctPending, QWidget *picture1, QLabel *label1, QObject *parent)
    : QObject(parent), m_square(pctPending), m_picture(picture1), m_label(label1)
{
    auto timer = [this](const char *name, int interval) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(interval);
        return t;
    };
    tmrCheckPending = timer("tmrCheckPending", 250);
    tmrPending = timer("tmrPending", 250);
    Timer2 = timer("Timer2", 50);
    Timer1 = timer("Timer1", 1000);
    connect(tmrCheckPending, &QTimer::timeout, this, &PendingPoll::tmrCheckPending_Timer);
    connect(tmrPending, &QTimer::timeout, this, &PendingPoll::tmrPending_Timer);
    connect(Timer2, &QTimer::timeout, this, &PendingPoll::Timer2_Timer);
    connect(Timer1, &QTimer::timeout, this, &PendingPoll::Timer1_Timer);
    m_picture->hide();
    m_square->hide();
    tmrCheckPending->start();
}

PendingPoll::~PendingPoll() = default;

QString PendingPoll::spRadioCheckPending()
{
    return QStringLiteral("RADIOLOGY..spRadio_CheckPending 'HC'");
}

QColor PendingPoll::colour() const { return m_square->palette().color(QPalette::Window); }

void PendingPoll::setColour(const QColor &colour)
{
    QPalette pal = m_square->palette();
    pal.setColor(QPalette::Window, colour);
    m_square->setPalette(pal);
    m_square->update();
}

// A check that finds requests calls this on every tick, so a running timer must keep its elapsed
// time. While held, only the flag and the count change, and advance() does the rest.
void PendingPoll::startTimer(QTimer *timer, bool &running, int &elapsed)
{
    if (running)
        return;
    running = true;
    elapsed = 0;
    if (!m_held)
        timer->start();
}

void PendingPoll::stopTimer(QTimer *timer, bool &running)
{
    running = false;
    timer->stop();
}

void PendingPoll::tmrCheckPending_Timer()
{
    Session &s = session();
    // Nothing is sent before sign-in, nor while this desk's own transaction is open (the
    // check would read inside it).
    if (!s.gCurrentUser || !s.gCurrentUser->Connected())
        return;
    const std::shared_ptr<Connection> connection = s.gCurrentUser->SQLConnection();
    if (!connection || connection->inTransaction())
        return;

    int count = 0;
    bool answered = false;
    // The user's session owns this connection, so its own time-out is saved here and put back
    // after the check, also when the check failed.
    const int sessionTimeout = connection->CommandTimeout();
    try {
        connection->setCommandTimeout(timeoutSeconds);
        const RecordSet rs = connection->execute(spRadioCheckPending());
        // A Null count, or no row, counts as none pending.
        if (rs.RecordCount() > 0 && !rs.isNull(0, QStringLiteral("TotalPending")))
            count = rs.value(0, QStringLiteral("TotalPending")).toInt();
        answered = true;
    } catch (...) {
        // A failed check shows no message box (one would come back four times a second):
        // it counts as none pending and tries again on the next tick.
    }
    try {
        connection->setCommandTimeout(sessionTimeout);
    } catch (...) {
    }
    // True only when the state changes. A first failure (answered false, m_failing false) reports
    // the message, further failures say nothing, and the next answer (true, true) reports the
    // empty text.
    if (answered == m_failing) {
        m_failing = !answered;
        if (tellStatus)
            tellStatus(m_failing ? failedMessage() : QString());
    }
    m_lastCount = count;
    if (count > 0) {
        startTimer(tmrPending, m_pendingRunning, m_pendingElapsed);
        startTimer(Timer2, m_typingRunning, m_typingElapsed);
        m_picture->show();
        m_square->show();
    } else {
        stopTimer(tmrPending, m_pendingRunning);
        stopTimer(Timer2, m_typingRunning);
        m_picture->hide();
        m_square->hide();
    }
}

// Swaps between exactly two colours; a square that has any other colour is left as it is, so it
// must start as one of them.
void PendingPoll::tmrPending_Timer()
{
    const QColor now = colour();
    if (now == pink())
        setColour(lightPink());
    else if (now == lightPink())
        setColour(pink());
}

// The text has 27 characters. m_typed runs from 0 to 27, then the tick at 28 only resets it to 1
// and leaves the label alone, so the full text stands for two ticks, 100 ms. Stopping the timer
// does not reset the count, and the next run goes on from there.
void PendingPoll::Timer2_Timer()
{
    const QString whole = text();
    if (m_typed <= whole.size()) {
        m_label->setText(whole.left(m_typed));
        ++m_typed;
    } else {
        m_typed = 1;
    }
}

void PendingPoll::Timer1_Timer()
{
    Timer1->stop();
    if (showPatientPicker)
        showPatientPicker();
}

void PendingPoll::holdTimers()
{
    m_held = true;
    tmrCheckPending->stop();
    tmrPending->stop();
    Timer2->stop();
    Timer1->stop();
}

// A remainder below 10 ms counts as a whole step, so advance(15) runs two. With an interval of 250
// the check fires on the 25th step. Timer1 has no part in this clock.
void PendingPoll::advance(int milliseconds)
{
    // Steps of 10 ms; at one instant the timers fire in the order the main window
    // created them.
    for (int t = 0; t < milliseconds; t += 10) {
        if (m_checkRunning && (m_checkElapsed += 10) >= tmrCheckPending->interval()) {
            m_checkElapsed = 0;
            tmrCheckPending_Timer();
        }
        if (m_pendingRunning && (m_pendingElapsed += 10) >= tmrPending->interval()) {
            m_pendingElapsed = 0;
            tmrPending_Timer();
        }
        if (m_typingRunning && (m_typingElapsed += 10) >= Timer2->interval()) {
            m_typingElapsed = 0;
            Timer2_Timer();
        }
    }
}
