#include "modMain.h"

#include "frmMain.h"

#include <QApplication>

int Main()
{
    auto *main = new frmMain();
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->showMaximized();
    return QApplication::exec();
}
