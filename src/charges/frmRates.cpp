/*
 * Shows the rates of one revenue centre in a grid. Enter in the code box and the search button
 * both lead to searchCentre, which validates the code, writes the validated code and name back,
 * and then either binds the rates from the database or clears the grid. Showing or activating the
 * window moves it to the top left corner.
 */
#include "frmRates.h"

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowPlacement.h"
#include "session/Session.h"
#include "lookups/clsRevenueCode.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

frmRates::frmRates(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRates"));
    setWindowTitle(QStringLiteral("List of Rates"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixels(10020), Twips::toPixels(6495));

    lblBanner = WindowPlacement::banner(this, QStringLiteral("List of Rates"), 0, 0, 10020, 600);

    lblSelect = new QLabel(QStringLiteral("Select Revenue Center"), this);
    lblSelect->setGeometry(Twips::rect(120, 720, 2100, 315));
    txtRevenueID = new QLineEdit(this);
    txtRevenueID->setObjectName(QStringLiteral("txtRevenueID"));
    txtRevenueID->setGeometry(Twips::rect(2280, 720, 900, 315));
    lblSelect->setBuddy(txtRevenueID);
    txtRevenueCenter = new QLineEdit(this);
    txtRevenueCenter->setObjectName(QStringLiteral("txtRevenueCenter"));
    // Filled only by searchCentre; without focus or typing, the name cannot drift from the
    // validated code.
    txtRevenueCenter->setReadOnly(true);
    txtRevenueCenter->setFocusPolicy(Qt::NoFocus);
    txtRevenueCenter->setGeometry(Twips::rect(3240, 720, 4200, 315));
    cmdSearch = new QPushButton(QStringLiteral("..."), this);
    cmdSearch->setGeometry(Twips::rect(7500, 720, 420, 315));

    fraList = new QGroupBox(this);
    fraList->setGeometry(Twips::rect(120, 1140, 9780, 4680));
    grdRates = new FlexGrid(fraList);
    grdRates->setObjectName(QStringLiteral("grdRates"));
    grdRates->setGeometry(Twips::rect(120, 300, 9540, 4260));

    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setGeometry(Twips::rect(8640, 5940, 1260, 420));
    for (QPushButton *b : {cmdSearch, cmdClose})
        b->setAutoDefault(false);

    // Loading: eight columns, the fixed one and the description given their widths.
    grdRates->setCols(8);
    grdRates->setColWidth(0, 300);
    grdRates->setColWidth(2, 3000);

    // searchCentre reaches the database and can throw, so both ways into it go through guarded.
    Keys::onEnter(txtRevenueID, [this] { guarded([this] { searchCentre(); }); });
    connect(cmdSearch, &QPushButton::clicked, this, [this] { guarded([this] { searchCentre(); }); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    // This centred position holds until the first show, when showEvent moves the window to 0, 0.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// A refused code returns early, leaving the boxes and the grid as the last lookup left them.
void frmRates::searchCentre()
{
    clsRevenueCode revenue;   // a fresh validation for every lookup
    if (!revenue.ValidateRevenue(txtRevenueID->text()))
        return;   // the validation has told the user
    // The validated code replaces the typed one, since the lookup dialog may have settled on a
    // different centre.
    txtRevenueID->setText(revenue.RevenueID());
    txtRevenueCenter->setText(revenue.Revenue());
    // Only "Y" leads to the database call; any other value counts as having no items.
    if (revenue.WithItems() == QLatin1String("Y")) {
        fraList->setTitle(revenue.Revenue());
        grdRates->bind(session().gConnection->callProcedure(QStringLiteral("Hemodialysis..spKidney_Rates"),
                                                            {revenue.RevenueID()}));
    } else {
        // Without this the rates of the centre looked up before would stay in the grid beside the
        // new name.
        grdRates->Clear();
        MessageBox::show(revenue.Revenue() + QStringLiteral(" does not have items."), MessageBox::Exclamation);
    }
}

void frmRates::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    move(0, 0);
}

void frmRates::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The event also comes when the window loses activation; the second test keeps it from being
    // moved then.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        move(0, 0);   // each activation brings it to the top left corner
}
