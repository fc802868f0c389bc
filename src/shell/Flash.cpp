/*
 * Checks the opacity range first, then hands the change to WindowOpacity.
 */
#include "Flash.h"

#include "platform/ui/WindowOpacity.h"

qint32 SetWindowAlpha(QWidget *hWnd, qint16 bAlpha)
{
    if (bAlpha < 0 || bAlpha > 255)
        return 1;
    return WindowOpacity::set(hWnd, bAlpha) ? 0 : 2;
}
