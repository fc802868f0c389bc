#include "clsCurrentUser.h"

#include "platform/db/Connection.h"

clsCurrentUser::clsCurrentUser() : Component(QStringLiteral("TALVEN_User.clsCurrentUser")) {}
clsCurrentUser::~clsCurrentUser() = default;

void clsCurrentUser::ShowMain() {}

bool clsCurrentUser::logOn(const QString &, const QString &) { return false; }
