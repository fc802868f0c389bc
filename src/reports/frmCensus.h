#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QRadioButton;

// "Inpatient Census": prints the census of the admitted in-patients, arranged by name or
// grouped by station (with the viewer's group tree), in a report window of its own that
// stays open after this window closes. A separate top-level window; one instance.
class frmCensus : public QWidget
{
    Q_OBJECT
public:
    explicit frmCensus(QWidget *parent = nullptr);
    ~frmCensus() override;

    QLabel *lblTitle = nullptr;
    QRadioButton *optCensus[2] = {nullptr, nullptr};   // 0 alphabetical, 1 by station
    QPushButton *cmdView = nullptr;
    QPushButton *cmdClose = nullptr;

private:
    void cmdView_Click();
};
