#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

// The about window: the product's name as a logo and its version. It fades in when it
// opens and out when it closes, where the platform can show window transparency, and
// simply shows and closes where it cannot. A separate top-level window, not modal.
class frmAbout : public QWidget
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    // Shows the window, faded in from transparent to opaque (86 steps, one after the
    // other) with the window disabled meanwhile; without fading where the opacity cannot
    // be set.
    void Form_Load();

    QFrame *Frame1 = nullptr;
    QList<QLabel *> lblLogo;           // the product name, one letter a label, and the ® sign
    QLabel *lblVersion = nullptr;
    QLabel *lblNotice1 = nullptr;
    QLabel *lblNotice2 = nullptr;
    // Drives the credit scroll; disabled, and nothing enables it.
    QTimer *Timer1 = nullptr;
    // Its tick does nothing; it is never started.
    QTimer *Timer2 = nullptr;

    // One tick of the credit scroll: Frame1 moves up 25 twips and, once wholly above the
    // window, re-enters from the bottom.
    void Timer1_Timer();

    bool isClosing() const { return m_closing; }

protected:
    // Fades out (255 down to 0, letting events run around each step), then closes. A
    // close that arrives during the fade, from any side, is the same close: the window
    // closes and goes once.
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_closing = false;
};
