#pragma once

#include "components/Component.h"
#include "platform/text/Amount.h"

#include <QString>
#include <functional>
#include <memory>

class Connection;
class frmCodeList;
using ConnectionRef = std::shared_ptr<Connection>;

// The code-search component (Sondrel.clsCodeSearch): pick lists of addresses, doctors,
// civil statuses and other revenues. SearchListing answers at once when the text is one
// exact code, and otherwise shows a pick list that narrows as the user types.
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
        Amount RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH;
        Amount rateFor(const QString &roomClass) const;
    };

    enum Kind { Address = 0, Doctor = 1, CivilStatusKind = 13, OtherRevenueKind = 21 };

    bool SearchMode = false;
    QString MTS_Server;
    QString CompanyName;
    QString OtherSectionID;
    ConnectionRef Connection;

    void Initialize_Classes() {}
    // Kinds: 0 address, 1 doctor, 13 civil status, 21 other revenue of OtherSectionID.
    // True when an entry was found or chosen; its record then holds it. Database errors
    // reach the caller as DbError.
    bool SearchListing(const QString &text, int kind);

    AddressRecordT AddressRecord;
    DoctorRecordT DoctorRecord;
    CivilStatusRecordT CivilStatusRecord;
    OtherRevenueRecordT OtherRevenueRecord;

    // Test seam: replaces the modal exec() of the pick list. The chooser gets the filled
    // list (not shown) and returns true when a row was chosen in it.
    using Chooser = std::function<bool(frmCodeList &list)>;
    static void setChooser(Chooser chooser);
};
