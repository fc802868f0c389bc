/*
 * Lists registered out-patient visits in a pick list and hands the chosen admission number to the
 * base class. The caller sets the search text, and if needed the search kind, before showing the
 * window, because the first showing runs the search with them. Each search sends the check box,
 * the search kind and the text to a stored procedure, refills the grid and enables the select
 * button only when rows came back.
 */
#include "frmRegisteredOPD.h"

#include "platform/db/Connection.h"
#include "platform/db/RecordSet.h"
#include "platform/text/ValueRules.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// Names, headers and widths are matched by position, so a column added or moved here must change
// in all three lists.
const QStringList kColumns{QStringLiteral("IdNum"), QStringLiteral("LastName"), QStringLiteral("FirstName"),
                           QStringLiteral("MiddleName"), QStringLiteral("AdmDate")};
// One width more than there are columns: the extra one at the front is for grid column 0, and the
// admission number sits in column 1, where Select reads it.
const QList<int> kWidths{200, 1000, 2000, 2000, 2000, 1500};
const QStringList kHeaders{QStringLiteral("Adm #"), QStringLiteral("Last Name"), QStringLiteral("First Name"),
                           QStringLiteral("Middle Name"), QStringLiteral("Adm. Date")};
} // namespace

frmRegisteredOPD::frmRegisteredOPD(QWidget *parent) : PickList(parent)
{
    setObjectName(QStringLiteral("frmRegisteredOPD"));
    setWindowTitle(QStringLiteral("Registered Outpatients"));
    lblTitle->setText(QStringLiteral("Registered Outpatients    "));
    // The order is part of the search: the index is sent as the search type, 0 for last name and 1
    // for admission number.
    cmbSearch->addItems({QStringLiteral("Last Name"), QStringLiteral("Admission #")});
    cmbSearch->setGeometry(Twips::rect(120, 1140, 1700, 315));
    chkCurrent = new QCheckBox(QStringLiteral("Current Registration Only"), fraList);
    chkCurrent->setObjectName(QStringLiteral("chkCurrent"));
    chkCurrent->setChecked(true);
    chkCurrent->setGeometry(Twips::rect(120, 240, 3600, 300));
    grdTable->setGeometry(Twips::rect(120, 600, 9120, 3540));
    connect(chkCurrent, &QCheckBox::clicked, this, [this] { guarded([this] { Search(); }); });
    searchBoxKeys(true, true);
    gridChooses(true, true);
    // An empty record set puts the headers and widths in place before any search has run.
    showRows(RecordSet(), kColumns, kWidths, kHeaders);
    cmdSelect->setEnabled(false);
}

void frmRegisteredOPD::searchByAdmission() { cmbSearch->setCurrentIndex(1); }

void frmRegisteredOPD::showEvent(QShowEvent *event)
{
    PickList::showEvent(event);
    // A window can be shown more than once. The flag is set before the search, so a later showing
    // keeps the user's text and rows, even if the first search failed.
    if (!m_loaded) {
        m_loaded = true;
        txtSearch->setText(m_patientRecord);
        guarded([this] { Search(); });
    }
    // Deferred to the event loop, so the focus is set after the showing has been handled.
    QTimer::singleShot(0, txtSearch, [this] { txtSearch->setFocus(); });
}

RecordSet frmRegisteredOPD::spOutpatient(const QString &current, const QString &searchType, const QString &criteria) const
{
    return session().requireConnection()->callProcedure(QStringLiteral("BILLING..spGlobal_RegisteredOPD"),
                                                        {current, searchType, criteria});
}

void frmRegisteredOPD::Search()
{
    WaitCursor wait;
    // With the box ticked, "Admission #" chosen and " 4711 " typed, the values sent are "1", "1"
    // and "4711". If the call throws, the old rows and the button state remain.
    const RecordSet rs = spOutpatient(chkCurrent->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                                      QString::number(cmbSearch->currentIndex()), txtSearch->text().trimmed());
    showRows(rs, kColumns, kWidths, kHeaders, [](const QString &column, const QString &value) {
                 return column == QLatin1String("AdmDate") ? ValueRules::formatDateText(value) : value;
             });
    cmdSelect->setEnabled(!rs.isEmpty());
}

void frmRegisteredOPD::Select()
{
    // Tests the button's state because Select can be called without pressing it, and an empty
    // result has no number to choose.
    if (cmdSelect->isEnabled() && rowChosen(1))
        choose(grdTable->TextMatrix(grdTable->Row(), 1));
}
