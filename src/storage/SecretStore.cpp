/*
 * Stores secrets by key in memory, in a JSON file or in the system keychain, and joins two stores
 * into one with a fallback. The shared store is created on first use and tries the keychain first
 * when a session bus is announced. A keychain job that fails or times out marks that store
 * unavailable, and from then on calls go to the file. The file store keeps no cache: each call
 * reads the whole file again under its lock.
 */
#include "storage/SecretStore.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

// ---- process-wide store ----------------------------------------------------------------------

namespace {
QMutex g_sharedMutex;
std::shared_ptr<SecretStore> g_shared;
}  // namespace

std::shared_ptr<SecretStore> SecretStore::shared() {
    QMutexLocker lock(&g_sharedMutex);
    // Creation happens under the lock, so two threads asking first get the same store. After
    // setShared with a null pointer, the next call creates the default again.
    if (!g_shared) g_shared = createDefault();
    return g_shared;
}

void SecretStore::setShared(std::shared_ptr<SecretStore> store) {
    QMutexLocker lock(&g_sharedMutex);
    g_shared = std::move(store);
}

std::shared_ptr<SecretStore> SecretStore::createDefault() {
    std::shared_ptr<SecretStore> primary;
    // Without a session bus primary stays null, which FallbackSecretStore treats as a primary that
    // is not available.
    if (KeychainSecretStore::sessionBusPresent()) primary = std::make_shared<KeychainSecretStore>();
    return std::make_shared<FallbackSecretStore>(primary, std::make_shared<FileSecretStore>());
}

// ---- memory ----------------------------------------------------------------------------------

std::optional<QString> MemorySecretStore::get(const QString& key) {
    QMutexLocker lock(&mutex_);
    auto it = values_.constFind(key);
    // An absent key gives nullopt, which keeps it distinct from a stored empty text.
    if (it == values_.constEnd()) return std::nullopt;
    return *it;
}

bool MemorySecretStore::set(const QString& key, const QString& value) {
    QMutexLocker lock(&mutex_);
    values_.insert(key, value);
    return true;
}

bool MemorySecretStore::remove(const QString& key) {
    QMutexLocker lock(&mutex_);
    values_.remove(key);
    return true;
}

// ---- file ------------------------------------------------------------------------------------

FileSecretStore::FileSecretStore(QString path) : path_(std::move(path)) {}

QString FileSecretStore::defaultPath() { return QDir(AppPaths::dataDir()).filePath(QStringLiteral("secrets.json")); }

QString FileSecretStore::path() const { return path_.isEmpty() ? defaultPath() : path_; }

// A missing file counts as an empty store and gives true. False means the file exists but could
// not be read or parsed, and out is then empty.
bool FileSecretStore::readAll(QHash<QString, QString>& out) const {
    out.clear();
    QFile f(path());
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) {
        IMLOG(QStringLiteral("secret file cannot be read: %1").arg(f.errorString()));
        return false;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        IMLOG(QStringLiteral("secret file is malformed and is ignored: %1").arg(path()));
        return false;
    }
    const QJsonObject o = doc.object();
    // Entries that are not texts are skipped, so the next writeAll drops them from the file.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (it.value().isString()) out.insert(it.key(), it.value().toString());
    return true;
}

bool FileSecretStore::writeAll(const QHash<QString, QString>& values) const {
    const QString p = path();
    QDir().mkpath(QFileInfo(p).absolutePath());
    QJsonObject o;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) o.insert(it.key(), it.value());
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure on
    // the way leaves the previous secrets in place. Errors of write also surface in commit.
    QSaveFile f(p);
    if (!f.open(QIODevice::WriteOnly)) {
        IMLOG(QStringLiteral("secret file cannot be written: %1").arg(f.errorString()));
        return false;
    }
    // Owner only, before the first byte is written.
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        IMLOG(QStringLiteral("secret file permissions cannot be set: %1").arg(p));
        f.cancelWriting();
        return false;
    }
    f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    if (!f.commit()) {
        IMLOG(QStringLiteral("secret file cannot be written: %1").arg(f.errorString()));
        return false;
    }
    return true;
}

std::optional<QString> FileSecretStore::get(const QString& key) {
    QMutexLocker lock(&mutex_);
    QHash<QString, QString> values;
    readAll(values);
    auto it = values.constFind(key);
    if (it == values.constEnd()) return std::nullopt;
    return *it;
}

bool FileSecretStore::set(const QString& key, const QString& value) {
    // The lock spans reading and writing; otherwise two threads setting different keys could each
    // write back a map without the other's value.
    QMutexLocker lock(&mutex_);
    QHash<QString, QString> values;
    readAll(values);  // a malformed file is replaced
    values.insert(key, value);
    return writeAll(values);
}

bool FileSecretStore::remove(const QString& key) {
    QMutexLocker lock(&mutex_);
    QHash<QString, QString> values;
    // An unreadable or malformed file is replaced by an empty object, while an absent key below
    // counts as removed without a write.
    if (!readAll(values)) return writeAll({});
    if (!values.contains(key)) return true;
    values.remove(key);
    return writeAll(values);
}

// ---- keychain --------------------------------------------------------------------------------

namespace {

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Starts the job and waits for it in a local event loop, at most timeoutMs.
JobOutcome runJob(QKeychain::Job* job, int timeoutMs) {
    JobOutcome out;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // The job deletes itself after finishing, so callers must not use the pointer once runJob has
    // returned.
    job->setAutoDelete(true);
    // With the insecure fallback off, a missing keychain gives an error instead of a plain-text
    // copy kept by the library.
    job->setInsecureFallback(false);
    // The loop is the context: after a time-out the job finishes later without touching `out`.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
        out.finished = true;
        out.error = j->error();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j)) out.text = read->textData();
        loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->start();
    timer.start(timeoutMs);
    // A quit before exec has no effect, so a job that finished during start must skip the loop or
    // it would wait for the full time-out. User input is held back meanwhile, but other events
    // still run and may call into the stores again.
    if (!out.finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return out;
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service, int timeoutMs)
    : service_(std::move(service)), timeoutMs_(timeoutMs) {}

// Tests only that a bus address is set; whether a keychain service answers shows with the first
// job.
bool KeychainSecretStore::sessionBusPresent() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

bool KeychainSecretStore::available() const {
    QMutexLocker lock(&mutex_);
    return available_;
}

std::optional<QString> KeychainSecretStore::get(const QString& key) {
    // The mutex guards only the flag and is released before the job runs, since events handled
    // during the wait may reach this store again.
    if (!available()) return std::nullopt;
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    const JobOutcome r = runJob(job, timeoutMs_);
    if (r.finished && r.error == QKeychain::NoError) return r.text;
    // A missing entry is a normal answer and leaves the keychain in use; other errors and a
    // time-out switch it off below.
    if (r.finished && r.error == QKeychain::EntryNotFound) return std::nullopt;
    QMutexLocker lock(&mutex_);
    available_ = false;
    return std::nullopt;
}

bool KeychainSecretStore::set(const QString& key, const QString& value) {
    if (!available()) return false;
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome r = runJob(job, timeoutMs_);
    if (r.finished && r.error == QKeychain::NoError) return true;
    QMutexLocker lock(&mutex_);
    available_ = false;
    return false;
}

bool KeychainSecretStore::remove(const QString& key) {
    if (!available()) return false;
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    const JobOutcome r = runJob(job, timeoutMs_);
    // Deleting an entry that does not exist counts as success.
    if (r.finished && (r.error == QKeychain::NoError || r.error == QKeychain::EntryNotFound)) return true;
    QMutexLocker lock(&mutex_);
    available_ = false;
    return false;
}

// ---- primary with fallback -------------------------------------------------------------------

FallbackSecretStore::FallbackSecretStore(std::shared_ptr<SecretStore> primary, std::shared_ptr<SecretStore> fallback)
    : primary_(std::move(primary)), fallback_(std::move(fallback)) {}

bool FallbackSecretStore::primaryUp() {
    if (primary_ && primary_->available()) return true;
    QMutexLocker lock(&mutex_);
    // The switch is logged once per object, however many calls find the primary away.
    if (!loggedSwitch_) {
        loggedSwitch_ = true;
        IMLOG(QStringLiteral("no keychain service answers; secrets are kept in the owner-only file"));
    }
    return false;
}

bool FallbackSecretStore::usingPrimary() const { return primary_ && primary_->available(); }

std::optional<QString> FallbackSecretStore::get(const QString& key) {
    if (primaryUp()) {
        if (std::optional<QString> v = primary_->get(key)) return v;
    }
    // Not in the keychain: it may have been written while the keychain was away.
    return fallback_->get(key);
}

bool FallbackSecretStore::set(const QString& key, const QString& value) {
    if (primaryUp()) {
        if (primary_->set(key, value)) {
            // The file copy goes only after the keychain has accepted the value. Left there, an
            // older value could come back from get once the keychain stops answering.
            fallback_->remove(key);
            return true;
        }
        primaryUp();  // logs the switch
    }
    return fallback_->set(key, value);
}

bool FallbackSecretStore::remove(const QString& key) {
    // Both stores are cleared, because get would otherwise find the copy left in the other one.
    bool ok = fallback_->remove(key);
    // The primary's call stands before ok so that it runs even when the fallback failed; the
    // result is true only if both succeeded.
    if (primaryUp()) ok = primary_->remove(key) && ok;
    return ok;
}
