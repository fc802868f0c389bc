#include "frmSearchPatient.h"

#include "charges/frmListCharges.h"
#include "charges/frmPostCharges.h"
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
#include "shell/frmLedger.h"
#include "shell/frmMain.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <stdexcept>

namespace {
const QString kClosedAccount = QStringLiteral(
    "Patient's Account has already been closed, If you have charges to adjust, pls. notify the billing for further instructions.");

// The small picture keyed "Patient": a head and shoulders.
QIcon patientIcon()
{
    static const QIcon icon = [] {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2f, 0x5f, 0xa8));
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        p.drawRoundedRect(QRectF(2.5, 9, 11, 6.5), 3, 3);
        return QIcon(pm);
    }();
    return icon;
}

clsPatientSearch &patientSearch()
{
    if (!session().gPatientSearch)
        throw std::runtime_error("The patient master search component is not available.");
    return *session().gPatientSearch;
}

// The header boxes of the charge windows and the ledger bear the same names.
template <typename W>
void showPatientName(W *w, const clsPatientSearch::PatientT &patient)
{
    w->txtLastName->setText(ValueRules::trimEnd(patient.LastName));
    w->txtFirstName->setText(ValueRules::trimEnd(patient.FirstName));
    w->txtMiddleName->setText(ValueRules::trimEnd(patient.MiddleName));
}

// The header boxes of the two charge windows bear the same names.
template <typename W>
void inPatientToChargeWindow(W *w)
{
    clsPatientSearch &ps = patientSearch();
    if (!ps.ValidateAdmission(session().gSelIdNum))
        return;
    const clsPatientSearch::AdmissionT &a = ps.Admission;
    showPatientName(w, a.Patient);
    w->txtSex->setText(a.Patient.Sex);
    w->txtDob->setText(a.Patient.BirthDate);
    session().gAccountNumber = a.Patient.Account.AccountNumber;
    session().gStationDesc = a.Room.Station.Description;
    w->txtAge->setText(a.Age);
    w->txtPno->setText(a.HospitalNumber);
    w->txtId->setText(a.IDNumber);
    w->txtRoom->setText(a.Room.RoomID);
    w->txtDateAdmitted->setText(ValueRules::formatDate(a.AdmissionDate.date));
    w->txtDoctor->setText(a.AttendingDoctor1.completename);
    session().gRoomClassID = a.Room.roomclassid;
}

// Steps 1 to 3 of the out-patient path: true when the visit and its person were found.
bool openOutPatient()
{
    clsPatientSearch::OutPatientT &op = patientSearch().PatientClass.clsOutPatient;
    if (!op.OpenOutPatient(session().gSelIdNum, session().gSelHospNum))
        return false;
    session().gRoomClassID = QStringLiteral("A");
    session().gAdmissionDate = op.AdmissionDate.text();
    session().gRoomID = QStringLiteral("OPD");
    return op.Patient.LoadPatient(session().gSelHospNum);
}

template <typename W>
void outPatientToChargeWindow(W *w)
{
    if (!openOutPatient())
        return;
    const clsPatientSearch::OutPatientT &op = patientSearch().PatientClass.clsOutPatient;
    showPatientName(w, op.Patient);
    w->txtSex->setText(op.Patient.Sex);
    w->txtDob->setText(op.Patient.BirthDate);
    // The visit's own account; an out-patient's station is the out-patient department.
    session().gAccountNumber = op.Account.AccountNumber;
    session().gStationDesc = QStringLiteral("OPD");
    w->txtAge->setText(op.Patient.Age);
    w->txtPno->setText(op.Patient.HospitalNumber);
    w->txtId->setText(session().gSelIdNum);
    w->txtRoom->setText(QStringLiteral("OPD"));
    w->txtDateAdmitted->setText(ValueRules::formatDate(op.AdmissionDate.date));
    // The visit's first named doctor (empty when it names none).
    w->txtDoctor->setText(op.Doctor1.completename);
}

// A box written by code shows its text from the start, as the user reads it: a name
// longer than its box keeps its beginning in view instead of its end.
void showFromStart(std::initializer_list<QLineEdit *> boxes)
{
    for (QLineEdit *b : boxes)
        b->setCursorPosition(0);
}

template <typename W>
void handOverToChargeWindow(W *w)
{
    if (session().gPatientType == QLatin1String("I"))
        inPatientToChargeWindow(w);
    else
        outPatientToChargeWindow(w);
    showFromStart({w->txtLastName, w->txtFirstName, w->txtMiddleName, w->txtSex, w->txtDob, w->txtAge, w->txtPno,
                   w->txtId, w->txtRoom, w->txtDateAdmitted, w->txtDoctor});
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
        frmMain::setLedgerMenu(true);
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

    loadSteps();
}

frmSearchPatient::~frmSearchPatient() = default;

frmSearchPatient *frmSearchPatient::open()
{
    frmSearchPatient *w = session().window<frmSearchPatient>();
    session().showChild(w);
    return w;
}

void frmSearchPatient::loadSteps()
{
    addColumns();
    QString text;
    const QString &mode = session().gSearchMode;
    if (mode == QLatin1String("Post"))
        text = session().window<frmPostCharges>()->txtLastName->text();
    else if (mode == QLatin1String("List"))
        text = session().window<frmListCharges>()->txtLastName->text();
    else if (mode == QLatin1String("Ledger"))
        text = session().window<frmLedger>()->txtIDNum->text();
    else
        return;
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
    guarded([&] { fillList(session().window<frmPostCharges>()->txtLastName->text()); });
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
    const QString mode = session().gSearchMode;
    if (mode == QLatin1String("Post")) {
        LoadPatientToPostCharges();
        session().showChild(session().window<frmPostCharges>());
    } else if (mode == QLatin1String("List")) {
        LoadPatientToListCharges();
        FlexGrid *grid = session().window<frmListCharges>()->mshflexList;
        grid->Clear();
        grid->setCol(0);
        grid->setRow(0);
    } else if (mode == QLatin1String("Ledger")) {
        LoadPatientToLedger();
    }
}

void frmSearchPatient::LoadPatientToPostCharges()
{
    guarded([] { handOverToChargeWindow(session().window<frmPostCharges>()); });
    close();
}

void frmSearchPatient::LoadPatientToListCharges()
{
    guarded([] { handOverToChargeWindow(session().window<frmListCharges>()); });
    close();
}

void frmSearchPatient::LoadPatientToLedger()
{
    guarded([] {
        frmLedger *w = session().window<frmLedger>();
        if (session().gPatientType == QLatin1String("I")) {
            clsPatientSearch &ps = patientSearch();
            if (!ps.ValidateAdmission(session().gSelIdNum))
                return;
            const clsPatientSearch::AdmissionT &a = ps.Admission;
            showPatientName(w, a.Patient);
            w->txtHospNum->setText(a.HospitalNumber);
            w->txtIDNum->setText(a.IDNumber);
            session().gRoomID = a.Room.RoomID;
            session().gAdmissionDate = ValueRules::formatDate(a.AdmissionDate.date);
        } else {
            if (!openOutPatient())
                return;
            const clsPatientSearch::OutPatientT &op = patientSearch().PatientClass.clsOutPatient;
            showPatientName(w, op.Patient);
            w->txtHospNum->setText(op.Patient.HospitalNumber);
            w->txtIDNum->setText(session().gSelIdNum);
        }
        showFromStart({w->txtLastName, w->txtFirstName, w->txtMiddleName, w->txtHospNum, w->txtIDNum});
    });
    close();
}

void frmSearchPatient::closeEvent(QCloseEvent *event)
{
    frmMain::setLedgerMenu(false);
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
        if (watched == ListView1 && !ke->text().isEmpty() && ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab) {
            // Any character key (Enter, Escape and Backspace included) chooses the row;
            // keys without a character (arrows, paging) only move the highlight, and Tab
            // moves the focus on.
            ChooseRow();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
