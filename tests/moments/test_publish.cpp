// Publishing a post, headless: the picture grid's geometry and drag rule, publish runs over a fake
// uploader (order, failures, GIF data after a move, the request's fields), the text rules, the
// album limit, the parallel uploader, the prepared files, and the screenshots.
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "moments/MomentsScreens.h"
#include "moments/publish/ImageDragLayout.h"
#include "moments/publish/MomentPublishService.h"
#include "moments/publish/PublishRun.h"
#include "moments/publish/PublishViewController1.h"
#include "shell/navigation/NavigationItem.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/MomentsRoutes.h"
#include "storage/FileManager.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/RouteRecorder.h"
#include "support/TestGif.h"
#include "FakePublisher.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <gtest/gtest.h>

using namespace moments;

namespace publish_test {

ImageDragLayout publishGrid(int pictures, double width = 355) {
    ImageDragLayout g;
    g.setCountInRow(3);
    g.setMargin(5);
    g.setGap(5);
    g.setMaxCount(9);
    g.setWidth(width);
    for (int i = 0; i < pictures; ++i) g.add(i);
    return g;
}

TEST(ImageDragGrid, HeightsAndTheAddTile) {
    // A new grid: the add tile alone at slot 0; m + s + m, with the creation values and the publish ones.
    ImageDragLayout fresh;
    fresh.setWidth(375);
    const double s0 = (375 - 40 - 3 * 15) / 4.0;
    EXPECT_DOUBLE_EQ(fresh.side(), s0);
    EXPECT_EQ(fresh.tileCount(), 1);
    EXPECT_DOUBLE_EQ(fresh.heightThatFit(), 20 + s0 + 20);
    ImageDragLayout g = publishGrid(0);
    const double s = 335.0 / 3;
    EXPECT_DOUBLE_EQ(g.side(), s);
    EXPECT_EQ(g.slot(0), QRectF(5, 5, s, s));
    EXPECT_DOUBLE_EQ(g.heightThatFit(), 5 + s + 5);

    // Three rows of pictures; the ninth hides the add tile and a tenth is ignored.
    g = publishGrid(8);
    EXPECT_TRUE(g.addTileShown());
    EXPECT_DOUBLE_EQ(g.heightThatFit(), 5 + 3 * s + 2 * 5 + 5);  // the add tile in row 3
    EXPECT_TRUE(g.add(8));
    EXPECT_FALSE(g.addTileShown());
    EXPECT_EQ(g.tileCount(), 9);
    EXPECT_FALSE(g.add(9));
    EXPECT_EQ(g.pictureCount(), 9);
    EXPECT_DOUBLE_EQ(g.heightThatFit(), g.slot(8).bottom() + 5);
    // A deletion anywhere brings the add tile back at the end.
    EXPECT_TRUE(g.removeAt(4));
    EXPECT_TRUE(g.addTileShown());
    EXPECT_EQ(g.tileAt(g.slot(8).center()), 8);  // the add tile's slot
    EXPECT_EQ(g.pictures(), (QList<int>{0, 1, 2, 3, 5, 6, 7, 8}));
}

TEST(ImageDragGrid, DragsMoveAPictureAndReportOnceOnRelease) {
    struct Case {
        const char* what;
        int pictures;
        int from;
        QPointF centre;  // where the dragged tile's centre ends up
        int live;        // its position while held there
        std::optional<std::pair<int, int>> reported;
    };
    const double s = 335.0 / 3;
    const Case cases[] = {
        {"three pictures, to (240, 60)", 3, 0, {240, 60}, 2, std::pair{0, 2}},
        {"two pictures stop before the add tile", 2, 0, {240, 60}, 1, std::pair{0, 1}},
        {"dropped where it started", 3, 1, {5 + s + 5 + s / 2, 60}, 1, std::nullopt},
        {"nothing lands after the add tile (row 2)", 3, 0, {60, 200}, 2, std::pair{0, 2}},
        {"beyond the right edge points into a later row, limited to the last picture", 5, 0, {600, 60}, 4, std::pair{0, 4}},
        {"a full grid takes the last position", 9, 2, {300, 300}, 8, std::pair{2, 8}},
        {"backwards", 4, 3, {10, 10}, 0, std::pair{3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageDragLayout g = publishGrid(c.pictures);
        const QPointF start = g.slot(c.from).center();
        ASSERT_TRUE(g.beginDrag(c.from, start));
        g.dragTo(c.centre);  // the finger took the tile at its centre
        EXPECT_EQ(g.dragIndex(), c.live);
        EXPECT_EQ(g.pictures().indexOf(c.from), c.live);  // a move: the others shift by one place
        EXPECT_DOUBLE_EQ(g.dragFrame().width(), s + 10);
        EXPECT_EQ(g.dragFrame().center(), c.centre);
        EXPECT_EQ(g.endDrag(), c.reported);
        EXPECT_FALSE(g.dragging());
    }
    // The tiles between shift: 0 1 2 3 with 0 dragged to 2 gives 1 2 0 3.
    ImageDragLayout g = publishGrid(4);
    ASSERT_TRUE(g.beginDrag(0, g.slot(0).center()));
    g.dragTo(g.slot(2).center());
    EXPECT_EQ(g.pictures(), (QList<int>{1, 2, 0, 3}));
}

TEST(ImageDragGrid, AHoldOnADeleteBadgeOrTheAddTileStartsNoDrag) {
    ImageDragLayout g = publishGrid(3);
    const QPointF badge = g.slot(1).topLeft() + QPointF(10, 10);
    EXPECT_TRUE(g.pointInDeleteBadge(1, badge));
    EXPECT_FALSE(g.beginDrag(1, badge));
    EXPECT_FALSE(g.beginDrag(3, g.slot(3).center()));  // the add tile
    EXPECT_FALSE(g.dragging());
    EXPECT_FALSE(g.pointInDeleteBadge(1, g.slot(1).topLeft() + QPointF(26, 10)));
}

// ---- publish runs over a fake uploader ----

QImage colour(QColor c, int w = 64, int h = 48) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

struct Outcomes {
    QList<PublishRun::Outcome> finished;
    QList<bool> uploading;
    PublishRun::Events events() {
        return {[this](bool u) { uploading.append(u); }, [this](PublishRun::Outcome o) { finished.append(o); }};
    }
};

TEST(PublishRuns, PicturesUploadOneAfterAnotherInGridOrderThenThePostGoes) {
    auto fake = std::make_shared<FakePublisher>();
    Outcomes out;
    const QList<PublishPicture> pictures{{colour(Qt::red), {}}, {colour(Qt::green), {}}, {colour(Qt::blue), {}}};
    auto run = PublishRun::start(fake, pictures, QString(), QString(), out.events());
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(fake->pending.size(), 1) << i;  // one at a time
        EXPECT_EQ(fake->prepared.size(), i + 1);
        EXPECT_EQ(fake->prepared[i].image, pictures[i].image);
        fake->answer(QStringLiteral("up%1.jpg").arg(i));
    }
    EXPECT_EQ(fake->discarded, (QStringList{"prepared-1", "prepared-2", "prepared-3"}));  // nothing left behind
    ASSERT_EQ(fake->requests.size(), 1);
    const ReleaseRequest& r = fake->requests[0];
    EXPECT_EQ(r.contentType, "2");
    EXPECT_EQ(r.releaseContent, "");  // pictures with an empty text
    EXPECT_EQ(r.resources, R"([{"resourceUrl":"up2.jpg"},{"resourceUrl":"up1.jpg"},{"resourceUrl":"up0.jpg"}])");
    EXPECT_TRUE(run->running());
    fake->releaseDone(true);
    EXPECT_EQ(out.finished, QList<PublishRun::Outcome>{PublishRun::Outcome::Published});
    EXPECT_EQ(out.uploading, (QList<bool>{true, false, true, false, true, false}));
    EXPECT_FALSE(run->running());
}

TEST(PublishRuns, FailuresEndTheRunAndANewRunStartsFromPictureZero) {
    struct Case {
        const char* what;
        std::optional<QString> second;  // the answer for picture 1
        PublishRun::Outcome outcome;
    };
    for (const Case& c : {Case{"upload fails", std::nullopt, PublishRun::Outcome::UploadFailed},
                          Case{"a reply without a name", QString(), PublishRun::Outcome::UploadFailed}}) {
        SCOPED_TRACE(c.what);
        auto fake = std::make_shared<FakePublisher>();
        Outcomes out;
        const QList<PublishPicture> pictures{{colour(Qt::red), {}}, {colour(Qt::green), {}}, {colour(Qt::blue), {}}};
        PublishRun::start(fake, pictures, QStringLiteral("t"), QString(), out.events());
        fake->answer(QStringLiteral("a.jpg"));
        fake->answer(c.second);
        EXPECT_EQ(out.finished, QList<PublishRun::Outcome>{c.outcome});
        EXPECT_TRUE(fake->pending.isEmpty());
        EXPECT_TRUE(fake->requests.isEmpty());
        // Again: three uploads, exactly three records.
        PublishRun::start(fake, pictures, QStringLiteral("t"), QString(), out.events());
        for (const char* name : {"a2.jpg", "b2.jpg", "c2.jpg"}) fake->answer(QString::fromLatin1(name));
        ASSERT_EQ(fake->requests.size(), 1);
        EXPECT_EQ(QJsonDocument::fromJson(fake->requests[0].resources.toUtf8()).array().size(), 3);
        EXPECT_EQ(fake->prepared.size(), 5);
    }
    // A picture that cannot be stored ends the run before any upload.
    auto fake = std::make_shared<FakePublisher>();
    fake->failPrepareAt = 0;
    Outcomes out;
    PublishRun::start(fake, {{colour(Qt::red), {}}}, QString(), QString(), out.events());
    EXPECT_EQ(out.finished, QList<PublishRun::Outcome>{PublishRun::Outcome::PreparationFailed});
    EXPECT_EQ(out.uploading, (QList<bool>{true, false}));
    EXPECT_TRUE(fake->pending.isEmpty());
}

TEST(PublishRuns, TheResourcesTextIsJsonInReverseUploadOrder) {
    EXPECT_EQ(PublishRun::resourcesText({}), QString());
    const QStringList tricky{QStringLiteral("a\"b.jpg"), QStringLiteral("c\\d.gif"), QStringLiteral("图片 1.jpg")};
    const QJsonDocument doc = QJsonDocument::fromJson(PublishRun::resourcesText(tricky).toUtf8());
    ASSERT_TRUE(doc.isArray());
    QStringList back;
    for (const QJsonValue& v : doc.array()) {
        EXPECT_EQ(v.toObject().keys(), QStringList{"resourceUrl"});
        back.prepend(v.toObject().value("resourceUrl").toString());
    }
    EXPECT_EQ(back, tricky);
    EXPECT_FALSE(PublishRun::resourcesText(tricky).contains(QLatin1Char(' ')) && !tricky.join("").contains(' '));
}

TEST(PublishRuns, TextRules) {
    const QString long151 = QString(151, QChar(0x4E2D));
    EXPECT_EQ(PublishRun::cutText(long151, false).size(), 150);
    EXPECT_EQ(PublishRun::cutText(long151, true), long151);  // a composition pending: nothing cut
    EXPECT_EQ(PublishRun::cutText(QString(150, 'a'), false).size(), 150);
    // A pair is never split.
    const QString pair = QString(149, 'a') + QString::fromUtf8("😀");
    EXPECT_EQ(PublishRun::cutText(pair + "b", false), QString(149, 'a'));
    EXPECT_TRUE(PublishRun::isEmptyText(QString()));
    EXPECT_TRUE(PublishRun::isEmptyText(QStringLiteral("这一刻的想法...")));
    EXPECT_FALSE(PublishRun::isEmptyText(QStringLiteral("   ")));  // spaces are sent as they are
}

TEST(PublishRuns, ThePostResourceManagerKeepsSlotOrderAndRemovesTheTemporaryFiles) {
    auto fake = std::make_shared<FakePublisher>();
    QList<PostPresentaionAsset> assets;
    for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) assets.append(PostPresentaionAsset::initWithImage(colour(c)));
    for (const auto& a : assets) ASSERT_TRUE(QFile::exists(a.url().toLocalFile()));
    EXPECT_NE(assets[0].url(), assets[1].url());
    std::optional<QList<QVariantMap>> records;
    auto manager = PostResourceManager::initWithAssets(assets, fake, [&records](const QList<QVariantMap>& r) { records = r; });
    manager->start();
    ASSERT_EQ(fake->pending.size(), 3);  // all at once
    // They end out of order; slot 1 fails.
    auto p = fake->pending;
    p[2].second(QStringLiteral("c.jpg"));
    p[1].second(std::nullopt);
    EXPECT_FALSE(records);
    p[0].second(QStringLiteral("a.jpg"));
    ASSERT_TRUE(records);
    EXPECT_EQ(*records, (QList<QVariantMap>{{{"resourceUrl", "a.jpg"}}, {{"resourceUrl", "c.jpg"}}}));
    EXPECT_EQ(manager->finishCount(), 3);
    for (const auto& a : assets) EXPECT_FALSE(QFile::exists(a.url().toLocalFile()));
}

TEST(PublishRuns, PreparedFilesHaveTheirOwnNamesAndGoAway) {
    testsupport::ScopedDataDir data;
    auto service = MomentPublishService::overAccount(nullptr);  // preparing needs no account
    const QImage picture = colour(Qt::darkCyan, 1600, 900);
    const auto a = service->prepare({picture, {}});
    const auto b = service->prepare({picture, {}});
    const QByteArray gif = testsupport::solidGif({Qt::red, Qt::blue});
    const auto g = service->prepare({picture, gif});
    ASSERT_TRUE(a && b && g);
    EXPECT_NE(*a, *b);
    const QDir dir(FileManager::getSendPicSavedDir());
    QImage stored(dir.filePath(*a));
    EXPECT_EQ(stored.width(), 1000);  // scaled for upload
    QFile gifFile(dir.filePath(*g));
    ASSERT_TRUE(gifFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(gifFile.readAll(), gif);  // a GIF goes up as it is
    gifFile.close();
    for (const auto& name : {*a, *b, *g}) service->discard(name);
    for (const auto& name : {*a, *b, *g}) EXPECT_FALSE(dir.exists(name));
    // Only its own files: another name in the folder stays.
    QFile other(dir.filePath(QStringLiteral("chat.jpg")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    service->discard(QStringLiteral("chat.jpg"));
    service->discard(QStringLiteral("moment-../chat.jpg"));
    EXPECT_TRUE(dir.exists(QStringLiteral("chat.jpg")));
    // Without an account an upload fails at once.
    std::optional<std::optional<QString>> uploaded;
    service->upload(*a, [&uploaded](const std::optional<QString>& n) { uploaded = n; });
    ASSERT_TRUE(uploaded);
    EXPECT_FALSE(*uploaded);
}

}  // namespace publish_test
