#pragma once

#include "components/Component.h"

#include <QString>

// The drug lookup component (Orrin.clsDrug) and the drug pick lists (Ravick.clsListDrugs,
// Yavrel.clsListGeneric). Their lookups and lists come with charge entry.
class clsDrug : public Component
{
    Q_OBJECT
public:
    clsDrug() : Component(QStringLiteral("Orrin.clsDrug")) {}
    bool InitConnect(const QString &connectionString)
    {
        m_connectionString = connectionString;
        return true;
    }
    QString connectionString() const { return m_connectionString; }

private:
    QString m_connectionString;
};

// What both drug pick lists offer.
class DrugListComponent : public Component
{
    Q_OBJECT
public:
    using Component::Component;
    bool InitConnection(const QString &connectionString)
    {
        m_connectionString = connectionString;
        return true;
    }
    QString connectionString() const { return m_connectionString; }
    bool DrugsORCSR = false;

private:
    QString m_connectionString;
};

class clsListDrugs : public DrugListComponent
{
    Q_OBJECT
public:
    clsListDrugs() : DrugListComponent(QStringLiteral("Ravick.clsListDrugs")) {}
};

class clsListGeneric : public DrugListComponent
{
    Q_OBJECT
public:
    clsListGeneric() : DrugListComponent(QStringLiteral("Yavrel.clsListGeneric")) {}
};
