/*
 * Finds one stock item at a location and holds it as the current record, writes stock-card rows,
 * and lets the user pick an item code from a list. A successful SearchDrug sets the code, name,
 * prices and location that the accessors and AppendStockCard read afterwards. ShowList keeps no
 * such state: it answers an exact code from the table and otherwise hands over to frmDrugList. The
 * SQL runs on the session's connection.
 */
#include "clsDrug.h"

#include "components/frmDrugList.h"
#include "platform/db/Connection.h"
#include "session/Session.h"

#include <QApplication>

namespace {
// One chooser shared by both pick lists; it starts empty, which makes ShowList run the real
// dialog.
DrugListComponent::Chooser &chooser()
{
    static DrugListComponent::Chooser c;
    return c;
}

QVariant text(const QString &value) { return value; }
} // namespace

bool DrugObject::SearchDrug(const QString &code, QString &location)
{
    // Cleared before the first exit, so a blank code, a missing row or a throwing query leaves no
    // current record.
    m_current = false;
    const QString c = code.trimmed();
    if (c.isEmpty())
        return false;
    const RecordSet rs = session().requireConnection()->execute(
        QStringLiteral("select ItemID, ItemName, SellingPriceIn, SellingPriceOut from INVENTORY..tbInvMaster "
                       "where ItemID = ? and LocationID = ?"),
        {c, location.trimmed()});
    if (rs.RecordCount() == 0)
        return false;
    m_code = rs.value(0, QStringLiteral("ItemID")).trimmed();
    m_name = rs.value(0, QStringLiteral("ItemName")).trimmed();
    m_invent.SellingPriceIn = Amount::fromText(rs.value(0, QStringLiteral("SellingPriceIn")));
    m_invent.SellingPriceOut = Amount::fromText(rs.value(0, QStringLiteral("SellingPriceOut")));
    m_location = location.trimmed();
    // Set last, so an exception while the row is read cannot expose a half-filled record.
    m_current = true;
    return true;
}

// The fields keep their old values after a failed search: if A1 was found and then B2 was not,
// m_code still holds A1. This check stops the accessors from handing it out.
void DrugObject::requireRecord() const
{
    if (!m_current)
        throw DbError(DbError::NoCurrentRecord,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
}

QString DrugObject::DrugCode() const
{
    requireRecord();
    return m_code;
}

QString DrugObject::DrugName() const
{
    requireRecord();
    return m_name;
}

const DrugObject::InventT &DrugObject::Invent() const
{
    requireRecord();
    return m_invent;
}

void DrugObject::AppendStockCard(const QString &HospNum, const QString &IdNum, QString &ItemID, const QString &TransDate,
                                 QString &RefNum, Decimal &Quantity, qint16 Arg7, Amount &LineAmount,
                                 const QString &UserID, const QString &Remarks, const QString &Arg11, QString &LineRef,
                                 const QString &Arg13, const QString &RoomID, qint16 Arg15, const QString &SummaryCode,
                                 const QString &SummaryCode2, const QVariant &Arg18, const QVariant &TransType,
                                 const QVariant &Arg20, const QVariant &Arg21, const QString &PatientType,
                                 const QVariant &Arg23, const QVariant &Arg24, const QVariant &Arg25, qint16 Arg26)
{
    // The quantity and amount travel as exact decimal text.
    const QString quantity = Quantity.toString();
    // Values bind by position, so the column list, the placeholders and the value list must change
    // together. No current record is required; while no search has set a location, LocationID gets
    // a Null.
    session().requireConnection()->execute(
        QStringLiteral("insert into INVENTORY..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, "
                       "Arg7, Amount, UserID, Remarks, Arg11, LineRef, Arg13, RoomID, Arg15, SummaryCode, SummaryCode2, "
                       "Arg18, TransType, Arg20, Arg21, PatientType, Arg23, Arg24, Arg25, Arg26, LocationID) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {text(HospNum), text(IdNum), text(ItemID), text(TransDate), text(RefNum), quantity, int(Arg7),
         LineAmount.toString(), text(UserID), text(Remarks), text(Arg11), text(LineRef), text(Arg13), text(RoomID),
         int(Arg15), text(SummaryCode), text(SummaryCode2), Arg18, TransType, Arg20, Arg21, text(PatientType), Arg23,
         Arg24, Arg25, int(Arg26), m_location.isEmpty() ? QVariant() : QVariant(m_location)});
}

void DrugListComponent::setChooser(Chooser c) { chooser() = std::move(c); }

QString DrugListComponent::ShowList(const QString &searchText, bool, QString &location)
{
    const QString code = searchText.trimmed();
    if (!code.isEmpty()) {
        const RecordSet exact = session().requireConnection()->execute(
            QStringLiteral("select ItemID from INVENTORY..tbInvMaster where ItemID = ? and LocationID = ?"),
            {code, location.trimmed()});
        // Two or more matching rows do not count as an answer and lead to the list.
        if (exact.RecordCount() == 1)
            return exact.value(0, 0).trimmed();
    }
    frmDrugList list(location, searchText, QApplication::activeWindow());
    const bool picked = chooser() ? chooser()(list) : list.exec() == QDialog::Accepted;
    // The text goes back untrimmed, exactly as the caller passed it.
    if (!picked || list.chosenCode().isEmpty())
        return searchText;
    return list.chosenCode();
}
