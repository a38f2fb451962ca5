#include "gui/graphs/reportwindows.h"

#include "gui/graphs/graph3dframe.h"
#include "gui/graphs/opreportgraph2dform.h"
#include "gui/graphs/opreportgraph3dform.h"
#include "run/optimizerproject.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

TasReportWindows::TasReportWindows(TasGraphServices services, TOptimizationVectorControlForm* filter,
                                   QWidget* mainWindow, TasMessageDialog* dialog)
    : m_services(std::move(services))
    , m_filter(filter)
    , m_mainWindow(mainWindow)
    , m_dialog(dialog)
{
    m_kinds.insert(TOpReportGraph2DForm::Type, {TOpReportGraph2DForm::Prefix, [this](const QString& name) -> TOpReportForm* {
                       return new TOpReportGraph2DForm(name, m_services, m_dialog, m_mainWindow);
                   }});
    m_kinds.insert(TOpReportGraph3DForm::Type, {TOpReportGraph3DForm::Prefix, [this](const QString& name) -> TOpReportForm* {
                       auto* form = new TOpReportGraph3DForm(name, m_services, m_dialog, m_mainWindow);
                       form->Frame()->SetFilterControl(m_filter, name);
                       return form;
                   }});
}

TasReportWindows::~TasReportWindows()
{
    AttachToProject(nullptr);
    CloseAll();
}

void TasReportWindows::AttachToProject(TasOptimizerProject* project)
{
    if (m_project)
        m_project->RemoveViewSettings(this);
    m_project = project;
    if (m_project)
        m_project->AddViewSettings(this);
}

TOpReportForm* TasReportWindows::Create(const QString& type)
{
    const auto kind = m_kinds.constFind(type);
    if (kind == m_kinds.constEnd())
        return nullptr;
    TOpReportForm* form = kind->Make(m_names.Next(kind->Prefix));
    m_windows.append(form);
    connect(form, &TOpReportForm::Activated, this, [this](TOpReportForm* active) { m_current = active; });
    connect(form, &QObject::destroyed, this, [this] {
        m_windows.removeIf([](const QPointer<TOpReportForm>& w) { return w.isNull(); });
    });
    return form;
}

TOpReportForm* TasReportWindows::OpenNew(const QString& type)
{
    TOpReportForm* form = Create(type);
    if (!form)
        return nullptr;
    if (m_mainWindow)
        form->PlaceAt(m_mainWindow->geometry().topLeft() + QPoint(30, 30));
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

QList<TOpReportForm*> TasReportWindows::GraphWindows() const
{
    QList<TOpReportForm*> list;
    for (const QPointer<TOpReportForm>& w : m_windows)
        if (w)
            list.append(w);
    return list;
}

TOpReportForm* TasReportWindows::FindByName(const QString& name) const
{
    for (TOpReportForm* w : GraphWindows())
        if (w->WindowName() == name)
            return w;
    return nullptr;
}

void TasReportWindows::ShowLoaded()
{
    const QList<TOpReportForm*> list = GraphWindows();
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        (*it)->show();
}

void TasReportWindows::CloseAll()
{
    const QList<TOpReportForm*> list = GraphWindows();
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        (*it)->SetCloseWithoutAsking(true);
        delete *it;
    }
    m_windows.clear();
}

void TasReportWindows::ListInMenu(QMenu* menu, QAction* separator)
{
    const QList<QAction*> actions = menu->actions();
    const qsizetype from = actions.indexOf(separator);
    for (qsizetype i = from + 1; from >= 0 && i < actions.size(); ++i) {
        menu->removeAction(actions[i]);
        actions[i]->deleteLater();
    }
    for (TOpReportForm* w : GraphWindows()) {
        QAction* item = menu->addAction(w->WindowName());
        const QString name = w->WindowName();
        connect(item, &QAction::triggered, this, [this, name] {
            if (TOpReportForm* form = FindByName(QString(name).remove(QLatin1Char('&')))) {
                form->show();
                form->raise();
                form->activateWindow();
            }
        });
    }
}

QStringList TasReportWindows::ViewKeyPrefixes() const
{
    return {QStringLiteral("GraphsCount"), QStringLiteral("Graphs_")};
}

void TasReportWindows::ResetViewSettings()
{
    CloseAll();
}

void TasReportWindows::ReadViewSettings(const TasKeyValueReader& keys)
{
    CloseAll();
    TasReportWindowKeys::Read(keys, QStringLiteral("GraphsCount"), QStringLiteral("Graphs_"),
                              [this, &keys](const QString& type, const QString& prefix) {
                                  if (TOpReportForm* form = Create(type))
                                      form->LoadWindowSettings(keys, prefix);
                              });
}

void TasReportWindows::WriteViewSettings(TasKeyValueList& keys) const
{
    const QList<TOpReportForm*> list = GraphWindows();
    QStringList types;
    for (TOpReportForm* w : list)
        types << w->TypeName();
    TasReportWindowKeys::Write(keys, QStringLiteral("GraphsCount"), QStringLiteral("Graphs_"), types,
                               [&](int i, const QString& prefix) { list[i]->SaveWindowSettings(keys, prefix); });
}
