/*
 * Provides the password store in two forms: one over QtKeychain and one that keeps secrets in a
 * map. Each desktop operation makes a keychain job for one key under a fixed service name. It
 * hands the job to run, which blocks in a local event loop until the job finishes or the timeout
 * passes. The finished flag and error are then mapped to success or to a message from
 * NoStoreMessage. The memory store returns the same messages when its availability flag is off.
 */
#include "tools/secretstore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace {

const QString Service = QStringLiteral("Paramora");

// Runs a job (which deletes itself when it finishes) and waits for it at
// most timeoutMs. A job that has not finished by then is left to finish on
// its own; its result is not waited for.
struct Outcome {
    bool Finished = false;
    QKeychain::Error Error = QKeychain::NoError;
    QString ErrorText;
    QString Secret;
};

Outcome run(QKeychain::Job* job, int timeoutMs)
{
    // Shared so the lambda's copy and the value returned refer to one record.
    auto outcome = std::make_shared<Outcome>();
    // The job deletes itself once finished, so run never deletes it, even one still running at the
    // timeout.
    job->setAutoDelete(true);
    // With the fallback on, QtKeychain may store the secret in plain settings when no keychain
    // exists. With it off, that case fails instead.
    job->setInsecureFallback(false);
    QEventLoop loop;
    // The connection's context is loop, so after run returns and loop is destroyed, a late finish
    // no longer reaches the lambda.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop](QKeychain::Job* done) {
        outcome->Finished = true;
        outcome->Error = done->error();
        outcome->ErrorText = done->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome->Secret = read->textData();
        loop.quit();
    });
    // The timer is armed before start and also uses loop as its context, so it cannot fire after
    // run returns.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job may emit finished inside start. Entering exec then would wait out the whole timeout,
    // so the flag is checked first.
    if (!outcome->Finished)
        loop.exec();
    return *outcome;
}

class DesktopSecretStore final : public TasSecretStore {
public:
    explicit DesktopSecretStore(int timeoutMs)
        : m_timeoutMs(timeoutMs)
    {
    }

    bool Store(const QString& key, const QString& secret, QString* message) override
    {
        auto* job = new QKeychain::WritePasswordJob(Service);
        job->setKey(key);
        job->setTextData(secret);
        const Outcome o = run(job, m_timeoutMs);
        // A timeout counts as failure even if the job later succeeds.
        if (o.Finished && o.Error == QKeychain::NoError)
            return true;
        if (message)
            *message = NoStoreMessage(reasonOf(o));
        return false;
    }

    bool Read(const QString& key, QString* secret, QString* message) override
    {
        auto* job = new QKeychain::ReadPasswordJob(Service);
        job->setKey(key);
        const Outcome o = run(job, m_timeoutMs);
        // secret must not be null. It is written only on success.
        if (o.Finished && o.Error == QKeychain::NoError) {
            *secret = o.Secret;
            return true;
        }
        if (message)
            *message = o.Finished && o.Error == QKeychain::EntryNotFound
                ? QStringLiteral("No FTP password is stored for this target.")
                : NoStoreMessage(reasonOf(o));
        return false;
    }

    bool Remove(const QString& key, QString* message) override
    {
        auto* job = new QKeychain::DeletePasswordJob(Service);
        job->setKey(key);
        const Outcome o = run(job, m_timeoutMs);
        // Deleting a key that is not stored counts as done.
        if (o.Finished && (o.Error == QKeychain::NoError || o.Error == QKeychain::EntryNotFound))
            return true;
        if (message)
            *message = NoStoreMessage(reasonOf(o));
        return false;
    }

private:
    static QString reasonOf(const Outcome& o)
    {
        if (!o.Finished)
            return QStringLiteral("the secret store did not answer in time");
        // An error that comes with no text is reported as no store running.
        return o.ErrorText.isEmpty() ? QStringLiteral("no secret store is running") : o.ErrorText;
    }

    int m_timeoutMs;
};

} // namespace

std::unique_ptr<TasSecretStore> TasSecretStore::Desktop(int timeoutMs)
{
    return std::make_unique<DesktopSecretStore>(timeoutMs);
}

QString TasSecretStore::NoStoreMessage(const QString& reason)
{
    // Failures of both stores pass their short reason here to fill %1.
    return QStringLiteral("The FTP password was not stored: no desktop secret store (Secret Service or KWallet) "
                          "is available (%1). Paramora never writes the password to a file; enter it again "
                          "when a secret store runs.")
        .arg(reason);
}

bool TasMemorySecretStore::Store(const QString& key, const QString& secret, QString* message)
{
    if (!m_available) {
        if (message)
            *message = NoStoreMessage(QStringLiteral("no secret store is running"));
        return false;
    }
    // insert replaces any secret already kept under the same key.
    m_secrets.insert(key, secret);
    return true;
}

bool TasMemorySecretStore::Read(const QString& key, QString* secret, QString* message)
{
    // A missing key is told apart from an unavailable store, as in the desktop Read.
    if (!m_available || !m_secrets.contains(key)) {
        if (message)
            *message = m_available ? QStringLiteral("No FTP password is stored for this target.")
                                   : NoStoreMessage(QStringLiteral("no secret store is running"));
        return false;
    }
    *secret = m_secrets.value(key);
    return true;
}

bool TasMemorySecretStore::Remove(const QString& key, QString* message)
{
    if (!m_available) {
        if (message)
            *message = NoStoreMessage(QStringLiteral("no secret store is running"));
        return false;
    }
    // Removing a key that is not there succeeds, as in the desktop Remove.
    m_secrets.remove(key);
    return true;
}
