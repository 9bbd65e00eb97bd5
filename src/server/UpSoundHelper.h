#pragma once
// The personal-voice folder and the legacy personal-voice download address of the signed-in user.

#include <QString>
#include <functional>
#include <optional>

class UpSoundHelper {
public:
    // currentUid: the signed-in user's id, empty when nobody is signed in.
    explicit UpSoundHelper(std::function<QString()> currentUid);

    static QString getSendVoiceSavedDir();
    static QString getSendVoiceSavedDirHasSlash();
    // The legacy personal-voice download address for the signed-in user; nothing without one.
    std::optional<QString> getVoiceDownloadURL(const QString& fileName) const;

private:
    std::function<QString()> currentUid_;
};
