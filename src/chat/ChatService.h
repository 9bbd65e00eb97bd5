#pragma once
// What the chat screens are built over, for one conversation: its messages (the dialog source), the
// sends and the friend's or group's calls, the voice downloads and the red-packet card. The chat
// subsystem provides it over the signed-in account (ChatScreens.cpp); the route's creator hands it
// to the screen, which never sees the account. Over no account (a screen test that gives its own
// fakes) every part answers as signed out.

#include <memory>

class Account;
class Dialog;
class DialogViewModel;
class OpenHongCardView;

namespace chat {

class ChatDialogSource;
class GroupTalkServices;
class TalkServices;
class VoiceAccount;

class ChatService {
public:
    virtual ~ChatService() = default;

    // The conversation's messages, over the engine's dialog model of `dialog`.
    virtual std::shared_ptr<ChatDialogSource> dialogSource(const std::shared_ptr<Dialog>& dialog) = 0;
    // The sends and the friend's calls of the conversation whose model is `model` (null with a fake source).
    virtual std::shared_ptr<TalkServices> talk(const std::shared_ptr<DialogViewModel>& model) = 0;
    // The group's calls of a group conversation.
    virtual std::shared_ptr<GroupTalkServices> groupTalk(const std::shared_ptr<DialogViewModel>& model) = 0;
    // The voice files' downloads and uploads of the signed-in user.
    virtual std::shared_ptr<VoiceAccount> voices() = 0;
    // A new red-packet opening card (null when none is installed).
    virtual OpenHongCardView* makeRedPacketCard() = 0;

    static std::shared_ptr<ChatService> overAccount(const std::shared_ptr<Account>& account);
};

}  // namespace chat
