/*
 * Drives a button with a pop-up menu of strategy files. The menu holds file actions, then a fixed
 * separator, then the Edit action. Rebuild refills the part above the separator each time the menu
 * is about to show. Choosing a file stores its name, shows it on the button and emits
 * StrategyChosen; Edit emits EditRequested.
 */
#include "gui/results/strategymenu.h"

#include "results/sqltextfile.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDir>
#include <QMenu>

namespace {

// Button and menu texts show "&" as a mnemonic mark unless it is doubled.
QString shown(const QString& name)
{
    QString text = name;
    // For example, "R&D" is shown as "R&&D" so the "&" appears instead of underlining D. m_name
    // keeps the name as given.
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

TasStrategyMenu::TasStrategyMenu(QAbstractButton* button, std::function<QString()> folder, QObject* parent)
    : QObject(parent)
    , m_button(button)
    , m_folder(std::move(folder))
    , m_menu(new QMenu(button))
{
    m_menu->setObjectName(QStringLiteral("PM_SmartSearch_Strategy"));
    // The separator is added first, so file actions inserted before it stay above it and Edit
    // stays below.
    m_separator = m_menu->addSeparator();
    m_separator->setObjectName(QStringLiteral("PI_Separator"));
    QAction* edit = m_menu->addAction(QStringLiteral("Edit ..."));
    edit->setObjectName(QStringLiteral("PI_Strategy_Edit"));
    connect(edit, &QAction::triggered, this, &TasStrategyMenu::EditRequested);
    connect(m_menu, &QMenu::aboutToShow, this, &TasStrategyMenu::Rebuild);
    SetStrategyName(QLatin1String(DefaultStrategy));
    // The menu opens where the user clicked.
    connect(m_button, &QAbstractButton::clicked, this, [this] { m_menu->popup(QCursor::pos()); });
}

void TasStrategyMenu::SetStrategyName(const QString& name)
{
    m_name = name;
    m_button->setText(shown(name));
}

void TasStrategyMenu::Rebuild()
{
    // actions() returns a copy of the list, so actions can be removed while looping over it. The
    // loop stops at the separator, which keeps it and Edit.
    for (QAction* action : m_menu->actions()) {
        if (action == m_separator)
            break;
        m_menu->removeAction(action);
        action->deleteLater();
    }
    const QString folder = m_folder ? m_folder() : QString();
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    // Files appear in the order StrategyFiles returns them.
    const QStringList files = TasSqlTextFile::StrategyFiles(folder);
    for (const QString& file : files) {
        auto* item = new QAction(shown(file), m_menu);
        item->setData(file);
        // The lambda captures the raw file name, not the escaped menu text.
        connect(item, &QAction::triggered, this, [this, file] {
            SetStrategyName(file);
            emit StrategyChosen(file);
        });
        // Each file is inserted just above the separator, after the one before it, so the list
        // keeps its order.
        m_menu->insertAction(m_separator, item);
    }
}
