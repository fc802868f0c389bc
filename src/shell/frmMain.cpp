/*
 * Builds the program's main window, signs the user in and opens the task windows. The constructor
 * lays out the menus, the toolbar and the status bar and registers the window with the session;
 * Form_Load must follow, because it runs the sign-in and then setUpSession, which fills the
 * session's connection, hospital data and components. From then on menu items and toolbar keys
 * meet in the same click handlers. These set the session variables a task needs and take the
 * window from the session's registry, or run a dialog modally on the stack.
 */
#include "frmMain.h"

#include "frmAbout.h"
#include "assessments/frmAssessStatus.h"
#include "assessments/frmAssessment.h"
#include "patients/frmLedger.h"
#include "reports/frmCensus.h"
#include "reports/frmReportRange.h"
#include "frmSetup.h"

#include "charges/frmListCharges.h"
#include "charges/frmPostCharges.h"
#include "charges/frmReprint.h"
#include "patients/frmSearchPatient.h"
#include "patients/frmWalkInUpdate.h"

#include "components/ComponentRegistry.h"
#include "components/OtherComponents.h"
#include "components/clsCodeSearch.h"
#include "components/clsCurrentUser.h"
#include "components/clsDrug.h"
#include "components/clsPatientSearch.h"
#include "platform/db/Connection.h"
#include "platform/text/ValueRules.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "requests/PendingPoll.h"
#include "requests/frmNursingRequest.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QHash>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <exception>

namespace {
// The toolbar's and the indicator's pictures, kept as resources.
QIcon picture(const QString &key)
{
    // Resource paths are case-sensitive and the files are named in lower case, so the key "Assess"
    // finds assess.png.
    return QIcon(QStringLiteral(":/assets/icons/%1.png").arg(key.toLower()));
}

// One tile of the frame's background: a dark blue with faint diagonal stripes that meet
// across tile edges, so the frame shows no seams at any size.
QPixmap backgroundPicture()
{
    constexpr int size = 96;
    QPixmap pm(size, size);
    pm.fill(QColor(0x1F, 0x40, 0x63));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 22), 12));
    // Draws three lines, at offsets -96, 0 and 96. The middle one is the tile's own diagonal; the
    // outer two only touch the corners (0,0) and (96,96), where half of their 12-pixel width fills
    // in the stripe that the neighbouring tile carries on. Without them the stripes would show
    // notches at the corners.
    for (int offset = -size; offset <= size; offset += size)
        p.drawLine(offset, size, offset + size, 0);
    return pm;
}

// The indicator's square: filled with its palette's window colour, which the blink
// switches between the two pinks.
class ColourSquare : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        // The colour is read from the palette at each paint, so setting a new palette is all it
        // takes to change it. The fill comes first, because the base class draws the frame on top
        // of it.
        p.fillRect(rect(), palette().color(QPalette::Window));
        QFrame::paintEvent(event);
    }
};

// One row of the menu bar: a menu, a menu item, a separator or an item on the bar itself,
// under its parent menu's name, with the member that holds it and what it runs.
struct MenuRow
{
    // The kind decides which member pointer a row must carry: Menu rows set menu and leave action
    // null, the other kinds set action and leave menu null. buildMenus follows the pointer for the
    // kind without checking it.
    enum Kind { Menu, Item, Separator, BarItem } kind;
    const char *parent;     // the parent menu's name; nullptr for the bar
    const char *name;
    const char *caption;
    QKeyCombination shortcut;
    // May be null: separators, menus and items without a handler are then left unconnected.
    void (frmMain::*run)();
    QMenu *frmMain::*menu;
    QAction *frmMain::*action;
    bool visible = true;
    bool enabled = true;
};

// Stands for "no shortcut" in the table; buildMenus compares against it.
constexpr QKeyCombination none{};

// The whole menu bar, in order. A window is added with one row.
const MenuRow kMenus[] = {
    {MenuRow::Menu, nullptr, "mnuRequest", "Re&quest", none, nullptr, &frmMain::mnuRequest, nullptr},
    {MenuRow::Item, "mnuRequest", "mnuAssessment", "&Assessment", Qt::CTRL | Qt::Key_A, &frmMain::mnuAssessment_Click, nullptr, &frmMain::mnuAssessment},
    {MenuRow::Separator, "mnuRequest", "mnuSep3", "", none, nullptr, nullptr, &frmMain::mnuSep3},
    {MenuRow::Item, "mnuRequest", "mnuInTransactionEntry", "In-Patient Trans Entry", none, &frmMain::mnuInTransactionEntry_Click, nullptr, &frmMain::mnuInTransactionEntry},
    {MenuRow::Item, "mnuRequest", "mnuOutTransaction", "Out-Patient Trans Entry", none, &frmMain::mnuOutTransaction_Click, nullptr, &frmMain::mnuOutTransaction},
    {MenuRow::Item, "mnuRequest", "mnuCash", "Cash Patient", none, nullptr, nullptr, &frmMain::mnuCash, false, false},
    {MenuRow::Separator, "mnuRequest", "mnusep", "", none, nullptr, nullptr, &frmMain::mnusep},
    {MenuRow::Item, "mnuRequest", "mnuExit", "E&xit", Qt::CTRL | Qt::Key_X, &frmMain::mnuExit_Click, nullptr, &frmMain::mnuExit},

    {MenuRow::Menu, nullptr, "mnuResult", "&Results", none, nullptr, &frmMain::mnuResult, nullptr, false, false},
    {MenuRow::Item, "mnuResult", "mnuResultEntry", "Result &Entry", Qt::CTRL | Qt::Key_E, nullptr, nullptr, &frmMain::mnuResultEntry},
    {MenuRow::Item, "mnuResult", "mnuRandomResult", "Random - &Result Entry", none, nullptr, nullptr, &frmMain::mnuRandomResult, true, false},
    {MenuRow::Separator, "mnuResult", "mnuSep2", "", none, nullptr, nullptr, &frmMain::mnuSep2},
    {MenuRow::Item, "mnuResult", "mnuResultInquiry", "Result Inquiry", none, nullptr, nullptr, &frmMain::mnuResultInquiry},

    {MenuRow::Menu, nullptr, "mnuReport", "Re&ports", none, nullptr, &frmMain::mnuReport, nullptr},
    {MenuRow::Item, "mnuReport", "mnuReportAudit", "Audit Report", none, &frmMain::mnuReportAudit_Click, nullptr, &frmMain::mnuReportAudit},
    {MenuRow::Menu, "mnuReport", "mnuIncome", "Income Report", none, nullptr, &frmMain::mnuIncome, nullptr},
    {MenuRow::Item, "mnuIncome", "mnuOPDIncome", "OPD Income Report", none, &frmMain::mnuOPDIncome_Click, nullptr, &frmMain::mnuOPDIncome},
    {MenuRow::Item, "mnuIncome", "mnuIPDIncomeReport", "IPD Income Report", none, &frmMain::mnuIPDIncomeReport_Click, nullptr, &frmMain::mnuIPDIncomeReport},
    {MenuRow::Item, "mnuIncome", "mnuCashIncome", "Cash Income Report", none, &frmMain::mnuCashIncome_Click, nullptr, &frmMain::mnuCashIncome},
    {MenuRow::Item, "mnuReport", "mnuReportMonthly", "Monthly Summary Report", none, &frmMain::mnuReportMonthly_Click, nullptr, &frmMain::mnuReportMonthly},
    {MenuRow::Menu, "mnuReport", "mnuCompany", "Monthly Company Report", none, nullptr, &frmMain::mnuCompany, nullptr},
    {MenuRow::Item, "mnuCompany", "mnuIn", "In Patient", none, &frmMain::mnuIn_Click, nullptr, &frmMain::mnuIn},
    {MenuRow::Item, "mnuCompany", "mnuOut", "Out Patient", none, &frmMain::mnuOut_Click, nullptr, &frmMain::mnuOut},
    {MenuRow::Item, "mnuReport", "mnuCensus", "Inpatient Census", none, &frmMain::mnuCensus_Click, nullptr, &frmMain::mnuCensus},
    {MenuRow::Separator, "mnuReport", "mnuseparators", "", none, nullptr, nullptr, &frmMain::mnuseparators},
    {MenuRow::Item, "mnuReport", "mnuLedger", "Patient Ledger", none, &frmMain::mnuLedger_Click, nullptr, &frmMain::mnuLedger},

    // Other windows switch its enabling (setLedgerMenuEnabled).
    {MenuRow::BarItem, nullptr, "mnuMLedger", "Patient's Ledger", none, &frmMain::mnuMLedger_Click, nullptr, &frmMain::mnuMLedger, true, false},

    {MenuRow::Menu, nullptr, "mnuMaintenance", "Maintenance", none, nullptr, &frmMain::mnuMaintenance, nullptr},
    {MenuRow::Item, "mnuMaintenance", "mnuReportStatus", "Assessment Status", none, &frmMain::mnuReportStatus_Click, nullptr, &frmMain::mnuReportStatus},
    {MenuRow::Item, "mnuMaintenance", "mnuListCharges", "List of Charges", none, &frmMain::mnuListCharges_Click, nullptr, &frmMain::mnuListCharges},
    {MenuRow::Item, "mnuMaintenance", "mnuDuplicate", "Charge Slip Duplicate", none, &frmMain::mnuDuplicate_Click, nullptr, &frmMain::mnuDuplicate, true, false},

    {MenuRow::Menu, nullptr, "mModule", "Module", none, nullptr, &frmMain::mModule, nullptr},
    {MenuRow::Item, "mModule", "mSetup", "Setup", none, &frmMain::mSetup_Click, nullptr, &frmMain::mSetup},
    {MenuRow::Item, "mModule", "mnuAbout", "&About", none, &frmMain::mnuAbout_Click, nullptr, &frmMain::mnuAbout},
};
} // namespace

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("TALVEN KEL"));
    // Every window of the program, the frame's child windows included, carries its icon.
    QApplication::setWindowIcon(picture(QStringLiteral("program")));
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setBackground(QBrush(backgroundPicture()));
    setCentralWidget(m_mdiArea);
    buildMenus();
    buildToolbar();
    buildStatusBar();
    session().mainForm = this;
}

frmMain::~frmMain() = default;

void frmMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    // Menus created so far, by name. A row finds its parent here, so a parent menu has to stand
    // above its children in kMenus; an Item or Separator whose parent is not yet known would go
    // through a null pointer.
    QHash<QString, QMenu *> menus;
    for (const MenuRow &row : kMenus) {
        const QString name = QString::fromLatin1(row.name);
        const QString caption = QString::fromUtf8(row.caption);
        QMenu *parent = row.parent ? menus.value(QString::fromLatin1(row.parent)) : nullptr;
        QAction *action = nullptr;
        switch (row.kind) {
        case MenuRow::Menu: {
            QMenu *m = parent ? parent->addMenu(caption) : bar->addMenu(caption);
            m->setObjectName(name);
            // A menu and its action are two objects. The menu takes the plain name, so the action
            // of a menu on the bar gets a suffix: "mnuReport" and "mnuReportAction".
            if (!parent)
                m->menuAction()->setObjectName(name + QStringLiteral("Action"));
            menus.insert(name, m);
            // Writes the new menu into the frmMain member the row names, which is how mnuReport
            // and the others get their values.
            this->*row.menu = m;
            action = m->menuAction();
            break;
        }
        case MenuRow::Item:
            action = parent->addAction(caption);
            break;
        case MenuRow::Separator:
            action = parent->addSeparator();
            break;
        case MenuRow::BarItem:
            action = bar->addAction(caption);
            break;
        }
        if (row.kind != MenuRow::Menu) {
            action->setObjectName(name);
            this->*row.action = action;
        }
        if (row.shortcut != none)
            action->setShortcut(QKeySequence(row.shortcut));
        if (row.run)
            connect(action, &QAction::triggered, this, row.run);
        // For a menu row this acts on the menu's own action, so visible = false on "mnuResult"
        // hides the whole menu with its entries.
        action->setVisible(row.visible);
        action->setEnabled(row.enabled);
    }
}

void frmMain::buildToolbar()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setIconSize(QSize(32, 32));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);

    // Makes one toolbar button. The key serves three ends: it names the object ("btnAssess"),
    // finds the picture and is what Toolbar1_ButtonClick receives, so renaming a key means
    // changing the handler and the icon too.
    auto button = [this](const QString &key, const QString &tip) {
        auto *b = new QToolButton(Toolbar1);
        b->setObjectName(QStringLiteral("btn") + key);
        b->setProperty("key", key);
        b->setIcon(picture(key));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, key] { Toolbar1_ButtonClick(key); });
        Toolbar1->addWidget(b);
        return b;
    };
    auto dropDown = [this](QToolButton *b, const QList<QPair<QString, QString>> &entries) {
        auto *m = new QMenu(b);
        for (const auto &[text, key] : entries) {
            QAction *a = m->addAction(text);
            a->setObjectName(QStringLiteral("tb") + key);
            a->setData(key);
            // key is a structured binding, so it is copied into the lambda under its own name; the
            // copy also outlives the entries list.
            connect(a, &QAction::triggered, this, [this, key = key] { Toolbar1_ButtonMenuClick(key); });
        }
        b->setMenu(m);
        // Splits the button: the arrow opens the menu, while the face still sends clicked and so
        // reaches Toolbar1_ButtonClick.
        b->setPopupMode(QToolButton::MenuButtonPopup);
    };

    btnAssess = button(QStringLiteral("Assess"), QStringLiteral("Assessment Entry"));
    btnTrans = button(QStringLiteral("Trans"), QStringLiteral("Transaction Entry"));
    dropDown(btnTrans, {{QStringLiteral("Inpatient Request"), QStringLiteral("Inpatient")},
                        {QStringLiteral("Out-Patient Request"), QStringLiteral("Outpatient")}});
    btnReports = button(QStringLiteral("Reports"), QString());
    dropDown(btnReports, {{QStringLiteral("Audit Report"), QStringLiteral("Audit")},
                          {QStringLiteral("OPD Income Report"), QStringLiteral("Opd")},
                          {QStringLiteral("IPD Income Report"), QStringLiteral("IPD")}});

    Toolbar1->addSeparator();
    cmdPrepaid = new QToolButton(Toolbar1);
    cmdPrepaid->setObjectName(QStringLiteral("cmdPrepaid"));
    cmdPrepaid->setIcon(picture(QStringLiteral("Prepaid")));
    cmdPrepaid->setToolTip(QStringLiteral("Prepaid Requests"));
    cmdPrepaid->setAutoRaise(true);
    Toolbar1->addWidget(cmdPrepaid);

    // The pending-request indicator: the typed-out line in Picture1 and the pink square
    // pctPending holding Image1, both hidden until requests are waiting. They keep their
    // places relative to each other (Picture1 at 10440, pctPending at 14160 twips).
    auto *spacer = new QWidget(Toolbar1);
    // The expanding spacer takes up the free width and so pushes the indicator to the right end of
    // the toolbar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Toolbar1->addWidget(spacer);
    auto *indicator = new QWidget(Toolbar1);
    indicator->setObjectName(QStringLiteral("indicatorArea"));
    // Works out at 4485 by 615 twips. Picture1 fills 0 to 3675 and pctPending starts at 14160 -
    // 10440 = 3720, which leaves 45 between them and ends the square exactly at 4485.
    indicator->setFixedSize(Twips::toPixels(14160 + 765 - 10440), Twips::toPixels(615));

    Picture1 = new QFrame(indicator);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::StyledPanel);
    Picture1->setGeometry(Twips::rect(0, 90, 3675, 405));
    Label1 = new QLabel(QStringLiteral("There are pending requests."), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSizeF(9.75);
    Label1->setFont(courier);
    Label1->setGeometry(Twips::rect(210, 90, 3495, 255));
    Picture1->hide();

    pctPending = new ColourSquare(indicator);
    pctPending->setObjectName(QStringLiteral("pctPending"));
    pctPending->setGeometry(Twips::rect(14160 - 10440, 0, 765, 615));
    Image1 = new QLabel(pctPending);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(picture(QStringLiteral("Pending")).pixmap(32, 32));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setGeometry(0, 0, pctPending->width(), pctPending->height());
    // QLabel has no double-click signal, so the event is caught in eventFilter instead.
    Image1->installEventFilter(this);
    pctPending->hide();
    Toolbar1->addWidget(indicator);
    // The square's colour is its palette's window colour (the blink switches it).
    QPalette pal = pctPending->palette();
    pal.setColor(QPalette::Window, colorFromBgr(0xFF80FF));
    pctPending->setPalette(pal);

    // The poll works directly on these three widgets and reaches the rest of the window only
    // through the two callbacks set below.
    poll = new PendingPoll(pctPending, Picture1, Label1, this);
    // sbStatusBar is looked up when the callback runs, not here, because buildStatusBar comes
    // after buildToolbar. showMessage covers sbPanel1 for as long as the message stands, while the
    // permanent date and time panels remain visible.
    poll->tellStatus = [this](const QString &text) { sbStatusBar->showMessage(text); };
    poll->showPatientPicker = [this] { showSearchPatient(); };
}

void frmMain::buildStatusBar()
{
    sbStatusBar = statusBar();
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->setSizeGripEnabled(false);
    auto panel = [this](const char *name) {
        auto *l = new QLabel(sbStatusBar);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 0, 4, 0);
        return l;
    };
    sbPanel1 = panel("sbPanel1");
    sbPanel1->setText(QStringLiteral("Status"));
    sbPanel2 = panel("sbPanel2");
    sbPanel3 = panel("sbPanel3");
    sbPanel2->setMinimumWidth(Twips::toPixels(1440));
    sbPanel3->setMinimumWidth(Twips::toPixels(1440));
    sbPanel2->setAlignment(Qt::AlignCenter);
    sbPanel3->setAlignment(Qt::AlignCenter);
    // The stretch of 1 gives the status text all the width the date and time panels do not need.
    sbStatusBar->addWidget(sbPanel1, 1);
    sbStatusBar->addPermanentWidget(sbPanel2);
    sbStatusBar->addPermanentWidget(sbPanel3);
    // Fills the date and time at once; otherwise both panels would be blank until the timer's
    // first tick a second later.
    updateClock();
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &frmMain::updateClock);
    m_clock->start();
}

// Goes through the session, so a window can call it without holding the main window, and nothing
// happens when there is none.
void frmMain::setLedgerMenu(bool enabled)
{
    session().setLedgerMenu(enabled);
}

void frmMain::showStatus(const QString &text)
{
    // An empty text brings back the resting caption "Status", so the panel is not left blank.
    sbPanel1->setText(text.isEmpty() ? QStringLiteral("Status") : text);
}

void frmMain::setLedgerMenuEnabled(bool enabled)
{
    if (mnuMLedger)
        mnuMLedger->setEnabled(enabled);
}

void frmMain::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    sbPanel2->setText(ValueRules::formatDate(now.date()));
    sbPanel3->setText(ValueRules::formatTime(now.time()));
}

// Signs the user in and sets up the session. False means the program cannot go on, and
// m_loadFailed then tells why: true for a failure, false for a sign-in the user cancelled.
bool frmMain::Form_Load()
{
    Session &s = session();
    // Assumes failure until a later step proves otherwise, so the early return below already
    // counts as one.
    m_loadFailed = true;
    clsCurrentUser *user = s.gCurrentUser.get();
    if (!user) {
        MessageBox::show(QStringLiteral("The sign-in component is missing."), MessageBox::Critical);
        return false;
    }
    // The department and the parent window have to be set before ShowMain(), which runs the
    // sign-in. winId() also makes the platform create the native window if it does not exist yet.
    user->PasswordDeptCode = s.gDeptCode;
    user->hwndParentForm = quintptr(winId());
    user->ShowMain();
    if (!user->Connected()) {
        m_loadFailed = user->SignInFailed();   // a cancelled sign-in is no failure
        return false;
    }
    // setUpSession has already told the user about a failure, so nothing more is shown here.
    m_loadFailed = !setUpSession();
    return !m_loadFailed;
}

// Fills the session after a successful sign-in. The order matters: the connection comes first, the
// hospital row read through it decides which drug list is created, and the components are
// connected last. A failure is reported here and answered with false; what earlier steps stored in
// the session is not rolled back.
bool frmMain::setUpSession()
{
    Session &s = session();
    clsCurrentUser *user = s.gCurrentUser.get();
    // Names the stage in progress. It is set before each stage starts, so the catch blocks can
    // tell the user what failed.
    QString step;
    try {
        step = QStringLiteral("the session connection");
        s.gConnection = user->SQLConnection();
        if (!s.gConnection)
            throw std::runtime_error("no connection after the sign-in");
        s.gConnection->setDefaultDatabase(QStringLiteral("PASSWORD"));

        // The date and time panels keep showing the date and time; the user's initials
        // and name ride along as their tool tips.
        sbPanel2->setToolTip(user->Initial());
        sbPanel3->setToolTip(user->EmployeeName());

        step = QStringLiteral("the hospital information");
        {
            // The table is written with its database name, so the query does not depend on the
            // default database set above.
            RecordSet rs = s.gConnection->execute(QStringLiteral("select * from PATIENT_DATA..tbhospitalInfo"));
            if (rs.RecordCount() < 1)
                throw std::runtime_error("PATIENT_DATA..tbhospitalInfo holds no row");
            // A null column becomes an empty string. For the flag below, null counts as false,
            // which selects the list that is not by generic name.
            s.gHospitalName = rs.isNull(0, QStringLiteral("company")) ? QString() : rs.value(0, QStringLiteral("company"));
            s.gHospitalAddress =
                rs.isNull(0, QStringLiteral("Address1")) ? QString() : rs.value(0, QStringLiteral("Address1"));
            s.gByGeneric = !rs.isNull(0, QStringLiteral("Bygeneric")) && rs.flagValue(0, QStringLiteral("Bygeneric"));
        }

        step = QStringLiteral("the components");
        s.gNurseRequest = ComponentRegistry::createAs<clsRequest>(QStringLiteral("Wexim.clsRequest"));
        s.gNurseResults = ComponentRegistry::createAs<clsResults>(QStringLiteral("Wexim.clsResults"));
        s.gNurseConfinementResults =
            ComponentRegistry::createAs<clsConfinementResults>(QStringLiteral("Wexim.clsConfinementResults"));
        s.gNurseConfinement = ComponentRegistry::createAs<clsConfinement>(QStringLiteral("Wexim.clsConfinement"));
        // Both lists are used through the same DrugListComponent type, so later code need not know
        // which was created. gByGeneric has to be read from the hospital row before this point.
        if (s.gByGeneric)
            s.gDrugList = ComponentRegistry::createAs<DrugListComponent>(QStringLiteral("Yavrel.clsListGeneric"));
        else
            s.gDrugList = ComponentRegistry::createAs<DrugListComponent>(QStringLiteral("Ravick.clsListDrugs"));

        s.gConnection->setCommandTimeout(120);

        clsCodeSearch *codes = s.gCodeSearch.get();
        if (!codes)
            throw std::runtime_error("the code search is missing");
        codes->MTS_Server = QString();
        codes->SearchMode = true;
        codes->Initialize_Classes();
        codes->Connection = s.gConnection;

        // The ledger item on the bar stays disabled after start-up; closing the ledger window is
        // one of the things that switch it on.
        mnuMLedger->setEnabled(false);

        codes->CompanyName = QString();

        const QString connectionString = s.gConnection->ConnectionString();
        // The chain stops at the first component that is missing or answers false, and the drug
        // list is connected only when both others succeeded. Such an answer gives no message and
        // does not stop the start-up.
        if (s.gPatientSearch && s.gPatientSearch->InitConnection(s.gConnection, QString())) {
            if (s.gDrug && s.gDrug->InitConnect(connectionString))
                s.gDrugList->InitConnection(connectionString);
        }
        // Outside the chain, so the drug component gets the connection string even when the
        // patient search did not initialise. After a chain that went through, this is a second
        // call.
        if (s.gDrug)
            s.gDrug->InitConnect(connectionString);
    } catch (const DbError &e) {
        // Database errors carry their text in Description(), the others in what(). Both messages
        // name the stage, for example "reading the hospital information failed".
        MessageBox::show(QStringLiteral("The program cannot start: reading %1 failed. ").arg(step) + e.Description(),
                         MessageBox::Critical);
        return false;
    } catch (const std::exception &e) {
        MessageBox::show(QStringLiteral("The program cannot start: setting up %1 failed. ").arg(step)
                             + QString::fromUtf8(e.what()),
                         MessageBox::Critical);
        return false;
    }

    // Replaces the constructor's plain title only after everything worked. With the department
    // "Dialysis" and version 1, 2, 3 it reads "TALVEN Dialysis ver.1.2.3".
    setWindowTitle(QStringLiteral("TALVEN ") + s.gDeptDesc + QStringLiteral(" ver.")
                   + QString::number(TALVENKEL_VERSION_MAJOR) + QLatin1Char('.')
                   + QString::number(TALVENKEL_VERSION_MINOR) + QLatin1Char('.')
                   + QString::number(TALVENKEL_VERSION_PATCH));
    return true;
}

// ---- Dispatch -----------------------------------------------------------------------

void frmMain::mnuAssessment_Click()
{
    // The dialog lives on the stack: each opening starts a fresh one, exec() blocks the handler
    // until it closes, and the session's window registry never sees it.
    frmAssessment w(this);
    w.exec();
}

void frmMain::mnuInTransactionEntry_Click()
{
    // Type and mode are set before window() runs, so a newly created window finds them in place.
    // The in-patient and out-patient entries share one frmPostCharges instance; choosing the other
    // entry while it is open changes the session's type and brings the same window forward.
    session().gPatientType = QStringLiteral("I");
    session().gSearchMode = QStringLiteral("Post");
    session().showChild(session().window<frmPostCharges>());
}

void frmMain::mnuOutTransaction_Click()
{
    session().gPatientType = QStringLiteral("O");
    session().gSearchMode = QStringLiteral("Post");
    session().showChild(session().window<frmPostCharges>());
}

void frmMain::mnuExit_Click()
{
    // Exit closes at once, unless a window holds lines not yet saved: those are not
    // dropped without a question.
    if (session().anyUnsavedWork() && !confirmClose())
        return;
    close();
}

// Any answer but Cancel counts as agreement. mnuExit_Click asks only when there is unsaved work,
// the toolbar's "EXIT" key each time.
bool frmMain::confirmClose()
{
    return MessageBox::show(QStringLiteral("Are you sure to close this program?"), MessageBox::Question,
                            MessageBox::OKCancel, QStringLiteral("Hemodialysis System"), this)
           != MessageBox::Cancel;
}

// One range window serves all these reports. The type is set before the window is shown, and
// choosing another report while it is open redirects that same window.
void frmMain::openReportRange(int reportType)
{
    frmReportRange *w = session().window<frmReportRange>();
    w->ReportType = qint16(reportType);
    session().showChild(w);
}

// The numbers select the report in frmReportRange: 1 audit, 3 out-patient income, 4 in-patient
// income, 5 cash income, 6 monthly summary, 7 and 8 the company report for in- and out-patients.
// No entry here passes 2.
void frmMain::mnuReportAudit_Click() { openReportRange(1); }
void frmMain::mnuOPDIncome_Click() { openReportRange(3); }
void frmMain::mnuIPDIncomeReport_Click() { openReportRange(4); }
void frmMain::mnuCashIncome_Click() { openReportRange(5); }
void frmMain::mnuReportMonthly_Click() { openReportRange(6); }
void frmMain::mnuIn_Click() { openReportRange(7); }
void frmMain::mnuOut_Click() { openReportRange(8); }

void frmMain::mnuCensus_Click()
{
    // Shown directly and not through showChild, so the census is a top-level window outside the
    // frame. raise() and activateWindow() matter when it is already open behind another window.
    frmCensus *w = session().window<frmCensus>();
    w->show();
    w->raise();
    w->activateWindow();
}

void frmMain::mnuLedger_Click()
{
    // This entry switches the search mode to "Ledger" before the window opens; the item on the bar
    // opens the same single window without touching the mode.
    session().gSearchMode = QStringLiteral("Ledger");
    session().showChild(session().window<frmLedger>());
}

void frmMain::mnuMLedger_Click()
{
    // The search mode stays as it was.
    session().showChild(session().window<frmLedger>());
}

void frmMain::mnuReportStatus_Click()
{
    frmAssessStatus w(this);
    w.exec();
}

void frmMain::mnuListCharges_Click()
{
    session().gSearchMode = QStringLiteral("List");
    session().showChild(session().window<frmListCharges>());
}

void frmMain::mnuDuplicate_Click()
{
    session().showChild(session().window<frmReprint>());
}

void frmMain::mSetup_Click()
{
    frmSetup *w = session().window<frmSetup>();
    // Modality takes effect when a window is shown, so it is set before show(). The setup window
    // then leaves the main window usable.
    w->setModal(false);
    w->show();
    w->raise();
    w->activateWindow();
}

void frmMain::mnuAbout_Click()
{
    // One instance: a second "About" while it is open brings it forward without a new fade.
    if (frmAbout *open = session().existing<frmAbout>(); open && open->isVisible() && !open->isClosing()) {
        // Only a visible window that is not fading out is reused.
        open->raise();
        open->activateWindow();
        return;
    }
    // A fading window is still registered, because its closeEvent lets events run, this click
    // among them. Unless it is forgotten, window() below would hand back the instance about to
    // disappear.
    if (session().existing<frmAbout>())
        session().forget<frmAbout>();   // still fading out: it goes on its own
    // Creates a new window in each case that gets here; Form_Load shows it and runs the fade-in.
    session().window<frmAbout>()->Form_Load();
}

void frmMain::Image1_DblClick()
{
    // Opened by a double click on the pending-request picture, which eventFilter passes on.
    frmNursingRequest requests(this);
    requests.exec();
}

void frmMain::showWalkInUpdate()
{
    frmWalkInUpdate w(this);
    w.exec();
}

void frmMain::showSearchPatient()
{
    // Also reached from the pending-request poll through its showPatientPicker callback.
    frmSearchPatient::open();
}

void frmMain::Toolbar1_ButtonClick(const QString &key)
{
    // Keys are compared with their exact case, and an unknown key falls through without effect.
    if (key == QLatin1String("Assess")) {
        mnuAssessment_Click();
    } else if (key == QLatin1String("LEDGER")) {
        mnuMLedger_Click();
    } else if (key == QLatin1String("EXIT")) {
        // Asks each time, whether or not there is unsaved work.
        if (confirmClose())
            close();
    }
    // "Trans" and "Reports" act through their drop-down menus; "Reprots" does nothing.
}

void frmMain::Toolbar1_ButtonMenuClick(const QString &key)
{
    // Calls the same handlers as the menu bar, so both routes set the same session variables. The
    // keys must match the entries in buildToolbar letter for letter, "Opd" and "IPD" included.
    if (key == QLatin1String("Inpatient"))
        mnuInTransactionEntry_Click();
    else if (key == QLatin1String("Outpatient"))
        mnuOutTransaction_Click();
    else if (key == QLatin1String("Audit"))
        mnuReportAudit_Click();
    else if (key == QLatin1String("Opd"))
        mnuOPDIncome_Click();
    else if (key == QLatin1String("IPD"))
        mnuIPDIncomeReport_Click();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Only the double click on the picture is taken, and true keeps it from going further; every
    // other event passes on to the base class.
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        Image1_DblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program at once, whatever else is open; the child
    // windows in its frame go with it.
    event->accept();
    // The zero timer lets this close event finish before the application quits. The explicit quit
    // is needed because a top-level window such as the census or the about window could otherwise
    // keep the event loop running.
    if (quitOnClose)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
