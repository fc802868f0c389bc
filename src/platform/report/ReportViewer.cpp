#include "ReportViewer.h"

#include "Report.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

std::function<void(QPrinter &)> &ReportViewer::printerSetup()
{
    static std::function<void(QPrinter &)> setup;
    return setup;
}

ReportViewer::ReportViewer(QWidget *parent) : QWidget(parent)
{
    m_previewPrinter = new QPrinter(QPrinter::ScreenResolution);
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_groupTree = new QListWidget(m_splitter);
    m_groupTree->setObjectName(QStringLiteral("groupTree"));
    m_preview = new QPrintPreviewWidget(m_previewPrinter, m_splitter);
    m_splitter->addWidget(m_groupTree);
    m_splitter->addWidget(m_preview);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({180, 800});
    m_groupTree->hide();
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

    connect(first, &QAction::triggered, this, [this] { setCurrentPage(1); });
    connect(prev, &QAction::triggered, this, [this] { setCurrentPage(currentPage() - 1); });
    connect(next, &QAction::triggered, this, [this] { setCurrentPage(currentPage() + 1); });
    connect(last, &QAction::triggered, this, [this] { setCurrentPage(pageCount()); });
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) { Zoom(m_zoomBox->itemData(index).toInt()); });
    connect(print, &QAction::triggered, this, [this] { guarded([this] { printWithDialog(); }); });
    connect(pdf, &QAction::triggered, this, [this] { guarded([this] { savePdfAs(); }); });
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportViewer::paintPreview);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &ReportViewer::updatePageLabel);
    connect(m_groupTree, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        setCurrentPage(item->data(Qt::UserRole).toInt() + 1);
    });
    updatePageLabel();
}

ReportViewer::~ReportViewer()
{
    delete m_preview;   // before the printer it paints on
    m_preview = nullptr;
    delete m_previewPrinter;
}

void ReportViewer::setReportSource(std::shared_ptr<Report> report)
{
    m_report = std::move(report);
    if (m_report)
        m_previewPrinter->setPageLayout(m_report->pageLayout());
}

void ReportViewer::Zoom(int level)
{
    m_zoom = level;
    if (level == 1)
        m_preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    else if (level == 2)
        m_preview->setZoomMode(QPrintPreviewWidget::FitInView);
    else if (level > 2)
        m_preview->setZoomFactor(level / 100.0);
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

void ReportViewer::paintPreview(QPrinter *printer)
{
    // The preview widget also asks for pages when it is first shown: a report that was
    // only printed (or not yet viewed) stays off the screen.
    if (!m_report || !m_viewed)
        return;
    // Qt's event loop carries no exceptions: keep the error for ViewReport to throw.
    try {
        m_report->paint(printer, printer->resolution());
    } catch (const ReportError &e) {
        m_paintError = e.Description();
    } catch (const DbError &e) {
        m_paintError = e.Description();
    } catch (const std::exception &e) {
        m_paintError = QString::fromUtf8(e.what());
    }
}

void ReportViewer::ViewReport()
{
    if (!m_report)
        throw ReportError(QStringLiteral("There is no report to show."));
    WaitCursor wait;
    m_paintError.clear();
    m_report->refresh();
    m_viewed = true;
    m_preview->updatePreview();
    if (!m_paintError.isEmpty())
        throw ReportError(m_paintError);
    fillGroupTree();
    updatePageLabel();
}

void ReportViewer::fillGroupTree()
{
    m_groupTree->clear();
    for (const ReportGroup &g : m_report->groups()) {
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
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        throw ReportError(QStringLiteral("The report cannot be printed: no printer is installed on this computer."));
    WaitCursor wait;
    m_report->print(printer);
}

void ReportViewer::printWithDialog()
{
    if (!m_report)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (printerSetup())
        printerSetup()(printer);
    printer.setPageLayout(m_report->pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, qMax(1, pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    WaitCursor wait;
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
    QString name = m_report->Title().isEmpty() ? QStringLiteral("report") : m_report->Title();
    // A name typed without the extension still gives a PDF file that opens as one.
    QFileDialog dialog(this, QStringLiteral("Save as PDF"), name + QStringLiteral(".pdf"),
                       QStringLiteral("PDF files (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    exportPdf(dialog.selectedFiles().constFirst());
}

int ReportViewer::pageCount() const { return m_viewed ? m_preview->pageCount() : 0; }

int ReportViewer::currentPage() const { return m_preview->currentPage(); }

void ReportViewer::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    m_preview->setCurrentPage(qBound(1, page, pageCount()));
    updatePageLabel();
}

void ReportViewer::updatePageLabel()
{
    m_pageLabel->setText(QStringLiteral("%1 of %2").arg(pageCount() ? currentPage() : 0).arg(pageCount()));
}
