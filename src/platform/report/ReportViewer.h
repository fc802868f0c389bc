#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QPrinter;
class QSplitter;
class QTimer;
class QToolBar;
class Report;
class ReportPageView;

// The report viewer control: the pages of a report with zoom and page navigation, a print
// button (the system print dialog), save as PDF, and an optional group tree (a side list
// of the report's groups; a click moves to the group's page).
class ReportViewer : public QWidget
{
    Q_OBJECT
public:
    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    // The report shown; the viewer keeps it alive while it shows it.
    void setReportSource(std::shared_ptr<Report> report);
    std::shared_ptr<Report> ReportSource() const { return m_report; }

    // 1: the page's width fills the viewer; 2: the whole page shows; otherwise a percentage.
    void Zoom(int level);
    int zoomLevel() const { return m_zoom; }

    void setDisplayGroupTree(bool on);
    void setEnableGroupTree(bool on);
    bool groupTreeShown() const;

    // Shows the report at once: its rows are read and its pages laid out meanwhile (on a
    // thread of their own where the report can), with the lines read and pages laid out
    // shown in the tool bar; each page shows as soon as it is laid out, and print and
    // save as PDF are offered once the layout has ended. An error before the reading
    // begins is thrown; a later one is signalled by layoutFailed().
    void ViewReport();
    // Waits for the first page (or the end of the layout), or for the whole layout;
    // an error of the layout is thrown here instead of being signalled.
    void waitForFirstPage();
    void waitForLayout();
    bool layoutEnded() const { return m_ended; }
    // Prints the report at once on the default printer, without preview or dialog.
    void PrintReport();
    // The print button: the system print dialog, then printing.
    void printWithDialog();
    void exportPdf(const QString &fileName);

    int pageCount() const;
    int currentPage() const;   // 1-based
    void setCurrentPage(int page);
    QListWidget *groupTree() const { return m_groupTree; }
    ReportPageView *pageView() const { return m_pageView; }

    // Tests and set-up: adjusts every printer the viewer prints on (e.g. to a PDF file).
    static std::function<void(QPrinter &)> &printerSetup();

signals:
    void layoutFinished();
    // The layout failed after the viewer showed (the rows could not be read to the end).
    void layoutFailed(const QString &description);

private:
    void pollLayout();
    void endLayout(bool signal);
    void fillGroupTree();
    void updatePageLabel();
    void savePdfAs();

    std::shared_ptr<Report> m_report;
    QToolBar *m_toolBar = nullptr;
    QSplitter *m_splitter = nullptr;
    QListWidget *m_groupTree = nullptr;
    ReportPageView *m_pageView = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_progress = nullptr;
    QAction *m_print = nullptr;
    QAction *m_pdf = nullptr;
    QTimer *m_poll = nullptr;
    int m_zoom = 1;
    bool m_showGroupTree = false;
    bool m_viewed = false;
    bool m_ended = false;
};
