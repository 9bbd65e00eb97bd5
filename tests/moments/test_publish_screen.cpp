// The publish screen over the fake uploader: pictures and their album data kept in step through
// drags, deletions, camera and album picks; the publish button through a run; the text and
// position rules; the grid's taps; and the screenshots in Chinese and English.
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "moments/MomentsScreens.h"
#include "moments/publish/PublishViewController1.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/NavigationItem.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/MomentsRoutes.h"
#include "shell/services/ServiceRegistry.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "support/TestGif.h"
#include "ui/Toast.h"
#include "FakePublisher.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQuickItem>

using namespace moments;

namespace publish_screen_test {

using publish_test::FakePublisher;

QImage picture(QColor c, const QString& label = {}) {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(c);
    if (!label.isEmpty()) {
        QPainter p(&image);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(80);
        p.setFont(f);
        p.drawText(image.rect(), Qt::AlignCenter, label);
    }
    return image;
}

QImage firstFrame(const QByteArray& gif) {
    QImage image;
    image.loadFromData(gif, "GIF");
    return image;
}

// The picker of the screen: records the album's limit; nothing is reported.
class RecordingPicker final : public MLImagePickerWrapper {
public:
    explicit RecordingPicker(QList<int>* asked) : asked_(asked) {}
    void takePhoto() override {}
    void takeVideo() override {}
    void takeAlbum(int maxCount) override { asked_->append(maxCount); }
    void takeAlbumVideo() override {}
    void setAllowPickingGif(bool allow) override { gif_ = allow; }
    bool allowPickingGif() const override { return gif_; }
    bool enableCrop() const override { return false; }

private:
    QList<int>* asked_;
    bool gif_ = false;
};

class PublishScreen : public ::testing::Test {
protected:
    PublishScreen() { moments::install(); }
    ~PublishScreen() override { MLImagePickerWrapper::installMaker(nullptr); }

    PublishViewController1* open(const QList<QImage>& pictures = {}, const QList<QByteArray>& gifs = {}) {
        stack.window = &window;
        stack.services.set<MomentPublishService>(fake);
        stack.show(new PlaceholderViewController(QStringLiteral("Root")));
        return push(pictures, gifs);
    }
    PublishViewController1* push(const QList<QImage>& pictures = {}, const QList<QByteArray>& gifs = {}) {
        auto* screen = qobject_cast<PublishViewController1*>(ViewControllerFactory::create<Routes::PublishMoment>(
            {pictures, [this] { ++completed; }, gifs}, stack.environment()));
        stack.nav->pushViewController(screen, false);
        screen->setGridWidth(355);
        return screen;
    }
    // Drags the picture at `from` until its centre is at the centre of slot `to`, then lifts.
    static void drag(PublishViewController1* s, int from, int to) {
        const QPointF start = s->layout().slot(from).center();
        ASSERT_TRUE(s->holdGrid(start.x(), start.y()));
        const QPointF end = s->layout().slot(to).center();
        s->dragGrid(end.x(), end.y());
        s->releaseGrid();
    }
    void answerAll(int n) {
        for (int i = 0; i < n; ++i) fake->answer(QStringLiteral("up%1").arg(i));
    }
    QStringList toasts() const { return window.toast()->texts(); }

    ServiceRegistry::ScopedProviders providers;
    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    testsupport::RouteRecorder<Routes::MyLocation, Routes::PagedImageBrowser> screens;
    std::shared_ptr<FakePublisher> fake = std::make_shared<FakePublisher>();
    UIWindow window;
    testsupport::ScreenStack stack;
    int completed = 0;
};

TEST_F(PublishScreen, AReorderedGifUploadsItsOwnDataAndThePostGoesInTheNewOrder) {
    UserDefaults::setValue(QStringLiteral("userAddress"), QStringLiteral("旧的位置"));
    const QByteArray gif = testsupport::solidGif({Qt::red, Qt::green, Qt::blue});
    // Three album pictures, the GIF second; the entries list is one short (no entry for the last).
    auto* s = open({picture(Qt::darkGreen), firstFrame(gif), picture(Qt::darkBlue)}, {QByteArray(), gif});
    EXPECT_EQ(UserDefaults::stringValue(QStringLiteral("userAddress")), QString());  // cleared on opening
    ASSERT_EQ(s->imageArray(), (QList<QByteArray>{{}, gif, {}}));
    drag(s, 1, 0);
    EXPECT_EQ(s->imageArray(), (QList<QByteArray>{gif, {}, {}}));
    EXPECT_EQ(s->imgtmpArray()[1].pixelColor(0, 0), QColor(Qt::darkGreen));

    s->textEdited(QStringLiteral("春天来了"), false);
    s->doSave();
    EXPECT_FALSE(s->publishButton()->isEnabled());
    EXPECT_TRUE(s->publishing());
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("图片上传中..")});
    s->doSave();  // disabled through the run
    ASSERT_EQ(fake->pending.size(), 1);
    answerAll(3);
    ASSERT_EQ(fake->prepared.size(), 3);
    EXPECT_EQ(fake->prepared[0].gif, gif);  // its own data after the move
    EXPECT_TRUE(fake->prepared[1].gif.isEmpty());
    EXPECT_EQ(fake->prepared[1].image.pixelColor(0, 0), QColor(Qt::darkGreen));
    ASSERT_EQ(fake->requests.size(), 1);
    EXPECT_EQ(fake->requests[0].contentType, "2");
    EXPECT_EQ(fake->requests[0].releaseContent, QStringLiteral("春天来了"));
    EXPECT_EQ(fake->requests[0].releasePosition, QString());
    EXPECT_EQ(fake->requests[0].resources, R"([{"resourceUrl":"up2"},{"resourceUrl":"up1"},{"resourceUrl":"up0"}])");

    fake->releaseDone(true);
    EXPECT_EQ(completed, 1);
    EXPECT_NE(stack.nav->topViewController(), s);  // popped
    EXPECT_TRUE(toasts().contains(QStringLiteral("上传朋友圈成功")));
}

TEST_F(PublishScreen, LeavingTheScreenDoesNotStopTheRun) {
    auto* s = open({picture(Qt::red), picture(Qt::green)});
    s->doSave();
    fake->answer(QStringLiteral("a.jpg"));
    stack.nav->popViewControllerAnimated(false);  // the user leaves during the second upload
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fake->answer(QStringLiteral("b.jpg"));
    ASSERT_EQ(fake->requests.size(), 1);
    EXPECT_EQ(fake->requests[0].resources, R"([{"resourceUrl":"b.jpg"},{"resourceUrl":"a.jpg"}])");
    fake->releaseDone(true);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(toasts().contains(QStringLiteral("上传朋友圈成功")));
    EXPECT_FALSE(toasts().contains(QStringLiteral("图片上传中..")));  // the HUD went too
}

TEST_F(PublishScreen, CameraAndAlbumPicturesKeepTheirOwnEntries) {
    const QByteArray gif1 = testsupport::solidGif({Qt::red, Qt::yellow});
    const QByteArray gif2 = testsupport::solidGif({Qt::blue, Qt::cyan});
    auto* s = open({firstFrame(gif1)}, {gif1});
    s->processImagePickerComplete(picture(Qt::gray), MLImagePickerWrapper::kTagCamera);
    s->processGifImagePickerComplete(gif2, 4, 4);
    // Nothing picked: a warning, the pictures unchanged.
    s->processImagePickerComplete(QImage(), MLImagePickerWrapper::kTagAlbum);
    s->processImagePickerComplete(QImage(), MLImagePickerWrapper::kTagCamera);
    EXPECT_EQ(toasts(), (QStringList{QStringLiteral("没有选中任何图片，无法发送图片！"), QStringLiteral("!")}));
    ASSERT_EQ(s->imageArray(), (QList<QByteArray>{gif1, {}, gif2}));
    EXPECT_EQ(s->tiles().size(), 4);  // three pictures and the add tile
    s->doSave();
    answerAll(3);
    ASSERT_EQ(fake->prepared.size(), 3);
    EXPECT_EQ(fake->prepared[0].gif, gif1);
    EXPECT_TRUE(fake->prepared[1].gif.isEmpty());  // the camera picture goes as a still
    EXPECT_EQ(fake->prepared[2].gif, gif2);
    EXPECT_EQ(fake->requests.value(0).releaseContent, QString());  // pictures with an empty text
}

TEST_F(PublishScreen, TextRulesAndTheEmptyPost) {
    auto* s = open();
    s->doSave();
    s->textEdited(QStringLiteral("这一刻的想法..."), false);  // the placeholder counts as empty
    s->doSave();
    EXPECT_EQ(toasts(), (QStringList{QStringLiteral("请说点什么"), QStringLiteral("请说点什么")}));
    EXPECT_TRUE(fake->requests.isEmpty());

    // The 151st character is cut, not while composing.
    s->textEdited(QString(151, QChar(0x597D)), true);
    EXPECT_EQ(s->text().size(), 151);
    s->textEdited(QString(151, QChar(0x597D)), false);
    EXPECT_EQ(s->text().size(), 150);

    // Spaces only are sent as they are, as a text-only post.
    s->textEdited(QStringLiteral("   "), false);
    s->doSave();
    ASSERT_EQ(fake->requests.size(), 1);
    EXPECT_EQ(fake->requests[0].contentType, "1");
    EXPECT_EQ(fake->requests[0].releaseContent, QStringLiteral("   "));
    EXPECT_EQ(fake->requests[0].resources, QString());
    EXPECT_TRUE(fake->prepared.isEmpty());
    // A failed request: the screen stays, the button is enabled again, nothing changed.
    fake->releaseDone(false);
    EXPECT_TRUE(s->publishButton()->isEnabled());
    EXPECT_EQ(stack.nav->topViewController(), s);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(s->text(), QStringLiteral("   "));
}

TEST_F(PublishScreen, ThePositionIsSentOnlyAfterConfirmation) {
    auto* s = open();
    EXPECT_EQ(s->positionText(), QStringLiteral("所在位置"));
    s->openPosition();
    ASSERT_EQ(screens.count<Routes::MyLocation>(), 1u);
    // The location screen resolved a place but the user left without confirming.
    UserDefaults::setValue(QStringLiteral("issend"), QStringLiteral("0"));
    UserDefaults::setValue(QStringLiteral("userAddress"), QStringLiteral("中国,杭州"));
    stack.nav->popViewControllerAnimated(false);
    EXPECT_EQ(s->positionText(), QStringLiteral("所在位置"));
    s->textEdited(QStringLiteral("a"), false);
    s->doSave();
    fake->releaseDone(false);
    // Confirmed.
    s->openPosition();
    UserDefaults::setValue(QStringLiteral("issend"), QStringLiteral("1"));
    stack.nav->popViewControllerAnimated(false);
    EXPECT_EQ(s->positionText(), QStringLiteral("中国,杭州"));
    EXPECT_TRUE(s->positionConfirmed());
    s->doSave();
    ASSERT_EQ(fake->requests.size(), 2);
    EXPECT_EQ(fake->requests[0].releasePosition, QString());
    EXPECT_EQ(fake->requests[1].releasePosition, QStringLiteral("中国,杭州"));
    UserDefaults::setValue(QStringLiteral("issend"), QStringLiteral("0"));
}

TEST_F(PublishScreen, NinePicturesHideTheAddTileAndADeletionOffersOneMore) {
    QList<int> asked;
    MLImagePickerWrapper::installMaker([&asked](BaseViewController*, MLImagePickerCompleteDelegate*, bool) {
        return std::make_unique<RecordingPicker>(&asked);
    });
    QList<QImage> nine;
    for (int i = 0; i < 9; ++i) nine.append(picture(QColor::fromHsv(i * 40, 200, 200)));
    auto* s = open(nine);
    EXPECT_EQ(s->tiles().size(), 9);
    EXPECT_FALSE(s->layout().addTileShown());
    const double heightFull = s->gridHeight();
    s->processImagePickerComplete(picture(Qt::black), MLImagePickerWrapper::kTagCamera);  // a tenth is ignored
    EXPECT_EQ(s->imgtmpArray().size(), 9);

    // A hold on a delete badge starts no drag; a tap on it deletes.
    const QPointF badge = s->layout().slot(3).topLeft() + QPointF(8, 8);
    EXPECT_FALSE(s->holdGrid(badge.x(), badge.y()));
    s->tapGrid(badge.x(), badge.y());
    EXPECT_EQ(s->imgtmpArray().size(), 8);
    EXPECT_EQ(s->imageArray().size(), 8);
    EXPECT_EQ(s->tiles().size(), 9);
    EXPECT_TRUE(s->tiles().last().toMap().value("add").toBool());
    EXPECT_EQ(s->gridHeight(), heightFull);  // the add tile takes the freed place in row 3

    // The add tile opens the source sheet; the album then offers one picture.
    const QPointF add = s->layout().slot(8).center();
    s->tapGrid(add.x(), add.y());
    EXPECT_TRUE(s->sourceSheetShown());
    s->chooseAlbum();
    EXPECT_FALSE(s->sourceSheetShown());
    EXPECT_EQ(asked, QList<int>{1});

    // A picture tap opens the browser at that picture.
    const QPointF tile = s->layout().slot(2).center();
    s->tapGrid(tile.x(), tile.y());
    ASSERT_EQ(screens.count<Routes::PagedImageBrowser>(), 1u);
    EXPECT_EQ(screens.last<Routes::PagedImageBrowser>().currentIndex, 2);
    EXPECT_EQ(screens.last<Routes::PagedImageBrowser>().items.size(), 8);
}

TEST_F(PublishScreen, ACancelledHoldEndsLikeARelease) {
    auto* s = open({picture(Qt::red), picture(Qt::green), picture(Qt::blue)});
    const QPointF start = s->layout().slot(0).center();
    ASSERT_TRUE(s->holdGrid(start.x(), start.y()));
    EXPECT_TRUE(s->dragging());
    s->dragGrid(240, 60);
    EXPECT_EQ(s->layout().dragIndex(), 2);
    EXPECT_EQ(s->imgtmpArray()[0].pixelColor(0, 0), QColor(Qt::red));  // the lists follow on release only
    s->releaseGrid();  // the view calls the same on a cancel
    EXPECT_FALSE(s->dragging());
    EXPECT_EQ(s->imgtmpArray()[2].pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(s->imgtmpArray()[0].pixelColor(0, 0), QColor(Qt::green));
    // Taps are ignored while a drag runs; a drop where it started changes nothing.
    drag(s, 1, 1);
    EXPECT_EQ(s->imgtmpArray()[1].pixelColor(0, 0), QColor(Qt::blue));
}

// Writes <screenshots>/moments-publish-<name>-<language>.png.
void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    h.settle();
    EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/moments-publish-%1-%2.png").arg(name, language)));
    EXPECT_EQ(h.warnings(), QStringList()) << name.toStdString();
}

// A tap on the grid's touch area at a point of the grid, as the window delivers it.
void tapGridAt(testsupport::QmlHarness& h, QPointF point) {
    QQuickItem* touch = h.find(QStringLiteral("gridTouch"));
    ASSERT_NE(touch, nullptr);
    const QPointF scene = touch->mapToScene(point);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, scene, scene, h.window().mapToGlobal(scene), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier,
                          QPointingDevice::primaryPointingDevice());
        QGuiApplication::sendEvent(&h.window(), &event);
    }
    h.settle();
}

TEST_F(PublishScreen, Screenshots) {
    testsupport::NoAnimations still;
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        MLXLanguageManager::setUserLanguage(language);
        auto* s = language == QStringLiteral("zh-Hans") ? open() : push();
        testsupport::QmlHarness h;
        ASSERT_TRUE(testsupport::loadNavigationView(h, stack.nav.get()));
        shoot(h, QStringLiteral("empty"), language);
        // The add tile, tapped in the view, opens the source sheet.
        tapGridAt(h, s->layout().slot(0).center());
        EXPECT_TRUE(s->sourceSheetShown());
        shoot(h, QStringLiteral("sheet"), language);
        s->dismissSourceSheet();

        const QByteArray gif = testsupport::solidGif({QColor(0xE0, 0x70, 0x30), Qt::yellow});
        for (int i = 0; i < 9; ++i)
            if (i == 4)
                s->processGifImagePickerComplete(gif, 4, 4);
            else
                s->processImagePickerComplete(picture(QColor::fromHsv(i * 40, 150, 210), QString::number(i + 1)),
                                              MLImagePickerWrapper::kTagAlbum);
        s->textEdited(language == QStringLiteral("en") ? QStringLiteral("A walk by the lake this morning.")
                                                       : QStringLiteral("今天早上在湖边散步。"), false);
        shoot(h, QStringLiteral("nine"), language);

        const QPointF start = s->layout().slot(0).center();
        ASSERT_TRUE(s->holdGrid(start.x(), start.y()));
        s->dragGrid(start.x() + 150, start.y() + 40);
        shoot(h, QStringLiteral("drag"), language);
        s->releaseGrid();

        UserDefaults::setValue(QStringLiteral("userAddress"), language == QStringLiteral("en") ? QStringLiteral("China,Hangzhou")
                                                                                              : QStringLiteral("中国,杭州"));
        UserDefaults::setValue(QStringLiteral("issend"), QStringLiteral("1"));
        s->viewWillAppear();
        shoot(h, QStringLiteral("position"), language);
        // A delete badge tapped in the view: eight pictures and the add tile again.
        tapGridAt(h, s->layout().slot(0).topLeft() + QPointF(8, 8));
        EXPECT_EQ(s->imgtmpArray().size(), 8);
        QQuickItem* add = h.find(QStringLiteral("addTile"));
        EXPECT_TRUE(add && add->isVisible());
        UserDefaults::setValue(QStringLiteral("issend"), QStringLiteral("0"));
        stack.nav->popViewControllerAnimated(false);
    }
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
}

}  // namespace publish_screen_test
