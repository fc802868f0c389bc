#pragma once

#include <QList>
#include <utility>

class QWidget;
class QLabel;
class QLineEdit;
class QGroupBox;
class QString;

// Window helpers shared by the desk windows: placing a window in the frame, the tab
// order, and controls laid out in twips.
namespace WindowPlacement {
// Places a window at (left, top) twips in the main window's frame: moves its MDI
// sub-window when it has one, else the window itself.
void placeInFrame(QWidget *w, int leftTwips, int topTwips);
// The same, once, when the window is first shown; later showings leave it where the
// user moved it.
void placeOnFirstShow(QWidget *w, int leftTwips, int topTwips);
// Sets the tab order from the controls' tab positions (lowest first).
void setTabOrder(QList<std::pair<int, QWidget *>> controls);
// Controls at a position in twips (left, top, width, height) inside a parent.
QLabel *label(QWidget *parent, const QString &caption, int l, int t, int w, int h);
QLineEdit *textBox(QWidget *parent, const QString &name, int l, int t, int w, int h, bool readOnly,
                   const QString &designText);
// The window's title banner: large bold white text on dark blue, centred.
QLabel *banner(QWidget *parent, const QString &text, int l, int t, int w, int h);
QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption, int l, int t, int w, int h);
// The title band across a window's top: bold white on dark blue, named lblTitle.
QLabel *banner(QWidget *parent, const QString &caption, int widthTwips, int heightTwips);
} // namespace WindowPlacement
