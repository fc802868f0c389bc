/*
 * Builds the about window in code and drives its fades through SetWindowAlpha. Positions are kept
 * in twips and become pixels as each widget is placed. The constructor leaves the window hidden;
 * Form_Load shows it, and closeEvent fades it out while other events keep running. That makes
 * closeEvent re-entrant, so m_closing marks a fade in progress, and isClosing() lets a caller tell
 * a window on its way out from an open one.
 */
#include "frmAbout.h"

#include "Flash.h"

#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int kClientWidth = 7320, kClientHeight = 6255;   // twips
// Must divide 255 evenly so that both fades reach their end value: 85 steps of 3 make 255, while a
// step of 4 would leave the fade-in at 252.
constexpr int kFadeStep = 3;
} // namespace

frmAbout::frmAbout(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixels(kClientWidth), Twips::toPixels(kClientHeight));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(64, 64, 64));
    pal.setColor(QPalette::WindowText, QColor(224, 224, 224));
    setPalette(pal);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(Twips::rect(240, 360, kClientWidth - 480, kClientHeight - 720));

    // The logo: one label per letter, the words set apart, then the registered sign.
    QFont letterFont = font();
    letterFont.setPointSize(30);
    letterFont.setBold(true);
    const QString name = QStringLiteral("TALVEN KEL");
    const int letterWidth = 570, top = 600;
    int left = 240;
    for (const QChar ch : name) {
        if (ch == QLatin1Char(' ')) {
            // A space adds no label and no 60-twip gap. After the six letters left is 240 + 6 *
            // 630 = 4020, so the next word starts at 4305.
            left += letterWidth / 2;
            continue;
        }
        auto *l = new QLabel(QString(ch), Frame1);
        l->setFont(letterFont);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("color: #f0c040;"));
        l->setGeometry(Twips::rect(left, top, letterWidth, 900));
        lblLogo.append(l);
        left += letterWidth + 60;
    }
    auto *registered = new QLabel(QStringLiteral("\u00AE"), Frame1);
    QFont small = font();
    small.setPointSize(12);
    small.setBold(true);
    registered->setFont(small);
    registered->setStyleSheet(QStringLiteral("color: #f0c040;"));
    // left stands at 6195 after the last letter; 30 back puts the sign at 6165, inside the gap
    // that letter left.
    registered->setGeometry(Twips::rect(left - 30, top, 300, 360));
    lblLogo.append(registered);

    QFont versionFont = font();
    versionFont.setPointSize(14);
    versionFont.setBold(true);
    lblVersion = new QLabel(QStringLiteral("Version %1.%2").arg(TALVENKEL_VERSION_MAJOR).arg(TALVENKEL_VERSION_MINOR), Frame1);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setFont(versionFont);
    lblVersion->setAlignment(Qt::AlignCenter);
    // width() answers pixels while Twips::rect takes twips, hence the conversion back.
    lblVersion->setGeometry(Twips::rect(0, 1740, Frame1->width() * Twips::perPixel, 450));

    lblNotice1 = new QLabel(QStringLiteral("Charge entry and billing for the hemodialysis unit: charges, "
                                           "assessments, slips, ledgers and the unit's reports."),
                            Frame1);
    lblNotice2 = new QLabel(QStringLiteral("This program is licensed to the hospital for the use of its own staff. "
                                           "Copying it or handing it on to others is not allowed."),
                            Frame1);
    int noticeTop = 2760;
    for (QLabel *l : {lblNotice1, lblNotice2}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(Twips::rect(360, noticeTop, Frame1->width() * Twips::perPixel - 720, 900));
        // The notices start at 2760 and 3900; each is 900 high, which leaves 240 between them.
        noticeTop += 1140;
    }

    Timer1 = new QTimer(this);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &frmAbout::Timer1_Timer);
    Timer2 = new QTimer(this);

    // Centred on the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void frmAbout::Form_Load()
{
    // Doubles as the test for transparency and as the starting state: the window is already at 0
    // when it is first shown, so it cannot flash up opaque.
    if (SetWindowAlpha(this, 0) != 0) {
        show();
        return;
    }
    setEnabled(false);
    show();
    for (int alpha = 0; alpha <= 255; alpha += kFadeStep)
        SetWindowAlpha(this, qint16(alpha));
    setEnabled(true);
}

void frmAbout::Timer1_Timer()
{
    const int step = Twips::toPixels(25);
    if (Frame1->y() < -Frame1->height())
        Frame1->move(Frame1->x(), height() - 1);
    else
        Frame1->move(Frame1->x(), Frame1->y() - step);
    Timer1->setInterval(1000);
}

void frmAbout::closeEvent(QCloseEvent *event)
{
    // A close delivered while the fade runs (events run between its steps) belongs to the
    // close already under way: the window is never closed or deleted twice.
    if (m_closing) {
        event->ignore();
        return;
    }
    m_closing = true;
    // The events run below may delete this window. The guarded pointer is on the stack, so it can
    // still be asked afterwards.
    QPointer<frmAbout> self(this);
    if (SetWindowAlpha(this, 0) == 0) {
        for (int alpha = 255; alpha >= 0; alpha -= kFadeStep) {
            QCoreApplication::processEvents();
            // Once the window is gone no member may be touched, the event and m_closing included.
            if (!self)
                return;
            SetWindowAlpha(this, qint16(alpha));
            QCoreApplication::processEvents();
            if (!self)
                return;
        }
    }
    m_closing = false;
    event->accept();
}
