#include "frmReport.h"

#include "platform/report/ReportViewer.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>

frmReport::frmReport(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmReport"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(960, 700);
    crvReport = new ReportViewer(this);
    crvReport->setObjectName(QStringLiteral("crvReport"));
    // A report whose rows fail part way says so once, and its window closes: a report
    // cut short is not shown as if it were whole.
    connect(crvReport, &ReportViewer::layoutFailed, this, [this](const QString &description) {
        MessageBox::show(description, MessageBox::Critical);
        close();
    });
}

frmReport::~frmReport() = default;

void frmReport::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    crvReport->setGeometry(0, 0, width(), height());
}

void frmReport::closeEvent(QCloseEvent *event)
{
    session().setLedgerMenu(true);
    QWidget::closeEvent(event);
}

void frmReport::showModal()
{
    setWindowFlags(Qt::Window);
    setWindowModality(Qt::ApplicationModal);
    QPointer<frmReport> self(this);
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    if (self)
        loop.exec();
}
