#pragma once
// Where the client keeps text secrets (the access token, the device identifier) across starts.
//
// The desktop keychain (a Secret Service on D-Bus, through QtKeychain) when one answers;
// otherwise a file readable by the owner only (mode 0600) in the data folder. The choice is made
// on first use: no D-Bus session, or a keychain job that fails for any reason other than a
// missing entry, switches to the file for the rest of the process. Secrets are never logged.

#include <QHash>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret under the key; nullopt when there is none or it cannot be read.
    virtual std::optional<QString> get(const QString& key) = 0;
    // Stores the secret; false when it could not be stored.
    virtual bool set(const QString& key, const QString& value) = 0;
    // Removes the secret; true also when there was none.
    virtual bool remove(const QString& key) = 0;
    // False once the store has found that its service cannot be reached.
    virtual bool available() const { return true; }

    // Entry names.
    static inline const QString accessTokenKey = QStringLiteral("accessToken");

    // The process-wide store: the one installed, else the keychain with the file fallback.
    static std::shared_ptr<SecretStore> shared();
    // Installs the process-wide store (tests install a MemorySecretStore); nullptr restores the
    // default.
    static void setShared(std::shared_ptr<SecretStore> store);
    // A new store of the default kind: keychain when a D-Bus session is there, with the file as
    // fallback.
    static std::shared_ptr<SecretStore> createDefault();
};

// Secrets in memory only: the fake for tests.
class MemorySecretStore : public SecretStore {
public:
    std::optional<QString> get(const QString& key) override;
    bool set(const QString& key, const QString& value) override;
    bool remove(const QString& key) override;

private:
    QMutex mutex_;
    QHash<QString, QString> values_;
};

// A JSON object file, mode 0600, replaced atomically on every change. Without a path it uses
// "secrets.json" in the current data folder.
class FileSecretStore : public SecretStore {
public:
    explicit FileSecretStore(QString path = QString());
    std::optional<QString> get(const QString& key) override;
    bool set(const QString& key, const QString& value) override;
    bool remove(const QString& key) override;

    QString path() const;
    static QString defaultPath();

private:
    bool readAll(QHash<QString, QString>& out) const;
    bool writeAll(const QHash<QString, QString>& values) const;

    QString path_;
    mutable QMutex mutex_;
};

// The Secret Service through QtKeychain. Jobs are asynchronous: each call waits for its job in a
// local event loop, at most timeoutMs; a timeout or a service error marks the store unavailable.
// Use it from the main thread: QtKeychain runs its job queue on the thread that first used it.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("imclient"), int timeoutMs = 3000);
    std::optional<QString> get(const QString& key) override;
    bool set(const QString& key, const QString& value) override;
    bool remove(const QString& key) override;
    bool available() const override;

    // True when a D-Bus session bus address is set (a Secret Service can only answer there).
    static bool sessionBusPresent();

private:
    QString service_;
    int timeoutMs_;
    mutable QMutex mutex_;
    bool available_ = true;
};

// The primary store while it is available, else the fallback. A secret missing from the primary
// is looked up in the fallback (written there while the primary was away) and moved over on the
// next write.
class FallbackSecretStore : public SecretStore {
public:
    FallbackSecretStore(std::shared_ptr<SecretStore> primary, std::shared_ptr<SecretStore> fallback);
    std::optional<QString> get(const QString& key) override;
    bool set(const QString& key, const QString& value) override;
    bool remove(const QString& key) override;

    // True while the primary store is in use.
    bool usingPrimary() const;

private:
    bool primaryUp();

    std::shared_ptr<SecretStore> primary_;
    std::shared_ptr<SecretStore> fallback_;
    mutable QMutex mutex_;
    bool loggedSwitch_ = false;
};
