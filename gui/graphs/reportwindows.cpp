/*
 * Manages a family of report windows. Kinds are registered by type name with a prefix and a
 * factory. Windows are kept through QPointer in creation order, so a freed window drops out of
 * every listing. As a project's view settings, the family closes its windows on reset and on read;
 * reading then remakes one window per stored entry, and writing stores one key group per open
 * window. TasGraphWindows and TasQueryWindows only register their two kinds each, handing every
 * new window the shared services or result views; their destructors detach from the project before
 * freeing the windows.
 */
#include "gui/graphs/reportwindows.h"

#include "gui/graphs/graph3dframe.h"
#include "gui/graphs/opreportgraph2dform.h"
#include "gui/graphs/opreportgraph3dform.h"
#include "gui/graphs/opreportqueryform.h"
#include "run/optimizerproject.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

TasReportWindows::TasReportWindows(QString countKey, QString itemPrefix, QWidget* mainWindow)
    : m_countKey(std::move(countKey))
    , m_itemPrefix(std::move(itemPrefix))
    , m_mainWindow(mainWindow)
{
}

TasReportWindows::~TasReportWindows()
{
    // Detaching first means the project no longer calls into this object while it is being
    // destroyed.
    AttachToProject(nullptr);
    CloseAll();
}

void TasReportWindows::Register(const QString& type, const QString& namePrefix, Factory make)
{
    // Registering a type again replaces the earlier kind.
    m_kinds.insert(type, {namePrefix, std::move(make)});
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
    // The family's counter gives the name from the kind's prefix, for example "QuickQuery" then
    // "QuickQuery1".
    TOpReportForm* form = kind->Make(m_names.Next(kind->Prefix));
    m_windows.append(form);
    // m_current is a QPointer, so Current() becomes null once that window is freed.
    connect(form, &TOpReportForm::Activated, this, [this](TOpReportForm* active) {
        m_current = active;
        emit WindowActivated(active);
    });
    // Removing every null entry, not just one, keeps m_windows limited to live windows.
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
    // The new window goes 30 pixels right of and below the main window's top-left corner; for
    // example, (100, 50) gives (130, 80).
    if (m_mainWindow)
        form->PlaceAt(m_mainWindow->geometry().topLeft() + QPoint(30, 30));
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

QList<TOpReportForm*> TasReportWindows::Windows() const
{
    QList<TOpReportForm*> list;
    for (const QPointer<TOpReportForm>& w : m_windows)
        if (w)
            list.append(w);
    return list;
}

QStringList TasReportWindows::Names() const
{
    QStringList names;
    for (TOpReportForm* w : Windows())
        names << w->WindowName();
    return names;
}

TOpReportForm* TasReportWindows::FindByName(const QString& name) const
{
    for (TOpReportForm* w : Windows())
        if (w->WindowName() == name)
            return w;
    return nullptr;
}

void TasReportWindows::ShowLoaded()
{
    const QList<TOpReportForm*> list = Windows();
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        (*it)->show();
}

void TasReportWindows::CloseAll()
{
    const QList<TOpReportForm*> list = Windows();
    // Works on a copy, because each delete fires the destroyed handler, which edits m_windows. The
    // flag comes first, so no window asks before it closes.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        (*it)->SetCloseWithoutAsking(true);
        delete *it;
    }
    m_windows.clear();
}

void TasReportWindows::ListInMenu(QMenu* menu, QAction* separator)
{
    const QList<QAction*> actions = menu->actions();
    // If separator is not in the menu, from is -1 and the loop body never runs, so nothing is
    // removed but the window items are still appended.
    const qsizetype from = actions.indexOf(separator);
    for (qsizetype i = from + 1; from >= 0 && i < actions.size(); ++i) {
        menu->removeAction(actions[i]);
        // deleteLater, because the item being removed may be the one whose triggered handler is
        // still running.
        actions[i]->deleteLater();
    }
    for (TOpReportForm* w : Windows()) {
        QAction* item = menu->addAction(w->WindowName());
        connect(item, &QAction::triggered, this, [this, item] {
            // The window is looked up by name when the item is chosen, after any '&' is taken out
            // of the item's text. A window freed since the menu was built is not found, and
            // nothing happens.
            if (TOpReportForm* form = FindByName(item->text().remove(QLatin1Char('&')))) {
                form->show();
                form->raise();
                form->activateWindow();
            }
        });
    }
}

QStringList TasReportWindows::ViewKeyPrefixes() const
{
    return {m_countKey, m_itemPrefix};
}

void TasReportWindows::ResetViewSettings()
{
    CloseAll();
}

void TasReportWindows::ReadViewSettings(const TasKeyValueReader& keys)
{
    // Closing first means the project's windows replace the open ones instead of adding to them.
    CloseAll();
    TasReportWindowKeys::Read(keys, m_countKey, m_itemPrefix, [this, &keys](const QString& type, const QString& prefix) {
        // An entry with an unregistered type is skipped, because Create returns null for it.
        if (TOpReportForm* form = Create(type))
            form->LoadWindowSettings(keys, prefix);
    });
}

void TasReportWindows::WriteViewSettings(TasKeyValueList& keys) const
{
    // One snapshot serves both the type list and the save callback, so index i names the same
    // window in both.
    const QList<TOpReportForm*> list = Windows();
    QStringList types;
    for (TOpReportForm* w : list)
        types << w->TypeName();
    TasReportWindowKeys::Write(keys, m_countKey, m_itemPrefix, types,
                               [&](int i, const QString& prefix) { list[i]->SaveWindowSettings(keys, prefix); });
}

TasGraphWindows::TasGraphWindows(TasGraphServices services, TOptimizationVectorControlForm* filter,
                                 QWidget* mainWindow, TasMessageDialog* dialog)
    : TasReportWindows(QStringLiteral("GraphsCount"), QStringLiteral("Graphs_"), mainWindow)
    , m_services(std::move(services))
    , m_filter(filter)
    , m_dialog(dialog)
{
    // Each factory captures this; the window gets the main window as its parent argument.
    Register(TOpReportGraph2DForm::Type, TOpReportGraph2DForm::Prefix, [this](const QString& name) -> TOpReportForm* {
        return new TOpReportGraph2DForm(name, m_services, m_dialog, MainWindow());
    });
    Register(TOpReportGraph3DForm::Type, TOpReportGraph3DForm::Prefix, [this](const QString& name) -> TOpReportForm* {
        auto* form = new TOpReportGraph3DForm(name, m_services, m_dialog, MainWindow());
        // Each 3D window is tied to the shared filter control under its own window name.
        form->Frame()->SetFilterControl(m_filter, name);
        return form;
    });
}

TasGraphWindows::~TasGraphWindows()
{
    // The windows use the services held here.
    AttachToProject(nullptr);
    CloseAll();
}

TasQueryWindows::TasQueryWindows(TasResultViews& views, QWidget* mainWindow, TasMessageDialog* dialog)
    : TasReportWindows(QStringLiteral("QueriesCount"), QStringLiteral("Queries_"), mainWindow)
    , m_views(views)
    , m_dialog(dialog)
{
    Register(TOpReportQueryEasyForm::Type, TOpReportQueryEasyForm::Prefix, [this](const QString& name) -> TOpReportForm* {
        return new TOpReportQueryEasyForm(name, m_views, m_dialog, MainWindow());
    });
    Register(TOpReportQueryAdvanceForm::Type, TOpReportQueryAdvanceForm::Prefix,
             [this](const QString& name) -> TOpReportForm* {
                 return new TOpReportQueryAdvanceForm(name, m_views, m_dialog, MainWindow());
             });
}

TasQueryWindows::~TasQueryWindows()
{
    AttachToProject(nullptr);
    CloseAll();
}
