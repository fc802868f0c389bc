#pragma once

#include <QColor>
#include <QRect>

// Positions, sizes and widths of the system are given in twips (1440 to the inch, 15 to a
// pixel at 96 dpi) and colours as blue-green-red values (&HFF80FF). These are the only
// conversions; nothing else converts.
namespace Twips {
constexpr int perPixel = 15;
constexpr int toPixels(int twips) { return (twips + perPixel / 2) / perPixel; }
constexpr int fromPixels(int pixels) { return pixels * perPixel; }
inline QRect rect(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}
} // namespace Twips

// A colour written as &HBBGGRR.
inline QColor colorFromBgr(unsigned int bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
