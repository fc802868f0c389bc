/*
 * Every request to show a message goes either to a function held in answerer() or, when that is
 * empty, to a modal QMessageBox. MessageBoxHook installs such a function when it is built and
 * empties the slot when it is destroyed, so in between no dialog waits for a user. The slot is
 * shared by the whole process: a second hook replaces the first, and the end of either one brings
 * the dialogs back.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

namespace {
MessageBox::Answerer &answerer()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static MessageBox::Answerer a;
    return a;
}
} // namespace

void MessageBox::setAnswerer(Answerer a) { answerer() = std::move(a); }

MessageBox::Result MessageBox::show(const QString &text, Icon icon, Buttons buttons, const QString &title,
                                    QWidget *parent)
{
    // The title is settled before the two ways part, so a recorded message carries the same title
    // as a dialog would.
    Shown s{text, icon, buttons, title.isEmpty() ? programTitle() : title};
    if (answerer())
        return answerer()(s);

    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(s.title);
    box.setText(text);
    switch (icon) {
    case Critical: box.setIcon(QMessageBox::Critical); break;
    case Question: box.setIcon(QMessageBox::Question); break;
    case Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Information: box.setIcon(QMessageBox::Information); break;
    case NoIcon: box.setIcon(QMessageBox::NoIcon); break;
    }
    QMessageBox::StandardButtons std;
    switch (buttons) {
    case OKOnly: std = QMessageBox::Ok; break;
    case OKCancel: std = QMessageBox::Ok | QMessageBox::Cancel; break;
    case AbortRetryIgnore: std = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    case YesNoCancel: std = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case YesNo: std = QMessageBox::Yes | QMessageBox::No; break;
    case RetryCancel: std = QMessageBox::Retry | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(std);
    // exec() runs its own event loop, so timers and other events are still handled while the box
    // is open.
    switch (box.exec()) {
    case QMessageBox::Ok: return OK;
    case QMessageBox::Cancel: return Cancel;
    case QMessageBox::Abort: return Abort;
    case QMessageBox::Retry: return Retry;
    case QMessageBox::Ignore: return Ignore;
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    default: return buttons == YesNo ? No : Cancel;   // closed with Esc or the close box
    }
}

MessageBoxHook::MessageBoxHook()
{
    // The function holds this, so the hook must stay at its address until its destructor removes
    // the function.
    MessageBox::setAnswerer([this](const MessageBox::Shown &s) {
        m_shown.append(s);
        // Runs before the queue is read, so onShow can still queue the answer to the message it is
        // looking at.
        if (onShow)
            onShow(s);
        // A queued answer is returned as it is, without a check that the box offers that button.
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        switch (s.buttons) {
        case MessageBox::YesNo:
        case MessageBox::YesNoCancel: return MessageBox::Yes;
        case MessageBox::RetryCancel: return MessageBox::Retry;
        case MessageBox::AbortRetryIgnore: return MessageBox::Abort;
        default: return MessageBox::OK;
        }
    });
}

MessageBoxHook::~MessageBoxHook() { MessageBox::setAnswerer({}); }

QStringList MessageBoxHook::texts() const
{
    QStringList t;
    for (const auto &s : m_shown)
        t << s.text;
    return t;
}
