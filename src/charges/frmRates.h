#pragma once

#include <QWidget>

class FlexGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "List of Rates": the rates of one revenue centre. The typed department code is validated
// (exactly, or through the lookup dialog) and, when the centre has items, the rates the
// database gives for it fill the grid. Takes no input and returns nothing.
class frmRates : public QWidget
{
    Q_OBJECT
public:
    explicit frmRates(QWidget *parent = nullptr);

    QLabel *lblBanner = nullptr;
    QLabel *lblSelect = nullptr;
    QLineEdit *txtRevenueID = nullptr;
    QLineEdit *txtRevenueCenter = nullptr;
    QPushButton *cmdSearch = nullptr;
    QGroupBox *fraList = nullptr;
    FlexGrid *grdRates = nullptr;
    QPushButton *cmdClose = nullptr;

    // "...": looks the centre up and lists its rates.
    void searchCentre();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
