#include "gui/common/programfont.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {

QString family()
{
    static const QString chosen = [] {
        const QString verdana = QStringLiteral("Verdana");
        if (QFontDatabase::families().contains(verdana, Qt::CaseInsensitive))
            return verdana;
        // A named fallback such as "Arial" may resolve to a serif face on a
        // bare system; the general family always gives a proper sans face.
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return chosen;
}

} // namespace

namespace ProgramFont {

QFont Standard(int pointSize)
{
    QFont font(family());
    font.setPointSize(pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont Bold(int pointSize)
{
    QFont font = Standard(pointSize);
    font.setBold(true);
    return font;
}

} // namespace ProgramFont
