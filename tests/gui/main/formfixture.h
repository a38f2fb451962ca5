#pragma once

#include "gui/main/optimizerform.h"
#include "threads/workerthreads.h"
#include "ui/scriptedmessagedialog.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A file's bytes; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Replaces from by to in a file; false when from is not there or the file
// cannot be written.
bool ReplaceInFile(const QString& path, const QByteArray& from, const QByteArray& to);

// A main window on a fresh data directory with scripted answers to its
// questions, shown offscreen, with the worker threads running.
class FormFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the window (again) on the same data directory.
    void CreateForm();

    template <typename T>
    T* Find(const QString& name) const
    {
        T* child = form->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << "no control " << name.toStdString();
        return child;
    }
    QAction* Action(const QString& name) const { return Find<QAction>(name); }

    QString DataPath(const QString& name) const { return data.filePath(name); }
    // Opens (or creates) a project in the data directory.
    void OpenProject(const QString& name);

    // Processes events until test holds, at most timeoutMs.
    static bool WaitFor(const std::function<bool()>& test, int timeoutMs = 5000);
    // Runs action on the next modal dialog of type T once it shows, while
    // the caller blocks in it (bounded to 5 s; the dialog is then rejected).
    template <typename T>
    static void WhenModal(std::function<void(T*)> action)
    {
        whenModal([action](QWidget* widget) {
            if (auto* dialog = qobject_cast<T*>(widget)) {
                action(dialog);
                return true;
            }
            return false;
        });
    }

    // Saves a picture of the window (or one tab of it) under the build tree.
    void Screenshot(const QString& name) const;

    QTemporaryDir data;
    TasScriptedMessageDialog dialog;
    std::unique_ptr<TasWorkerThreads> threads;
    std::unique_ptr<TOptimizerForm> form;

private:
    static void whenModal(std::function<bool(QWidget*)> action);
};
