#pragma once

#include <QDialog>
#include <functional>

class ReportViewer;

// The modal report viewer of ShowReport: shows (or prints at once) the report in gReport
// and releases gReport when it closes.
class frmReportviewer : public QDialog
{
    Q_OBJECT
public:
    explicit frmReportviewer(QWidget *parent = nullptr);
    ~frmReportviewer() override;

    // Settings, set before the window is shown.
    bool ShowGroupTree = false;
    bool DirectPrint = false;

    ReportViewer *CRViewer1 = nullptr;

    // Loads the report into the viewer (prints it when DirectPrint is set) and shows the
    // window modally until it is closed. Errors of the load reach the caller, also one
    // that comes while the rows are still read: the window then closes and the error is
    // thrown when the modal run has ended.
    void runModal();

    // Tests: receives the loaded window in place of the modal run (the window is
    // dropped when the hook returns).
    static std::function<void(frmReportviewer *)> &modalHook();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    void Form_Load();
    QString m_failure;
};
