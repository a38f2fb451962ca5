#pragma once

#include "tools/pagesetup.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>

class QPrinter;

// One print job on a printer (or a PDF file) laid out by the page setup:
// the orientation, the margins in printer pixels, the header and footer of
// every page and the colours as the print mode maps them. Coordinates are
// those of the printable area. Main thread.
class TasPrintJob final {
public:
    // A colour as the print mode prints it: Smart mode darkens a colour of
    // HSL lightness 0.5 or more to lightness 0.3, keeping hue and
    // saturation, so that light text stays readable on paper; Normal mode
    // prints every colour as it is.
    static QColor MapColour(const QColor& colour, bool smartMode);

    TasPrintJob(QPrinter& printer, const TPagesetupTool::Settings& setup, const QString& title, bool portrait);
    ~TasPrintJob();
    TasPrintJob(const TasPrintJob&) = delete;
    TasPrintJob& operator=(const TasPrintJob&) = delete;

    // Opens the job; false when the printer cannot be painted on.
    bool Begin();
    bool NewPage();
    void End();

    QPainter& Painter() { return m_painter; }
    QColor Map(const QColor& colour) const { return MapColour(colour, m_setup.SmartMode && !m_setup.NormalMode); }

    int PageWidth() const;
    int PageHeight() const;
    int LeftMargin() const;
    int TopMargin() const;
    int RightMargin() const;
    int BottomMargin() const;
    double DpiX() const;
    double DpiY() const;
    // The area inside the four margins.
    QRect Area() const;
    int Page() const { return m_page; }

    // The header and footer of the current page, with " Page n" after the
    // time when pageNumbers.
    void DrawHeaderFooter(bool pageNumbers);

private:
    void drawBand(TPagesetupTool::Band band, int top, bool pageNumbers);

    QPrinter& m_printer;
    TPagesetupTool::Settings m_setup;
    QString m_title;
    QPainter m_painter;
    int m_page = 0;
};
