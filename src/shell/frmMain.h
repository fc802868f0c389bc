#pragma once

#include <QMainWindow>

class QMdiArea;
class QAction;

// The program's main window: a frame for child windows with the menus, the toolbar, the
// status bar and the pending-request indicator.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    QMdiArea *mdiArea() const { return m_mdiArea; }

    // "Patient's Ledger": other windows switch its enabling.
    QAction *mnuMLedger = nullptr;

private:
    QMdiArea *m_mdiArea = nullptr;
};
