/*
 * Builds the topic chooser and the help viewer once, at construction, and sends each help request
 * through them. ShowHelpFor gets the topics for a window from TopicsFor and passes them to
 * ShowTopics. ShowTopics checks that the folder holds the index's map file, lets the user pick
 * when more than one topic fits, and hands the choice to ShowTopic, which points the browser at
 * that page. Index builds m_index on first use and every later call shares it. Both windows are
 * held by unique_ptr without a Qt parent, so they live exactly as long as the tool.
 */
#include "gui/tools/helptool.h"

#include "gui/common/dialogplacement.h"
#include "tools/helptopics.h"
#include "ui/messagedialog.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TasHelpTool::TasHelpTool(QWidget* mainWindow, QString helpFolder, TasMessageDialog& messages,
                         std::function<QString()> currentTab, QObject* parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
    , m_folder(std::move(helpFolder))
    , m_messages(messages)
    , m_currentTab(std::move(currentTab))
{
    // No parent widget, so the chooser is a free window kept on top that PlaceDialog can put
    // beside whichever window asked.
    m_chooser = std::make_unique<QDialog>(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    m_chooser->setObjectName(QStringLiteral("HelpForm"));
    m_chooser->setWindowTitle(QStringLiteral("Help"));
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("LB_Topics"));
    auto* hint = new QLabel(QStringLiteral("Press F1 when you need\nthis window the next time"));
    hint->setObjectName(QStringLiteral("Label_Hint"));
    auto* go = new QPushButton(QStringLiteral("Go"));
    go->setObjectName(QStringLiteral("Button_Go"));
    // Enter accepts the selected topic; Cancel below is kept from taking the default when it has
    // focus.
    go->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("Button_Cancel"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(go);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(m_chooser.get());
    layout->addWidget(m_list, 1);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    m_chooser->resize(300, 220);
    // Go and a double-click both accept; ShowTopics reads the current item only after exec returns
    // Accepted.
    connect(go, &QPushButton::clicked, m_chooser.get(), &QDialog::accept);
    connect(cancel, &QPushButton::clicked, m_chooser.get(), &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, m_chooser.get(), &QDialog::accept);

    // The viewer is a separate, non-modal top-level window; ShowTopic only shows and raises it.
    m_viewer = std::make_unique<QWidget>(nullptr, Qt::Window);
    m_viewer->setObjectName(QStringLiteral("HelpViewerForm"));
    m_viewer->setWindowTitle(QStringLiteral("Paramora Help"));
    m_browser = new QTextBrowser;
    m_browser->setObjectName(QStringLiteral("Browser_Help"));
    m_browser->setOpenLinks(true);
    auto* home = new QPushButton(QStringLiteral("Contents"));
    home->setObjectName(QStringLiteral("Button_Contents"));
    auto* back = new QPushButton(QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("Button_Back"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(home);
    bar->addWidget(back);
    bar->addStretch(1);
    auto* viewerLayout = new QVBoxLayout(m_viewer.get());
    viewerLayout->addLayout(bar);
    viewerLayout->addWidget(m_browser, 1);
    m_viewer->resize(760, 600);
    // The bool result is dropped, so a base topic missing from the index leaves the viewer as it
    // is, with no message.
    connect(home, &QPushButton::clicked, this, [this] { ShowTopic(TasHelpIndex::BaseTopic); });
    // Back walks the browser's own history, which each setSource and each followed link extends.
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
}

TasHelpTool::~TasHelpTool() = default;

QString TasHelpTool::DefaultFolder(const QString& baseDirectory)
{
    // Beside the program (a build tree), else where the package installs it
    // for a program in <prefix>/bin: <prefix>/share/paramora/help.
    const QDir base(baseDirectory);
    // cleanPath folds the ".." away, so the returned path has no parent step in it.
    const QString beside = base.filePath(QStringLiteral("Help/Paramora"));
    const QString installed = QDir::cleanPath(base.filePath(QStringLiteral("../share/paramora/help")));
    // The path beside the program wins whenever it exists, and also when neither exists.
    if (!QFileInfo(beside).isDir() && QFileInfo(installed).isDir())
        return installed;
    return beside;
}

const TasHelpIndex& TasHelpTool::Index()
{
    if (!m_index.IsBuilt())
        m_index.Build(m_folder);
    return m_index;
}

QVector<int> TasHelpTool::TopicsFor(const QWidget* window) const
{
    // An unset currentTab function counts as an empty tab name.
    if (window && window == m_mainWindow)
        return HelpTopics::ForMainWindowTab(m_currentTab ? m_currentTab() : QString());
    // Any other window, a null one included, gets exactly one topic, chosen by its object name.
    return {HelpTopics::ForWindow(window ? window->objectName() : QString())};
}

void TasHelpTool::ShowHelpFor(QWidget* window)
{
    // A null window falls back to the main window, both for the topics and for where the chooser
    // is placed.
    ShowTopics(TopicsFor(window ? window : m_mainWindow), window ? window : m_mainWindow);
}

void TasHelpTool::ShowTopics(const QVector<int>& topics, QWidget* asking)
{
    // Checked on every call and before Index(), so a folder without the map file is never built
    // into the index.
    if (!QFileInfo::exists(QDir(m_folder).filePath(TasHelpIndex::MapFileName()))) {
        m_messages.ShowMessageDialog(QStringLiteral("Help file is missing."), MessageType::Error, MessageButton::OK);
        return;
    }
    const TasHelpIndex& index = Index();
    // An empty list shows nothing and no message.
    if (topics.isEmpty())
        return;
    int chosen = topics.first();
    if (topics.size() > 1) {
        m_list->clear();
        for (int topic : topics) {
            // Topics the index lacks still get a row with NoTitle; choosing one ends in the "not
            // found" message below.
            auto* item = new QListWidgetItem(index.Contains(topic) ? index.TopicOf(topic).Title : TasHelpIndex::NoTitle());
            // The topic number is kept in UserRole so the choice is read back by number, not by
            // title text.
            item->setData(Qt::UserRole, topic);
            m_list->addItem(item);
        }
        // The first row is preselected so Go works without a click.
        m_list->setCurrentRow(0);
        m_chooser->move(PlaceDialog(asking, m_chooser.get()));
        // Cancel, closing the window or no current item all return silently.
        if (m_chooser->exec() != QDialog::Accepted || !m_list->currentItem())
            return;
        chosen = m_list->currentItem()->data(Qt::UserRole).toInt();
    }
    if (!ShowTopic(chosen))
        m_messages.ShowMessageDialog(QStringLiteral("Help topic is not found."), MessageType::Error, MessageButton::OK);
}

bool TasHelpTool::ShowTopic(int topic)
{
    const TasHelpIndex& index = Index();
    if (!index.Contains(topic))
        return false;
    // Relative links and images in the pages resolve against the index's folder.
    m_browser->setSearchPaths({index.Folder()});
    m_browser->setSource(QUrl::fromLocalFile(index.PagePath(topic)));
    m_viewer->show();
    m_viewer->raise();
    return true;
}
