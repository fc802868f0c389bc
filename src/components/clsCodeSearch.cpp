/*
 * Finds one entry of a code table and copies it into the record of its kind. SearchListing takes
 * the table, columns and order from sourceFor, tries the text as an exact code and otherwise has
 * the user choose from the full list. Both ways end with a record set and a row number, from which
 * one shared block fills the record. The caller must set Connection first, and OtherSectionID too
 * for other revenues.
 */
#include "clsCodeSearch.h"

#include "components/frmCodeList.h"
#include "platform/db/Connection.h"
#include "session/Session.h"

namespace {
// One chooser serves all instances. While it is empty, the real dialog runs.
clsCodeSearch::Chooser &chooser()
{
    static clsCodeSearch::Chooser c;
    return c;
}

// Where each kind's entries live, and which columns the pick list shows. Every query
// names its columns as the records name them, so reading a row is the same for the
// exact lookup and the list.
struct KindSource
{
    QString caption;
    QString select;      // columns, aliased to the record's member names
    QString from;
    // The table's own column name: SQL does not accept the alias ResultCode in a where clause.
    QString codeColumn;
    QString sectionColumn;   // kind 21: rows of OtherSectionID only
    QString orderBy;
    // Names from the select's aliases, paired by position with the titles in headers; both lists
    // must be equally long.
    QStringList shown;
    QStringList headers;
};

// The sources are static, so the returned pointer stays valid. An unknown kind gives null, which
// SearchListing turns into false.
const KindSource *sourceFor(int kind)
{
    static const KindSource address{
        QStringLiteral("Address"),
        QStringLiteral("ZipCode as ResultCode, Town, Province"),
        QStringLiteral("PATIENT_DATA..tbAddress"), QStringLiteral("ZipCode"), QString(),
        QStringLiteral("Town, Province"),
        {QStringLiteral("Town"), QStringLiteral("Province"), QStringLiteral("ResultCode")},
        {QStringLiteral("Town"), QStringLiteral("Province"), QStringLiteral("Code")}};
    static const KindSource doctor{
        QStringLiteral("Doctor"),
        QStringLiteral("DoctorID as ResultCode, LastName, FirstName, MiddleName"),
        QStringLiteral("build_file..tbCoDoctor"), QStringLiteral("DoctorID"), QString(),
        QStringLiteral("LastName, FirstName"),
        {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("MiddleName"), QStringLiteral("ResultCode")},
        {QStringLiteral("Last Name"), QStringLiteral("First Name"), QStringLiteral("Middle Name"), QStringLiteral("Code")}};
    static const KindSource civil{
        QStringLiteral("Civil Status"),
        QStringLiteral("CivilStatusID as ResultCode, CivilStatus"),
        QStringLiteral("PATIENT_DATA..tbCivilStatus"), QStringLiteral("CivilStatusID"), QString(),
        QStringLiteral("CivilStatusID"),
        {QStringLiteral("CivilStatus"), QStringLiteral("ResultCode")},
        {QStringLiteral("Civil Status"), QStringLiteral("Code")}};
    static const KindSource revenue{
        QStringLiteral("Other Revenue"),
        QStringLiteral("ItemID as ResultCode, OtherRevenue, RateA, RateB, RateC, RateD, RateE, "
                       "RateF, RateG, RateH"),
        QStringLiteral("build_file..tbCoOtherRevenue"), QStringLiteral("ItemID"), QStringLiteral("SectionID"),
        QStringLiteral("OtherRevenue"),
        {QStringLiteral("OtherRevenue"), QStringLiteral("ResultCode"), QStringLiteral("RateA")},
        {QStringLiteral("Description"), QStringLiteral("Code"), QStringLiteral("Rate A")}};
    switch (kind) {
    case clsCodeSearch::Address: return &address;
    case clsCodeSearch::Doctor: return &doctor;
    case clsCodeSearch::CivilStatusKind: return &civil;
    case clsCodeSearch::OtherRevenueKind: return &revenue;
    default: return nullptr;
    }
}

Amount number(const RecordSet &rs, qsizetype row, const char *column)
{
    return Amount::fromText(rs.value(row, QString::fromLatin1(column)));
}
} // namespace

void clsCodeSearch::setChooser(Chooser c) { chooser() = std::move(c); }

// Class " b " gives RateB. "A", an empty class and any class outside B to H give RateA.
Amount clsCodeSearch::OtherRevenueRecordT::rateFor(const QString &roomClass) const
{
    const QString c = roomClass.trimmed().toUpper();
    if (c == QLatin1String("B")) return RateB;
    if (c == QLatin1String("C")) return RateC;
    if (c == QLatin1String("D")) return RateD;
    if (c == QLatin1String("E")) return RateE;
    if (c == QLatin1String("F")) return RateF;
    if (c == QLatin1String("G")) return RateG;
    if (c == QLatin1String("H")) return RateH;
    return RateA;
}

// The records change only when the search succeeds; after false they still hold the entry of an
// earlier search. An unknown kind is turned down before the connection is looked at.
bool clsCodeSearch::SearchListing(const QString &text, int kind)
{
    const KindSource *source = sourceFor(kind);
    if (!source)
        return false;
    if (!Connection)
        throw DbError(DbError::NotOpen, QStringLiteral("The code search has no connection."));

    QString where;
    QVariantList values;
    // Table and column names come from the fixed sources, while the section and the typed code are
    // bound as values and never become part of the SQL text.
    if (!source->sectionColumn.isEmpty()) {
        where = source->sectionColumn + QStringLiteral(" = ?");
        values << OtherSectionID.trimmed();
    }
    const QString base = QStringLiteral("select ") + source->select + QStringLiteral(" from ") + source->from;

    RecordSet chosen;
    // Stays -1 until an entry is settled, which is what sends the search on to the list.
    qsizetype row = -1;
    const QString code = text.trimmed();
    if (!code.isEmpty()) {
        // One exact code answers at once, without a list.
        QVariantList exactValues = values;
        // Values are bound in the order of the question marks: for kind 21 the condition is
        // "SectionID = ? and ItemID = ?", so the section comes before the code.
        exactValues << code;
        const QString exactWhere = (where.isEmpty() ? QString() : where + QStringLiteral(" and "))
            + source->codeColumn + QStringLiteral(" = ?");
        RecordSet exact = Connection->execute(base + QStringLiteral(" where ") + exactWhere, exactValues);
        // No match and several matches are treated alike: the user chooses from the list.
        if (exact.RecordCount() == 1) {
            chosen = exact;
            row = 0;
        }
    }
    if (row < 0) {
        RecordSet all = Connection->execute(
            base + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where) + QStringLiteral(" order by ")
                + source->orderBy,
            values);
        frmCodeList list(source->caption, all, source->shown, source->headers, text, session().mainForm.data());
        const bool picked = chooser() ? chooser()(list) : list.exec() == QDialog::Accepted;
        // An accepted list without a current row counts as cancelled too.
        if (!picked || list.currentRow() < 0)
            return false;
        chosen = all;
        // Used as an index into the whole record set, so the list must report the record's row
        // there and not its place among the narrowed lines.
        row = list.currentRow();
    }

    // Trimmed because fixed-width columns come back padded with blanks.
    auto cell = [&](const char *column) { return chosen.value(row, QString::fromLatin1(column)).trimmed(); };
    switch (kind) {
    case Address:
        AddressRecord = {cell("ResultCode"), cell("Town"), cell("Province")};
        break;
    case Doctor:
        DoctorRecord = {cell("ResultCode"), cell("LastName"), cell("FirstName"), cell("MiddleName")};
        break;
    case CivilStatusKind:
        CivilStatusRecord = {cell("ResultCode"), cell("CivilStatus")};
        break;
    case OtherRevenueKind: {
        // Filled completely before it is assigned, so a rate that fails to convert with an
        // exception cannot leave a mix of two entries.
        OtherRevenueRecordT r;
        r.ResultCode = cell("ResultCode");
        r.OtherRevenue = cell("OtherRevenue");
        r.RateA = number(chosen, row, "RateA");
        r.RateB = number(chosen, row, "RateB");
        r.RateC = number(chosen, row, "RateC");
        r.RateD = number(chosen, row, "RateD");
        r.RateE = number(chosen, row, "RateE");
        r.RateF = number(chosen, row, "RateF");
        r.RateG = number(chosen, row, "RateG");
        r.RateH = number(chosen, row, "RateH");
        OtherRevenueRecord = r;
        break;
    }
    }
    return true;
}
