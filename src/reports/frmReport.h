#pragma once

#include <QWidget>

class ReportViewer;

// The secondary report window, driven by its callers (census, consultation form): a child
// window of the main frame holding one viewer. Closing it enables "Patient's Ledger".
class frmReport : public QWidget
{
    Q_OBJECT
public:
    explicit frmReport(QWidget *parent = nullptr);
    ~frmReport() override;

    ReportViewer *crvReport = nullptr;

    // Shows the window as a modal top-level window and returns when it has closed (a
    // child of the frame cannot be modal).
    void showModal();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
