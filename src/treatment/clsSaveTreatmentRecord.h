#pragma once

#include "TreatmentRecordFields.h"

#include <QString>
#include <array>

// The hemodialysis treatment record: the 203 free-text fields of one dialysis session
// (identification, times and weights, prescription, machine readings, vital signs, the
// assessment before dialysis, SC checks, dialysate, the course of the treatment and the
// evaluation after it), each behind a property of the field's own name. The record
// converts and checks nothing: what is written is what is read back and what is saved.
//
// The program holds the record for the result-entry module; no window of its own edits it.
class clsSaveTreatmentRecord
{
public:
    static constexpr int FieldCount = 203;

    // One read and one write per field: HospNum() / setHospNum(vNewValue), ...
#define TREATMENT_PROPERTY(place, name)                                                     \
    QString name() const { return m_fields[(place) - 1]; }                                  \
    void set##name(QString vNewValue) { m_fields[(place) - 1] = std::move(vNewValue); }
    TREATMENT_RECORD_FIELDS(TREATMENT_PROPERTY)
#undef TREATMENT_PROPERTY

    // Sends the session-wide TreatmentRecord (whatever instance this is called on) in one
    // call of the save procedure, its 203 fields as the 203 text arguments in place order.
    // Throws DbError; no field changes either way.
    void SaveDialysisTreatmentRecord() const;
    // Fills this record from the result-entry row of the admission and request (matched
    // exactly). No row: nothing changes. The whole row is read before any field is
    // written, so a load that fails (DbError) leaves the record as it was.
    void UpdateDialysisTreatmentRecord(const QString &strIDNum, const QString &strRequestNum);

    // Fields by place (1-203) and by name, for code that walks the whole record.
    QString field(int place) const { return m_fields.at(size_t(place - 1)); }
    void setField(int place, QString value) { m_fields.at(size_t(place - 1)) = std::move(value); }
    static QString fieldName(int place);   // empty outside 1-203
    static int placeOf(const QString &name); // exact letters and case; 0 when unknown

    static QString saveProcedure() { return QStringLiteral("Hemodialysis..spKidney_SaveHemodialysisTreatMentRecord"); }
    static QString loadStatement()
    {
        return QStringLiteral("select * from hemodialysis..tbHemodialysisResultEntry where idnum = ? and requestnum = ?");
    }

private:
    std::array<QString, FieldCount> m_fields;
};

// The session-wide record, created with every field empty the first time it is used and
// kept for the rest of the run.
clsSaveTreatmentRecord &TreatmentRecord();
