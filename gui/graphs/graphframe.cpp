/*
 * Builds the controls the 2D and 3D graph frames share and keeps them in step with the program's
 * services and saved settings. A subclass calls addQueryChoice, addRepeatChoice, styleGroup and
 * counters while it lays out its own widgets, and must set m_scatter, since styleChanged reads it.
 * Settings loaded from a project wait in m_saved until the subclass's RefreshChoices applies them,
 * at each showing or at once when the frame is already visible. Drawing starts from viewToDraw,
 * which turns the "Query" text into a view, and showViewCounts then fills the counters.
 */
#include "gui/graphs/graphframe.h"

#include "gui/graphs/graphcontrols.h"
#include "results/graphrepeatmode.h"
#include "ui/messagedialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

TGraphFrame::TGraphFrame(TasGraphServices services, bool threeD, const QString& tag, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_saved(threeD)
    , m_threeD(threeD)
    , m_tag(tag)
{
}

QString TGraphFrame::controlName(const QString& kind, const QString& role) const
{
    // Example: kind "CB", tag "2DPlot" and role "Query" give "CB_2DPlot_Query".
    return kind + QLatin1Char('_') + m_tag + QLatin1Char('_') + role;
}

void TGraphFrame::addQueryChoice(QGridLayout* grid)
{
    m_query = new TasRefreshingComboBox;
    // The list is refilled each time it opens, so query windows opened since the last showing
    // appear in it.
    m_query->BeforePopup = [this] { refreshQueries(); };
    GraphControls::AddChoice(grid, 0, 0, controlName(QStringLiteral("CB"), QStringLiteral("Query")),
                             QStringLiteral("Query"), m_query);
}

void TGraphFrame::addRepeatChoice(QGridLayout* grid, int column, const QString& axis)
{
    const QString name = controlName(QStringLiteral("CB"), axis + QStringLiteral("_Option"));
    m_repeat = GraphControls::AddChoice(grid, 0, column, name, QStringLiteral("Repeated ") + axis);
    m_repeat->addItems(TasRepeatModes::Texts(m_threeD));
    // The label is found by the list's name plus "_Label" among the children of the grid's widget.
    // When the grid is on no widget yet, no label is found and styleChanged enables or disables
    // the list alone.
    m_repeatLabel = grid->parentWidget() ? grid->parentWidget()->findChild<QLabel*>(name + QStringLiteral("_Label"))
                                         : nullptr;
}

QGroupBox* TGraphFrame::styleGroup(const QList<QRadioButton*>& buttons)
{
    auto* style = new QGroupBox(QStringLiteral("Style"));
    style->setObjectName(controlName(QStringLiteral("GB"), QStringLiteral("Style")));
    auto* row = new QHBoxLayout(style);
    row->setContentsMargins(6, 2, 6, 2);
    // The first button is checked before the toggled connections exist, so this first check does
    // not call styleChanged.
    if (!buttons.isEmpty())
        buttons.first()->setChecked(true);
    for (QRadioButton* b : buttons) {
        row->addWidget(b);
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // toggled also fires for the button that loses its check; acting only on the one that
            // gains it runs styleChanged once per change.
            if (on)
                styleChanged();
        });
    }
    return style;
}

QGridLayout* TGraphFrame::counters()
{
    auto* grid = new QGridLayout;
    m_total = GraphControls::AddCounter(grid, 0, 0, controlName(QStringLiteral("ST"), QStringLiteral("TotalRecords")),
                                        QStringLiteral("Total"));
    m_currentSet = GraphControls::AddCounter(grid, 0, 2, controlName(QStringLiteral("ST"), QStringLiteral("CurrentSet")),
                                             QStringLiteral("Current"));
    m_plotSet = GraphControls::AddCounter(grid, 0, 4, controlName(QStringLiteral("ST"), QStringLiteral("PlotSet")),
                                          QStringLiteral("Plot Set"));
    return grid;
}

void TGraphFrame::LoadSettings(const TasKeyValueReader& list, const QString& prefix)
{
    m_saved.Load(list, prefix);
    // A hidden frame gets the settings at its next showEvent, but a visible one would not, so it
    // refreshes here.
    if (isVisible())
        RefreshChoices();
}

void TGraphFrame::SaveSettings(TasKeyValueList& list, const QString& prefix) const
{
    m_saved.Save(list, prefix, current());
}

void TGraphFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    RefreshChoices();
}

void TGraphFrame::styleChanged()
{
    const bool repeatOn = !m_scatter->isChecked();
    m_repeat->setEnabled(repeatOn);
    if (m_repeatLabel)
        m_repeatLabel->setEnabled(repeatOn);
}

void TGraphFrame::refreshQueries()
{
    QStringList names = m_services.QueryNames ? m_services.QueryNames() : QStringList();
    if (names.isEmpty())
        names << QStringLiteral("All Results");
    GraphControls::Refill(m_query, names);
}

bool TGraphFrame::viewToDraw(TasResultsDatabase*& database, TasGraphServices::View& view) const
{
    database = m_services.Database ? m_services.Database() : nullptr;
    view = m_services.ResolveView ? m_services.ResolveView(m_query->currentText()) : TasGraphServices::View();
    // With no database or an unknown view, the result is false and nothing is shown; only a view
    // with zero rows is reported to the user.
    if (!database || !view.Found)
        return false;
    if (view.Rows == 0) {
        GraphControls::Tell(m_services.Dialog, QStringLiteral("Query contains no record"), MessageType::Information);
        return false;
    }
    return true;
}

void TGraphFrame::showViewCounts(const TasGraphServices::View& view)
{
    // "Total" is the row count of the "All Results" view, resolved afresh on each call.
    m_total->setText(GraphControls::CountText(m_services.ResolveView(QStringLiteral("All Results")).Rows));
    m_currentSet->setText(GraphControls::CountText(view.Rows));
}
