/*
 * Sends the taps of a chat screen to the screens that answer them. create() gives a screen its
 * opener: what the installed maker returns, or else a FactoryOpener that passes each request to
 * ViewControllerFactory with the screen's current navigation controller. A tapped red packet goes
 * to a separate process-wide hook instead. Both the maker and the hook live in function statics,
 * so installing one replaces the previous one for the whole process.
 */
#include "chat/talk/ChatMediaOpener.h"

#include "foundation/Log.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/WalletRoutes.h"

#include <QPointer>

namespace chat {

namespace {

ChatMediaOpener::Maker& installedMaker() {
    static ChatMediaOpener::Maker maker;
    return maker;
}
ChatMediaOpener::RedPacketOpen& redOpen() {
    static ChatMediaOpener::RedPacketOpen open;
    return open;
}

// Everything through the screen factory, from the screen's own stack.
class FactoryOpener : public ChatMediaOpener {
public:
    explicit FactoryOpener(BaseViewController* screen) : screen_(screen) {}

    void showPictures(const ImageBrowseItems& items, int index) override {
        ViewControllerFactory::goPagedImageBrowser(nav(), items, index, nullptr);
    }
    void playVideo(const QString& playAddress, const QString& originalAddress) override {
        ViewControllerFactory::goMediaPlayerController(nav(), playAddress, originalAddress);
    }
    void previewDocument(const QString& localPath, const QString& fileName) override {
        ViewControllerFactory::goDocumentPreviewController(nav(), localPath, fileName);
    }
    void openBigFile(const BigFileRequest& r) override {
        ViewControllerFactory::goBigFileViewerController(nav(), r.fileName, r.fileDir, r.fileMd5, r.fileLength,
                                                         r.fileUrl, r.canDownload);
    }
    void openRedPacket(const ChatMessagePtr& message) override {
        // The hook needs a live screen; with no hook installed or the screen gone, the tap ends in
        // the log line below, which accepts a null message.
        if (redOpen() && screen_) return redOpen()(screen_, message);
        IMLOG(QStringLiteral("red packet tapped: %1").arg(message ? message->fp : QString()));
    }
    void sendRedPacket(const RedEnvelopeRequest& request) override {
        ViewControllerFactory::open<Routes::SendRed>(nav(), request);
    }
    void showFriendInfo(const RosterElementEntityPtr& user, bool canOpenChat) override {
        ViewControllerFactory::goFriendInfoViewController(nav(), user, canOpenChat);
    }
    void showOwnProfile() override { ViewControllerFactory::goUserViewController(nav()); }

private:
    // Looked up at each call rather than stored, so a screen that changes its stack is followed; a
    // destroyed screen gives null.
    NavigationController* nav() const { return screen_ ? screen_->navigationController() : nullptr; }

    // Weak, because the opener does not own the screen and may be asked after it is gone.
    QPointer<BaseViewController> screen_;
};

}  // namespace

std::unique_ptr<ChatMediaOpener> ChatMediaOpener::create(BaseViewController* screen) {
    // Asked when an opener is made, so a maker installed later does not change openers that
    // already exist.
    if (installedMaker()) return installedMaker()(screen);
    return std::make_unique<FactoryOpener>(screen);
}

void ChatMediaOpener::installMaker(Maker maker) { installedMaker() = std::move(maker); }
void ChatMediaOpener::installRedPacketOpen(RedPacketOpen open) { redOpen() = std::move(open); }

}  // namespace chat
