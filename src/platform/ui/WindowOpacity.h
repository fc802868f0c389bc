#pragma once

#include <functional>

class QWidget;

// Whole-window transparency of a top-level window, where the platform can show it: a
// compositing X11 desktop, Windows or macOS. Offscreen, on Wayland and on X11 without a
// compositor it cannot, and says so here (the opacity is not read back).
namespace WindowOpacity {
// True when the platform can show a window partly transparent.
bool supported();
// Sets the window's opacity, 0 (transparent) to 255 (opaque). False, with nothing done,
// when there is no window or the platform cannot show transparency.
bool set(QWidget *window, int alpha);

// Test seam: replaces the platform. The hook gets every set (window and opacity) and
// answers whether it took; an empty hook restores the platform.
using Hook = std::function<bool(QWidget *window, int alpha)>;
void setHook(Hook hook);
} // namespace WindowOpacity
