#include "frmSearchPatient.h"

#include "PatientContext.h"
#include "components/clsPatientSearch.h"
#include "platform/ui/WindowPlacement.h"
#include "platform/db/Connection.h"
#include "platform/text/ValueRules.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "session/Session.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <optional>
#include <stdexcept>

namespace {
const QString kClosedAccount = QStringLiteral(
    "Patient's Account has already been closed, If you have charges to adjust, pls. notify the billing for further instructions.");

// The patient search lists at most this many rows.
constexpr qsizetype kListLimit = 500;

// A hand-over that cannot go ahead: the patient changed after the list was shown.
struct HandOverRefused
{
    QString message;
};

void refuseIfClosed(const clsPatientSearch::DateValue &billingDate)
{
    // The account may have been closed after the list was shown.
    if (!billingDate.stored.trimmed().isEmpty())
        throw HandOverRefused{kClosedAccount};
}

[[noreturn]] void refuseNotFound()
{
    throw HandOverRefused{QStringLiteral(
        "The patient could not be loaded: the admission was not found. It may have been changed since the list "
        "was shown; please search again.")};
}

// The small picture keyed "Patient".
QIcon patientIcon()
{
    static const QIcon icon(QStringLiteral(":/assets/icons/patient.png"));
    return icon;
}

clsPatientSearch &patientSearch()
{
    if (!session().gPatientSearch)
        throw std::runtime_error("The patient master search component is not available.");
    return *session().gPatientSearch;
}

void takeName(PatientContext &c, const clsPatientSearch::PatientT &patient)
{
    c.lastName = ValueRules::trimEnd(patient.LastName);
    c.firstName = ValueRules::trimEnd(patient.FirstName);
    c.middleName = ValueRules::trimEnd(patient.MiddleName);
}

// An in-patient for a charge window: the header, and the room class, account number and
// station of the session.
std::optional<PatientContext> inPatientForChargeWindow()
{
    clsPatientSearch &ps = patientSearch();
    if (!ps.ValidateAdmission(session().gSelIdNum))
        refuseNotFound();
    const clsPatientSearch::AdmissionT &a = ps.Admission;
    refuseIfClosed(a.BillingDate);
    PatientContext c;
    c.patientType = QStringLiteral("I");
    takeName(c, a.Patient);
    c.sex = a.Patient.Sex;
    c.birthDate = a.Patient.BirthDate;
    c.age = a.Age;
    c.hospitalNumber = a.HospitalNumber;
    c.admissionNumber = a.IDNumber;
    c.room = a.Room.RoomID;
    c.roomId = a.Room.RoomID;
    c.admissionDate = ValueRules::formatDate(a.AdmissionDate.date);
    c.admittingDoctor = a.AttendingDoctor1.completename;
    c.accountNumber = a.Patient.Account.AccountNumber;
    c.company = a.Patient.Account.Company;
    c.stationDesc = a.Room.Station.Description;
    c.roomClassId = a.Room.roomclassid;
    session().gAccountNumber = c.accountNumber;
    session().gStationDesc = c.stationDesc;
    session().gRoomClassID = c.roomClassId;
    return c;
}

// Steps 1 to 3 of the out-patient path: the visit and its person, or nothing. Sets the
// room class "A", the admission date and the room "OPD" of the session.
std::optional<PatientContext> openOutPatient()
{
    clsPatientSearch::OutPatientT &op = patientSearch().PatientClass.clsOutPatient;
    if (!op.OpenOutPatient(session().gSelIdNum, session().gSelHospNum))
        refuseNotFound();
    refuseIfClosed(op.BillingDate);
    session().gRoomClassID = QStringLiteral("A");
    session().gAdmissionDate = op.AdmissionDate.text();
    session().gRoomID = QStringLiteral("OPD");
    if (!op.Patient.LoadPatient(session().gSelHospNum))
        refuseNotFound();
    PatientContext c;
    c.patientType = QStringLiteral("O");
    c.roomClassId = QStringLiteral("A");
    c.roomId = QStringLiteral("OPD");
    takeName(c, op.Patient);
    c.hospitalNumber = op.Patient.HospitalNumber;
    c.admissionNumber = session().gSelIdNum;
    return c;
}

std::optional<PatientContext> outPatientForChargeWindow()
{
    std::optional<PatientContext> c = openOutPatient();
    if (!c)
        return c;
    const clsPatientSearch::OutPatientT &op = patientSearch().PatientClass.clsOutPatient;
    c->sex = op.Patient.Sex;
    c->birthDate = op.Patient.BirthDate;
    c->age = op.Patient.Age;
    c->room = QStringLiteral("OPD");
    c->admissionDate = ValueRules::formatDate(op.AdmissionDate.date);
    // The visit's first named doctor (empty when it names none).
    c->admittingDoctor = op.Doctor1.completename;
    // The visit's own account; an out-patient's station is the out-patient department.
    c->accountNumber = op.Account.AccountNumber;
    c->company = op.Account.Company;
    c->stationDesc = QStringLiteral("OPD");
    session().gAccountNumber = c->accountNumber;
    session().gStationDesc = c->stationDesc;
    return c;
}

// The ledger takes names and numbers; an in-patient sets the session's room and
// admission date, an out-patient the out-patient path's variables.
std::optional<PatientContext> patientForLedger()
{
    if (session().gPatientType != QLatin1String("I"))
        return openOutPatient();
    clsPatientSearch &ps = patientSearch();
    if (!ps.ValidateAdmission(session().gSelIdNum))
        refuseNotFound();
    const clsPatientSearch::AdmissionT &a = ps.Admission;
    refuseIfClosed(a.BillingDate);
    PatientContext c;
    c.patientType = QStringLiteral("I");
    takeName(c, a.Patient);
    c.hospitalNumber = a.HospitalNumber;
    c.admissionNumber = a.IDNumber;
    c.roomId = a.Room.RoomID;
    c.admissionDate = ValueRules::formatDate(a.AdmissionDate.date);
    c.roomClassId = a.Room.roomclassid;
    session().gRoomID = c.roomId;
    session().gAdmissionDate = c.admissionDate;
    return c;
}

// A charge window's patient by the patient type.
std::optional<PatientContext> chargeWindowPatient()
{
    return session().gPatientType == QLatin1String("I") ? inPatientForChargeWindow() : outPatientForChargeWindow();
}

// The window registered for a search mode, for callers that name no asking window.
PatientReceiver *receiverForMode(const QString &mode)
{
    QString name;
    if (mode == QLatin1String("Post"))
        name = QStringLiteral("frmPostCharges");
    else if (mode == QLatin1String("List"))
        name = QStringLiteral("frmListCharges");
    else if (mode == QLatin1String("Ledger"))
        name = QStringLiteral("frmLedger");
    return dynamic_cast<PatientReceiver *>(session().existingByName(name));
}
} // namespace

frmSearchPatient::frmSearchPatient(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSearchPatient"));
    setWindowTitle(QStringLiteral("Patient List"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips::toPixels(8430), Twips::toPixels(6705));

    optPatientType[0] = new QRadioButton(QStringLiteral("In-Patient"), this);
    optPatientType[0]->setObjectName(QStringLiteral("optPatientType0"));
    optPatientType[0]->setGeometry(Twips::rect(90, 6030, 2130, 195));
    optPatientType[1] = new QRadioButton(QStringLiteral("Out-Patient"), this);
    optPatientType[1]->setObjectName(QStringLiteral("optPatientType1"));
    optPatientType[1]->setGeometry(Twips::rect(90, 6300, 2130, 195));

    Label1 = new QLabel(QStringLiteral("LastName"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Twips::rect(135, 180, 1545, 330));

    txtLastName = new QLineEdit(this);
    txtLastName->setObjectName(QStringLiteral("txtLastName"));
    txtLastName->setGeometry(Twips::rect(1575, 135, 4695, 375));
    Keys::makeUpperCase(txtLastName);
    txtLastName->installEventFilter(this);
    Label1->setBuddy(txtLastName);

    cmdSearch = new QPushButton(QStringLiteral("Search"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setGeometry(Twips::rect(6300, 135, 915, 375));
    connect(cmdSearch, &QPushButton::clicked, this, &frmSearchPatient::Search);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(Twips::rect(45, 675, 8355, 5955));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setStretchLastSection(false);
    ListView1->installEventFilter(this);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &frmSearchPatient::onHeaderClicked);
    connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        rememberRow(item);
        session().setLedgerMenu(true);
    });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ChooseRow(); });

    // The option buttons lie under the list and carry no behaviour: the search always
    // uses gPatientType. Neither is ever selected.
    optPatientType[0]->lower();
    optPatientType[1]->lower();

    // Kept for its place on the window; it drives nothing.
    Timer1 = new QTimer(this);

    WindowPlacement::setTabOrder({{0, ListView1}, {1, optPatientType[0]}, {2, optPatientType[1]},
                                  {4, txtLastName}, {5, cmdSearch}});
    ListView1->setFocus();
    WindowPlacement::placeOnFirstShow(this, 3500, 1000);

}

frmSearchPatient::~frmSearchPatient() = default;

frmSearchPatient *frmSearchPatient::open(PatientReceiver *asker)
{
    if (!asker)
        asker = receiverForMode(session().gSearchMode);
    const bool loaded = session().existing<frmSearchPatient>() != nullptr;
    frmSearchPatient *w = session().window<frmSearchPatient>();
    w->setAsker(asker, loaded);
    session().showChild(w);
    return w;
}

void frmSearchPatient::setAsker(PatientReceiver *asker, bool alreadyLoaded)
{
    const bool changed = asker != m_asker || m_askerWindow.isNull() != (asker == nullptr);
    m_asker = asker;
    m_askerWindow = asker ? asker->receiverWindow() : nullptr;
    if (asker)
        session().gSearchMode = asker->patientSearchMode();
    // The list is loaded when the picker is created; asked again by another window
    // while it is open, it lists that window's patients.
    if (!alreadyLoaded || changed)
        loadSteps();
}

PatientReceiver *frmSearchPatient::asker() const
{
    return m_askerWindow ? m_asker : nullptr;
}

void frmSearchPatient::loadSteps()
{
    addColumns();
    PatientReceiver *receiver = asker();
    if (!receiver)
        return;
    const QString text = receiver->patientSearchText();
    guarded([&] { fillList(text); });
}

void frmSearchPatient::addColumns()
{
    ListView1->clear();
    ListView1->setColumnCount(5);
    ListView1->setHeaderLabels({QStringLiteral("HOSPITAL #"), QStringLiteral("ADMISSION #"), QStringLiteral("PATIENT NAME"),
                                QStringLiteral("ADMISSION DATE"), QStringLiteral("BILLING DATE")});
    const int widths[5] = {1300, 1300, 2200, 1800, 1800};
    for (int c = 0; c < 5; ++c)
        ListView1->setColumnWidth(c, Twips::toPixels(widths[c]));
}

void frmSearchPatient::fillList(const QString &searchText)
{
    const QString &type = session().gPatientType;
    if (type != QLatin1String("I") && type != QLatin1String("O"))
        return;
    if (!session().gConnection)
        throw std::runtime_error("There is no connection to the database.");
    WaitCursor wait;
    const RecordSet rs = session().gConnection->callProcedure(QStringLiteral("Clinical_Area..spEarCare_GetPatient"),
                                                              {type, searchText});
    const int cHosp = rs.columnIndex(QStringLiteral("hospital #"));
    const int cAdm = rs.columnIndex(QStringLiteral("Admission #"));
    const int cName = rs.columnIndex(QStringLiteral("Patient Name"));
    const int cDate = rs.columnIndex(QStringLiteral("admission date"));
    const int cBill = rs.columnIndex(QStringLiteral("Billing Date"));
    QList<QTreeWidgetItem *> items;
    items.reserve(rs.RecordCount());
    for (qsizetype r = 0; r < rs.RecordCount(); ++r) {
        auto *item = new QTreeWidgetItem({rs.value(r, cHosp), rs.value(r, cAdm), rs.value(r, cName),
                                          rs.value(r, cDate), rs.value(r, cBill)});
        item->setIcon(0, patientIcon());
        items.append(item);
    }
    ListView1->addTopLevelItems(items);
    // The search stops at its limit: say so rather than cut the list silently.
    session().showStatus(rs.RecordCount() >= kListLimit
                             ? QStringLiteral("Only the first %1 patients are listed: type more of the name.").arg(kListLimit)
                             : QString());
    // Once a header click has made a column the sort key, later rows are listed in that
    // order too, as the header shows.
    if (ListView1->header()->isSortIndicatorShown())
        ListView1->sortItems(ListView1->header()->sortIndicatorSection(), m_sortOrder);
    // As a list view does, the first row is highlighted once the list holds rows.
    if (!ListView1->currentItem() && ListView1->topLevelItemCount() > 0)
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
}

void frmSearchPatient::Search()
{
    ListView1->clear();
    guarded([&] { fillList(txtLastName->text()); });
}

void frmSearchPatient::RefillPostList()
{
    ListView1->clear();
    PatientReceiver *post = receiverForMode(QStringLiteral("Post"));
    if (!post)
        return;
    guarded([&] { fillList(post->patientSearchText()); });
}

void frmSearchPatient::SetModuleFlags(int module)
{
    if (module < 0 || module > 2)
        return;
    if (module == 1)
        session().gModuleCode = QStringLiteral("XR");
    session().gModuleFlags.fill(true);
}

void frmSearchPatient::rememberRow(QTreeWidgetItem *item)
{
    if (!item)
        return;
    session().gSelHospNum = item->text(0);
    session().gSelIdNum = item->text(1);
}

void frmSearchPatient::onHeaderClicked(int column)
{
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    ListView1->header()->setSortIndicatorShown(true);
    ListView1->sortItems(column, m_sortOrder);
}

void frmSearchPatient::ChooseRow()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item)
        return;   // nothing highlighted: nothing to choose
    rememberRow(item);
    if (!item->text(4).isEmpty()) {
        MessageBox::show(kClosedAccount, MessageBox::Exclamation, MessageBox::OKOnly, QStringLiteral("Message"), this);
        return;
    }
    PatientReceiver *receiver = asker();
    const QString mode = receiver ? receiver->patientSearchMode() : QString();
    if (mode == QLatin1String("Post"))
        LoadPatientToPostCharges();
    else if (mode == QLatin1String("List"))
        LoadPatientToListCharges();
    else if (mode == QLatin1String("Ledger"))
        LoadPatientToLedger();
}

void frmSearchPatient::handOver(const QString &mode, const std::function<std::optional<PatientContext>()> &build)
{
    guarded([&] {
        std::optional<PatientContext> patient;
        try {
            patient = build();
        } catch (const HandOverRefused &refused) {
            MessageBox::show(refused.message, MessageBox::Exclamation, MessageBox::OKOnly, QStringLiteral("Message"), this);
            // The asking window keeps no earlier patient: only what the user typed to search.
            if (PatientReceiver *receiver = receiverForMode(mode)) {
                PatientContext none;
                if (mode == QLatin1String("Ledger"))
                    none.admissionNumber = receiver->patientSearchText();
                else
                    none.lastName = receiver->patientSearchText();
                receiver->receivePatient(none);
            }
            return;
        }
        if (!patient)
            return;
        PatientReceiver *receiver = receiverForMode(mode);
        if (!receiver)
            return;
        receiver->receivePatient(*patient);
        // The window that took the patient is the one in front.
        session().showChild(receiver->receiverWindow());
    });
    close();
}

void frmSearchPatient::LoadPatientToPostCharges()
{
    handOver(QStringLiteral("Post"), chargeWindowPatient);
}

void frmSearchPatient::LoadPatientToListCharges()
{
    handOver(QStringLiteral("List"), chargeWindowPatient);
}

void frmSearchPatient::LoadPatientToLedger()
{
    handOver(QStringLiteral("Ledger"), patientForLedger);
}

void frmSearchPatient::closeEvent(QCloseEvent *event)
{
    session().setLedgerMenu(false);
    QWidget::closeEvent(event);
}

bool frmSearchPatient::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (watched == txtLastName && Keys::isEnter(ke->key())) {
            // Enter moves on to "Search" as Tab would and searches; the keystroke goes on.
            Keys::sendTab(txtLastName);
            Search();
            return false;
        }
        if (watched == ListView1 && ke->key() == Qt::Key_Escape) {
            // Leaving the list never charges the highlighted patient.
            close();
            return true;
        }
        if (watched == ListView1 && !ke->text().isEmpty() && ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab) {
            // Any other character key (Enter and Backspace included) chooses the row;
            // keys without a character (arrows, paging) only move the highlight, and Tab
            // moves the focus on.
            ChooseRow();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
