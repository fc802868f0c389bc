/*
 * Windows are placed and controls built from measures in twips, which become pixels through Twips
 * before Qt gets them. placeInFrame does the moving, and placeOnFirstShow leaves the same job to a
 * filter that waits for the show event, when the window may have gained its MDI sub-window. The
 * control builders hand each new widget to the given parent, which then owns it, and return the
 * pointer for further setup.
 */
#include "WindowPlacement.h"

#include "platform/ui/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QWidget>
#include <QEvent>
#include <algorithm>

namespace {
class FirstShowPlacer : public QObject
{
public:
    FirstShowPlacer(QWidget *w, int leftTwips, int topTwips) : QObject(w), m_left(leftTwips), m_top(topTwips) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Show) {
            // Removed first, so that a later show event cannot move the window again. The filter
            // is still running its own method here, hence deleteLater() below and no direct
            // delete.
            watched->removeEventFilter(this);
            WindowPlacement::placeInFrame(static_cast<QWidget *>(watched), m_left, m_top);
            deleteLater();
        }
        return false;
    }

private:
    int m_left;
    int m_top;
};
} // namespace

namespace WindowPlacement {
void placeInFrame(QWidget *w, int leftTwips, int topTwips)
{
    if (!w)
        return;
    // Rounds to the nearest pixel: 100 twips give (100 + 7) / 15 = 7.
    const QPoint at(Twips::toPixels(leftTwips), Twips::toPixels(topTwips));
    // Inside an MDI area the sub-window is the parent and carries the frame; moving w itself would
    // only shift it within that frame.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->move(at);
    else
        w->move(at);
}

void placeOnFirstShow(QWidget *w, int leftTwips, int topTwips)
{
    // Unlike placeInFrame, this needs a window that is not null.
    w->installEventFilter(new FirstShowPlacer(w, leftTwips, topTwips));
}

void setTabOrder(QList<std::pair<int, QWidget *>> controls)
{
    // The sort is stable, so controls with equal positions keep the order given: A at 2, B at 1
    // and C at 1 become B, C, A.
    std::stable_sort(controls.begin(), controls.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Each call puts the second control right after the first, so the pairs must be linked from
    // front to back. A list of one or none changes nothing.
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1].second, controls[i].second);
}

QLabel *label(QWidget *parent, const QString &caption, int l, int t, int w, int h)
{
    auto *lab = new QLabel(caption, parent);
    lab->setGeometry(Twips::rect(l, t, w, h));
    return lab;
}

QLineEdit *textBox(QWidget *parent, const QString &name, int l, int t, int w, int h, bool readOnly,
                   const QString &designText)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(Twips::rect(l, t, w, h));
    box->setReadOnly(readOnly);
    box->setText(designText);
    // setText leaves the cursor at the end, which would scroll a long text out of view at its
    // start.
    box->setCursorPosition(0);
    return box;
}

QLabel *banner(QWidget *parent, const QString &text, int l, int t, int w, int h)
{
    auto *lab = new QLabel(text, parent);
    QFont f = lab->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    lab->setFont(f);
    lab->setAlignment(Qt::AlignCenter);
    lab->setStyleSheet(QStringLiteral("color: white; background: #000080;"));
    lab->setGeometry(Twips::rect(l, t, w, h));
    return lab;
}

QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption, int l, int t, int w, int h)
{
    auto *f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    f->setGeometry(Twips::rect(l, t, w, h));
    return f;
}

QLabel *banner(QWidget *parent, const QString &caption, int widthTwips, int heightTwips)
{
    auto *band = new QLabel(caption, parent);
    band->setObjectName(QStringLiteral("lblTitle"));
    band->setGeometry(Twips::rect(0, 0, widthTwips, heightTwips));
    // Without this a child label does not paint the palette's background colour, and the band
    // would not show.
    band->setAutoFillBackground(true);
    QPalette p = band->palette();
    // The value is in blue-green-red order: 0x80 lands in blue, with red and green 0.
    p.setColor(QPalette::Window, colorFromBgr(0x800000));
    p.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(p);
    QFont f = band->font();
    f.setBold(true);
    f.setPointSize(13);
    band->setFont(f);
    // 180 twips are 12 pixels, which keep the text off both ends of the band.
    band->setContentsMargins(Twips::toPixels(180), 0, Twips::toPixels(180), 0);
    return band;
}
} // namespace WindowPlacement
