#pragma once

#include "components/Component.h"

#include <QString>
#include <memory>

class Connection;
using ConnectionRef = std::shared_ptr<Connection>;

// The code-search component (Sondrel.clsCodeSearch): pick lists of addresses, doctors,
// civil statuses and other revenues.
class clsCodeSearch : public Component
{
    Q_OBJECT
public:
    clsCodeSearch() : Component(QStringLiteral("Sondrel.clsCodeSearch")) {}

    struct AddressRecordT { QString ResultCode, Town, Province; };
    struct DoctorRecordT { QString ResultCode, LastName, FirstName, MiddleName; };
    struct CivilStatusRecordT { QString ResultCode, CivilStatus; };
    struct OtherRevenueRecordT
    {
        QString ResultCode, OtherRevenue;
        double RateA = 0, RateB = 0, RateC = 0, RateD = 0, RateE = 0, RateF = 0, RateG = 0, RateH = 0;
        double rateFor(const QString &roomClass) const;
    };

    bool SearchMode = false;
    QString MTS_Server;
    QString CompanyName;
    QString OtherSectionID;
    ConnectionRef Connection;

    void Initialize_Classes() {}
    // Kinds: 0 address, 1 doctor, 13 civil status, 21 other revenue of OtherSectionID.
    bool SearchListing(const QString &text, int kind);

    AddressRecordT AddressRecord;
    DoctorRecordT DoctorRecord;
    CivilStatusRecordT CivilStatusRecord;
    OtherRevenueRecordT OtherRevenueRecord;
};
