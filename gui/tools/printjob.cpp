/*
 * Wraps one QPrinter and a QPainter for a single print job. The constructor sets the orientation
 * and document name. Begin opens the painter and starts the page count at 1, NewPage advances the
 * printer and the count together, and End (also run by the destructor) closes the painter. Margins
 * and the header and footer distances from the page setup become printer pixels through the
 * printer's logical DPI, so Area and the bands follow the printer's resolution. Callers draw
 * through Painter between Begin and End, and call DrawHeaderFooter on each page so it prints that
 * page's number.
 */
#include "gui/tools/printjob.h"

#include "tools/printlayout.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPrinter>

QColor TasPrintJob::MapColour(const QColor& colour, bool smartMode)
{
    // An invalid colour, or any colour outside Smart mode, passes through unchanged.
    if (!smartMode || !colour.isValid())
        return colour;
    const QColor hsl = colour.toHsl();
    // Colours already darker than half lightness stay as they are. A lightness of 0.8 becomes 0.3
    // with the same hue, saturation and alpha.
    if (hsl.lightnessF() < 0.5)
        return colour;
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), 0.3, hsl.alphaF());
}

TasPrintJob::TasPrintJob(QPrinter& printer, const TPagesetupTool::Settings& setup, const QString& title,
                         bool portrait)
    : m_printer(printer)
    , m_setup(setup)
    , m_title(title)
{
    // Set here, before Begin opens the painter on the printer, so the first page already has the
    // chosen layout.
    m_printer.setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    m_printer.setDocName(title);
}

TasPrintJob::~TasPrintJob()
{
    // Closes a job that was left without End, so its output is still finished.
    End();
}

bool TasPrintJob::Begin()
{
    if (!m_painter.begin(&m_printer))
        return false;
    m_page = 1;
    return true;
}

bool TasPrintJob::NewPage()
{
    // Returns false without counting a page when Begin was never called or failed, or when the
    // printer refuses a new page.
    if (!m_painter.isActive() || !m_printer.newPage())
        return false;
    ++m_page;
    return true;
}

void TasPrintJob::End()
{
    if (m_painter.isActive())
        m_painter.end();
}

int TasPrintJob::PageWidth() const
{
    return m_printer.width();
}

int TasPrintJob::PageHeight() const
{
    return m_printer.height();
}

double TasPrintJob::DpiX() const
{
    return m_printer.logicalDpiX();
}

double TasPrintJob::DpiY() const
{
    return m_printer.logicalDpiY();
}

int TasPrintJob::LeftMargin() const
{
    return PrintLayout::Pixels(m_setup.MarginLeft, DpiX());
}

int TasPrintJob::TopMargin() const
{
    return PrintLayout::Pixels(m_setup.MarginTop, DpiY());
}

int TasPrintJob::RightMargin() const
{
    return PrintLayout::Pixels(m_setup.MarginRight, DpiX());
}

int TasPrintJob::BottomMargin() const
{
    return PrintLayout::Pixels(m_setup.MarginBottom, DpiY());
}

QRect TasPrintJob::Area() const
{
    return QRect(QPoint(LeftMargin(), TopMargin()), QPoint(PageWidth() - RightMargin(), PageHeight() - BottomMargin()));
}

void TasPrintJob::DrawHeaderFooter(bool pageNumbers)
{
    if (!m_painter.isActive())
        return;
    // save and restore keep the bold font and black pen out of the page drawing that follows.
    m_painter.save();
    QFont font = m_painter.font();
    font.setBold(true);
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    const QFontMetrics metrics(font, &m_printer);
    // The header distance marks the header's bottom, so its band starts one line height above it.
    // The footer band's top sits the footer distance above the page bottom.
    const int headerBottom = PrintLayout::Pixels(m_setup.HeaderDistance, DpiY());
    drawBand(m_setup.Header(), headerBottom - metrics.height(), pageNumbers);
    drawBand(m_setup.Footer(), PageHeight() - PrintLayout::Pixels(m_setup.FooterDistance, DpiY()), pageNumbers);
    m_painter.restore();
}

void TasPrintJob::drawBand(TPagesetupTool::Band band, int top, bool pageNumbers)
{
    const QFontMetrics metrics(m_painter.font(), &m_printer);
    const int left = LeftMargin();
    const int right = PageWidth() - RightMargin();
    // qMax keeps the band at least one pixel wide when the side margins meet or cross.
    const QRect line(left, top, qMax(1, right - left), metrics.height());
    switch (band) {
    case TPagesetupTool::Band::None:
        return;
    case TPagesetupTool::Band::Message1:
        m_painter.drawText(line, Qt::AlignLeft | Qt::AlignTop, m_setup.Message1);
        return;
    case TPagesetupTool::Band::Message2:
        m_painter.drawText(line, Qt::AlignLeft | Qt::AlignTop, m_setup.Message2);
        return;
    case TPagesetupTool::Band::TitleTime: {
        // The title is drawn on the left and the time on the right of the same line.
        if (!m_title.isEmpty())
            m_painter.drawText(line, Qt::AlignLeft | Qt::AlignTop, m_title);
        QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        // On the third page, " Page 3" follows the time.
        if (pageNumbers)
            time += QStringLiteral(" Page ") + QString::number(m_page);
        m_painter.drawText(line, Qt::AlignRight | Qt::AlignTop, time);
        return;
    }
    }
}
