/*
 * Sets up a label as a display panel: black fill, bold green text, a sunken panel frame, centred,
 * and selectable with the mouse but not editable.
 */
#include "gui/common/valuepanel.h"

#include "gui/common/programfont.h"

#include <QPalette>

TasValuePanel::TasValuePanel(const QString& objectName, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(objectName);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, QColor(0, 255, 0));
    setPalette(colours);
    setFont(ProgramFont::Bold());
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The bold font's line height plus 6, so the frame and the text both fit.
    setMinimumHeight(fontMetrics().height() + 6);
}
