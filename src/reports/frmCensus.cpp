/*
 * The user picks one of two census reports, and View opens it in a separate report window.
 * cmdView_Click does the work inside guarded(): it opens the report file, logs its tables on,
 * gives the report to a new frmReport and waits for the first page before showing it. Meanwhile
 * the report sits in the session's shared gReport, which is emptied afterwards whether or not this
 * worked. Success closes this window; an error leaves it open for another choice.
 */
#include "frmCensus.h"

#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "session/Session.h"
#include "reports/frmReport.h"
#include "reports/modReport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>

frmCensus::frmCensus(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCensus"));
    setWindowTitle(QStringLiteral("Inpatient Census"));
    // Qt::Window keeps this a top-level window even when it has a parent. The list replaces the
    // default flags and names no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // This makes 312 by 163 pixels. The size has to be set before the centring at the end of the
    // constructor, which uses rect().
    setFixedSize(Twips::toPixels(4680), Twips::toPixels(2445));

    lblTitle = new QLabel(QStringLiteral("Inpatient Census"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(Twips::rect(120, 90, 4440, 420));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont bannerFont = lblTitle->font();
    bannerFont.setBold(true);
    // Scales the inherited size, so 10 points become 13.
    bannerFont.setPointSizeF(bannerFont.pointSizeF() * 1.3);
    lblTitle->setFont(bannerFont);

    optCensus[0] = new QRadioButton(QStringLiteral("All patients arranged alphabetically"), this);
    optCensus[0]->setObjectName(QStringLiteral("optCensus0"));
    optCensus[0]->setGeometry(Twips::rect(360, 700, 4100, 300));
    optCensus[1] = new QRadioButton(QStringLiteral("All patients grouped by station"), this);
    optCensus[1]->setObjectName(QStringLiteral("optCensus1"));
    optCensus[1]->setGeometry(Twips::rect(360, 1080, 4100, 300));
    // Option buttons with the same parent exclude each other, and one is checked from the start,
    // so cmdView_Click needs to look only at the second.
    optCensus[0]->setChecked(true);

    cmdView = new QPushButton(QStringLiteral("&View"), this);
    cmdView->setObjectName(QStringLiteral("cmdView"));
    cmdView->setGeometry(Twips::rect(1800, 1650, 1260, 480));
    cmdClose = new QPushButton(this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdClose->setToolTip(QStringLiteral("Close"));
    cmdClose->setGeometry(Twips::rect(3180, 1650, 1260, 480));
    connect(cmdView, &QPushButton::clicked, this, &frmCensus::cmdView_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works while the focus is in this window or one of its children. It clicks the close
    // button, so both ways of closing take the same path.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, cmdClose, &QPushButton::click);

    // Centred on the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

frmCensus::~frmCensus() = default;

void frmCensus::cmdView_Click()
{
    // Read once, so that the report file and the group tree cannot disagree.
    const bool byStation = optCensus[1]->isChecked();
    // Declared outside the action so that the window can still be reached after an error. The
    // pointer turns null by itself if the window has already been deleted, which prevents a second
    // delete.
    QPointer<frmReport> window;
    const bool shown = guarded([&] {
        // Lives inside the action, so after an error the normal cursor is back before guarded()
        // shows its message.
        WaitCursor wait;
        const QString path = session().appPath()
                             + (byStation ? QStringLiteral("\\Reports\\CensusStation.rpt")
                                          : QStringLiteral("\\Reports\\CensusAll.rpt"));
        // Opened without the report service's log-on: every table goes to PATIENT_DATA.
        session().gReport = Report::open(path);
        ConnectReport(*session().gReport);
        // The tables are logged on before the viewer receives the report and ViewReport() is
        // called.
        for (const auto &table : session().gReport->Tables())
            LogOnReportTable(table.get(), QStringLiteral("PATIENT_DATA"));
        // Made without a parent, so it does not go when this window does; frmReport deletes itself
        // on closing.
        window = new frmReport();
        window->crvReport->setDisplayGroupTree(byStation);
        window->crvReport->setEnableGroupTree(byStation);
        window->crvReport->setReportSource(session().gReport);
        window->crvReport->ViewReport();
        // The census is short: its window opens with its first page, and one that cannot
        // be read leaves no empty window behind.
        window->crvReport->waitForFirstPage();
        window->setWindowTitle(QStringLiteral("Census Report"));
        session().showChild(window);
    });
    // The report window keeps its report; the census lets go of it either way.
    session().gReport.reset();
    // True only when the action ran through showChild. On any error before that, a window that was
    // already made still has to be removed.
    if (shown) {
        close();
    } else if (window) {
        // A census that cannot be read leaves no empty report window behind, and this
        // window stays open for another try.
        delete window.data();
    }
}
