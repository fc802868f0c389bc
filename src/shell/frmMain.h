#pragma once

#include "session/MainFrame.h"

#include <QMainWindow>

class QMdiArea;
class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QStatusBar;
class QLabel;
class QFrame;
class QTimer;

// The program's main window: a frame for child windows with the menus, the toolbar, the
// status bar and the pending-request indicator. Loading it signs the user in and sets up
// the session; afterwards it is the program's switchboard.
class frmMain : public QMainWindow, public MainFrame
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    QMdiArea *mdiArea() const { return m_mdiArea; }
    QMdiArea *childFrame() const override { return m_mdiArea; }
    void setLedgerMenuEnabled(bool enabled) override;
    void showStatus(const QString &text) override;

    // The load sequence: login, session connection, hospital information, components,
    // caption. False when the program is to end (login cancelled, or a set-up failure
    // that was shown to the user).
    bool Form_Load();
    // After a Form_Load that answered false: true when a failure (shown to the user)
    // stopped it, false when the user cancelled the sign-in.
    bool loadFailed() const { return m_loadFailed; }

    // Ends the application's event loop when the window closes (off in tests).
    bool quitOnClose = false;

    // Menus.
    QMenu *mnuRequest = nullptr;
    QAction *mnuAssessment = nullptr, *mnuSep3 = nullptr, *mnuInTransactionEntry = nullptr,
            *mnuOutTransaction = nullptr, *mnuCash = nullptr, *mnusep = nullptr, *mnuExit = nullptr;
    QMenu *mnuResult = nullptr;
    QAction *mnuResultEntry = nullptr, *mnuRandomResult = nullptr, *mnuSep2 = nullptr, *mnuResultInquiry = nullptr;
    QMenu *mnuReport = nullptr;
    QAction *mnuReportAudit = nullptr;
    QMenu *mnuIncome = nullptr;
    QAction *mnuOPDIncome = nullptr, *mnuIPDIncomeReport = nullptr, *mnuCashIncome = nullptr;
    QAction *mnuReportMonthly = nullptr;
    QMenu *mnuCompany = nullptr;
    QAction *mnuIn = nullptr, *mnuOut = nullptr, *mnuCensus = nullptr, *mnuseparators = nullptr, *mnuLedger = nullptr;
    // "Patient's Ledger": other windows switch its enabling, through setLedgerMenu.
    QAction *mnuMLedger = nullptr;
    // Enables or disables "Patient's Ledger" of the open main window, if there is one.
    static void setLedgerMenu(bool enabled);
    QMenu *mnuMaintenance = nullptr;
    QAction *mnuReportStatus = nullptr, *mnuListCharges = nullptr, *mnuDuplicate = nullptr;
    QMenu *mModule = nullptr;
    QAction *mSetup = nullptr, *mnuAbout = nullptr;

    // Toolbar, status bar and the pending-request indicator.
    QToolBar *Toolbar1 = nullptr;
    QToolButton *btnAssess = nullptr, *btnTrans = nullptr, *btnReports = nullptr;
    QToolButton *cmdPrepaid = nullptr;
    QFrame *pctPending = nullptr;
    QLabel *Image1 = nullptr;
    QFrame *Picture1 = nullptr;
    QLabel *Label1 = nullptr;
    QStatusBar *sbStatusBar = nullptr;
    QLabel *sbPanel1 = nullptr, *sbPanel2 = nullptr, *sbPanel3 = nullptr;

    // The dispatch: each trigger sets what it sets and opens its window.
    void mnuAssessment_Click();
    void mnuInTransactionEntry_Click();
    void mnuOutTransaction_Click();
    void mnuExit_Click();
    void mnuReportAudit_Click();
    void mnuOPDIncome_Click();
    void mnuIPDIncomeReport_Click();
    void mnuCashIncome_Click();
    void mnuReportMonthly_Click();
    void mnuIn_Click();
    void mnuOut_Click();
    void mnuCensus_Click();
    void mnuLedger_Click();
    void mnuMLedger_Click();
    void mnuReportStatus_Click();
    void mnuListCharges_Click();
    void mnuDuplicate_Click();
    void mSetup_Click();
    void mnuAbout_Click();
    void Image1_DblClick();
    // Toolbar buttons by key ("Assess", "Trans", "Reports", and "LEDGER", "Reprots", "EXIT"
    // that no button carries) and drop-down entries by key.
    void Toolbar1_ButtonClick(const QString &key);
    void Toolbar1_ButtonMenuClick(const QString &key);
    // Operations that no control invokes.
    void showWalkInUpdate();
    void showSearchPatient();

    // Refreshes the date and time panels (the 1 s timer calls it).
    void updateClock();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void openReportRange(int reportType);
    bool setUpSession();
    // "Are you sure to close this program?": true when the user answers OK.
    bool confirmClose();

    QMdiArea *m_mdiArea = nullptr;
    QTimer *m_clock = nullptr;
    bool m_loadFailed = false;
};
