#pragma once

#include <QString>

class Connection;

// A nursing request is charged once. The save that stores lines taken over from a request
// calls this inside its own transaction, before the lines: it takes that request, and only
// that one, off the pending list. False when the request was no longer pending (another
// desk charged or revoked it first): the save then shows alreadyChargedMessage() and
// stores nothing.
namespace NurseRequestCharge {
bool charge(Connection &connection, const QString &requestNumber);
inline QString alreadyChargedMessage()
{
    return QStringLiteral("This request has already been charged or revoked at another desk. Nothing was saved.");
}
} // namespace NurseRequestCharge
