/*
 * Moves a treatment record between memory and the database, using one field list for the names,
 * the order and the count. Loading matches columns by name, while saving passes the values to the
 * procedure by position. Both take the current user's connection afresh on each call and throw
 * DbError when there is none.
 */
#include "clsSaveTreatmentRecord.h"

#include "components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "session/Session.h"

#include <QHash>
#include <QVariantList>

namespace {
constexpr std::array<const char *, clsSaveTreatmentRecord::FieldCount> kNames = {
#define TREATMENT_NAME(place, name) #name,
    TREATMENT_RECORD_FIELDS(TREATMENT_NAME)
#undef TREATMENT_NAME
};

// The list's places run 1, 2, ... 203 with no gap and no repeat, so a field's place is
// also its index in kNames.
constexpr bool placesInOrder()
{
    // Each list entry expands to one comparison that also advances the counter, so a gap, a repeat
    // or a swap stops the build. After place 203 the counter stands at 204, which is FieldCount +
    // 1.
    int expected = 1;
#define TREATMENT_PLACE(place, name) if ((place) != expected++) return false;
    TREATMENT_RECORD_FIELDS(TREATMENT_PLACE)
#undef TREATMENT_PLACE
    return expected == clsSaveTreatmentRecord::FieldCount + 1;
}
static_assert(placesInOrder(), "treatment record places must run from 1 to 203 in order");

// The current-user component's connection at the moment of the call.
std::shared_ptr<Connection> sessionConnection()
{
    const Session &s = session();
    if (s.gCurrentUser)
        if (std::shared_ptr<Connection> c = s.gCurrentUser->SQLConnection())
            return c;
    throw DbError(DbError::NotOpen, QStringLiteral("There is no database connection."));
}

// An empty field travels as the empty text, never as a Null.
QString asText(const QString &value) { return value.isNull() ? QStringLiteral("") : value; }
} // namespace

clsSaveTreatmentRecord &TreatmentRecord()
{
    // A reference to the session's own pointer, so the record made on first use is stored there
    // and later calls share it.
    std::shared_ptr<clsSaveTreatmentRecord> &record = session().TreatmentRecord;
    if (!record)
        record = std::make_shared<clsSaveTreatmentRecord>();
    return *record;
}

QString clsSaveTreatmentRecord::fieldName(int place)
{
    // Places count from 1 and the array from 0: place 203 reads kNames[202], and a place outside
    // the range gives a null string.
    if (place < 1 || place > FieldCount)
        return QString();
    return QString::fromLatin1(kNames[size_t(place - 1)]);
}

int clsSaveTreatmentRecord::placeOf(const QString &name)
{
    // Built once, on the first call. Lookup is case-sensitive, and an unknown name gives 0, which
    // is no field's place.
    static const QHash<QString, int> places = [] {
        QHash<QString, int> h;
        for (int p = 1; p <= FieldCount; ++p)
            h.insert(fieldName(p), p);
        return h;
    }();
    return places.value(name, 0);
}

void clsSaveTreatmentRecord::SaveDialysisTreatmentRecord() const
{
    const std::shared_ptr<Connection> db = sessionConnection();
    // The values come from the session's shared record, whichever object the call is made on.
    const clsSaveTreatmentRecord &record = TreatmentRecord();
    QVariantList arguments;
    arguments.reserve(FieldCount);
    // The array order is the argument order, so moving a field in the list also moves its
    // procedure argument.
    for (const QString &value : record.m_fields)
        arguments.append(asText(value));
    db->callProcedure(saveProcedure(), arguments);
}

void clsSaveTreatmentRecord::UpdateDialysisTreatmentRecord(const QString &strIDNum, const QString &strRequestNum)
{
    const std::shared_ptr<Connection> db = sessionConnection();
    const RecordSet rs = db->execute(loadStatement(), {asText(strIDNum), asText(strRequestNum)});
    // When no row matches, the fields keep their earlier values.
    if (rs.RecordCount() < 1)
        return;
    // Filled apart from m_fields, so a missing column throws with the record unchanged instead of
    // half loaded. Only the first row is used.
    std::array<QString, FieldCount> loaded;
    for (int p = 1; p <= FieldCount; ++p) {
        const QString name = fieldName(p);
        const int col = rs.columnIndex(name);
        if (col < 0)
            throw DbError(DbError::Statement,
                          QStringLiteral("The column %1 is missing from hemodialysis..tbHemodialysisResultEntry.").arg(name));
        loaded[size_t(p - 1)] = rs.value(0, col);   // a Null reads as the empty text
    }
    m_fields = std::move(loaded);
}
