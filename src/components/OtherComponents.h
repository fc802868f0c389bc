#pragma once

#include "components/Component.h"

#include <memory>

class Connection;

// Components that the system creates and holds but does not use further.
class Labresultviewer : public Component
{
    Q_OBJECT
public:
    Labresultviewer() : Component(QStringLiteral("Pelsor.Labresultviewer")) {}
};

class clsSOA : public Component
{
    Q_OBJECT
public:
    clsSOA() : Component(QStringLiteral("Tessaly.clsSOA")) {}
};

// The diagnosis-code search only receives the session connection.
class ICDCodeSearch : public Component
{
    Q_OBJECT
public:
    ICDCodeSearch() : Component(QStringLiteral("Ulvane.ICDCodeSearch")) {}
    std::shared_ptr<Connection> ActiveConnection;
};

// The nursing-activity components.
class clsRequest : public Component
{
    Q_OBJECT
public:
    clsRequest() : Component(QStringLiteral("Wexim.clsRequest")) {}
};

class clsResults : public Component
{
    Q_OBJECT
public:
    clsResults() : Component(QStringLiteral("Wexim.clsResults")) {}
};

class clsConfinementResults : public Component
{
    Q_OBJECT
public:
    clsConfinementResults() : Component(QStringLiteral("Wexim.clsConfinementResults")) {}
};

class clsConfinement : public Component
{
    Q_OBJECT
public:
    clsConfinement() : Component(QStringLiteral("Wexim.clsConfinement")) {}
};
