#pragma once

class QMdiArea;
class QString;
class QWidget;

// What the windows of the areas need of the main window, without knowing it: the frame
// their child windows live in, and the one menu item that other windows switch.
class MainFrame
{
public:
    virtual ~MainFrame() = default;
    // The frame for child windows; nullptr while there is none.
    virtual QMdiArea *childFrame() const = 0;
    // Enables or disables "Patient's Ledger" (the patient picker, the ledger and the
    // report window switch it).
    virtual void setLedgerMenuEnabled(bool enabled) = 0;
    // Shows a line in the status bar's first panel; the empty text puts back "Status".
    virtual void showStatus(const QString &text) = 0;
};
