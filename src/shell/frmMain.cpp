#include "frmMain.h"

#include "session/Session.h"

#include <QAction>
#include <QMdiArea>
#include <QMenuBar>

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    m_mdiArea = new QMdiArea(this);
    setCentralWidget(m_mdiArea);
    mnuMLedger = menuBar()->addAction(QStringLiteral("Patient's Ledger"));
    mnuMLedger->setObjectName(QStringLiteral("mnuMLedger"));
    mnuMLedger->setEnabled(false);
    session().mainForm = this;
}

frmMain::~frmMain() = default;
