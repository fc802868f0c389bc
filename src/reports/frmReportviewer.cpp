/*
 * Shows or prints the report held in the session's gReport and releases it when the dialog ends.
 * runModal loads the viewer, runs the dialog and then throws any layout failure that the viewer
 * signalled in the meantime.
 */
#include "frmReportviewer.h"

#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "session/Session.h"

#include <QResizeEvent>

std::function<void(frmReportviewer *)> &frmReportviewer::modalHook()
{
    static std::function<void(frmReportviewer *)> hook;
    return hook;
}

frmReportviewer::frmReportviewer(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReportviewer"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1024, 740);
    CRViewer1 = new ReportViewer(this);
    CRViewer1->setObjectName(QStringLiteral("CRViewer1"));
    // The failure is only stored here, because an exception should not pass through Qt's signal
    // delivery and event loop; runModal throws it once the dialog has ended.
    connect(CRViewer1, &ReportViewer::layoutFailed, this, [this](const QString &description) {
        m_failure = description;
        reject();
    });
}

frmReportviewer::~frmReportviewer() = default;

void frmReportviewer::Form_Load()
{
    CRViewer1->setReportSource(session().gReport);
    CRViewer1->Zoom(1);
    CRViewer1->setDisplayGroupTree(ShowGroupTree);
    CRViewer1->setEnableGroupTree(ShowGroupTree);
    if (DirectPrint)
        CRViewer1->PrintReport();
    else
        CRViewer1->ViewReport();
}

void frmReportviewer::runModal()
{
    Form_Load();
    setWindowState(windowState() | Qt::WindowMaximized);
    if (modalHook())
        modalHook()(this);
    else
        exec();
    if (!m_failure.isEmpty())
        throw ReportError(m_failure);
}

void frmReportviewer::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    CRViewer1->setGeometry(0, 0, width(), height());
}

// Accepting, rejecting and closing a visible dialog all end here, so the report is released
// whichever way the user leaves.
void frmReportviewer::done(int result)
{
    session().gReport.reset();
    QDialog::done(result);
}
