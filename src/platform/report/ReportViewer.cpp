/*
 * Puts a tool bar, a group list and the page view around one shared report and follows its layout.
 * Setting a source only stores the report; ViewReport() starts the layout, and a timer then polls
 * the progress until endLayout() closes the run. Two flags carry the state: m_viewed says that the
 * current report has been started, m_ended that its layout is over, well or not. The page count,
 * the label and the waiting calls depend on them, so they must change together with the report.
 * Printing and PDF output go straight to the report and do not use the page view.
 */
#include "ReportViewer.h"

#include "Report.h"
#include "ReportPageView.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

// One hook shared by all viewers, returned by reference so that a caller can assign it. It starts
// empty, which is why it is tested before each call.
std::function<void(QPrinter &)> &ReportViewer::printerSetup()
{
    static std::function<void(QPrinter &)> setup;
    return setup;
}

ReportViewer::ReportViewer(QWidget *parent) : QWidget(parent)
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_groupTree = new QListWidget(m_splitter);
    m_groupTree->setObjectName(QStringLiteral("groupTree"));
    m_pageView = new ReportPageView(m_splitter);
    m_pageView->setObjectName(QStringLiteral("pageView"));
    m_splitter->addWidget(m_groupTree);
    m_splitter->addWidget(m_pageView);
    m_splitter->setStretchFactor(0, 0);
    // Extra width goes to the pages; the group list keeps its own when the window grows.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({180, 800});
    m_groupTree->hide();
    // Showing and enabling are separate switches: a list made visible takes no clicks until
    // setEnableGroupTree(true).
    m_groupTree->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_splitter, 1);

    QAction *first = m_toolBar->addAction(QStringLiteral("|<"));
    first->setToolTip(QStringLiteral("First page"));
    QAction *prev = m_toolBar->addAction(QStringLiteral("<"));
    prev->setToolTip(QStringLiteral("Previous page"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setMinimumWidth(90);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_toolBar->addWidget(m_pageLabel);
    QAction *next = m_toolBar->addAction(QStringLiteral(">"));
    next->setToolTip(QStringLiteral("Next page"));
    QAction *last = m_toolBar->addAction(QStringLiteral(">|"));
    last->setToolTip(QStringLiteral("Last page"));
    m_toolBar->addSeparator();
    m_zoomBox = new QComboBox(this);
    // The item data is the level handed to Zoom(): 1 and 2 stand for the fit modes, and the
    // entries below carry their percentage as it is.
    m_zoomBox->addItem(QStringLiteral("Page width"), 1);
    m_zoomBox->addItem(QStringLiteral("Whole page"), 2);
    for (int pct : {50, 75, 100, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(pct), pct);
    m_toolBar->addWidget(m_zoomBox);
    m_toolBar->addSeparator();
    QAction *print = m_toolBar->addAction(QStringLiteral("Print..."));
    print->setObjectName(QStringLiteral("actPrint"));
    QAction *pdf = m_toolBar->addAction(QStringLiteral("Save as PDF..."));
    pdf->setObjectName(QStringLiteral("actPdf"));
    m_print = print;
    m_pdf = pdf;
    // Under the pages while the report is read: the lines read and the pages laid out.
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("lblProgress"));
    m_progress->setContentsMargins(6, 2, 6, 2);
    m_progress->hide();
    layout->addWidget(m_progress);
    m_poll = new QTimer(this);
    // Progress is looked up at most about 20 times a second, however fast the pages come.
    m_poll->setInterval(50);
    connect(m_poll, &QTimer::timeout, this, &ReportViewer::pollLayout);

    connect(first, &QAction::triggered, this, [this] { setCurrentPage(1); });
    // No check at the ends is needed here: from page 1 this asks for page 0, which
    // setCurrentPage() brings back to 1.
    connect(prev, &QAction::triggered, this, [this] { setCurrentPage(currentPage() - 1); });
    connect(next, &QAction::triggered, this, [this] { setCurrentPage(currentPage() + 1); });
    connect(last, &QAction::triggered, this, [this] { setCurrentPage(pageCount()); });
    // The activated signal comes from a choice by the user only, so the setCurrentIndex() call
    // inside Zoom() does not lead back here.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) { Zoom(m_zoomBox->itemData(index).toInt()); });
    connect(print, &QAction::triggered, this, [this] { guarded([this] { printWithDialog(); }); });
    connect(pdf, &QAction::triggered, this, [this] { guarded([this] { savePdfAs(); }); });
    connect(m_pageView, &ReportPageView::currentPageChanged, this, &ReportViewer::updatePageLabel);
    connect(m_groupTree, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // Items hold the 0-based page of their group, while setCurrentPage() counts from 1.
        setCurrentPage(item->data(Qt::UserRole).toInt() + 1);
    });
    updatePageLabel();
}

ReportViewer::~ReportViewer() = default;

// Shows nothing yet: with m_viewed false, pageCount() is 0 until ViewReport() runs.
void ReportViewer::setReportSource(std::shared_ptr<Report> report)
{
    m_poll->stop();
    // The view holds a plain pointer, so it must let go before the assignment below, which may
    // destroy the former report.
    m_pageView->setReport(nullptr);
    m_pageView->setMessage(QString());
    m_viewed = false;
    m_ended = false;
    m_report = std::move(report);
}

void ReportViewer::Zoom(int level)
{
    m_zoom = level;
    if (level == 1)
        m_pageView->setZoomMode(ReportPageView::FitToWidth);
    else if (level == 2)
        m_pageView->setZoomMode(ReportPageView::FitInView);
    else if (level > 2)
        m_pageView->setZoomFactor(level / 100.0);
    // A level the box does not list, such as 125, still zooms; findData() gives -1 and the box is
    // left alone.
    const int index = m_zoomBox->findData(level);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
}

void ReportViewer::setDisplayGroupTree(bool on)
{
    m_showGroupTree = on;
    m_groupTree->setVisible(on);
}

void ReportViewer::setEnableGroupTree(bool on) { m_groupTree->setEnabled(on); }

bool ReportViewer::groupTreeShown() const { return m_showGroupTree; }

// Starts a fresh run each time it is called. The old timer is stopped first so that no tick sees
// the report half restarted, and the flags are set only once the layout has started, since an
// exception from the report leaves this method before them.
void ReportViewer::ViewReport()
{
    if (!m_report)
        throw ReportError(QStringLiteral("There is no report to show."));
    m_poll->stop();
    {
        WaitCursor wait;
        m_report->refresh();
        m_report->startLayout();
    }
    m_viewed = true;
    m_ended = false;
    m_pageView->setReport(m_report.get());
    // fillGroupTree() takes the number of rows as its starting point, so the list must be empty
    // before a new run.
    m_groupTree->clear();
    // A layout may be over as soon as it was started. It is then closed here, and its signal goes
    // out before this method returns.
    if (m_report->layoutProgress().finished) {
        endLayout(true);
        return;
    }
    // Both stay off while the pages are incomplete; endLayout() turns them on again after a good
    // run.
    m_print->setEnabled(false);
    m_pdf->setEnabled(false);
    m_pageView->setMessage(QStringLiteral("Reading the report..."));
    // Called once by hand so the progress shows without waiting for the first tick.
    pollLayout();
    m_poll->start();
}

// One step of following the layout, run by the timer and also directly. Does nothing after the
// end, so the closing work is not repeated by a late tick.
void ReportViewer::pollLayout()
{
    if (!m_report || m_ended)
        return;
    // One snapshot serves the whole step, so the end test and the numbers shown belong together.
    const Report::LayoutProgress p = m_report->layoutProgress();
    if (p.finished) {
        endLayout(true);
        return;
    }
    m_progress->setText(QStringLiteral("Reading the report: %L1 lines read, %L2 pages laid out").arg(p.lines).arg(p.pages));
    m_progress->show();
    m_pageView->pagesChanged(false);
    fillGroupTree();
    updatePageLabel();
}

// The layout has ended: the page count is known (the pages drawn before are drawn again
// with it), the groups are listed, print and save are offered; or it failed.
void ReportViewer::endLayout(bool signal)
{
    // The parameter says whether the outcome is signalled. The waiting calls pass false when they
    // are about to rethrow, so that an error reaches the caller once, by exception, and not by
    // layoutFailed() too.
    m_poll->stop();
    // Set before the label is updated and the signals go out, so the label drops its dots and a
    // slot that asks layoutEnded() gets true.
    m_ended = true;
    const Report::LayoutProgress p = m_report->layoutProgress();
    if (p.failed) {
        m_progress->setText(QStringLiteral("The report could not be read."));
        m_pageView->setMessage(QString());
        if (signal)
            emit layoutFailed(p.error);
        // Leaves before print and save are enabled. The page view keeps its report, so pages it
        // already has stay on view.
        return;
    }
    m_progress->clear();
    m_progress->hide();
    m_pageView->setMessage(QString());
    // Passing true throws away the images drawn during the layout, even when the count has not
    // changed since the last poll.
    m_pageView->pagesChanged(true);
    m_print->setEnabled(true);
    m_pdf->setEnabled(true);
    fillGroupTree();
    updatePageLabel();
    if (signal)
        emit layoutFinished();
}

void ReportViewer::waitForFirstPage()
{
    // There is something to wait for only between ViewReport() and the end of the layout;
    // otherwise the call returns at once.
    if (!m_report || !m_viewed || m_ended)
        return;
    try {
        WaitCursor wait;
        m_report->waitForPages(1);
    } catch (...) {
        endLayout(false);
        throw;
    }
    // The layout may have gone on to its end meanwhile, so the usual step decides whether to show
    // progress or to close the run.
    pollLayout();
}

void ReportViewer::waitForLayout()
{
    if (!m_report || !m_viewed || m_ended)
        return;
    try {
        WaitCursor wait;
        // Here -1 asks for the whole layout where waitForFirstPage() asks for one page.
        m_report->waitForPages(-1);
    } catch (...) {
        endLayout(false);
        throw;
    }
    // Closes the run without waiting for the next tick, so that on return the label, the groups
    // and the buttons are up to date.
    endLayout(true);
}

// Adds the groups laid out since the last call: a group's page is known once its page is
// laid out, so the tree grows with the layout.
void ReportViewer::fillGroupTree()
{
    const QList<ReportGroup> groups = m_report->groups();
    // The rows already there count as done: with 3 rows and 5 groups, only the groups at index 3
    // and 4 are added. This relies on the report adding groups at the end and leaving the earlier
    // ones in place.
    for (qsizetype i = m_groupTree->count(); i < groups.size(); ++i) {
        const ReportGroup &g = groups[i];
        auto *item = new QListWidgetItem(g.value.trimmed().isEmpty() ? QStringLiteral("(none)") : g.value.trimmed());
        item->setData(Qt::UserRole, g.page);
        m_groupTree->addItem(item);
    }
}

void ReportViewer::PrintReport()
{
    if (!m_report)
        throw ReportError(QStringLiteral("There is no report to print."));
    QPrinter printer(QPrinter::HighResolution);
    if (printerSetup())
        printerSetup()(printer);
    // Qt falls back to PDF output when the system has no printer, so PDF without a file name means
    // there is nowhere to print. A hook that sets a file name passes this test.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        throw ReportError(QStringLiteral("The report cannot be printed: no printer is installed on this computer."));
    WaitCursor wait;
    m_report->print(printer);
}

void ReportViewer::printWithDialog()
{
    // Returns quietly, where PrintReport() throws: a click on the button without a report is no
    // error.
    if (!m_report)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (printerSetup())
        printerSetup()(printer);
    // Set after the hook, so the report's page layout wins, and before the dialog is built, so the
    // dialog starts from it.
    printer.setPageLayout(m_report->pageLayout());
    QPrintDialog dialog(&printer, this);
    // The dialog needs a range that is not empty, even when no page has been laid out.
    dialog.setMinMax(1, qMax(1, pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    WaitCursor wait;
    // The dialog worked on this same printer object, so the choices made in it are already set.
    m_report->print(printer);
}

void ReportViewer::exportPdf(const QString &fileName)
{
    if (!m_report)
        throw ReportError(QStringLiteral("There is no report to save."));
    WaitCursor wait;
    m_report->exportPdf(fileName);
}

void ReportViewer::savePdfAs()
{
    if (!m_report)
        return;
    // A report titled "Sales" is offered as "Sales.pdf", one without a title as "report.pdf".
    QString name = m_report->Title().isEmpty() ? QStringLiteral("report") : m_report->Title();
    // A name typed without the extension still gives a PDF file that opens as one.
    QFileDialog dialog(this, QStringLiteral("Save as PDF"), name + QStringLiteral(".pdf"),
                       QStringLiteral("PDF files (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Goes through the public call, so a failure while writing leaves as an exception, which the
    // button's handler passes to guarded().
    exportPdf(dialog.selectedFiles().constFirst());
}

// Counts only for a report that was started, whatever the report itself may already hold.
int ReportViewer::pageCount() const { return m_viewed && m_report ? m_report->pageCount() : 0; }

int ReportViewer::currentPage() const { return m_pageView->currentPage(); }

void ReportViewer::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    // The view learns of new pages only when told. If it knows 4 and the report now has 7, the
    // "last page" button would stop at page 4 without this call.
    m_pageView->pagesChanged(false);
    m_pageView->setCurrentPage(qBound(1, page, pageCount()));
    updatePageLabel();
}

// Gives "3 of 12..." while the layout runs, "3 of 12" once it has ended, and "0 of 0" without
// pages.
void ReportViewer::updatePageLabel()
{
    // While the layout goes on, the count is of the pages laid out so far.
    m_pageLabel->setText(QStringLiteral("%1 of %2%3")
                             .arg(pageCount() ? currentPage() : 0)
                             .arg(pageCount())
                             .arg(m_viewed && !m_ended ? QStringLiteral("...") : QString()));
}
