#pragma once

#include "components/Component.h"

#include <QString>
#include <functional>
#include <memory>

// Creates the sibling components by ProgID ("TALVEN_User.clsCurrentUser"). Creation
// throws std::runtime_error with a description when the ProgID is unknown or a test made
// it fail.
class ComponentRegistry
{
public:
    using Factory = std::function<std::shared_ptr<Component>()>;

    static std::shared_ptr<Component> create(const QString &progId);
    template <typename T>
    static std::shared_ptr<T> createAs(const QString &progId)
    {
        auto c = std::dynamic_pointer_cast<T>(create(progId));
        if (!c)
            throw std::runtime_error(("The component " + progId.toStdString() + " is not of the expected kind."));
        return c;
    }

    static void registerFactory(const QString &progId, Factory factory);
    // Test hook: the next creations of progId fail with this description (empty: no failure).
    static void setFailure(const QString &progId, const QString &description);
    static void clearFailures();
};
