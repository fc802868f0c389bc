/*
 * Makes components from a process-wide table that maps ProgIDs to factories. create looks first
 * for a failure set on the ProgID, then for its factory, and calls that; the built-in factories
 * make a new object on each call. Keys are lower-cased both when stored and when looked up, so
 * ProgIDs match in any letter case. The table fills itself with the built-in components on first
 * use.
 */
#include "ComponentRegistry.h"

#include "components/OtherComponents.h"
#include "components/clsCodeSearch.h"
#include "components/clsCurrentUser.h"
#include "components/clsDrug.h"
#include "components/clsPatientSearch.h"

#include <QHash>
#include <stdexcept>

namespace {
struct Registry
{
    QHash<QString, ComponentRegistry::Factory> factories;
    QHash<QString, QString> failures;
    Registry()
    {
        // Every built-in entry passes through here, so none can be stored under a mixed-case key
        // that create would not find.
        auto add = [this](const QString &id, ComponentRegistry::Factory f) { factories.insert(id.toLower(), std::move(f)); };
        add(QStringLiteral("TALVEN_User.clsCurrentUser"), [] { return std::make_shared<clsCurrentUser>(); });
        add(QStringLiteral("Orrin.clsDrug"), [] { return std::make_shared<clsDrug>(); });
        add(QStringLiteral("Pelsor.Labresultviewer"), [] { return std::make_shared<Labresultviewer>(); });
        add(QStringLiteral("Quintal.clsPatientSearch"), [] { return std::make_shared<clsPatientSearch>(); });
        add(QStringLiteral("Ravick.clsListDrugs"), [] { return std::make_shared<clsListDrugs>(); });
        add(QStringLiteral("Sondrel.clsCodeSearch"), [] { return std::make_shared<clsCodeSearch>(); });
        add(QStringLiteral("Tessaly.clsSOA"), [] { return std::make_shared<clsSOA>(); });
        add(QStringLiteral("Ulvane.ICDCodeSearch"), [] { return std::make_shared<ICDCodeSearch>(); });
        add(QStringLiteral("Wexim.clsRequest"), [] { return std::make_shared<clsRequest>(); });
        add(QStringLiteral("Wexim.clsResults"), [] { return std::make_shared<clsResults>(); });
        add(QStringLiteral("Wexim.clsConfinementResults"), [] { return std::make_shared<clsConfinementResults>(); });
        add(QStringLiteral("Wexim.clsConfinement"), [] { return std::make_shared<clsConfinement>(); });
        add(QStringLiteral("Yavrel.clsListGeneric"), [] { return std::make_shared<clsListGeneric>(); });
    }
};

// The table is built on the first call, not at program start, so code that registers a factory
// during static initialisation already finds it complete.
Registry &registry()
{
    static Registry r;
    return r;
}
} // namespace

std::shared_ptr<Component> ComponentRegistry::create(const QString &progId)
{
    Registry &r = registry();
    const QString key = progId.toLower();
    // A missing key yields an empty text, which therefore means "no failure"; setFailure removes
    // the entry for an empty description to match.
    const QString failure = r.failures.value(key);
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    const auto it = r.factories.constFind(key);
    if (it == r.factories.constEnd())
        throw std::runtime_error(("ActiveX component can't create object: " + progId).toStdString());
    return (*it)();
}

void ComponentRegistry::registerFactory(const QString &progId, Factory factory)
{
    // An existing entry is replaced, so a built-in component can be swapped for another one.
    registry().factories.insert(progId.toLower(), std::move(factory));
}

void ComponentRegistry::setFailure(const QString &progId, const QString &description)
{
    if (description.isEmpty())
        registry().failures.remove(progId.toLower());
    else
        registry().failures.insert(progId.toLower(), description);
}

void ComponentRegistry::clearFailures() { registry().failures.clear(); }
