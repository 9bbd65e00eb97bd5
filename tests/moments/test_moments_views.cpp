// Every view of the moments screens loads without a QML warning, and the timeline view follows its
// controller: a praise repaints the row's like title without rebuilding the list.
#include "moments/MomentsScreens.h"
#include "moments/album/PhotoAlbumViewController.h"
#include "moments/cover/ChangeBgViewController.h"
#include "moments/detail/UserCircleFriendDetailVC.h"
#include "moments/pager/UserCircleFriendImgDetailVC.h"
#include "moments/simple/FriendCircleViewController.h"
#include "moments/user/UserCircleFriendsController.h"
#include "moments/publish/PublishViewController1.h"
#include "moments/timeline/CircleFriendsViewController.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "support/QmlHarness.h"
#include "support/ScreenStack.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QQuickItem>
#include <gtest/gtest.h>

using namespace moments;

namespace moments_views_test {

// The pictures argument sets the length of resourceList, and praised sets only the isHadPraise
// flag: the one praise by 1001 is in the list either way. The single comment stands beside a
// commentCount of 3, so the post has more comments than it carries. The tags in the content and in
// the commenter's name are there to show up if a view ever treats these texts as markup.
PostPtr post(const QString& id, qint64 uid, int pictures, bool praised) {
    QVariantList resources;
    for (int i = 0; i < pictures; ++i) resources.append(QVariantMap{{"id", i}, {"resourceUrl", QString("http://h.test/%1.jpg").arg(i)}});
    // The release time is one hour (3,600,000 ms) before the moment of the run, so the post's age
    // stays the same whenever the test runs.
    return std::make_shared<PostPresentationEntity>(PostPresentationEntity::initWithPostDictionary(
        {{"id", id},
         {"userUid", uid},
         {"nickname", "Demo Two"},
         {"releaseContent", "河边的晚霞 <b>not bold</b>"},
         {"releaseTime", QDateTime::currentMSecsSinceEpoch() - 3600000},
         {"releasePosition", "杭州市·西湖区"},
         {"resourceList", resources},
         {"isHadPraise", praised},
         {"praiseList", QVariantList{QVariantMap{{"id", 1}, {"userUid", 1001}, {"nickname", "Demo One"}}}},
         {"praiseCount", 1},
         {"commentList", QVariantList{QVariantMap{{"id", 5}, {"userUid", 1002}, {"nickname", "<i>x</i>"}, {"commentContent", "好看"}}}},
         {"commentCount", 3}}));
}

// Both tests start from open(), which needs the installed screens and the stack's window that the
// constructor sets up. The window is declared before the stack, so it is destroyed after it and
// the stack's pointer to it stays valid to the end.
class MomentsViews : public ::testing::Test {
protected:
    MomentsViews() {
        moments::install();
        stack.window = &window;
    }
    // A root screen goes in first so that the timeline is pushed on top of something, as in the
    // app. The page is answered only after the push. Row 0 is then post 7, by user 1002, not
    // praised and with three pictures; row 1 is post 8, by 1001, praised and without pictures. The
    // tests act on row 0.
    CircleFriendsViewController* open() {
        stack.show(new PlaceholderViewController(QStringLiteral("Root")));
        auto* screen = new CircleFriendsViewController();
        stack.nav->pushViewController(screen, false);
        stack.moments->answerPage(QList<PostPtr>{post("7", 1002, 3, false), post("8", 1001, 0, true)});
        return screen;
    }
    UIWindow window;
    testsupport::ScreenStack stack;
};

TEST_F(MomentsViews, EveryViewLoads) {
    testsupport::NoAnimations still;
    auto* screen = open();
    // These screens are created but never pushed, so the navigation stack does not own them and
    // the test has to delete them itself at the end. The publish screen is held by a unique_ptr
    // instead and must stay out of that list.
    auto* cover = new ChangeBgViewController();
    const PostPtr shown = post("9", 1001, 4, true);
    auto* user = new UserCircleFriendsController({nullptr});
    auto* album = new PhotoAlbumViewController();
    auto* detail = new UserCircleFriendDetailVC({shown, nullptr});
    auto* pager = new UserCircleFriendImgDetailVC({{shown}, 0, nullptr});
    auto* simple = new FriendCircleViewController();
    auto* comment = new CommentViewController({"9", "1001", "1002", nullptr});
    auto publish = std::make_unique<PublishViewController1>(Routes::PublishMomentArgs{});
    const auto with = [](QObject* c) { return QVariantMap{{"controller", QVariant::fromValue(c)}}; };
    // A post cell normally gets its values from the list view. Loaded alone, it needs every model
    // role of row 0 passed as a property under the role's name, next to the controller and the
    // index.
    QVariantMap cell = {{"controller", QVariant::fromValue(screen)}, {"index", 0}};
    const auto* model = screen->rows();
    for (const auto& [role, name] : model->roleNames().asKeyValueRange())
        cell.insert(QString::fromUtf8(name), model->data(model->index(0), role));
    // Each key is the folder and base name of a QML file, each value the properties the view is
    // created with. A new view needs an entry here.
    const std::map<QString, QVariantMap> views = {
        {"timeline/CircleFriendsView", with(screen)},
        {"timeline/PostCell", cell},
        {"timeline/CommentInputBar", {{"controller", QVariant::fromValue(screen)}, {"input", QVariant::fromValue(screen->commentInput())}}},
        {"cover/ChangeBgView", with(cover)},
        {"user/UserCircleFriendsView", with(user)},
        {"album/PhotoAlbumView", with(album)},
        {"detail/UserCircleFriendDetailView", with(detail)},
        {"pager/UserCircleFriendImgDetailView", with(pager)},
        {"simple/FriendCircleView", with(simple)},
        {"simple/CommentView", with(comment)},
        {"cover/FriendCircleAlertView", {}},
        {"publish/PublishView", with(publish.get())},
        {"rows/CircleFriendPraiseCell", {{"praises", QVariantList{QVariantMap{{"uid", "1"}, {"avatar", ""}, {"x", 40}, {"y", 6}}}}}},
        {"rows/CricleFriendCommentCell",
         {{"first", true}, {"avatar", ""}, {"name", "Demo"}, {"time", "刚刚"}, {"content", "好看"}}},
    };
    // This walks the source folder, so a QML file added without an entry fails here:
    // src/moments/timeline/PostCell.qml gives the key timeline/PostCell. The opposite case, an
    // entry whose file is gone, fails at the load below.
    QDirIterator files(QStringLiteral(IMCLIENT_SOURCE_DIR "/src/moments"), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString key = QFileInfo(path).dir().dirName() + QLatin1Char('/') + QFileInfo(path).completeBaseName();
        EXPECT_TRUE(views.count(key)) << key.toStdString() << " has no load test";
    }
    for (const auto& [name, properties] : views) {
        SCOPED_TRACE(name.toStdString());
        // A fresh harness for each view keeps one view's warnings from being counted against the
        // next.
        testsupport::QmlHarness h;
        shell::setupEngine(h.engine());
        // The module's resource path has no subfolders, so only the part after the slash is used:
        // timeline/PostCell loads PostCell.qml.
        EXPECT_TRUE(h.load(QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Moments/%1.qml").arg(name.section(QLatin1Char('/'), -1))), properties));
        h.settle();
        EXPECT_EQ(h.warnings(), QStringList());
    }
    // By now the harness of each round is gone, so no view is still bound to a controller when it
    // is deleted.
    for (QObject* c : std::initializer_list<QObject*>{cover, user, album, detail, pager, simple, comment}) delete c;
}

TEST_F(MomentsViews, APraiseRepaintsOneRowAndTextsStayPlain) {
    testsupport::NoAnimations still;
    auto* screen = open();
    testsupport::QmlHarness h;
    shell::setupEngine(h.engine());
    ASSERT_TRUE(h.load(QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Moments/CircleFriendsView.qml")),
                       {{"controller", QVariant::fromValue(screen)}}));
    h.settle();
    // The post's content contains a <b> tag, so the label must be set to plain text explicitly to
    // show it literally.
    QQuickItem* content = h.find("copyLabelText");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(h.find("headerNickname")->property("textFormat").toInt(), int(Qt::PlainText));

    // Counting starts after the view has loaded, so the resets of the first fill are not included.
    int resets = 0;
    QObject::connect(screen->rows(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    screen->tapMore(0);
    h.settle();
    QQuickItem* like = h.find("postLike");
    ASSERT_NE(like, nullptr);
    EXPECT_TRUE(h.find("postMenu")->isVisible());
    screen->clickPraise(0);
    ASSERT_EQ(stack.moments->log->ops().last(), QStringLiteral("praise"));
    // The test plays the service's part in three steps: change the shared post, announce the
    // change, then complete the request. The post is changed first so that whoever hears the event
    // already reads the new praise state.
    const PostPtr p = screen->rows()->at(0).post;
    p->applyPraiseReply({{"userUid", "1001"}});
    stack.moments->notify(p, MomentsService::PostEvent::Changed);
    stack.moments->answer(true);
    h.settle();
    EXPECT_TRUE(screen->rows()->at(0).post->isHadPraise);
    // A reset would make the list view drop and recreate its cells; zero means the praise reached
    // the row as a change in place.
    EXPECT_EQ(resets, 0);
    // A touch in the list closes the menu.
    screen->touchBegan();
    h.settle();
    EXPECT_FALSE(h.find("postMenu")->isVisible());
    EXPECT_EQ(h.warnings(), QStringList());
}

}  // namespace moments_views_test
