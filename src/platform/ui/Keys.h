#pragma once

#include <functional>

class QWidget;
class QLineEdit;

// Keyboard conventions of the desk: typed letters turned to upper case in the boxes that
// want it, Enter moving on as Tab would, and a simulated Tab keystroke.
namespace Keys {
// Typed letters enter the box in upper case (the key event itself is changed, so the
// box's own key handling sees upper-case text).
void makeUpperCase(QWidget *box);
// Enter and Return move the focus to the next control in tab order.
void enterMovesNext(QWidget *box);
// Enter and Return in the box run the action instead of reaching the box.
void onEnter(QWidget *box, std::function<void()> action);
// Moves the focus from w to the next control in tab order, as a Tab keystroke does.
void sendTab(QWidget *w);
bool isEnter(int key);
// Typing stops at that many characters; the program itself may still write a longer text
// into the box (a box's own length limit would cut what the program writes).
void limitTyping(QLineEdit *box, int characters);
// Enter on a focused button presses it, as on the unit's desktops, also in windows that
// are not dialogs (where Qt leaves Enter to the default button). Check boxes and option
// buttons are left alone: in a dialog Enter on them presses its default button. Installed once for the
// application; calling it again does nothing.
void enterPressesFocusedButton();
} // namespace Keys
