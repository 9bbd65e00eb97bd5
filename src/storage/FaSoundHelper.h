#pragma once
// The voice files of the signed-in user: the folder recordings are kept in, the check of a
// recording before it is sent (not empty, at most 1 MiB) and its upload to the chat-file address.

#include "storage/FileManager.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class FaSoundHelper {
public:
    enum UsedFor { kChatVoice = 0, kPersonalVoice = 1 };
    static constexpr qint64 kVoiceLimit = 1048576;

    explicit FaSoundHelper(std::shared_ptr<FileManager> fm);

    // Sent and received chat voices: "<documents>/mirelux_pro/voice".
    static QString getSendVoiceSavedDir();
    static QString getSendVoiceSavedDirHasSlash();
    // The personal voice introduction: "<documents>/mirelux_pro/pvoice".
    static QString getPersonalVoiceSavedDir();
    // The voice folder joined with the last path component of the name.
    static QString getSendVoiceSavedPath(const QString& name);
    static bool isExistsSendVoiceSavedPath(const QString& name);

    // The legacy download address of a voice file, relative to the download server; nothing
    // without a signed-in user.
    std::optional<QString> getVoiceDownloadURL(const QString& fileName, bool dump) const;

    // Checks the recording named (in the voice folder for kChatVoice, the personal folder for
    // kPersonalVoice) and uploads it. A missing name, an empty or missing file and a file over
    // 1 MiB fail without a request (the last two with a warning toast). Success receives the
    // reply's "data", whose "sourceFile" is the stored name. Callbacks on the main thread.
    void processVoiceUpload(const std::optional<QString>& fileName, UsedFor usedFor,
                            const std::function<void()>& processing, const std::function<void()>& processFaild,
                            const std::function<void(const QVariant&)>& processOk);
    void uploadMsgVoiceFile(const QString& fileName, const QString& localUid, UsedFor usedFor,
                            const FileManager::FailCallback& completeFail,
                            const FileManager::ReplyCallback& completeSucess);

private:
    static QString folderFor(UsedFor usedFor);

    std::shared_ptr<FileManager> fm_;
};
