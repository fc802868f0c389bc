#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <functional>

class QLabel;
class QTimer;
class QWidget;

// The main window's pending-request indicator and its timers: tmrCheckPending asks the
// database four times a second how many nursing requests wait; while some do, tmrPending
// blinks the pink square pctPending and Timer2 types "There are pending requests." into
// Label1, one character every 50 ms. Timer1 (never started) would show the patient picker.
//
// A timer that is already running is left running when asked to start (QTimer::start
// would restart it, and a blink restarted every 250 ms never blinks). Tests hold the
// timers and drive the ticks through advance().
class PendingPoll : public QObject
{
    Q_OBJECT
public:
    // The controls of the main window's toolbar: the square, the picture box that holds
    // the label, and the label.
    PendingPoll(QWidget *pctPending, QWidget *picture1, QLabel *label1, QObject *parent = nullptr);
    ~PendingPoll() override;

    static QString text() { return QStringLiteral("There are pending requests."); }
    static QColor pink() { return QColor(0xFF, 0x80, 0xFF); }       // &HFF80FF
    static QColor lightPink() { return QColor(0xFF, 0xC0, 0xFF); }  // &HFFC0FF
    // The statement of the pending check.
    static QString spRadioCheckPending();
    // What the status bar is told once when the check starts to fail.
    static QString failedMessage()
    {
        return QStringLiteral("The check for pending requests is not answering; it keeps trying.");
    }

    QTimer *tmrCheckPending = nullptr;   // 250 ms, running from the start
    QTimer *tmrPending = nullptr;        // 250 ms, the colour swap
    QTimer *Timer2 = nullptr;            // 50 ms, the type-out
    QTimer *Timer1 = nullptr;            // 1000 ms, never started

    // The ticks.
    void tmrCheckPending_Timer();
    void tmrPending_Timer();
    void Timer2_Timer();
    void Timer1_Timer();

    // Whether each blink timer runs (also while the timers are held).
    bool blinking() const { return m_pendingRunning; }
    bool typing() const { return m_typingRunning; }
    int typedCount() const { return m_typed; }
    QColor colour() const;
    // The number the last check answered (0 after a failure or a Null).
    int lastCount() const { return m_lastCount; }
    bool failing() const { return m_failing; }

    // The check's own time-out in seconds, short so that a hung server cannot freeze the
    // window (the session's statements wait much longer).
    int timeoutSeconds = 2;
    // Told once when the check starts failing, and once more (with an empty text) when
    // it answers again.
    std::function<void(const QString &)> tellStatus;
    // What Timer1's tick shows (the patient picker, modeless).
    std::function<void()> showPatientPicker;

    // Tests: the real timers stop and never run; advance() moves a clock of its own and
    // runs each running timer's ticks as they fall due, in the order they would fire.
    void holdTimers();
    void advance(int milliseconds);

private:
    void startTimer(QTimer *timer, bool &running, int &elapsed);
    void stopTimer(QTimer *timer, bool &running);
    void setColour(const QColor &colour);

    QWidget *m_square;
    QWidget *m_picture;
    QLabel *m_label;
    int m_typed = 0;
    int m_lastCount = 0;
    bool m_failing = false;
    bool m_held = false;
    bool m_checkRunning = true;
    bool m_pendingRunning = false;
    bool m_typingRunning = false;
    int m_checkElapsed = 0;
    int m_pendingElapsed = 0;
    int m_typingElapsed = 0;
};
