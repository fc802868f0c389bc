#pragma once

#include <QObject>
#include <QString>

// A sibling desktop component of the hospital system, created by its ProgID through the
// ComponentRegistry.
class Component : public QObject
{
    Q_OBJECT
public:
    explicit Component(const QString &progId, QObject *parent = nullptr) : QObject(parent), m_progId(progId) {}
    QString progId() const { return m_progId; }

private:
    QString m_progId;
};
