/*
 * Uses the test-supplied Open or Save function when one is set; otherwise it falls back to the
 * standard Qt file dialogs.
 */
#include "gui/results/resultviewservices.h"

#include <QFileDialog>

QString TasFileDialogs::OpenFile(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& preset) const
{
    if (Open)
        return Open(parent, title, folder, preset);
    // With a preset the dialog starts on folder/preset, e.g. folder "Export" and preset "a.txt"
    // give "Export/a.txt"; with no preset it starts on the folder. The scripted Save in the next
    // method receives no filter.
    return QFileDialog::getOpenFileName(parent, title, preset.isEmpty() ? folder : folder + QLatin1Char('/') + preset);
}

QString TasFileDialogs::SaveFile(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& preset, const QString& filter) const
{
    if (Save)
        return Save(parent, title, folder, preset);
    return QFileDialog::getSaveFileName(parent, title, preset.isEmpty() ? folder : folder + QLatin1Char('/') + preset,
                                        filter);
}
