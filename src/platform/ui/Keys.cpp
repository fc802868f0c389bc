/*
 * Each installing function puts a small event filter on a widget, or on the application, and the
 * filter returns true to swallow a key press or false to let it go on. A filter is a child of the
 * object it watches, so Qt deletes the two together and no pointer has to be kept. Moving on with
 * Enter goes through sendTab, which walks the focus chain itself and sends no key. Where several
 * filters sit on one box, Qt asks the one installed last first, and a filter that returns true
 * hides the key from the others.
 */
#include "Keys.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

namespace {
class UpperCaseFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            const QString text = ke->text();
            const QString upper = text.toUpper();
            if (!text.isEmpty() && upper != text) {
                // The copy goes to the same object and so passes this filter again. Its text is
                // already upper case, so the second pass returns false and the box handles it: "a"
                // is swallowed and comes back as "A", while "1" is left alone.
                QKeyEvent copy(QEvent::KeyPress, ke->key(), ke->modifiers(), upper, ke->isAutoRepeat(), ushort(ke->count()));
                QApplication::sendEvent(obj, &copy);
                return true;
            }
        }
        return false;
    }
};

class TypingLimitFilter : public QObject
{
public:
    TypingLimitFilter(QLineEdit *box, int limit) : QObject(box), m_box(box), m_limit(limit) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Backspace, the arrows and control characters pass, so a full box can still be edited.
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
        // Selected text counts as gone, because the key replaces it. With a limit of 10 and 10
        // characters in the box, a letter makes 11 and is swallowed; with 3 of them selected it
        // makes 10 - 3 + 1 = 8 and passes.
        return m_box->text().size() - m_box->selectedText().size() + text.size() > m_limit;
    }

private:
    QLineEdit *m_box;
    int m_limit;
};

class EnterFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            if (Keys::isEnter(ke->key()) && ke->modifiers() == Qt::NoModifier) {
                Keys::sendTab(static_cast<QWidget *>(obj));
                // The key is swallowed even when sendTab found nowhere to go, so it cannot travel
                // on to a dialog's default button.
                return true;
            }
        }
        return false;
    }
};
class EnterActionFilter : public QObject
{
public:
    EnterActionFilter(QObject *parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Modifiers are not looked at, so Shift+Enter and the keypad's Enter run the action too.
        if (event->type() == QEvent::KeyPress && Keys::isEnter(static_cast<QKeyEvent *>(event)->key())) {
            m_action();
            return true;
        }
        return false;
    }

private:
    // Must not be empty, since calling an empty std::function throws. It lives in a child of the
    // box, so an action must not delete the box directly while it runs.
    std::function<void()> m_action;
};

class ButtonEnterFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        // Installed on the application, this filter is asked about the events of windows and plain
        // objects too, hence the widget test before anything else.
        if (event->type() != QEvent::KeyPress || !obj->isWidgetType())
            return false;
        auto *ke = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, which is masked out so that it counts as
        // plain Enter. Repeats from a held key do not click again here.
        if (!Keys::isEnter(ke->key()) || (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || ke->isAutoRepeat())
            return false;
        auto *button = qobject_cast<QAbstractButton *>(obj);
        if (!button || !button->isEnabled() || !button->hasFocus())
            return false;
        // Check boxes and option buttons do not take Enter: it goes on to the dialog's
        // default button, as in any dialog (Space ticks them).
        if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
            return false;
        // Push buttons in dialogs already answer Enter (auto-default).
        auto *push = qobject_cast<QPushButton *>(button);
        if (push && push->autoDefault() && qobject_cast<QDialog *>(push->window()))
            return false;
        // Nothing touches the button after the click, because a slot may have deleted it.
        button->click();
        return true;
    }
};
} // namespace

namespace Keys {
void enterPressesFocusedButton()
{
    static ButtonEnterFilter *filter = nullptr;
    // A call made before the application object exists leaves the pointer null, so a later call
    // can still install the filter.
    if (filter || !qApp)
        return;
    filter = new ButtonEnterFilter(qApp);
    qApp->installEventFilter(filter);
}

void makeUpperCase(QWidget *box) { box->installEventFilter(new UpperCaseFilter(box)); }
void enterMovesNext(QWidget *box) { box->installEventFilter(new EnterFilter(box)); }
void onEnter(QWidget *box, std::function<void()> action)
{
    // If this is called twice for one box, only the later action runs, as its filter takes the key
    // first.
    box->installEventFilter(new EnterActionFilter(box, std::move(action)));
}
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

void sendTab(QWidget *w)
{
    if (!w)
        return;
    QWidget *next = w->nextInFocusChain();
    // The focus chain is a ring, so the walk ends at w when nothing else qualifies. Visibility is
    // judged relative to the window, which also works before the window is shown.
    while (next && next != w && (!(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() || !next->isVisibleTo(w->window()) || next->window() != w->window()))
        next = next->nextInFocusChain();
    if (next && next != w)
        next->setFocus(Qt::TabFocusReason);
}
} // namespace Keys

void Keys::limitTyping(QLineEdit *box, int characters)
{
    // A limit of 0 stops every printable key, even one that would replace a selection.
    box->installEventFilter(new TypingLimitFilter(box, characters));
}
