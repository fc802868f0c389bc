/*
 * Hands the command-line arguments to SandboxCreator under a console-only Qt application.
 */
#include "sandbox/SandboxCreator.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return SandboxCreator::commandLine(QCoreApplication::arguments());
}
