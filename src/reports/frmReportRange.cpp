/*
 * Asks for a start and an end date and prints one management report for that range. The first
 * showing titles the window from ReportType and fills in today's dates. View checks the range, has
 * printFor turn the type into a template path, values and a title, and passes these to OpenReport
 * and then ShowReport. The two calls share the session's gReport, so opening must come first.
 * ReportType is read at the first showing and again at each click, so it must be set before the
 * window appears.
 */
#include "frmReportRange.h"

#include "components/clsCurrentUser.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowPlacement.h"
#include "session/Session.h"
#include "reports/modReport.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

using namespace WindowPlacement;

namespace {
// The position is relative to the parent, here the group box and not the window. The display
// format matches the one cmdView_Click uses for the report's date strings.
QDateEdit *datePicker(QWidget *parent, const QString &name, int l, int t, int w, int h)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    d->setGeometry(Twips::rect(l, t, w, h));
    return d;
}
} // namespace

frmReportRange::frmReportRange(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmReportRange"));
    setWindowTitle(QStringLiteral("Report Date"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips::toPixels(4785), Twips::toPixels(2010));

    fraRange = frame(this, QStringLiteral("fraRange"), QStringLiteral("Select Range"), 120, 60, 4545, 1230);
    lblStartDate = label(fraRange, QStringLiteral("Start Date"), 240, 380, 1100, 240);
    dtpStartDate = datePicker(fraRange, QStringLiteral("dtpStartDate"), 1400, 330, 2000, 330);
    lblEndDate = label(fraRange, QStringLiteral("End Date"), 240, 800, 1100, 240);
    dtpEndDate = datePicker(fraRange, QStringLiteral("dtpEndDate"), 1400, 750, 2000, 330);

    cmdView = new QPushButton(QStringLiteral("View"), this);
    cmdView->setObjectName(QStringLiteral("cmdView"));
    cmdView->setGeometry(Twips::rect(2040, 1440, 1260, 420));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(Twips::rect(3400, 1440, 1260, 420));
    connect(cmdView, &QPushButton::clicked, this, &frmReportRange::cmdView_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works while the focus is in this window or one of its controls, so pressing it
    // elsewhere in the main frame does not close the window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, cmdClose, &QPushButton::click);
    WindowPlacement::setTabOrder({{0, dtpStartDate}, {1, dtpEndDate}, {2, cmdView}, {3, cmdClose}});
}

frmReportRange::~frmReportRange() = default;

void frmReportRange::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The caller sets ReportType after creating the window: the load steps wait for the
    // first showing.
    if (!m_loaded) {
        // Set before the load, so that another show event raised during Form_Load cannot run it
        // twice. Later showings keep the title and the dates last entered.
        m_loaded = true;
        Form_Load();
    }
}

void frmReportRange::Form_Load()
{
    placeInFrame(this, 5500, 3000);
    if (ReportType == 1)
        setWindowTitle(QStringLiteral("Audit Report"));
    else if (ReportType == 2)
        setWindowTitle(QStringLiteral("Income Report"));
    dtpStartDate->setDate(QDate::currentDate());
    dtpEndDate->setDate(QDate::currentDate());
}

// OpenReport assigns the values by position, so their order must follow the template's parameters.
// Types 3 and 4 share one template, as do 7 and 8, and a leading "O" or "I" tells them apart: type
// 4 gives "I", start, end, name, address. Each path starts with a separator because it is appended
// straight to the program's folder.
frmReportRange::Print frmReportRange::printFor(int reportType, const QString &start, const QString &end) const
{
    const Session &s = session();
    const QString name = s.gHospitalName, address = s.gHospitalAddress;
    switch (reportType) {
    case 1: {
        const QString user = s.gCurrentUser ? s.gCurrentUser->EmployeeCode() : QString();
        return {QStringLiteral("/Reports/AuditReport.RPT"), {start, end, name, address, user}, QStringLiteral("Audit Report")};
    }
    case 3:
        return {QStringLiteral("\\Reports\\IncomeReport.RPT"), {QStringLiteral("O"), start, end, name, address},
                QStringLiteral("Out-Patient Income Report")};
    case 4:
        return {QStringLiteral("/Reports/IncomeReport.RPT"), {QStringLiteral("I"), start, end, name, address},
                QStringLiteral("In-Patient Income Report")};
    case 5:
        return {QStringLiteral("\\Reports\\IncomeReportCash.RPT"), {start, end, name, address},
                QStringLiteral("Cash Patient Income Report")};
    case 6:
        return {QStringLiteral("/Reports/StatisticsReport.RPT"), {start, end, name, address},
                QStringLiteral("Monthly Statistical Report")};
    case 7:
        return {QStringLiteral("\\Reports\\CompanyReport.RPT"), {QStringLiteral("I"), start, end, name, address},
                QStringLiteral("In-Patient Company Report")};
    case 8:
        return {QStringLiteral("\\Reports\\CompanyReport.RPT"), {QStringLiteral("O"), start, end, name, address},
                QStringLiteral("Out-Patient Company Report")};
    default:
        return {};
    }
}

void frmReportRange::cmdView_Click()
{
    // Equal dates pass and give a one-day range; only a start after the end is refused.
    if (dtpStartDate->date() > dtpEndDate->date()) {
        MessageBox::show(QStringLiteral("End date must be greater than start date."), MessageBox::Exclamation);
        return;
    }
    const Print p = printFor(ReportType, dtpStartDate->date().toString(QStringLiteral("MM/dd/yyyy")),
                             dtpEndDate->date().toString(QStringLiteral("MM/dd/yyyy")));
    // A report that fails (missing template, unreadable data) says what failed and
    // leaves the window open with its dates, so the user can try again.
    const bool printed = guarded([&] {
        WaitCursor wait;
        // This leaves only the lambda and counts as success, so a type without a template, such as
        // 2, closes the window with nothing printed.
        if (p.path.isEmpty())
            return;
        OpenReport(session().appPath() + p.path, p.values);
        ShowReport(false, p.title, false);
    });
    if (printed)
        close();
}
