#pragma once

#include <QHash>
#include <QString>

#include <memory>

// Where secrets (the screenshot tool's FTP passwords) are kept: the
// desktop's secret store, never a file of the program. Every call returns
// whether it worked and, when not, a message for the user that says why
// (without the secret). Main thread.
class TasSecretStore {
public:
    virtual ~TasSecretStore() = default;
    // Stores secret under key; false with *message when no store takes it.
    virtual bool Store(const QString& key, const QString& secret, QString* message = nullptr) = 0;
    // The secret under key; false when there is none or no store answers.
    virtual bool Read(const QString& key, QString* secret, QString* message = nullptr) = 0;
    virtual bool Remove(const QString& key, QString* message = nullptr) = 0;

    // The desktop secret store through QtKeychain (Secret Service, KWallet,
    // the platform's keychain), under the service name "Paramora". Its
    // plain-text fallback is off: where no store runs, storing is refused.
    // Each call waits for the store at most timeoutMs.
    static std::unique_ptr<TasSecretStore> Desktop(int timeoutMs = 10000);
    // The message of a store that is refused because none runs.
    static QString NoStoreMessage(const QString& reason);
};

// A store in memory, for tests and for a session without a desktop store
// when the caller chooses so; it forgets everything when destroyed.
class TasMemorySecretStore final : public TasSecretStore {
public:
    bool Store(const QString& key, const QString& secret, QString* message = nullptr) override;
    bool Read(const QString& key, QString* secret, QString* message = nullptr) override;
    bool Remove(const QString& key, QString* message = nullptr) override;
    // Refuses every call as a desktop without a store would.
    void SetAvailable(bool available) { m_available = available; }

private:
    bool m_available = true;
    QHash<QString, QString> m_secrets;
};
