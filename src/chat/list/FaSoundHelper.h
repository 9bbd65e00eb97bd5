#pragma once
// The voice files of the chat: the voice folder ("<documents>/mirelux_pro/voice"), the download of
// a received voice into it, the decode of a voice file into a playable WAV, and the check and
// upload of a recording before it is sent, which is the engine's own voice-upload step
// (::FaSoundHelper of storage, the one ConversationManager runs), so that both check alike.
//
// Names that come from peers or the server are reduced to safe base names before they touch the
// disk, and only http and https addresses (by scheme) are fetched.

#include "storage/FaSoundHelper.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class Account;
class FileManager;
class UIWindow;

namespace chat {

// What the voice files of one signed-in user reach outside the chat.
class VoiceAccount {
public:
    using Progress = std::function<void(qint64 completed, qint64 total)>;
    using Complete = std::function<void(bool success, const QString& savedPath)>;
    virtual ~VoiceAccount() = default;
    // The signed-in user's id (known offline too); empty when there is none.
    virtual QString currentLoginUserId() const = 0;
    // Downloads the address into the folder under the server's (safe) name; completes on the
    // main thread with the saved path.
    virtual void downloadCommonFile(const QString& url, const QString& dir, Progress pg, Complete complete) = 0;
    virtual void showToastWarn(const QString& text) = 0;
    // The account's files (uploads); null once signed out.
    virtual std::shared_ptr<FileManager> fileManager() const = 0;
};

// The voice account of the engine's account: downloads through its FileDownloadHelper, toasts on
// the window (the key window when null). Holds the account weakly.
std::shared_ptr<VoiceAccount> voiceAccountOf(const std::shared_ptr<Account>& account, UIWindow* window = nullptr);

class FaSoundHelper {
public:
    using UsedFor = ::FaSoundHelper::UsedFor;

    explicit FaSoundHelper(std::shared_ptr<VoiceAccount> account);

    static QString getSendVoiceSavedDir();
    // The folder with "/" appended; nothing when there is no folder.
    static std::optional<QString> getSendVoiceSavedDirHasSlash();
    // The voice folder joined with the safe base name of the name's last path component.
    static QString getSendVoiceSavedPath(const QString& name);
    static bool isExistsSendVoiceSavedPath(const QString& name);

    // The last path component of an address or a path as a safe base name ("..", "/", "\",
    // NUL and empty names give the MD5 of the text).
    static QString safeBaseName(const QString& addressOrPath);
    // Whether the text is an http or https address (by its scheme).
    static bool isFetchable(const QString& address);
    // Where a voice message's media is played from: an http(s) address unchanged, anything else
    // the voice folder joined with its safe base name.
    static QString audioFileNameForMedia(const QString& media);

    // The legacy download address, relative to the download server; nothing without a user.
    std::optional<QString> getVoiceDownloadURL(const QString& fileName, bool dump) const;

    // The engine's check and upload of a recording (see ::FaSoundHelper::processVoiceUpload).
    void processVoiceUpload(const std::optional<QString>& fileName, UsedFor usedFor,
                            const std::function<void()>& processing, const std::function<void()>& processFaild,
                            const std::function<void(const QVariant&)>& processOk);
    void uploadMsgVoiceFile(const QString& fileName, const QString& localUid, UsedFor usedFor,
                            const std::function<void(const std::optional<QString>&)>& completeFail,
                            const std::function<void(const QVariantMap&)>& completeSucess);

    // Downloads a voice address into the voice folder. Anything but an http or https address
    // fails at once (before this returns) without a request.
    void downloadVoice(const QString& url, VoiceAccount::Progress pg, VoiceAccount::Complete complete);

    // Decodes the voice file into a WAV written atomically at cachePath. False, with nothing
    // written, when the file cannot be read or the decode yields no WAV.
    static bool decodeVoiceFileToCache(const QString& voicePath, const QString& cachePath);

    std::shared_ptr<VoiceAccount> account() const { return account_; }

private:
    std::shared_ptr<VoiceAccount> account_;
};

}  // namespace chat
