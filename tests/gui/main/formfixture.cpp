/*
 * Builds each GUI test's main window on a temporary data directory with a config subfolder. The
 * worker threads are created before the window and destroyed after it. Helpers pump the event loop
 * while waiting for a condition or for a modal dialog, and two free functions read a file's bytes
 * or patch text inside it.
 */
#include "tests/gui/main/formfixture.h"

#include "tests/support/screenshots.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QTimer>

void FormFixture::SetUp()
{
    // Stops the test when the temporary directory could not be created, since every path below
    // depends on it.
    ASSERT_TRUE(data.isValid());
    QDir(data.path()).mkpath(QStringLiteral("config"));
    threads = std::make_unique<TasWorkerThreads>();
    CreateForm();
}

void FormFixture::TearDown()
{
    // The window goes first, while the worker threads it was built alongside still exist.
    form.reset();
    threads.reset();
}

void FormFixture::CreateForm()
{
    // Destroys any earlier window before the new one opens the same data directory, so two windows
    // never share it.
    form.reset();
    TasOptimizerSession::Options options;
    // Both the arguments and BaseDirectory name the temporary directory.
    options.Arguments = {QStringLiteral("paramora"), QStringLiteral("-DL"), data.path()};
    options.BaseDirectory = data.path();
    // Pins the value format to US English, so number texts such as "1234.5" in the tests do not
    // depend on the machine's locale.
    options.Format = TasValueFormat(QLocale(QLocale::English, QLocale::UnitedStates));
    options.LocalComputerName = [] { return QStringLiteral("TESTPC"); };
    form = std::make_unique<TOptimizerForm>(options, dialog);
    form->resize(900, 640);
    form->show();
    // Keys travel to the active window only. Without a window manager (a
    // bare X server) activation may not be granted; key tests run offscreen.
    QApplication::setActiveWindow(form.get());
    // The result is ignored on purpose: tests that need keys run offscreen, where activation is
    // granted.
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(form.get(), 1000);
}

void FormFixture::OpenProject(const QString& name)
{
    ASSERT_TRUE(form->OpenProject(DataPath(name)));
}

// Checks test before the clock, so a condition that already holds returns true even with a zero
// timeout. Each failed round processes events for up to 20 ms and then sleeps 5 ms, so the wait
// can run one round past timeoutMs.
bool FormFixture::WaitFor(const std::function<bool()>& test, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!test()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// The poll holds a shared pointer to itself so that each queued run can schedule the next one. The
// first run is posted with a zero delay, so it starts once the caller enters the dialog's own
// event loop. It makes 500 tries 10 ms apart, about 5 s in all.
void FormFixture::whenModal(std::function<bool(QWidget*)> action)
{
    auto polls = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, polls, poll] {
        QWidget* modal = QApplication::activeModalWidget();
        // action returns true only when it handled the widget, which ends the polling. A modal of
        // another type keeps the poll going.
        if (modal && modal->isVisible() && action(modal))
            return;
        if (++*polls < 500) {
            QTimer::singleShot(10, *poll);
            return;
        }
        // When time runs out, only a modal that is a QDialog is rejected, which lets the blocked
        // caller continue.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    };
    QTimer::singleShot(0, *poll);
}

void FormFixture::Screenshot(const QString& name) const
{
    pmtest::saveScreenshot(form.get(), name);
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    // Gives an empty array both for an unreadable file and for an empty one, so callers cannot
    // tell the two apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ReplaceInFile(const QString& path, const QByteArray& from, const QByteArray& to)
{
    QByteArray text = ReadFileBytes(path);
    // When the text is missing, the file is left untouched and nothing is written.
    if (!text.contains(from))
        return false;
    // Replaces every occurrence, not only the first one.
    text.replace(from, to);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}
