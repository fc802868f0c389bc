/*
 * Finds a patient in one of three ways, picked by the type box, and hands back a code with a type
 * letter. Walk-ins are searched into the grid and chosen from a row; for the other two types
 * Search validates the typed admission number, records code and type, and calls Select itself.
 * Select therefore serves both paths. The validation objects live in the session, not in this
 * window.
 */
#include "frmCashPatients.h"

#include "clsOutpatientSearch.h"
#include "frmWalkIn.h"

#include "components/clsPatientSearch.h"
#include "platform/db/Connection.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "session/Session.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// These values are the item positions in cmbPatientType, so they must follow the order of addItems
// in the constructor.
enum Type { WalkIn = 0, OutPatient = 1, InPatient = 2 };
const QList<int> kWidths{200, 1000, 2500, 2500, 2500};
const QStringList kHeaders{QStringLiteral("Adm #"), QStringLiteral("Last Name"), QStringLiteral("First Name"),
                           QStringLiteral("Middle Name")};
// HospNum stands in grid column 1, after the marker column and under the "Adm #" header, and
// Select returns that column as the walk-in's code.
const QStringList kColumns{QStringLiteral("HospNum"), QStringLiteral("LastName"), QStringLiteral("FirstName"),
                           QStringLiteral("MiddleName")};

// Lets the type box be worked by single keys: W, O or I, in capitals or not, picks a type and
// moves on to the search text. The filter is a child of the window, which deletes it.
class TypeKeys : public QObject
{
public:
    explicit TypeKeys(frmCashPatients *w) : QObject(w), m_w(w) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        // Arrow keys carry no text and Tab's text is not printable, so they match no letter, get
        // false from the last branch and still reach the combo box.
        const QString t = k->text().toUpper();
        int index = -1;
        if (t == QLatin1String("W"))
            index = WalkIn;
        else if (t == QLatin1String("O"))
            index = OutPatient;
        else if (t == QLatin1String("I"))
            index = InPatient;
        else if (!Keys::isEnter(k->key()))
            return !t.isEmpty() && t.at(0).isPrint();   // other letters choose nothing
        // After Enter the index is still -1: the type stays as it is and only the focus moves.
        if (index >= 0)
            m_w->cmbPatientType->setCurrentIndex(index);
        m_w->txtSearch->setFocus();
        return true;
    }

private:
    frmCashPatients *m_w;
};
} // namespace

frmCashPatients::frmCashPatients(QWidget *parent) : PickList(parent)
{
    setObjectName(QStringLiteral("frmCashPatients"));
    setWindowTitle(QStringLiteral("Search Cash Patients"));
    lblTitle->setText(QStringLiteral("Cash Patients    "));

    lblPatient = new QLabel(QStringLiteral("Search record of "), this);
    lblPatient->setObjectName(QStringLiteral("lblPatient"));
    QFont bold = font();
    bold.setBold(true);
    lblPatient->setFont(bold);
    lblPatient->setGeometry(Twips::rect(120, 700, 9360, 315));

    cmbPatientType = new QComboBox(this);
    cmbPatientType->setObjectName(QStringLiteral("cmbPatientType"));
    cmbPatientType->addItems({QStringLiteral("WALK-IN"), QStringLiteral("OUTPATIENT"), QStringLiteral("INPATIENT")});
    cmbPatientType->setGeometry(Twips::rect(120, 1140, 1560, 315));
    cmbSearch->addItems({QStringLiteral("Last Name"), QStringLiteral("Cash Patient #")});
    cmbSearch->setGeometry(Twips::rect(1740, 1140, 1800, 315));
    lblSearch->setGeometry(Twips::rect(3660, 1140, 700, 315));
    txtSearch->setGeometry(Twips::rect(4380, 1140, 3400, 315));

    cmdAdd = new QPushButton(QStringLiteral("&Add Patient"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setAutoDefault(false);
    cmdAdd->setGeometry(Twips::rect(120, 5940, 1560, 450));

    setTabOrder(cmbPatientType, cmbSearch);
    setTabOrder(cmbSearch, txtSearch);
    setTabOrder(txtSearch, grdTable);

    cmbPatientType->installEventFilter(new TypeKeys(this));
    // addItems has already set index 0 by now, so no signal comes for the first item. The button
    // needs none: it is enabled by default, which fits WALK-IN.
    connect(cmbPatientType, &QComboBox::currentIndexChanged, this,
            [this](int index) { cmdAdd->setEnabled(index == WalkIn); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] {
        frmWalkIn entry(this);
        entry.exec();   // the list is not searched again
    });
    searchBoxKeys(true, true);
    gridChooses(true, true);
    resetGrid();
}

void frmCashPatients::setPatientRecord(const QString &text) { lblPatient->setText(text); }

void frmCashPatients::showEvent(QShowEvent *event)
{
    PickList::showEvent(event);
    QTimer::singleShot(0, cmbPatientType, [this] { cmbPatientType->setFocus(); });
}

// Leaves the headers over an empty list. The disabled button is also the flag by which Select()
// knows that there is no walk-in row to take.
void frmCashPatients::resetGrid()
{
    showRows(RecordSet(), kColumns, kWidths, kHeaders);
    cmdSelect->setEnabled(false);
}

void frmCashPatients::Search()
{
    const QString text = txtSearch->text();
    switch (cmbPatientType->currentIndex()) {
    case WalkIn:
        SearchWalkIn();
        break;
    case OutPatient: {
        // A reference to the session's own pointer, so an object made here on first use stays in
        // the session, with the visit it confirmed, after this window closes.
        auto &validation = session().gOutpatientSearch;
        if (!validation)
            validation = std::make_shared<clsOutpatientSearch>();
        if (validation->ValidatePatient(text)) {
            // Code and type must be set before Select, which compares the type and passes the code
            // on. A failed validation leaves both untouched.
            m_resultCode = validation->IDNumber();
            m_validatedType = OutPatient;
            Select();
        }
        break;
    }
    case InPatient: {
        clsPatientSearch *search = session().gPatientSearch.get();
        // A missing search component is treated like an unconfirmed number: nothing is chosen.
        if (search && search->ValidateAdmission(text, QString())) {
            m_resultCode = search->Admission.IDNumber;
            m_validatedType = InPatient;
            Select();
        }
        break;
    }
    default:
        break;
    }
}

void frmCashPatients::SearchWalkIn()
{
    WaitCursor wait;
    // The search mode travels as the combo's index: "0" for last name, "1" for cash patient
    // number.
    const RecordSet rs = session().requireConnection()->callProcedure(
        QStringLiteral("PATIENT_DATA..spGlobal_WalkIn"),
        {QString::number(cmbSearch->currentIndex()), txtSearch->text().trimmed()});
    fillWalkIns(rs);
}

void frmCashPatients::fillWalkIns(const RecordSet &rs)
{
    // Cleared first, so an empty result leaves neither earlier rows nor an enabled Select button.
    resetGrid();
    if (rs.isEmpty())
        return;
    showRows(rs, kColumns, kWidths, kHeaders, {}, kMaxRows);
    cmdSelect->setEnabled(true);
    // The notice appears from 32767 rows on; 32766 rows are shown without it.
    if (rs.RecordCount() >= kMaxRows)
        MessageBox::show(QStringLiteral("Only the first %L1 patients are listed. Please type more of the name or number.")
                             .arg(kMaxRows),
                         MessageBox::Information);
}

// Walk-ins are taken from the grid, the other types from m_resultCode. For example, a number
// confirmed as OUTPATIENT (1) is refused once the type box has been moved to INPATIENT (2).
void frmCashPatients::Select()
{
    const int type = cmbPatientType->currentIndex();
    if (type == WalkIn) {
        if (!cmdSelect->isEnabled() || !rowChosen(1))
            return;
        m_patientType = QStringLiteral("C");
        choose(grdTable->TextMatrix(grdTable->Row(), 1));
        return;
    }
    // An out- or in-patient is chosen only by an admission number confirmed in this
    // showing for the type now chosen.
    if (type != m_validatedType)
        return;
    m_patientType = type == OutPatient ? QStringLiteral("O") : QStringLiteral("I");
    choose(m_resultCode);
}
