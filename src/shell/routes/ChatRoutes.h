#pragma once
// The one-to-one and group chats and the full-screen voice recorder.

#include "shell/navigation/Route.h"
#include "storage/RosterElementEntity.h"

#include <QString>
#include <functional>

namespace Routes {

struct ChatArgs {
    RosterElementEntityPtr ree;  // the friend
    QString seletedFp = {};      // a message to locate (the chat-record search), else empty
};
struct GroupChatArgs {
    QString gid;
    QString gname;
    QString seletedFp = {};  // a message to locate (the chat-record search), else empty
};
// The full-screen voice recorder: the limit in seconds (none when not above 0) and what the
// presenting chat does with a sent or cancelled recording (unset: the recorder just closes).
struct VoiceRecordArgs {
    double maxDuration = 60;
    std::function<void(const QString& path)> didFinishWithAudioAtPath;
    std::function<void()> didCancel;
};

struct Chat { static constexpr char name[] = "TalkViewController"; using Args = ChatArgs; };
struct GroupChat { static constexpr char name[] = "GroupTalkController"; using Args = GroupChatArgs; };
struct VoiceRecord { static constexpr char name[] = "VoiceRecorderViewController"; using Args = VoiceRecordArgs; };

}  // namespace Routes
