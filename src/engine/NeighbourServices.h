#pragma once
// The services of the screens and the application shell that the engine calls. The screens
// install the real ones when they exist; until then the calls do nothing.

#include <QString>
#include <QVariantList>
#include <functional>

struct EngineServices {
    // The chat screens' sound player.
    std::function<void()> playMessageReceivedSound;
    std::function<void()> playMessageSentAlert;
    // Writes the built-in sticker set followed by the given sets to the sticker file.
    std::function<void(const QVariantList& sets)> writeEmojiSets;
    // Cancels the application's local notifications.
    std::function<void()> cancelLocalNotifications;

    static EngineServices& current();
    static void install(EngineServices services);
    static void reset();
};

class ChatSoundPlayer {
public:
    static void playMessageSentAlert();
    static void playMessageReceivedSound();
};

class EmojiWriteData {
public:
    static void writeDataArr(const QVariantList& sets);
};
