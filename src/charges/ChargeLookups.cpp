/*
 * Turns the code on a charge line into a description and price, and keeps a code from being
 * charged twice. LookupCode sends fee lines to the doctor search and the rest to LookupItem, which
 * tries the medicine stock, then the other-revenue listing, and hands the result to writeCandidate
 * for the repeat check and the writing. The search objects belong to the session and leave their
 * results in their own fields, so those must be read before another search. Most methods work on
 * the grid's current row. ExpandPackage stands apart and books a package's items as stock cards.
 */
#include "ChargeLookups.h"

#include "ChargeGridEditor.h"
#include "components/clsCodeSearch.h"
#include "components/clsCurrentUser.h"
#include "components/clsDrug.h"
#include "platform/db/Connection.h"
#include "platform/text/Amount.h"
#include "platform/text/ValueRules.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"

#include <QDateTime>
#include <QLineEdit>
#include <QSet>
#include <optional>

namespace {
const QString kMD = QStringLiteral("MD");

// A missing object is reported as a DbError, so it takes the same path as a database failure.
// LookupItem calls this before its try blocks, so there the error travels up through LookupCode to
// the caller.
clsCodeSearch &codeSearch()
{
    auto &c = session().gCodeSearch;
    if (!c)
        throw DbError(DbError::NotOpen, QStringLiteral("The code search is not available."));
    return *c;
}

clsDrug &drug()
{
    auto &d = session().gDrug;
    if (!d)
        throw DbError(DbError::NotOpen, QStringLiteral("The drug lookup is not available."));
    return *d;
}

// The rate of a room class "A" to "H" (blanks trimmed, compared as written); nothing for
// any other class.
std::optional<Amount> rateOf(const clsCodeSearch::OtherRevenueRecordT &r, const QString &roomClass)
{
    // " C " gives RateC, while "c", "AB" and an empty class give nothing and leave the choice to
    // the caller.
    const QString c = roomClass.trimmed();
    if (c.size() != 1)
        return std::nullopt;
    switch (c.at(0).unicode()) {
    case 'A': return r.RateA;
    case 'B': return r.RateB;
    case 'C': return r.RateC;
    case 'D': return r.RateD;
    case 'E': return r.RateE;
    case 'F': return r.RateF;
    case 'G': return r.RateG;
    case 'H': return r.RateH;
    default: return std::nullopt;
    }
}

// The stock location of a medicine or supply department; empty for the others.
QString locationOf(const QString &department)
{
    if (department == QLatin1String("HB"))
        return QStringLiteral("1");
    if (department == QLatin1String("HD"))
        return QStringLiteral("52");
    return {};
}
} // namespace

// Holds what a search found until the repeat check has passed, so a refused code leaves no
// description or price behind.
struct ChargeLookups::Candidate
{
    QString code;
    QString description;
    Amount price;
    bool hasPrice = true;   // false: the price cell keeps what it holds
};

// The room class comes as a function and is asked for at each item found, so a patient chosen
// later is priced correctly. The editor is held by reference and must outlive this object.
ChargeLookups::ChargeLookups(ChargeGridEditor &editor, std::function<QString()> roomClass, Rules rules)
    : m_editor(editor), m_roomClass(std::move(roomClass)), m_rules(rules)
{
}

void ChargeLookups::LookupCode(QString &code, bool isMD)
{
    ChargeGridEditor &e = m_editor;
    const int q = e.layout().quantityCol;
    const int p = e.layout().priceCol;
    const int a = ChargeGridEditor::colAmount;
    // MoveNextCell reads the editor's own lock table, so the locks are changed for one step and
    // put back afterwards.
    const bool savedPrice = e.ColumnLocked[p];
    const bool savedQuantity = e.ColumnLocked[q];
    const bool savedAmount = e.ColumnLocked[a];
    if (isMD) {
        // From the Code cell of a fee line straight to its Amount cell.
        e.ColumnLocked[p] = true;
        e.ColumnLocked[q] = true;
        e.ColumnLocked[a] = false;
    }
    auto restore = [&] {
        if (isMD) {
            e.ColumnLocked[p] = savedPrice;
            e.ColumnLocked[q] = savedQuantity;
            e.ColumnLocked[a] = savedAmount;
        }
    };
    try {
        if (e.grid()->Col() == ChargeGridEditor::colCode) {
            if (isMD) {
                // A fee code that is not found is reported here. LookupItem shows its own
                // messages, so a false from it just leaves the cursor in place.
                if (LookupDoctorFee(code)) {
                    e.MoveNextCell();
                    e.placeEntry();
                } else {
                    MessageBox::show(QStringLiteral("Invalid Code"));
                }
            } else if (LookupItem(code)) {
                e.MoveNextCell();
                e.placeEntry();
            }
        }
    } catch (...) {
        // Without this, an exception would leave Price and Quantity locked for the following
        // lines.
        restore();
        throw;
    }
    restore();
}

bool ChargeLookups::LookupDoctorFee(QString &code)
{
    clsCodeSearch &cs = codeSearch();
    cs.SearchMode = true;
    if (!cs.SearchListing(code, clsCodeSearch::Doctor))
        return false;
    const int row = m_editor.grid()->Row();
    m_editor.setCell(row, ChargeGridEditor::colCode, cs.DoctorRecord.ResultCode);
    m_editor.setCell(row, ChargeGridEditor::colParticular,
                     QStringLiteral("(PF) DR. ") + cs.DoctorRecord.LastName + QStringLiteral(", ") + cs.DoctorRecord.FirstName);
    // A fee line carries just an amount. The quantity may hold the "1" written when the department
    // was accepted, so both cells are blanked.
    m_editor.setCell(row, m_editor.layout().priceCol, QString());
    m_editor.setCell(row, m_editor.layout().quantityCol, QString());
    return true;
}

bool ChargeLookups::LookupItem(QString &code)
{
    ChargeGridEditor &e = m_editor;
    const int row = e.grid()->Row();
    clsCodeSearch &cs = codeSearch();
    cs.SearchMode = true;
    std::optional<Candidate> candidate;
    // The line's own department decides whether it is a medicine or supply line.
    const QString department = e.cell(row, ChargeGridEditor::colDepartment).trimmed();
    QString location = locationOf(department);
    try {
        // Departments without a stock location skip the medicine search and go directly to the
        // other-revenue listing.
        if (!location.isEmpty()) {
            session().gDrugLocation = location;
            auto &list = session().gListDrugs;
            if (!list)
                throw DbError(DbError::NotOpen, QStringLiteral("The drug list is not available."));
            QLineEdit *entry = e.entry();
            // The overlay lies on the Code cell, so setting its text also changes that cell
            // through the editor's text handler.
            entry->setText(list->ShowList(entry->text(), false, session().gDrugLocation));
            DrugObject &d = drug().Drug;
            if (d.SearchDrug(entry->text(), session().gDrugLocation)) {
                entry->setText(d.DrugCode());
                // The code is compared with the other lines before a candidate exists, so a
                // repeated medicine gets no price or description.
                if (Check_Code(entry->text())) {
                    MessageBox::show(QStringLiteral("Can't charge the same Medicine/Supply !"));
                    e.setCell(row, ChargeGridEditor::colParticular, QString());
                    // The repeated medicine does not stay on the line.
                    entry->clear();
                    e.setCell(row, ChargeGridEditor::colCode, QString());
                } else {
                    candidate = Candidate{d.DrugCode(), d.DrugName(), d.Invent().SellingPriceIn, true};
                }
            }
        }
    } catch (const DbError &err) {
        // No current record means nothing was found: the code is emptied and the next search still
        // runs. Any other error is shown and ends the lookup.
        if (err.Number() != DbError::NoCurrentRecord) {
            MessageBox::show(err.Description(), MessageBox::Critical);
            return false;
        }
        code.clear();
    }
    try {
        // The section has to be set before SearchListing, because the search object is shared and
        // would still hold the one from an earlier line.
        cs.OtherSectionID = m_rules.otherRevenueOfHC ? QStringLiteral("HC") : department;
        if (cs.SearchListing(code, clsCodeSearch::OtherRevenueKind)) {
            const clsCodeSearch::OtherRevenueRecordT &r = cs.OtherRevenueRecord;
            // The price is settled in steps: the class rate, then RateA if the rules allow it,
            // then the medicine's price, then what the cell holds. Class "C" takes RateC. With
            // class "Z", no RateA rule and a medicine found at 40.00, the price stays 40.00.
            std::optional<Amount> rate = rateOf(r, m_roomClass ? m_roomClass() : QString());
            if (!rate && m_rules.unknownClassTakesRateA)
                rate = r.RateA;
            Candidate c{r.ResultCode, r.OtherRevenue, Amount(), false};
            if (rate) {
                c.price = *rate;
                c.hasPrice = true;
            } else if (candidate) {
                c.price = candidate->price;   // the medicine's price stays
                c.hasPrice = true;
            }
            // A hit in this listing replaces the medicine's code and description even when the
            // medicine's price is kept.
            candidate = c;
        }
    } catch (const DbError &err) {
        if (err.Number() != DbError::NoCurrentRecord) {
            MessageBox::show(err.Description(), MessageBox::Critical);
            return false;
        }
        code.clear();
    }
    if (!candidate)
        return false;
    return writeCandidate(*candidate);
}

// The line's own row is left out of the comparison, so entering the same code again on its line is
// not a repeat.
bool ChargeLookups::writeCandidate(const Candidate &c)
{
    ChargeGridEditor &e = m_editor;
    const int row = e.grid()->Row();
    if (IsDuplicateExam(row, e.cell(row, ChargeGridEditor::colDepartment), c.code))
        return refuseRepeat(QStringLiteral("Exam already selected."));
    writeLine(row, c);
    return true;
}

// A line that would repeat another: said, and the current cell emptied for another code.
bool ChargeLookups::refuseRepeat(const QString &message)
{
    ChargeGridEditor &e = m_editor;
    MessageBox::show(message, MessageBox::Exclamation, MessageBox::OKOnly, QStringLiteral("Assessment"));
    // Emptied before placeEntry, which reloads the overlay from the cell and would otherwise bring
    // the refused code back.
    e.setCell(e.grid()->Row(), e.grid()->Col(), QString());
    e.placeEntry();
    // The fixed result lets callers return this call directly as their own failure.
    return false;
}

// Code, description, price "0.00" and the zero-price flag of the line.
void ChargeLookups::writeLine(int row, const Candidate &c)
{
    ChargeGridEditor &e = m_editor;
    const int p = e.layout().priceCol;
    // Without a price of its own the candidate takes the one in the cell, which is then written
    // back in the standard format.
    const Amount price = c.hasPrice ? c.price : Amount::fromText(e.cell(row, p));
    e.setCell(row, ChargeGridEditor::colCode, c.code);
    e.setCell(row, ChargeGridEditor::colParticular, c.description);
    e.setCell(row, p, price.toString());
    // A price of 150.00 gives "N", which lets the editor skip the cell when it gains the focus.
    // Zero gives "Y", so a price can be typed. Amount is not set here and follows when Price or
    // Quantity is confirmed.
    e.setCell(row, ChargeGridEditor::colPriceFlag, price.isZero() ? QStringLiteral("Y") : QStringLiteral("N"));
}

// Compares the texts exactly as they stand, whereas Check_Code trims both sides first.
bool ChargeLookups::IsDuplicateExam(int skipRow, const QString &department, const QString &code) const
{
    FlexGrid *g = m_editor.grid();
    for (int r = 1; r < g->Rows(); ++r) {
        if (r == skipRow)
            continue;
        if (g->TextMatrix(r, ChargeGridEditor::colCode) == code && g->TextMatrix(r, ChargeGridEditor::colDepartment) == department)
            return true;
    }
    return false;
}

bool ChargeLookups::Check_Code(const QString &code) const
{
    FlexGrid *g = m_editor.grid();
    const int current = g->Row();
    const QString department = g->TextMatrix(current, ChargeGridEditor::colDepartment).trimmed();
    for (int r = 1; r < g->Rows(); ++r) {
        // The overlay has already copied the code into the current line, so without this skip the
        // line would match itself.
        if (r == current)
            continue;
        if (g->TextMatrix(r, ChargeGridEditor::colDepartment).trimmed() == department
            && g->TextMatrix(r, ChargeGridEditor::colCode).trimmed() == code.trimmed())
            return true;
    }
    return false;
}

int ChargeLookups::firstRepeatedLine() const
{
    FlexGrid *g = m_editor.grid();
    QSet<QString> seen;
    for (int r = 1; r < g->Rows(); ++r) {
        if (!m_editor.isStoredLine(r))
            continue;
        const QString code = g->TextMatrix(r, ChargeGridEditor::colCode).trimmed();
        if (code.isEmpty())
            continue;
        // The line break keeps the two parts apart: "AB" with "C" and "A" with "BC" would
        // otherwise give the same key.
        const QString key = g->TextMatrix(r, ChargeGridEditor::colDepartment).trimmed() + QLatin1Char('\n') + code;
        if (seen.contains(key))
            return r;
        seen.insert(key);
    }
    return 0;
}

bool ChargeLookups::LookupSupply(QString &code)
{
    ChargeGridEditor &e = m_editor;
    const int row = e.grid()->Row();
    // The stock location is read from hidden column 10 of the line, not derived from the
    // department as in LookupItem.
    QString location = e.cell(row, 10);
    try {
        // A numeric code is searched directly. Other text opens the list first, and the code
        // chosen there replaces it.
        if (!ValueRules::isNumeric(code)) {
            auto &list = session().gDrugList;
            if (!list)
                throw DbError(DbError::NotOpen, QStringLiteral("The drug list is not available."));
            list->DrugsORCSR = false;
            code = list->ShowList(code, false, location);
        }
        DrugObject &d = drug().Drug;
        if (!d.SearchDrug(code, location))
            return false;
        const Candidate c{d.DrugCode(), d.DrugName(), d.Invent().SellingPriceIn, true};
        if (!IsUniqueSupply(e.cell(row, ChargeGridEditor::colDepartment), e.cell(row, ChargeGridEditor::colCode), row))
            return refuseRepeat(QStringLiteral("Supply already selected."));
        writeLine(row, c);
        return true;
    } catch (const DbError &err) {
        // Nothing found ends quietly with an empty code. Other errors, including a missing drug
        // object, get a general message.
        if (err.Number() == DbError::NoCurrentRecord) {
            code.clear();
            return false;
        }
        MessageBox::show(QStringLiteral("Unknown error occurred."));
        return false;
    }
}

// Has the opposite sense of IsDuplicateExam: true means that no other line holds this department
// and code.
bool ChargeLookups::IsUniqueSupply(const QString &department, const QString &code, int row) const
{
    FlexGrid *g = m_editor.grid();
    for (int r = 1; r < g->Rows(); ++r)
        if (r != row && g->TextMatrix(r, ChargeGridEditor::colDepartment) == department
            && g->TextMatrix(r, ChargeGridEditor::colCode) == code)
            return false;
    return true;
}

// Books one stock card per item of the package, and does nothing when the package has no rows. It
// opens no transaction, so whether earlier items stay booked after a failure depends on the
// caller.
void ChargeLookups::ExpandPackage(const QString &slipNumber, const QString &packageCode, const PackageTarget &target)
{
    auto c = session().requireConnection();
    const RecordSet rows = c->execute(
        QStringLiteral("select RevenueID, ItemID, Quantity, Amount from HEMODIALYSIS..tbhemopackage where PackageCode = ?"),
        {packageCode.trimmed()});
    DrugObject &d = drug().Drug;
    const QString encoder = session().gCurrentUser ? session().gCurrentUser->EmployeeCode() : QString();
    for (qsizetype i = 0; i < rows.RecordCount(); ++i) {
        QString item = rows.value(i, QStringLiteral("ItemID"));
        // Copied afresh for every row, so a change made to it during one booking does not reach
        // the next. The update below uses slipNumber itself.
        QString slip = slipNumber;
        Decimal quantity = Decimal::prefix(rows.value(i, QStringLiteral("Quantity")));
        Amount amount = Amount::fromText(rows.value(i, QStringLiteral("Amount")));
        QString lineRef;
        const QString summary = rows.value(i, QStringLiteral("RevenueID")) == QLatin1String("HD") ? QStringLiteral("CS")
                                                                                                 : QStringLiteral("PH");
        d.AppendStockCard(target.hospitalNumber, target.admissionNumber, item,
                          ValueRules::formatDateTime(QDateTime::currentDateTime()), slip, quantity, 0, amount, encoder,
                          QStringLiteral("PRN"), QString(), lineRef, QString(), target.room, 1, summary, summary, {}, {},
                          {}, {}, target.inPatient ? QStringLiteral("I") : QStringLiteral("O"), {}, {}, {}, 0);
        // Has to follow AppendStockCard, since it marks the card by item and slip number once that
        // card exists.
        c->execute(QStringLiteral("update INVENTORY..tbInvStockCard set PackageID = ? where ItemID = ? and RefNum = ?"),
                   {packageCode, item, slipNumber});
    }
}
