#pragma once

#include "components/Component.h"

#include <QString>
#include <memory>

class Connection;

// The patient master search (Quintal.clsPatientSearch): confirms admissions and
// out-patient visits and describes them.
class clsPatientSearch : public Component
{
    Q_OBJECT
public:
    clsPatientSearch() : Component(QStringLiteral("Quintal.clsPatientSearch")) {}

    bool InitConnection(std::shared_ptr<Connection> connection, const QString &server)
    {
        m_connection = std::move(connection);
        Q_UNUSED(server);
        return m_connection != nullptr;
    }
    std::shared_ptr<Connection> connection() const { return m_connection; }

private:
    std::shared_ptr<Connection> m_connection;
};
