#pragma once

#include "platform/db/DbError.h"
#include "platform/ui/MessageBox.h"

#include <QString>
#include <exception>

// Qt does not carry exceptions through its event loop, so every handler that reaches the
// database or a component runs inside guarded(): an error abandons that action and is
// shown in a critical message box with its description; the window stays usable.
// Returns true when the action ran to its end.
template <typename F>
bool guarded(F &&action)
{
    try {
        action();
        return true;
    } catch (const DbError &e) {
        MessageBox::show(e.Description(), MessageBox::Critical);
    } catch (const std::exception &e) {
        MessageBox::show(QString::fromUtf8(e.what()), MessageBox::Critical);
    } catch (...) {
        MessageBox::show(QStringLiteral("An unexpected error stopped this action."), MessageBox::Critical);
    }
    return false;
}

// What a failed save tells the cashier: the database error, led by "Nothing was saved" (a
// save runs as one call or one transaction, so a failure stores none of it).
inline QString nothingSavedMessage(const QString &description)
{
    QString why = description.trimmed();
    if (why.contains(QLatin1String("Nothing was saved")))
        return why;
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    return QStringLiteral("Nothing was saved: %1.").arg(why);
}

// guarded() for an action that stores one piece of work: a database error says that
// nothing was saved.
template <typename F>
bool guardedSave(F &&action)
{
    try {
        action();
        return true;
    } catch (const DbError &e) {
        MessageBox::show(nothingSavedMessage(e.Description()), MessageBox::Critical);
        return false;
    } catch (...) {
        return guarded([] { throw; });
    }
}
