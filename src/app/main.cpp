/*
 * Keeps the QApplication alive while Main() runs and returns its result.
 */
#include "shell/modMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TALVEN KEL"));
    return Main();
}
