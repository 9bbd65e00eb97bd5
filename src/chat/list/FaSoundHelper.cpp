/*
 * Names, fetches, decodes and sends the chat's voice files. What depends on the signed-in user
 * goes through a VoiceAccount, while the check and upload of a recording are handed to the global
 * class of the same name, so the leading "::" decides which of the two is meant. Paths in the
 * voice folder are built from safeBaseName(), so looking up the same text again leads to the same
 * file.
 */
#include "chat/list/FaSoundHelper.h"

#include "chat/voice/AmrConversion.h"
#include "chat/voice/AudioDevices.h"
#include "engine/Account.h"
#include "foundation/Log.h"
#include "server/FileDownloadHelper.h"
#include "server/SharedContext.h"
#include "storage/FileManager.h"
#include "storage/FileMeta.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace chat {
namespace {

// Each call that needs the account locks the weak pointer afresh. Once the account is gone the
// callers still get an answer: the remembered id, a failed download or a null file manager.
class EngineVoiceAccount final : public VoiceAccount {
public:
    EngineVoiceAccount(const std::shared_ptr<Account>& account, UIWindow* window)
        : account_(account), window_(window), uid_(account ? account->currentLoginUserId() : QString()) {}

    QString currentLoginUserId() const override {
        const auto a = account_.lock();
        // A live account's answer wins even when it is empty; the id remembered at construction
        // serves only after the account is destroyed.
        return a ? a->currentLoginUserId() : uid_;
    }
    void downloadCommonFile(const QString& url, const QString& dir, Progress pg, Complete complete) override {
        const auto a = account_.lock();
        if (!a || !a->sharedContext()) {
            // The failure is posted to the event loop, so the callback does not run before this
            // method has returned.
            QTimer::singleShot(0, [complete] {
                if (complete) complete(false, QString());
            });
            return;
        }
        FileDownloadHelper helper(a->currentLoginUserId(), TransferContext::fromSharedContext(*a->sharedContext()));
        helper.downloadCommonFile(url, dir, pg, complete);
    }
    void showToastWarn(const QString& text) override {
        // The QPointer turns null when the window is destroyed, so a late toast moves to the key
        // window.
        UIWindow* w = window_ ? window_.data() : UIWindow::keyWindow();
        if (w && w->toast()) w->toast()->showToastWarn(text);
    }
    std::shared_ptr<FileManager> fileManager() const override {
        const auto a = account_.lock();
        return a ? a->fileManager() : nullptr;
    }

private:
    std::weak_ptr<Account> account_;
    QPointer<UIWindow> window_;
    QString uid_;
};

}  // namespace

std::shared_ptr<VoiceAccount> voiceAccountOf(const std::shared_ptr<Account>& account, UIWindow* window) {
    return std::make_shared<EngineVoiceAccount>(account, window);
}

FaSoundHelper::FaSoundHelper(std::shared_ptr<VoiceAccount> account) : account_(std::move(account)) {}

// Without the leading "::" this would call itself without end.
QString FaSoundHelper::getSendVoiceSavedDir() { return ::FaSoundHelper::getSendVoiceSavedDir(); }

std::optional<QString> FaSoundHelper::getSendVoiceSavedDirHasSlash() {
    const QString dir = getSendVoiceSavedDir();
    // An empty folder would otherwise become "/", the root of the file system.
    if (dir.isEmpty()) return std::nullopt;
    return dir + QLatin1Char('/');
}

QString FaSoundHelper::safeBaseName(const QString& addressOrPath) {
    QString last = addressOrPath;
    const QUrl url(addressOrPath);
    // Only the last path segment is kept, without the query: a path ending in "a/b%20c.amr?x=1"
    // gives "b c.amr". Decoding comes first so that safeFileName() judges the name in its decoded
    // form.
    if (isFetchable(addressOrPath)) last = url.fileName(QUrl::FullyDecoded);
    // The hash covers the whole text rather than the last segment, so two addresses whose names
    // are both unusable still get different fallback names.
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(addressOrPath.toUtf8(), QCryptographicHash::Md5).toHex());
    return FileMeta::safeFileName(last, md5);
}

bool FaSoundHelper::isFetchable(const QString& address) {
    // Strict mode rejects malformed text that the default mode would try to repair. The host test
    // below also refuses an address that has a scheme and a path only.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

QString FaSoundHelper::audioFileNameForMedia(const QString& media) {
    if (isFetchable(media)) return media;
    return getSendVoiceSavedPath(media);
}

QString FaSoundHelper::getSendVoiceSavedPath(const QString& name) {
    return getSendVoiceSavedDir() + QLatin1Char('/') + safeBaseName(name);
}

bool FaSoundHelper::isExistsSendVoiceSavedPath(const QString& name) {
    return QFileInfo(getSendVoiceSavedPath(name)).isFile();
}

std::optional<QString> FaSoundHelper::getVoiceDownloadURL(const QString& fileName, bool dump) const {
    const QString uid = account_ ? account_->currentLoginUserId() : QString();
    if (uid.isEmpty()) return std::nullopt;
    // Encoding keeps a "&" in a name from starting a new parameter. The values go into one arg()
    // call because it replaces all markers in a single pass: the id "a/b" becomes "a%2Fb", and a
    // chained arg() would take its "%2" for a marker.
    return QStringLiteral("%1?action=voice_d&user_uid=%2&file_name=%3&need_dump=%4")
        .arg(QStringLiteral("BinaryDownloader"), QString::fromLatin1(QUrl::toPercentEncoding(uid)),
             QString::fromLatin1(QUrl::toPercentEncoding(fileName)), dump ? QStringLiteral("1") : QStringLiteral("0"));
}

// The engine helper is built for each call, so it gets the file manager the account has at that
// moment, or null without an account.
void FaSoundHelper::processVoiceUpload(const std::optional<QString>& fileName, UsedFor usedFor,
                                       const std::function<void()>& processing,
                                       const std::function<void()>& processFaild,
                                       const std::function<void(const QVariant&)>& processOk) {
    ::FaSoundHelper engine(account_ ? account_->fileManager() : nullptr);
    engine.processVoiceUpload(fileName, usedFor, processing, processFaild, processOk);
}

void FaSoundHelper::uploadMsgVoiceFile(const QString& fileName, const QString& localUid, UsedFor usedFor,
                                       const std::function<void(const std::optional<QString>&)>& completeFail,
                                       const std::function<void(const QVariantMap&)>& completeSucess) {
    ::FaSoundHelper engine(account_ ? account_->fileManager() : nullptr);
    engine.uploadMsgVoiceFile(fileName, localUid, usedFor, completeFail, completeSucess);
}

void FaSoundHelper::downloadVoice(const QString& url, VoiceAccount::Progress pg, VoiceAccount::Complete complete) {
    // A refusal here completes inside this call, but a lost engine account completes on a later
    // turn of the event loop, so the callback must cope with both.
    if (!isFetchable(url) || !account_) {
        IMLOG(QStringLiteral("[语音] 不是 http(s) 地址，不下载：%1").arg(Log::content(url)));
        if (complete) complete(false, QString());
        return;
    }
    account_->downloadCommonFile(url, getSendVoiceSavedDir(), std::move(pg), std::move(complete));
}

bool FaSoundHelper::decodeVoiceFileToCache(const QString& voicePath, const QString& cachePath) {
    if (voicePath.isEmpty() || cachePath.isEmpty()) return false;
    QFile in(voicePath);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray wav = amr::decodeAmrToWav(in.readAll());
    // The decoder hands back the input itself when not even one frame reads: that is no WAV.
    if (wav.isEmpty() || audio::readWav(wav).rate <= 0) {
        IMLOG(QStringLiteral("[语音] 解码没有得到 WAV：%1").arg(Log::content(voicePath)));
        return false;
    }
    QSaveFile out(cachePath);
    // The data goes to a temporary file until commit(). Leaving early, as on a short write,
    // discards it and keeps a file already at cachePath as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(wav) != wav.size()) return false;
    return out.commit();
}

}  // namespace chat
