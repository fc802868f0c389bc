#include "frmMain.h"

#include "frmLedger.h"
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
#include <QPainterPath>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <exception>

namespace {
// The toolbar's pictures, drawn here so the program carries no image files.
QIcon drawnIcon(const QString &kind)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (kind == QLatin1String("Assess")) {
        // A clipboard with lines.
        p.setBrush(QColor(0xC8, 0x9B, 0x5A));
        p.setPen(QPen(QColor(0x6B, 0x4A, 0x1E), 1.2));
        p.drawRoundedRect(QRectF(6, 4, 20, 26), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 8, 14, 19));
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawRoundedRect(QRectF(11, 2, 10, 5), 1.5, 1.5);
        p.setPen(QPen(QColor(0x30, 0x50, 0xA0), 1.5));
        for (int y = 12; y <= 24; y += 4)
            p.drawLine(QPointF(11, y), QPointF(21, y));
    } else if (kind == QLatin1String("Trans")) {
        // A charge slip with a peso-like sign.
        p.setBrush(QColor(0xF4, 0xF4, 0xE8));
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.2));
        p.drawRect(QRectF(5, 3, 18, 25));
        p.setPen(QPen(QColor(0x20, 0x80, 0x30), 1.5));
        for (int y = 8; y <= 20; y += 4)
            p.drawLine(QPointF(8, y), QPointF(20, y));
        p.setBrush(QColor(0x20, 0xA0, 0x40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(16, 16, 14, 14));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(23, 19), QPointF(23, 27));
        p.drawLine(QPointF(19, 23), QPointF(27, 23));
    } else if (kind == QLatin1String("Reports")) {
        // A bar chart.
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
        p.drawLine(QPointF(4, 28), QPointF(29, 28));
        p.drawLine(QPointF(4, 28), QPointF(4, 4));
        p.setPen(Qt::NoPen);
        const QColor colours[] = {QColor(0xD0, 0x40, 0x40), QColor(0x40, 0x70, 0xD0), QColor(0xE0, 0xA0, 0x20)};
        const int heights[] = {12, 20, 16};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(colours[i]);
            p.drawRect(QRectF(8 + i * 7, 28 - heights[i], 5, heights[i]));
        }
    } else if (kind == QLatin1String("Prepaid")) {
        // A coin.
        p.setBrush(QColor(0xF0, 0xC0, 0x30));
        p.setPen(QPen(QColor(0x90, 0x70, 0x10), 1.5));
        p.drawEllipse(QRectF(4, 4, 24, 24));
        p.setPen(QPen(QColor(0x90, 0x70, 0x10), 2));
        p.drawText(QRectF(4, 4, 24, 24), Qt::AlignCenter, QStringLiteral("P"));
    } else if (kind == QLatin1String("Pending")) {
        // A bell.
        QPainterPath bell;
        bell.moveTo(16, 5);
        bell.cubicTo(8, 5, 9, 18, 6, 23);
        bell.lineTo(26, 23);
        bell.cubicTo(23, 18, 24, 5, 16, 5);
        p.setBrush(QColor(0xFF, 0xD7, 0x40));
        p.setPen(QPen(QColor(0x80, 0x60, 0x00), 1.2));
        p.drawPath(bell);
        p.drawEllipse(QRectF(13.5, 23, 5, 4));
    }
    return QIcon(pm);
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
        p.fillRect(rect(), palette().color(QPalette::Window));
        QFrame::paintEvent(event);
    }
};

QAction *separator(QMenu *menu, const char *name)
{
    QAction *a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
} // namespace

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("TALVEN KEL"));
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
    auto item = [this](QMenu *menu, const QString &text, const char *name, void (frmMain::*slot)()) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto menu = [](QMenuBar *b, const QString &text, const char *name) {
        QMenu *m = b->addMenu(text);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
        return m;
    };

    mnuRequest = menu(bar, QStringLiteral("Re&quest"), "mnuRequest");
    mnuAssessment = item(mnuRequest, QStringLiteral("&Assessment"), "mnuAssessment", &frmMain::mnuAssessment_Click);
    mnuAssessment->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuSep3 = separator(mnuRequest, "mnuSep3");
    mnuInTransactionEntry = item(mnuRequest, QStringLiteral("In-Patient Trans Entry"), "mnuInTransactionEntry",
                                 &frmMain::mnuInTransactionEntry_Click);
    mnuOutTransaction = item(mnuRequest, QStringLiteral("Out-Patient Trans Entry"), "mnuOutTransaction",
                             &frmMain::mnuOutTransaction_Click);
    mnuCash = item(mnuRequest, QStringLiteral("Cash Patient"), "mnuCash", nullptr);
    mnuCash->setVisible(false);
    mnuCash->setEnabled(false);
    mnusep = separator(mnuRequest, "mnusep");
    mnuExit = item(mnuRequest, QStringLiteral("E&xit"), "mnuExit", &frmMain::mnuExit_Click);
    mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

    mnuResult = menu(bar, QStringLiteral("&Results"), "mnuResult");
    mnuResultEntry = item(mnuResult, QStringLiteral("Result &Entry"), "mnuResultEntry", nullptr);
    mnuResultEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuRandomResult = item(mnuResult, QStringLiteral("Random - &Result Entry"), "mnuRandomResult", nullptr);
    mnuRandomResult->setEnabled(false);
    mnuSep2 = separator(mnuResult, "mnuSep2");
    mnuResultInquiry = item(mnuResult, QStringLiteral("Result Inquiry"), "mnuResultInquiry", nullptr);
    mnuResult->menuAction()->setVisible(false);
    mnuResult->menuAction()->setEnabled(false);

    mnuReport = menu(bar, QStringLiteral("Re&ports"), "mnuReport");
    mnuReportAudit = item(mnuReport, QStringLiteral("Audit Report"), "mnuReportAudit", &frmMain::mnuReportAudit_Click);
    mnuIncome = mnuReport->addMenu(QStringLiteral("Income Report"));
    mnuIncome->setObjectName(QStringLiteral("mnuIncome"));
    mnuOPDIncome = item(mnuIncome, QStringLiteral("OPD Income Report"), "mnuOPDIncome", &frmMain::mnuOPDIncome_Click);
    mnuIPDIncomeReport = item(mnuIncome, QStringLiteral("IPD Income Report"), "mnuIPDIncomeReport",
                              &frmMain::mnuIPDIncomeReport_Click);
    mnuCashIncome = item(mnuIncome, QStringLiteral("Cash Income Report"), "mnuCashIncome", &frmMain::mnuCashIncome_Click);
    mnuReportMonthly = item(mnuReport, QStringLiteral("Monthly Summary Report"), "mnuReportMonthly",
                            &frmMain::mnuReportMonthly_Click);
    mnuCompany = mnuReport->addMenu(QStringLiteral("Monthly Company Report"));
    mnuCompany->setObjectName(QStringLiteral("mnuCompany"));
    mnuIn = item(mnuCompany, QStringLiteral("In Patient"), "mnuIn", &frmMain::mnuIn_Click);
    mnuOut = item(mnuCompany, QStringLiteral("Out Patient"), "mnuOut", &frmMain::mnuOut_Click);
    mnuCensus = item(mnuReport, QStringLiteral("Inpatient Census"), "mnuCensus", &frmMain::mnuCensus_Click);
    mnuseparators = separator(mnuReport, "mnuseparators");
    mnuLedger = item(mnuReport, QStringLiteral("Patient Ledger"), "mnuLedger", &frmMain::mnuLedger_Click);

    mnuMLedger = bar->addAction(QStringLiteral("Patient's Ledger"));
    mnuMLedger->setObjectName(QStringLiteral("mnuMLedger"));
    mnuMLedger->setEnabled(false);
    connect(mnuMLedger, &QAction::triggered, this, &frmMain::mnuMLedger_Click);

    mnuMaintenance = menu(bar, QStringLiteral("Maintenance"), "mnuMaintenance");
    mnuReportStatus = item(mnuMaintenance, QStringLiteral("Assessment Status"), "mnuReportStatus",
                           &frmMain::mnuReportStatus_Click);
    mnuListCharges = item(mnuMaintenance, QStringLiteral("List of Charges"), "mnuListCharges",
                          &frmMain::mnuListCharges_Click);
    mnuDuplicate = item(mnuMaintenance, QStringLiteral("Charge Slip Duplicate"), "mnuDuplicate",
                        &frmMain::mnuDuplicate_Click);
    mnuDuplicate->setEnabled(false);

    mModule = menu(bar, QStringLiteral("Module"), "mModule");
    mSetup = item(mModule, QStringLiteral("Setup"), "mSetup", &frmMain::mSetup_Click);
    mnuAbout = item(mModule, QStringLiteral("&About"), "mnuAbout", &frmMain::mnuAbout_Click);
}

void frmMain::buildToolbar()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setIconSize(QSize(32, 32));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);

    auto button = [this](const QString &key, const QString &tip) {
        auto *b = new QToolButton(Toolbar1);
        b->setObjectName(QStringLiteral("btn") + key);
        b->setProperty("key", key);
        b->setIcon(drawnIcon(key));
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
            connect(a, &QAction::triggered, this, [this, key = key] { Toolbar1_ButtonMenuClick(key); });
        }
        b->setMenu(m);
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
    cmdPrepaid->setIcon(drawnIcon(QStringLiteral("Prepaid")));
    cmdPrepaid->setToolTip(QStringLiteral("Prepaid Requests"));
    cmdPrepaid->setAutoRaise(true);
    Toolbar1->addWidget(cmdPrepaid);

    // The pending-request indicator: the typed-out line in Picture1 and the pink square
    // pctPending holding Image1, both hidden until requests are waiting. They keep their
    // places relative to each other (Picture1 at 10440, pctPending at 14160 twips).
    auto *spacer = new QWidget(Toolbar1);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Toolbar1->addWidget(spacer);
    auto *indicator = new QWidget(Toolbar1);
    indicator->setObjectName(QStringLiteral("indicatorArea"));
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
    Image1->setPixmap(drawnIcon(QStringLiteral("Pending")).pixmap(32, 32));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setGeometry(0, 0, pctPending->width(), pctPending->height());
    Image1->installEventFilter(this);
    pctPending->hide();
    Toolbar1->addWidget(indicator);
    // The square's colour is its palette's window colour (the blink switches it).
    QPalette pal = pctPending->palette();
    pal.setColor(QPalette::Window, colorFromBgr(0xFF80FF));
    pctPending->setPalette(pal);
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
    sbStatusBar->addWidget(sbPanel1, 1);
    sbStatusBar->addPermanentWidget(sbPanel2);
    sbStatusBar->addPermanentWidget(sbPanel3);
    updateClock();
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &frmMain::updateClock);
    m_clock->start();
}

void frmMain::setLedgerMenu(bool enabled)
{
    if (frmMain *main = session().mainForm.data())
        if (main->mnuMLedger)
            main->mnuMLedger->setEnabled(enabled);
}

void frmMain::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    sbPanel2->setText(ValueRules::formatDate(now.date()));
    sbPanel3->setText(ValueRules::formatTime(now.time()));
}

bool frmMain::Form_Load()
{
    Session &s = session();
    clsCurrentUser *user = s.gCurrentUser.get();
    if (!user) {
        MessageBox::show(QStringLiteral("The sign-in component is missing."), MessageBox::Critical);
        return false;
    }
    user->PasswordDeptCode = s.gDeptCode;
    user->hwndParentForm = quintptr(winId());
    user->ShowMain();
    if (!user->Connected())
        return false;
    return setUpSession();
}

bool frmMain::setUpSession()
{
    Session &s = session();
    clsCurrentUser *user = s.gCurrentUser.get();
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
            RecordSet rs = s.gConnection->execute(QStringLiteral("select * from PATIENT_DATA..tbhospitalInfo"));
            if (rs.RecordCount() < 1)
                throw std::runtime_error("PATIENT_DATA..tbhospitalInfo holds no row");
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

        mnuMLedger->setEnabled(false);

        codes->CompanyName = QString();

        const QString connectionString = s.gConnection->ConnectionString();
        if (s.gPatientSearch && s.gPatientSearch->InitConnection(s.gConnection, QString())) {
            if (s.gDrug && s.gDrug->InitConnect(connectionString))
                s.gDrugList->InitConnection(connectionString);
        }
        if (s.gDrug)
            s.gDrug->InitConnect(connectionString);
    } catch (const DbError &e) {
        MessageBox::show(QStringLiteral("The program cannot start: reading %1 failed. ").arg(step) + e.Description(),
                         MessageBox::Critical);
        return false;
    } catch (const std::exception &e) {
        MessageBox::show(QStringLiteral("The program cannot start: setting up %1 failed. ").arg(step)
                             + QString::fromUtf8(e.what()),
                         MessageBox::Critical);
        return false;
    }

    setWindowTitle(QStringLiteral("TALVEN ") + s.gDeptDesc + QStringLiteral(" ver.")
                   + QString::number(TALVENKEL_VERSION_MAJOR) + QLatin1Char('.')
                   + QString::number(TALVENKEL_VERSION_MINOR) + QLatin1Char('.')
                   + QString::number(TALVENKEL_VERSION_PATCH));
    return true;
}

// ---- Dispatch -----------------------------------------------------------------------

void frmMain::mnuAssessment_Click()
{
    // frmAssessment, modal.
}

void frmMain::mnuInTransactionEntry_Click()
{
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

void frmMain::mnuExit_Click() { close(); }

void frmMain::openReportRange(int reportType)
{
    // frmReportRange, child, with ReportType set before it loads.
    Q_UNUSED(reportType);
}

void frmMain::mnuReportAudit_Click() { openReportRange(1); }
void frmMain::mnuOPDIncome_Click() { openReportRange(3); }
void frmMain::mnuIPDIncomeReport_Click() { openReportRange(4); }
void frmMain::mnuCashIncome_Click() { openReportRange(5); }
void frmMain::mnuReportMonthly_Click() { openReportRange(6); }
void frmMain::mnuIn_Click() { openReportRange(7); }
void frmMain::mnuOut_Click() { openReportRange(8); }

void frmMain::mnuCensus_Click()
{
    // frmCensus, modeless.
}

void frmMain::mnuLedger_Click()
{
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
    // frmAssessStatus, modal.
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
    w->setModal(false);
    w->show();
    w->raise();
    w->activateWindow();
}

void frmMain::mnuAbout_Click()
{
    // frmAbout, modeless.
}

void frmMain::Image1_DblClick()
{
    // frmNursingRequest, modal.
}

void frmMain::showWalkInUpdate()
{
    frmWalkInUpdate w(this);
    w.exec();
}

void frmMain::showSearchPatient()
{
    frmSearchPatient::open();
}

void frmMain::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("Assess")) {
        mnuAssessment_Click();
    } else if (key == QLatin1String("LEDGER")) {
        mnuMLedger_Click();
    } else if (key == QLatin1String("EXIT")) {
        if (MessageBox::show(QStringLiteral("Are you sure to close this program?"), MessageBox::Question,
                             MessageBox::OKCancel, QStringLiteral("Hemodialysis System"), this)
            != MessageBox::Cancel)
            close();
    }
    // "Trans" and "Reports" act through their drop-down menus; "Reprots" does nothing.
}

void frmMain::Toolbar1_ButtonMenuClick(const QString &key)
{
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
    if (quitOnClose)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
