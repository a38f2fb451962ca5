#pragma once

#include <QByteArray>
#include <QString>

// One FTP upload through libcurl (the screenshot tool's FTP target, Part
// 6.2): log in with the user and password, binary transfer, passive or
// active mode, change into the path, store the file, log out. Blocking,
// bounded by a connect and a total time-out. The password goes to libcurl
// only; no message of this class holds it. Any thread, one upload per call.
class TasFtpUpload final {
public:
    struct Request {
        QString Url; // ftp://host[:port]/path/name (ScreenshotRules::FtpUrl)
        QString User;
        QString Password;
        bool Passive = false;
        int ConnectTimeoutSeconds = 15;
        int TotalTimeoutSeconds = 120;
    };

    // Uploads bytes; false with *error (libcurl's reason, without the
    // password) when any step fails.
    static bool Upload(const Request& request, const QByteArray& bytes, QString* error = nullptr);
};
