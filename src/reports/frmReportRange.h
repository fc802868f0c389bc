#pragma once

#include <QVariantList>
#include <QWidget>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

// "Report Date": the start and end dates of one of the unit's management reports. The
// caller sets ReportType and shows the window; the first showing places and titles it
// and sets both dates to today; "View" prints the report for the range and closes.
// A child window of the main frame; one instance.
class frmReportRange : public QWidget
{
    Q_OBJECT
public:
    explicit frmReportRange(QWidget *parent = nullptr);
    ~frmReportRange() override;

    // The report to print (the menu's numbers): 1 audit, 2 none, 3 out-patient income,
    // 4 in-patient income, 5 cash income, 6 monthly statistics, 7 in-patient company,
    // 8 out-patient company.
    qint16 ReportType = 0;

    QGroupBox *fraRange = nullptr;
    QLabel *lblStartDate = nullptr;
    QLabel *lblEndDate = nullptr;
    QDateEdit *dtpStartDate = nullptr;
    QDateEdit *dtpEndDate = nullptr;
    QPushButton *cmdView = nullptr;
    QPushButton *cmdClose = nullptr;

    // What a report type prints: the template path after the program's folder (as the
    // system writes it), the values in the template's order and the viewer's title. An
    // empty path prints nothing.
    struct Print
    {
        QString path;
        QVariantList values;
        QString title;
    };
    Print printFor(int reportType, const QString &start, const QString &end) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void cmdView_Click();
    bool m_loaded = false;
};
