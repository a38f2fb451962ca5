/*
 * Creates the Qt application, names it Paramora and returns the exit code of
 * ParamoraApplication::Run.
 */
#include "gui/app/paramoraapplication.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Paramora"));
    return ParamoraApplication::Run(QApplication::arguments());
}
