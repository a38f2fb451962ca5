#pragma once

#include "tools/screenshottarget.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class TasMessageDialog;

// The screenshot tool's delivery without widgets ("Deliver"
// steps 1, 4, 7, 9 and 10): the picture's name and caption are planned
// first (Plan), the window draws and encodes the picture, then Deliver
// writes what the last capture used, keeps the running number, saves the
// local file and uploads it by FTP. The clipboard and the sound are the
// window's.
//
// Every step fails on its own. With showError off no message is shown.
// The FTP password reaches the uploader only: it is never written to a
// file, a message or the result.
class TasScreenshotDelivery final {
public:
    struct Directories {
        QString Config; // screenshot_update.ini
        QString Temp; // the picture before its upload
    };

    // What one capture delivers, decided before the picture is drawn.
    struct Plan {
        QString TargetPath; // the target's file
        TasScreenshotTarget Target; // with its password, running number as used
        int CaptureType = 1; // the type used (never 0)
        QString FileName; // sanitised, with its extension
        QStringList CaptionLines; // drawn under the picture
        qint64 NextNumber = -1; // the running number to store; -1: none used
        bool WriteBackTarget = false; // write the target back after the capture
    };

    struct Result {
        QString LocalFile; // the file written, or empty
        bool Uploaded = false;
        QStringList Errors; // each failed step's message and reason
    };

    // Uploads one file; false with *error. Replaceable for tests; by
    // default TasFtpUpload on a thread of its own, while the caller's
    // thread handles its events in a local loop (the run goes on).
    using Uploader = std::function<bool(
        const QString& url, const TasScreenshotTarget& target, const QByteArray& bytes, QString* error)>;

    TasScreenshotDelivery(Directories directories, TasMessageDialog* messages);

    void SetUploader(Uploader uploader) { m_uploader = std::move(uploader); }
    void SetShowError(bool show) { m_showError = show; }

    static Plan MakePlan(const QString& targetPath, const TasScreenshotTarget& target, int captureType,
        const QString& windowCaption, const QDateTime& now, bool writeBackTarget = false);

    // Delivers the encoded picture by the plan.
    Result Deliver(const Plan& plan, const QByteArray& encoded);

private:
    bool saveLocal(const Plan& plan, const QByteArray& encoded, Result& result);
    bool upload(const Plan& plan, const QByteArray& encoded, Result& result);
    void fail(const QString& message, const QString& reason, Result& result);

    Directories m_directories;
    TasMessageDialog* m_messages;
    bool m_showError = true;
    Uploader m_uploader;
};
