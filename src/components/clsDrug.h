#pragma once

#include "components/Component.h"
#include "platform/text/Amount.h"

#include <QString>
#include <QVariant>
#include <functional>

class frmDrugList;

// The medicines and supplies at the stock locations: the drug lookup component
// (Orrin.clsDrug) and the drug pick lists (Ravick.clsListDrugs, Yavrel.clsListGeneric),
// over INVENTORY..tbInvMaster and INVENTORY..tbInvStockCard on the session connection.

// One medicine or supply found at a location.
class DrugObject
{
public:
    struct InventT
    {
        Amount SellingPriceIn;    // the in-patient price
        Amount SellingPriceOut;   // the out-patient price
    };

    // True when the code is a medicine or supply at the location; it is then the
    // current record. False (and no current record) otherwise.
    bool SearchDrug(const QString &code, QString &location);
    // The current record's fields; DbError(NoCurrentRecord) when there is none.
    QString DrugCode() const;
    QString DrugName() const;
    const InventT &Invent() const;

    // Posts one stock-card movement into INVENTORY..tbInvStockCard, one column per
    // argument in this order; an argument not given is an invalid QVariant and stores a
    // Null. The current location (of the last SearchDrug) is stored beside them.
    void AppendStockCard(const QString &HospNum, const QString &IdNum, QString &ItemID, const QString &TransDate,
                         QString &RefNum, Decimal &Quantity, qint16 Arg7, Amount &LineAmount, const QString &UserID,
                         const QString &Remarks, const QString &Arg11, QString &LineRef, const QString &Arg13,
                         const QString &RoomID, qint16 Arg15, const QString &SummaryCode, const QString &SummaryCode2,
                         const QVariant &Arg18, const QVariant &TransType, const QVariant &Arg20, const QVariant &Arg21,
                         const QString &PatientType, const QVariant &Arg23, const QVariant &Arg24, const QVariant &Arg25,
                         qint16 Arg26);

private:
    void requireRecord() const;
    bool m_current = false;
    QString m_code, m_name, m_location;
    InventT m_invent;
};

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

    DrugObject Drug;

private:
    QString m_connectionString;
};

// What both drug pick lists offer: ShowList shows the medicines and supplies of a
// location in a list that narrows as the user types, and gives the chosen code.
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
    // Kept for the callers that set it; the stand-in lists every item of the location.
    bool DrugsORCSR = false;

    // The code of the item chosen at the location. A text that is exactly one item's
    // code there is answered at once, without the list; when nothing is chosen, the text
    // comes back as it was given.
    QString ShowList(const QString &searchText, bool flag, QString &location);

    // Test seam: replaces the modal exec() of the list; gets the filled list (not shown)
    // and returns true when a row was chosen in it.
    using Chooser = std::function<bool(frmDrugList &list)>;
    static void setChooser(Chooser chooser);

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
