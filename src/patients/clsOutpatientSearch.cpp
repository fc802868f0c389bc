/*
 * Looks up a registered out-patient visit through a stored procedure and keeps its row as twenty
 * texts. ValidatePatient runs the lookup, falls back on the modal list when the row count is not
 * one, looks the picked code up again and passes the row to take, which fills m_v for the getters.
 * A failed validation returns before take, so the values of the visit confirmed earlier stay in
 * place.
 */
#include "clsOutpatientSearch.h"

#include "frmRegisteredOPD.h"

#include "platform/db/Connection.h"
#include "platform/db/RecordSet.h"
#include "platform/text/ValueRules.h"
#include "session/Session.h"

RecordSet clsOutpatientSearch::registered(const QString &admissionNumber)
{
    // Every registration, by admission number.
    return session().requireConnection()->callProcedure(QStringLiteral("BILLING..spGlobal_RegisteredOPD"),
                                                        {QStringLiteral("0"), QStringLiteral("1"), admissionNumber});
}

bool clsOutpatientSearch::ValidatePatient(const QString &admissionNumber)
{
    RecordSet rs = registered(admissionNumber);
    if (rs.RecordCount() != 1) {
        frmRegisteredOPD list;
        list.searchByAdmission();
        list.setPatientRecord(admissionNumber);
        list.exec();
        if (!list.Valid())
            return false;
        // The list yields only a code, so the row is fetched anew. Here a non-empty result is
        // enough: take reads row 0 even when several rows come back.
        rs = registered(list.ResultCode());
        if (rs.isEmpty())
            return false;
    }
    take(rs);
    return true;
}

// 14:05 becomes "02:05PM" and 00:30 becomes "12:30AM".
QString clsOutpatientSearch::hourText(const QString &stored)
{
    const QDateTime t = ValueRules::toDateTime(stored);
    return t.isValid() ? t.time().toString(QStringLiteral("hh:mmAP")) : QString();
}

void clsOutpatientSearch::take(const RecordSet &rs)
{
    auto col = [&rs](const char *name) { return rs.value(0, QLatin1String(name)); };
    auto date = [&](const char *name) {
        const QString v = col(name);
        return v.isEmpty() ? QString() : ValueRules::formatDateText(v);
    };
    const QString civil = col("CivilStatus");
    // The order must match the getters, which read m_v by fixed index: 7 is the admission date and
    // 8 its hour, both cut from the one AdmDate column. BirthDate passes through as stored, and a
    // blank civil status becomes "1".
    const QString values[20] = {col("IdNum"),          col("HospNum"),        col("LastName"),  col("FirstName"),
                                col("MiddleName"),     col("AccountNum"),     col("Company"),   date("AdmDate"),
                                hourText(col("AdmDate")), date("DcrDate"),    hourText(col("DcrDate")),
                                date("BillingDate"),   col("Sex"),            col("BirthDate"), col("Age"),
                                col("HouseStreet"),    col("Barangay"),       col("Town"),      col("Province"),
                                civil.trimmed().isEmpty() ? QStringLiteral("1") : civil};
    for (int i = 0; i < 20; ++i)
        m_v[i] = values[i];
}
