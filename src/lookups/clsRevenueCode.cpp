#include "clsRevenueCode.h"

#include "frmSearch.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"

namespace {
const QString kProcedure = QStringLiteral("Clinical_Area..spEarCare_SearchRevenue");
}

QString clsRevenueCode::searchTemplate()
{
    return kProcedure + QStringLiteral(" '0', ##");
}

// One call of the revenue search; the rows are buffered, so the count is known at once,
// and the code always travels as a bound value.
RecordSet clsRevenueCode::search(const QString &mode, const QString &code)
{
    return session().requireConnection()->callProcedure(kProcedure, {mode, code});
}

bool clsRevenueCode::isKnown(const QString &code)
{
    return !code.trimmed().isEmpty() && search(QStringLiteral("1"), code.trimmed()).RecordCount() == 1;
}

bool clsRevenueCode::ValidateRevenue(const QString &RevenueID)
{
    QString code = RevenueID;
    RecordSet exact = search(QStringLiteral("1"), code);
    if (exact.RecordCount() != 1) {
        const qsizetype candidates = search(QStringLiteral("2"), code).RecordCount();
        if (candidates == 0) {
            MessageBox::show(QStringLiteral("Item does not exists."), MessageBox::Exclamation);
            return false;
        }
        frmSearch &dialog = frmSearch::instance();
        dialog.SearchCaption = QStringLiteral("Revenue Codes");
        dialog.Criteria = code;
        dialog.Query = searchTemplate();
        if (!dialog.showModal())
            return false;
        code = dialog.ResultCode;
        exact = search(QStringLiteral("1"), code);
        // A chosen code is taken from the first row its lookup returns. When that lookup
        // finds nothing (the row went meanwhile), the earlier values stay and the caller
        // keeps the user on the line.
        if (exact.RecordCount() == 0)
            return false;
    }
    fill(exact);
    return true;
}

void clsRevenueCode::fill(const RecordSet &rs)
{
    m_revenueId = rs.value(0, QStringLiteral("RevenueID"));
    m_revenue = rs.value(0, QStringLiteral("Revenue"));
    m_withItems = rs.value(0, QStringLiteral("WithItems"));
    m_searchInventory = rs.flagValue(0, QStringLiteral("SearchInventory"));
    m_locationId = rs.value(0, QStringLiteral("LocationID"));
}
