// Publishing against the local server as demo1: a text-only post and a post of three pictures (one
// a GIF) rearranged by dragging, opened from the timeline; both come back at the top of the
// timeline, pictures in the new grid order, and in demo2's timeline; the server refuses malformed
// posts sent raw.
#include "chat/stickers/ChatStickerCatalog.h"
#include "engine/EngineFixture.h"
#include "foundation/UserDefaults.h"
#include "moments/MomentsScreens.h"
#include "moments/publish/PublishViewController1.h"
#include "moments/timeline/CircleFriendsViewController.h"
#include "shell/app/AvatarSource.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/services/ContactsService.h"
#include "shell/services/ProfileService.h"
#include "support/DevUser.h"
#include "support/ScreenStack.h"
#include "support/TestGif.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace moments;

namespace publish_live_test {

// The real screens run over real services here, in a window that exists only in the test. The
// window is declared before the stack, so it outlives the stack that points to it.
class PublishLive : public enginetest::EngineTest {
protected:
    // The seeded posts matter to openTimeline, which waits for a list that is not empty.
    QStringList serverArgs() const override { return {QStringLiteral("--seed-demo-moments"), QStringLiteral("3")}; }

    // The order counts: the upload address is set and the user signed in before the services are
    // built over the account, and the services are registered before the timeline is created and
    // pushed. The function returns with the first page loaded.
    CircleFriendsViewController* openTimeline() {
        context->ip->BASE_URL_UPLOAD = server->httpBase();
        signIn();
        moments::install();
        shell::installPictureSource();
        stack.window = &window;
        stack.services.set<MomentsService>(MomentsService::overAccount(account));
        stack.services.set<MomentPublishService>(MomentPublishService::overAccount(account));
        stack.services.set<StickerCatalog>(std::make_shared<chat::ChatStickerCatalog>());
        stack.services.set<ProfileService>(ProfileService::overAccount(account));
        stack.services.set<ContactsService>(ContactsService::overAccount(account));
        stack.show(new PlaceholderViewController(QStringLiteral("Root")));
        auto* timeline = new CircleFriendsViewController();
        stack.nav->pushViewController(timeline, false);
        // An ASSERT cannot be used in a function that returns a value, so a timeout is recorded
        // here and the test goes on with the timeline as it is.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !timeline->refreshing() && timeline->rows()->count() > 0; }, 20000));
        return timeline;
    }
    // Null while another screen is on top, which lets a test wait for the publish screen to
    // appear.
    PublishViewController1* publishScreen() { return qobject_cast<PublishViewController1*>(stack.nav->topViewController()); }
    // Publishes and waits until the timeline is back and has reloaded.
    bool publishAndReturn(PublishViewController1* s, CircleFriendsViewController* timeline) {
        s->doSave();
        // Both conditions are needed: the timeline can be on top again while its reload is still
        // running, and its rows would then be the old ones. If publishing fails the wait runs out
        // after 30 seconds and gives false, and the callers print the toasts to show why.
        return testsupport::waitUntil([&] { return stack.nav->topViewController() == timeline && !timeline->refreshing(); }, 30000);
    }
    static QByteArray fetch(const QString& address) {
        QNetworkAccessManager manager;
        // The reply is declared after the manager and so is destroyed before it. The wait below
        // keeps the event loop running, without which the request would never finish.
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(address))));
        EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 20000));
        return reply->readAll();
    }
    static QImage solid(QColor c, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(c);
        return image;
    }

    std::shared_ptr<MomentsService> service;
    UIWindow window;
    testsupport::ScreenStack stack;
};

TEST_F(PublishLive, TextAndRearrangedPicturesComeBackAtTheTopForBothFriends) {
    auto* timeline = openTimeline();
    // The value is stored outside the screens, so it is put into a known state before the check
    // further down.
    UserDefaults::setValue(QStringLiteral("isPublish"), QStringLiteral("0"));

    // A text-only post from the camera button's long press.
    timeline->camerabuttonLongPress();
    PublishViewController1* s = publishScreen();
    ASSERT_NE(s, nullptr);
    s->textEdited(QStringLiteral("只有文字的一条"), false);
    // A position the user confirmed on the location screen.
    UserDefaults::setValue(QStringLiteral("userAddress"), QStringLiteral("中国,杭州"));
    UserDefaults::setValue(QStringLiteral("issend"), QStringLiteral("1"));
    // Called by hand to stand for the return from the location screen: this is where the publish
    // screen picks up the confirmed address, which the published post must then carry.
    s->viewWillAppear();
    ASSERT_TRUE(publishAndReturn(s, timeline)) << window.toast()->texts().join('|').toStdString();
    ASSERT_GT(timeline->rows()->count(), 0);
    EXPECT_EQ(timeline->rows()->at(0).post->releaseContent, QStringLiteral("只有文字的一条"));
    EXPECT_TRUE(timeline->rows()->at(0).post->resourceList.isEmpty());
    EXPECT_EQ(timeline->rows()->at(0).post->releasePosition, QStringLiteral("中国,杭州"));
    // Cleared so that the second post starts without a confirmed position; its empty position is
    // checked below.
    UserDefaults::setValue(QStringLiteral("issend"), QStringLiteral("0"));
    EXPECT_EQ(UserDefaults::stringValue(QStringLiteral("isPublish")), QStringLiteral("0"));  // read and reset

    // Three album pictures (a wide still, a GIF, a square still) handed over together.
    const QByteArray gif = testsupport::solidGif({Qt::red, Qt::green});
    timeline->processImagePickerComplete(solid(Qt::darkBlue, 1200, 600), MLImagePickerWrapper::kTagAlbum);
    timeline->processGifImagePickerComplete(gif, 4, 4);
    timeline->processImagePickerComplete(solid(Qt::darkGreen, 800, 800), MLImagePickerWrapper::kTagAlbum);
    // The publish screen does not have to be there as soon as the calls return, so it is waited
    // for. It must then hold all three pictures, not just the first.
    ASSERT_TRUE(testsupport::waitUntil([&] { return publishScreen() != nullptr; }));
    s = publishScreen();
    ASSERT_EQ(s->imgtmpArray().size(), 3);
    // No view is loaded to give the grid its width, and the slot positions used for the drag are
    // calculated from it.
    s->setGridWidth(355);
    // The square still dragged to the front: square, wide, GIF.
    const QPointF from = s->layout().slot(2).center();
    // A drag is a move, not a swap: taking picture 2 to slot 0 turns 0 1 2 into 2 0 1. The hold is
    // asserted because without it the drag and the release would have nothing to move.
    ASSERT_TRUE(s->holdGrid(from.x(), from.y()));
    s->dragGrid(s->layout().slot(0).center().x(), s->layout().slot(0).center().y());
    s->releaseGrid();
    s->textEdited(QStringLiteral("三张图"), false);
    ASSERT_TRUE(publishAndReturn(s, timeline)) << window.toast()->texts().join('|').toStdString();

    const PostPtr post = timeline->rows()->at(0).post;
    EXPECT_EQ(post->releaseContent, QStringLiteral("三张图"));
    EXPECT_EQ(post->releasePosition, QString());  // none confirmed on this screen
    ASSERT_EQ(post->resourceList.size(), 3);
    QImage square, wide;
    // The stills are encoded again on the way, so their sizes are compared rather than their
    // bytes. Both come out 1000 wide: 800 x 800 grows to 1000 x 1000, and 1200 x 600 shrinks to
    // 1000 x 500. The sizes also tell the two apart and so prove the order.
    ASSERT_TRUE(square.loadFromData(fetch(post->resourceList[0].resourceUrl)));
    ASSERT_TRUE(wide.loadFromData(fetch(post->resourceList[1].resourceUrl)));
    EXPECT_EQ(square.size(), QSize(1000, 1000));
    EXPECT_EQ(wide.size(), QSize(1000, 500));
    EXPECT_EQ(fetch(post->resourceList[2].resourceUrl), gif);  // the GIF's own data
    EXPECT_EQ(timeline->rows()->at(1).post->releaseContent, QStringLiteral("只有文字的一条"));
    // No prepared file is left behind.
    EXPECT_TRUE(QDir(FileManager::getSendPicSavedDir()).entryList({QStringLiteral("moment-*")}, QDir::Files).isEmpty());

    // demo2 sees both at the top of their friend circle.
    auto demo2User = testsupport::DevUser::signIn(*server, QStringLiteral("demo2"));
    const auto list = demo2User->post(QStringLiteral("moment/release/releaseList"),
                                      {{"userUid", demo2.uid}, {"pageIndex", 1}, {"pageSize", 20}});
    ASSERT_TRUE(list.ok);
    const QVariantList posts = list.data.toList();
    ASSERT_GE(posts.size(), 2);
    EXPECT_EQ(posts[0].toMap().value("releaseContent").toString(), QStringLiteral("三张图"));
    EXPECT_EQ(posts[0].toMap().value("resourceList").toList().size(), 3);
    EXPECT_EQ(posts[1].toMap().value("releaseContent").toString(), QStringLiteral("只有文字的一条"));
}

TEST_F(PublishLive, TheServerRefusesMalformedPostsAndStoresNothing) {
    signIn();
    auto demo1User = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    // A file that really was uploaded is needed for the cases below. With an invented name, the
    // ten pictures or the wrong contentType could be refused for the unknown file instead.
    const QString uploaded = testsupport::uploadChatFile(*server, demo1.uid, QByteArray("jpeg"), QStringLiteral("mine.jpg"))
                                 .value("fileName").toString();
    ASSERT_FALSE(uploaded.isEmpty());
    // Counts one page of up to 50 posts. The comparisons hold only while the user has fewer posts
    // than that.
    auto count = [&] {
        return demo1User->post(QStringLiteral("moment/release/releaseList"), {{"pageIndex", 1}, {"pageSize", 50}}).data.toList().size();
    };
    const int before = count();
    auto record = [](const QString& name) { return QJsonObject{{"resourceUrl", name}}; };
    // One more than the nine pictures the grid allows; the same file is repeated, so only the
    // number is wrong.
    QJsonArray ten;
    for (int i = 0; i < 10; ++i) ten.append(record(uploaded));
    // The resources field is a text that contains JSON, not a nested array, so the array is
    // written out as a string first.
    auto json = [](const QJsonArray& a) { return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)); };
    struct Case {
        const char* what;
        QVariantMap body;
    };
    // The accepted forms are contentType 2 with pictures and 1 for text alone, and the cases break
    // one rule or another of these: syntax, shape, number, origin, type or length. The 151
    // characters are one over the limit.
    const Case refused[] = {
        {"not JSON", {{"contentType", "2"}, {"releaseContent", "x"}, {"resources", "[{\"resourceUrl\":"}}},
        {"not an array", {{"contentType", "2"}, {"releaseContent", "x"}, {"resources", "{\"resourceUrl\":\"a\"}"}}},
        {"a record without resourceUrl", {{"contentType", "2"}, {"resources", "[{\"url\":\"a\"}]"}}},
        {"ten pictures", {{"contentType", "2"}, {"resources", json(ten)}}},
        {"a file never uploaded", {{"contentType", "2"}, {"resources", json({record("someone-else.jpg")})}}},
        {"pictures as contentType 1", {{"contentType", "1"}, {"resources", json({record(uploaded)})}}},
        {"text only as contentType 2", {{"contentType", "2"}, {"releaseContent", "x"}, {"resources", ""}}},
        {"151 characters", {{"contentType", "1"}, {"releaseContent", QString(151, QChar(0x597D))}}},
        {"nothing at all", {{"contentType", "1"}, {"releaseContent", ""}}},
    };
    // EXPECT lets the remaining cases run after a failure, and the case's text names the one that
    // got through.
    for (const Case& c : refused) EXPECT_FALSE(demo1User->post(QStringLiteral("moment/release/addRelease"), c.body).ok) << c.what;
    EXPECT_EQ(count(), before);

    // Another user's id in "userUid" changes nothing: the post is the caller's.
    const auto ok = demo1User->post(QStringLiteral("moment/release/addRelease"),
                                    {{"userUid", demo2.uid}, {"contentType", "2"}, {"releaseContent", QString(150, QChar(0x597D))},
                                     {"resources", json({record(uploaded)})}, {"releasePosition", ""}});
    // This post uses the same uploaded file and exactly 150 characters, so it also shows that
    // neither of them was the cause of the refusals above.
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(ok.data.toMap().value("userUid").toString(), demo1.uid);
    EXPECT_EQ(ok.data.toMap().value("resourceList").toList().size(), 1);
    EXPECT_EQ(count(), before + 1);
}

}  // namespace publish_live_test
