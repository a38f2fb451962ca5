/*
 * Entry point: it creates the Qt core application and a TasWorkerThreads object for the whole run,
 * then returns the exit code that CliCommands::Run gives for the arguments.
 */
#include "cli/clicommands.h"
#include "threads/workerthreads.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("paramora-cli"));
    TasWorkerThreads threads;
    return CliCommands::Run(QCoreApplication::arguments());
}
