#pragma once
// Where the chat screens' taps lead: the picture browser, the video player, the document
// preview and the big-file viewer of the media tools, the red-packet screens of the wallet, and
// the user screens. The screens reach them only through this interface; the default opener goes
// through ViewControllerFactory from the screen's navigation stack, tests install a recording one.

#include "shell/media/ImageBrowseModel.h"
#include "shell/wallet/RedEnvelopeDelegate.h"
#include "storage/ChatMessage.h"
#include "storage/RosterElementEntity.h"

#include <QString>
#include <functional>
#include <memory>

class BaseViewController;

namespace chat {

struct BigFileRequest {
    QString fileName;
    QString fileDir;
    QString fileMd5;
    qint64 fileLength = 0;
    QString fileUrl;
    bool canDownload = true;
};

class ChatMediaOpener {
public:
    virtual ~ChatMediaOpener() = default;

    // The pictures of the conversation, opened at `index` (zooming from the tapped bubble).
    virtual void showPictures(const ImageBrowseItems& items, int index) = 0;
    // A video: `playAddress` is an http(s) address to stream or a file name of the video folder.
    virtual void playVideo(const QString& playAddress, const QString& originalAddress) = 0;
    // A received file that is on the device.
    virtual void previewDocument(const QString& localPath, const QString& fileName) = 0;
    // A file that is not: the viewer that downloads it.
    virtual void openBigFile(const BigFileRequest& request) = 0;
    // A delivered red packet was tapped (the red-packet opening installs what follows; the
    // default only logs).
    virtual void openRedPacket(const ChatMessagePtr& message) = 0;
    // The wallet's send-red-packet screen.
    virtual void sendRedPacket(const RedEnvelopeRequest& request) = 0;
    // A user's information screen (without its "send message" button when !canOpenChat), and
    // the signed-in user's own screen.
    virtual void showFriendInfo(const RosterElementEntityPtr& user, bool canOpenChat) = 0;
    virtual void showOwnProfile() = 0;

    using Maker = std::function<std::unique_ptr<ChatMediaOpener>(BaseViewController* screen)>;
    // The opener of a screen: the installed maker's, else the default.
    static std::unique_ptr<ChatMediaOpener> create(BaseViewController* screen);
    static void installMaker(Maker maker);

    // The hook of the red-packet opening (the chat screens' opener): null leaves the default's
    // log line.
    using RedPacketOpen = std::function<void(BaseViewController* screen, const ChatMessagePtr& message)>;
    static void installRedPacketOpen(RedPacketOpen open);
};

}  // namespace chat
