#pragma once

#include <QString>

class RecordSet;

// Turns a department (revenue) code typed on a charge line into a validated code with its
// name and charging attributes: an exact lookup first, else a pick from the candidates in
// the lookup dialog. Holds the result of its last successful validation; a failed one
// leaves the earlier values in place.
class clsRevenueCode
{
public:
    // True when the code was found exactly or a row was chosen in the dialog.
    bool ValidateRevenue(const QString &RevenueID);

    QString RevenueID() const { return m_revenueId; }
    QString Revenue() const { return m_revenue; }
    QString WithItems() const { return m_withItems; }
    bool SearchInventory() const { return m_searchInventory; }
    QString LocationID() const { return m_locationId; }
    QString StockCardRevenueID() const { return QString(); }   // never filled

    // True when the code is exactly one department (no dialog, nothing kept).
    static bool isKnown(const QString &code);

    // The dialog's statement: the candidates (mode "0") for the text at "##".
    static QString searchTemplate();

private:
    static RecordSet search(const QString &mode, const QString &code);
    void fill(const RecordSet &rs);

    QString m_revenueId;
    QString m_revenue;
    QString m_withItems;
    bool m_searchInventory = false;
    QString m_locationId;
};
