/*
 * Fills a pick list with billed patients from a stored procedure and returns the admission number
 * of the chosen row. The first showing copies the caller's search text into the box and searches
 * at once; Search itself reads only the box. Select then takes the number out of the grid and
 * passes it to choose.
 */
#include "frmARPatients.h"

#include "platform/db/Connection.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/WaitCursor.h"
#include "session/Session.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// Entry n lands in grid column n + 1, after the marker column: IdNum, at index 1, is grid column
// 2, the one Select reads. Reordering this list means changing Select too.
const QStringList kColumns{QStringLiteral("HospNum"), QStringLiteral("IdNum"), QStringLiteral("PatientName"),
                           QStringLiteral("BillingDate"), QStringLiteral("ChargingStatus"), QStringLiteral("DischargeDate")};
// Each header over its own column; column 0 is the narrow marker column.
const QList<int> kWidths{100, 1200, 1200, 3000, 1800, 1800, 1800};
const QStringList kHeaders{QStringLiteral("Hospital Num"), QStringLiteral("Adm. Num"), QStringLiteral("Patient Name"),
                           QStringLiteral("Billing Date"), QStringLiteral("Charging Status"), QStringLiteral("Discharge Date")};
} // namespace

frmARPatients::frmARPatients(QWidget *parent) : PickList(parent)
{
    setObjectName(QStringLiteral("frmARPatients"));
    setWindowTitle(QStringLiteral("Search Billed Patients"));
    cmbSearch->addItems({QStringLiteral("Admission#"), QStringLiteral("Hospital#"), QStringLiteral("LastName")});
    cmbSearch->setCurrentIndex(2);
    searchBoxKeys(false, false);   // typed as it is: the search text travels unchanged
    gridChooses(false, false);
}

void frmARPatients::showEvent(QShowEvent *event)
{
    PickList::showEvent(event);
    // Done once per window: a second showing does not search again, and a SearchText set after the
    // first showing is not copied into the box.
    if (!m_loaded) {
        m_loaded = true;
        m_valid = false;
        txtSearch->setText(m_searchText);
        guarded([this] { Search(); });
    }
    // The zero timer lets the show event finish first, so the focus is set afterwards.
    QTimer::singleShot(0, txtSearch, [this] { txtSearch->setFocus(); });
}

void frmARPatients::Search()
{
    WaitCursor wait;
    const RecordSet rs = session().requireConnection()->callProcedure(
        QStringLiteral("HEMODIALYSIS..spKidney_SearchPatient"), {m_patientType.trimmed(), txtSearch->text()});
    // A search that finds nothing empties the list, so no earlier rows stand under it.
    showRows(rs, kColumns, kWidths, kHeaders);
}

void frmARPatients::Select()
{
    if (!rowChosen(2))
        return;
    m_idNum = grdTable->TextMatrix(grdTable->Row(), 2);
    choose(m_idNum);
}
