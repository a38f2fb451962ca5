/*
 * Carries out a screenshot's delivery in a fixed order. MakePlan fixes the file name, caption and
 * running number before the picture exists. Deliver then records the last-used target and capture
 * type, writes the target back when needed, saves the local file and uploads it. Each step reports
 * failure through fail(), which adds to Result.Errors and may show a dialog, and the next step
 * still runs. The uploader is a replaceable function whose default runs the FTP upload on a
 * separate thread.
 */
#include "tools/screenshotdelivery.h"

#include "project/wholefilewriter.h"
#include "tools/ftpupload.h"
#include "tools/screenshotrules.h"
#include "ui/messagedialog.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <memory>

namespace {

// The upload runs on a thread of its own while the main thread goes on
// handling its messages (the run tick, repaints) in a local event loop; the
// upload's own time-outs bound the wait.
bool uploadOffTheMainThread(const TasFtpUpload::Request& request, const QByteArray& bytes, QString* error)
{
    struct Outcome {
        bool Ok = false;
        QString Error;
    };
    // Shared so that the worker's lambda and this function both own the outcome; the request and
    // bytes are copied into the lambda.
    auto outcome = std::make_shared<Outcome>();
    std::unique_ptr<QThread> thread(QThread::create(
        [outcome, request, bytes] { outcome->Ok = TasFtpUpload::Upload(request, bytes, &outcome->Error); }));
    QEventLoop loop;
    // finished is emitted on the worker thread and queued to this thread's loop, so it ends the
    // loop even when the upload finishes before exec() starts.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // Makes sure the thread has fully stopped before unique_ptr deletes it and before the outcome
    // is read.
    thread->wait();
    if (!outcome->Ok && error)
        *error = outcome->Error;
    return outcome->Ok;
}

} // namespace

TasScreenshotDelivery::TasScreenshotDelivery(Directories directories, TasMessageDialog* messages)
    : m_directories(std::move(directories))
    , m_messages(messages)
    , m_uploader([](const QString& url, const TasScreenshotTarget& t, const QByteArray& bytes, QString* error) {
        // Only the URL and login come from the target; the time-outs keep the Request defaults of
        // 15 and 120 seconds.
        TasFtpUpload::Request request;
        request.Url = url;
        request.User = t.FtpUser;
        request.Password = t.FtpPassword;
        request.Passive = t.FtpPassive;
        return uploadOffTheMainThread(request, bytes, error);
    })
{
}

TasScreenshotDelivery::Plan TasScreenshotDelivery::MakePlan(const QString& targetPath,
    const TasScreenshotTarget& target, int captureType, const QString& windowCaption, const QDateTime& now,
    bool writeBackTarget)
{
    Plan plan;
    plan.TargetPath = targetPath;
    plan.Target = target;
    plan.CaptureType = captureType;
    plan.FileName = ScreenshotRules::FileName(target, windowCaption, now, &plan.NextNumber);
    plan.CaptionLines = ScreenshotRules::CaptionLines(target, now, plan.FileName);
    // A target whose suffix is a running number is always written back, whatever the caller asked.
    plan.WriteBackTarget = writeBackTarget || target.FileSuffixType == TasScreenshotTarget::SuffixNumber;
    return plan;
}

void TasScreenshotDelivery::fail(const QString& message, const QString& reason, Result& result)
{
    // For example, "FTP error encountered: the FTP server name is not valid". The error is
    // recorded even when no dialog is shown, and the dialog shows the message without the reason.
    result.Errors << (reason.isEmpty() ? message : message + QStringLiteral(": ") + reason);
    if (m_showError && m_messages)
        m_messages->ShowMessageDialog(message, MessageType::Error, MessageButton::OKOnly, MessageButton::OK);
}

TasScreenshotDelivery::Result TasScreenshotDelivery::Deliver(const Plan& plan, const QByteArray& encoded)
{
    Result result;
    // 1. What this capture used.
    TasScreenshotLastUsed used;
    used.Target = QFileInfo(plan.TargetPath).fileName();
    used.CaptureType = plan.CaptureType;
    QString usedError;
    // A failure here is recorded but does not stop the later steps.
    if (!used.Save(m_directories.Config, &usedError))
        fail(usedError, QString(), result);

    // 7. The running number persists in the target's file (never the password).
    if (plan.WriteBackTarget && !plan.TargetPath.isEmpty()) {
        TasScreenshotTarget stored = plan.Target;
        // -1 means no number was used, so the stored next number stays as the target had it.
        if (plan.NextNumber >= 0)
            stored.AutoNumberNext = plan.NextNumber;
        // Unsaved, the number would be handed out again.
        QString error;
        if (!stored.Save(plan.TargetPath, &error))
            fail(error, QString(), result);
    }

    if (plan.Target.LocalFileEnabled)
        saveLocal(plan, encoded, result);
    if (plan.Target.FtpEnabled)
        upload(plan, encoded, result);
    return result;
}

bool TasScreenshotDelivery::saveLocal(const Plan& plan, const QByteArray& encoded, Result& result)
{
    // The folder is the user's choice; the file name is sanitised, so the
    // file stays in it.
    const QString folder = plan.Target.LocalPath;
    // A blank folder fails; a missing one is created, with its parents, first.
    if (folder.trimmed().isEmpty() || (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))) {
        fail(QStringLiteral("Error encountered creating local directory"), folder, result);
        return false;
    }
    const QString path = QDir(folder).filePath(plan.FileName);
    // The overwrite question is only asked when dialogs are shown; otherwise an existing file is
    // replaced. Answering No returns without adding an error.
    if (QFileInfo::exists(path) && m_showError && m_messages) {
        const int answer = m_messages->ShowMessageDialog(QStringLiteral("Local screenshot file exists. Overwrite?"),
            MessageType::Confirmation, MessageButton::YesNo, MessageButton::No);
        if (answer != MessageResult::Yes)
            return false;
    }
    TasWholeFileWriter writer(path);
    if (!writer.Open() || !writer.Write(encoded) || !writer.Commit()) {
        fail(QStringLiteral("Local screenshot file write error"), writer.ErrorString(), result);
        return false;
    }
    result.LocalFile = path;
    return true;
}

bool TasScreenshotDelivery::upload(const Plan& plan, const QByteArray& encoded, Result& result)
{
    const QString url = ScreenshotRules::FtpUrl(plan.Target.FtpServer, plan.Target.FtpPath, plan.FileName);
    if (url.isEmpty()) {
        fail(QStringLiteral("FTP error encountered"), QStringLiteral("the FTP server name is not valid"), result);
        return false;
    }
    // The picture waits in the temp folder while it is uploaded.
    QDir().mkpath(m_directories.Temp);
    const QString temporary = QDir(m_directories.Temp).filePath(plan.FileName);
    // The upload falls back to the encoded bytes whenever the temporary copy cannot be written or
    // read back.
    QByteArray bytes = encoded;
    TasWholeFileWriter writer(temporary);
    if (writer.Open() && writer.Write(encoded) && writer.Commit()) {
        QFile file(temporary);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    QString error;
    const bool uploaded = m_uploader(url, plan.Target, bytes, &error);
    // Removed whether or not the upload succeeded.
    QFile::remove(temporary);
    if (!uploaded) {
        fail(QStringLiteral("FTP error encountered"), error, result);
        return false;
    }
    result.Uploaded = true;
    return true;
}
