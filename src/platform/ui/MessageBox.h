#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Every message box of the program goes through MessageBox::show. A test replaces the
// answerer (MessageBoxHook): no dialog is shown, each message is recorded, and queued
// answers are handed back in order.
class MessageBox
{
public:
    enum Icon { NoIcon, Critical, Question, Exclamation, Information };
    enum Buttons { OKOnly, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
    enum Result { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

    struct Shown
    {
        QString text;
        Icon icon = NoIcon;
        Buttons buttons = OKOnly;
        QString title;   // as displayed: "TALVEN KEL" when the caller gave none
    };

    using Answerer = std::function<Result(const Shown &)>;

    static Result show(const QString &text, Icon icon = NoIcon, Buttons buttons = OKOnly,
                       const QString &title = QString(), QWidget *parent = nullptr);

    static QString programTitle() { return QStringLiteral("TALVEN KEL"); }

    // Replaces the dialog; an empty answerer restores it.
    static void setAnswerer(Answerer answerer);
};

// Test hook: records every message and answers from a queue (default: OK, or Yes for
// yes/no boxes, or the given default answer).
class MessageBoxHook
{
public:
    MessageBoxHook();
    ~MessageBoxHook();
    void queue(MessageBox::Result answer) { m_answers.append(answer); }
    const QList<MessageBox::Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    QString last() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    int count() const { return int(m_shown.size()); }
    void clear() { m_shown.clear(); m_answers.clear(); }
    // Called for every message after it is recorded (e.g. to inspect state while it shows).
    std::function<void(const MessageBox::Shown &)> onShow;

private:
    QList<MessageBox::Shown> m_shown;
    QList<MessageBox::Result> m_answers;
};
