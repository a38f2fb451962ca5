/*
 * Uploads a byte array to an FTP URL through libcurl's easy interface. A read callback feeds the
 * bytes from an offset kept in a Source, and the server's replies are discarded. The call returns
 * success as a bool, plus optional error text taken from libcurl's reason with the password
 * masked.
 */
#include "tools/ftpupload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

struct Source {
    const QByteArray* bytes;
    qsizetype offset = 0;
};

// libcurl calls this until it returns 0. Each call copies at most size * count bytes from the
// current offset and moves the offset on: 10000 bytes with 4096 bytes of room give 4096, 4096,
// 1808, then 0, which ends the upload.
size_t readChunk(char* buffer, size_t size, size_t count, void* user)
{
    auto* source = static_cast<Source*>(user);
    const qsizetype room = qsizetype(size * count);
    const qsizetype left = source->bytes->size() - source->offset;
    const qsizetype n = std::min(room, left);
    if (n > 0) {
        std::memcpy(buffer, source->bytes->constData() + source->offset, size_t(n));
        source->offset += n;
    }
    return size_t(n);
}

// Swallows the server's replies (a directory listing is never asked for).
size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

void globalInit()
{
    static std::once_flag once;
    // curl_global_init() is not thread-safe, so call_once runs it once for every upload in the
    // process.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

bool TasFtpUpload::Upload(const Request& request, const QByteArray& bytes, QString* error)
{
    globalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        if (error)
            *error = QStringLiteral("The FTP client could not be started");
        return false;
    }
    const QByteArray url = request.Url.toUtf8();
    const QByteArray user = request.User.toUtf8();
    QByteArray password = request.Password.toUtf8();
    Source source { &bytes };
    char reason[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L); // binary (TYPE I)
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(bytes.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    // Directories missing from the path are not created, so the target directory must already
    // exist.
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, CURLFTP_CREATE_DIR_NONE);
    // One CWD to the full directory path, then the file is stored by its name.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, CURLFTPMETHOD_SINGLECWD);
    if (request.Passive) {
        // Passive mode sends no PORT address and tries EPSV first.
        curl_easy_setopt(curl, CURLOPT_FTPPORT, nullptr);
        curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-"); // active: the default interface
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(request.ConnectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(request.TotalTimeoutSeconds));
    // Keeps libcurl from using signals for its time-outs, since an upload may run off the main
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reason);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // Overwrites this UTF-8 copy of the password once libcurl is done with the handle.
    password.fill('\0');
    if (code == CURLE_OK)
        return true;
    if (error) {
        QString text = QString::fromUtf8(reason).trimmed();
        // When libcurl wrote no reason, the generic text for the result code is used.
        if (text.isEmpty())
            text = QString::fromUtf8(curl_easy_strerror(code));
        // libcurl's reasons never quote the password; make sure of it.
        if (!request.Password.isEmpty())
            text.replace(request.Password, QStringLiteral("***"));
        *error = text;
    }
    return false;
}
