#pragma once

#include <QtGlobal>

class QWidget;

// Whole-window opacity for the fades of the about window.
//
// Sets the window's opacity, 0 (transparent) to 255 (opaque). Answers 0 when it was set,
// 1 when the opacity lies outside 0 to 255 (nothing is done), and 2 when the platform
// cannot make the window transparent (offscreen, X11 without a compositor) or there is
// no window.
qint32 SetWindowAlpha(QWidget *hWnd, qint16 bAlpha);
