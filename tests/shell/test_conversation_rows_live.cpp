// The conversation rows change one by one: published list changes insert, move, update and remove
// single rows; an avatar arrival, a new avatar version, a group's avatar reset and a mute change
// update only their row with only the roles that changed; the model is never reset for them.
// The avatar addresses of the rows follow one version rule.
#include "engine/NotificationCenterFactory.h"
#include "foundation/MLXLanguageManager.h"
#include "server/ImageCache.h"
#include "shell/app/AppWindow.h"
#include "shell/app/AvatarSource.h"
#include "shell/navigation/NavigationController.h"
#include "shell/tabs/ConversationRowModel.h"
#include "shell/tabs/MeEntryModel.h"
#include "shell/tabs/MessageViewController.h"
#include "storage/ChatKinds.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/AvatarImageProvider.h"
#include "ui/UIWindow.h"

#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using ui::AvatarImages;

// Every signal a view would react to.
struct ModelLog {
    int resets = 0;
    QStringList structure;  // "insert 0", "remove 2", "move 3>0"
    QList<std::pair<QPair<int, int>, QList<int>>> changed;  // (rows, roles)

    // The lambdas capture this and the connections last as long as the model. A log must therefore
    // stay at one address, and its model must not change after the log has gone.
    explicit ModelLog(QAbstractItemModel& model) {
        QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [this] { ++resets; });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            // A range is split into one entry per row, so one signal for rows 0 to 2 reads the
            // same as three single inserts.
            for (int r = first; r <= last; ++r) structure << QStringLiteral("insert %1").arg(r);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            // Rows carry their numbers from before the removal: taking out rows 1 and 2 in one
            // signal gives "remove 1", "remove 2", while two single removals would give "remove 1"
            // twice.
            for (int r = first; r <= last; ++r) structure << QStringLiteral("remove %1").arg(r);
        });
        // Qt's destination is the row the moved one is put in front of, counted before the move.
        // Moving row 1 to the top gives "move 1>0", but moving row 0 below row 1 gives "move 0>2".
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex&, int first, int, const QModelIndex&, int destination) {
                             structure << QStringLiteral("move %1>%2").arg(first).arg(destination);
                         });
        // The range is kept whole, so an update that spans two rows shows as (0, 1) and fails a
        // check for a single row. In Qt an empty role list means that every role may have changed.
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) {
                             changed.append({{tl.row(), br.row()}, roles});
                         });
    }
    // The reset count stays, so one check at the end of a test covers all the steps before it.
    void clear() {
        structure.clear();
        changed.clear();
    }
};

// Each call makes a new object. The same conversation in two published lists is told by its ids:
// chat("3", ...) has the gId "1001_3" every time.
MessageDtoPtr chat(const QString& tid, const QString& name, qint64 time, qint64 unread = 0) {
    auto d = std::make_shared<MessageDto>();
    d->type = ChatType::kSingle;
    d->gId = QStringLiteral("1001_") + tid;
    d->tid = tid;
    d->name = name;
    d->msg = QStringLiteral("hello");
    d->time = time;
    d->num = unread;
    return d;
}

// Starts as a single chat with an empty tid, then overwrites the type and both ids, so gId and tid
// are the same "g1". The unread count stays 0.
MessageDtoPtr group(const QString& gid, const QString& name, qint64 time) {
    auto d = chat(QString(), name, time);
    d->type = ChatType::kGroup;
    d->gId = gid;
    d->tid = gid;
    return d;
}

// The provider's answer for a row's avatar address, as the view would ask for it.
QImage requestAvatar(const QString& url) {
    ui::AvatarImageProvider provider;
    std::unique_ptr<QQuickImageResponse> response(
        provider.requestImageResponse(url.mid(QStringLiteral("image://avatar/").size()), QSize(48, 48)));
    bool finished = false;
    // Connected after the request has returned, so this relies on the signal coming later, while
    // waitUntil runs.
    QObject::connect(response.get(), &QQuickImageResponse::finished, [&] { finished = true; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return finished; }));
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    // A missing texture gives a null image, which then fails the caller's colour check instead of
    // crashing.
    return texture ? texture->image() : QImage();
}

class LiveRowsTest : public ::testing::Test {
protected:
    LiveRowsTest() {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        // The avatar images are one object for the whole process, so pictures from an earlier test
        // have to go before this test asks for its own.
        AvatarImages::instance().clearForTesting();
        // Pictures from a fake download into a cache of the test's own.
        shell::installAvatarSource({[] { return QStringLiteral("http://oss/"); }, &cache,
                                    [this](const QString& url, std::function<void(const QImage&)> done) {
                                        // The download stays unanswered until the test takes the
                                        // callback out of pending and calls it with a picture. A
                                        // second request for the same address replaces the stored
                                        // callback.
                                        downloads << url;
                                        pending.insert(url, std::move(done));
                                    }});
    }
    // The screens go first. Then the source is replaced, because its callback captures this
    // fixture and it holds a pointer to the cache, and both end right after this body.
    ~LiveRowsTest() override {
        nav.reset();
        AvatarImages::instance().setSource({});
        AvatarImages::instance().clearForTesting();
    }

    // The screen on a stack with the fakes: Ann (2), Ben (3) and Neo (9) are friends, g1 a group.
    MessageViewController& build() {
        // Friends, group, window and clock are in place before the screen is loaded. The screen
        // pointer is null until then, so titles() and avatarOf() need build() first.
        for (const char* uid : {"2", "3", "9"}) contacts->addFriend(QString::fromLatin1(uid));
        groups->addGroup(QStringLiteral("g1"));
        stack.window = &window;
        stack.timers = clock;
        screen = stack.load(new MessageViewController());
        return *screen;
    }
    // The main queue is drained before returning, so a check right after publish sees the finished
    // rows.
    void publish(const MessageDtoList& list) {
        conversations->publish(list);
        testsupport::drainMainQueue();
    }
    QStringList titles() const {
        QStringList out;
        for (int i = 0; i < screen->conversations()->count(); ++i) out << screen->conversations()->rowAt(i).title;
        return out;
    }
    // Read through the model's role, as a delegate would, so the address carries the row's current
    // version.
    QString avatarOf(int row) const {
        auto* m = screen->conversations();
        return m->data(m->index(row), ConversationRowModel::AvatarRole).toString();
    }

    // The order of these members matters: the cache takes its path from cacheDir, the window takes
    // the clock, and the references below bind to members of stack, so each must come after what
    // it uses.
    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    QTemporaryDir cacheDir;
    ImageCache cache{cacheDir.path()};
    UIWindow window{clock};
    testsupport::ScreenStack stack;
    std::shared_ptr<testsupport::FakeConversationsService>& conversations = stack.conversations;
    std::shared_ptr<testsupport::FakeContactsService>& contacts = stack.contacts;
    std::shared_ptr<testsupport::FakeGroupsService>& groups = stack.groups;
    QStringList downloads;
    QHash<QString, std::function<void(const QImage&)>> pending;
    std::unique_ptr<NavigationController>& nav = stack.nav;
    MessageViewController* screen = nullptr;
};

TEST_F(LiveRowsTest, AConversationListChangeInsertsMovesUpdatesAndRemovesSingleRows) {
    auto& s = build();
    ModelLog log(*s.conversations());
    const auto a = chat("2", "Ann", 300), b = chat("3", "Ben", 200), c = group("g1", "Group", 100);
    // The log is attached while the list is still empty, so the first publish has to appear as
    // three inserts.
    publish({a, b, c});
    EXPECT_EQ(titles(), (QStringList{"Ann", "Ben", "Group"}));
    EXPECT_EQ(log.structure, (QStringList{"insert 0", "insert 1", "insert 2"}));

    // Each step is compared with the rows the previous step left, so the table's order is part of
    // the test: "deleted" removes the Neo that "new conversation" put in.
    struct Step {
        const char* what;
        MessageDtoList list;
        QStringList structure;
        QList<std::pair<QPair<int, int>, QList<int>>> changed;
        QStringList titles;
    };
    // A new unread message moves Ben to the top (the publisher's order; the time text stays).
    auto newer = chat("3", "Ben", 200, 1);
    // The ids are those of b, so the model has to recognise Ben and report a move and an update,
    // not a removal and an insert.
    newer->msg = QStringLiteral("news");
    // The text goes from "hello" to "news", and the unread count from 0 to 1, which shows the
    // badge and gives it a text. The time is equal, so its role must not appear.
    const QList<int> messageRoles{ConversationRowModel::MessageTextRole, ConversationRowModel::BadgeVisibleRole,
                                  ConversationRowModel::BadgeTextRole};
    // For "new message" the update is expected at row 0, Ben's place after the move from row 1.
    // Announced before the move it would carry row 1.
    const Step steps[] = {
        {"unchanged", {a, b, c}, {}, {}, {"Ann", "Ben", "Group"}},
        {"new message", {newer, a, c}, {"move 1>0"}, {{{0, 0}, messageRoles}}, {"Ben", "Ann", "Group"}},
        {"new conversation", {chat("9", "Neo", 500), newer, a, c}, {"insert 0"}, {}, {"Neo", "Ben", "Ann", "Group"}},
        {"deleted", {newer, a, c}, {"remove 0"}, {}, {"Ben", "Ann", "Group"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        log.clear();
        publish(step.list);
        EXPECT_EQ(log.structure, step.structure);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
        ASSERT_EQ(log.changed.size(), step.changed.size());
        for (int i = 0; i < log.changed.size(); ++i) {
            EXPECT_EQ(log.changed[i].first, step.changed[i].first);
            QList<int> got = log.changed[i].second, want = step.changed[i].second;
            // The order in which the roles are announced does not matter, so both sides are sorted
            // first.
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want);
        }
        EXPECT_EQ(titles(), step.titles);
        QStringList shown;
        for (const auto& d : s.shownSessions()) shown << d->name;
        EXPECT_EQ(shown, step.titles) << "the list behind the rows follows them";
    }
    EXPECT_EQ(log.resets, 0);
}

TEST_F(LiveRowsTest, AnAvatarArrivalChangesOneRowWithoutAReset) {
    auto& s = build();
    contacts->avatarVersions.insert(QStringLiteral("3"), 7);
    publish({chat("2", "Ann", 300), chat("3", "Ben", 200), group("g1", "Group", 100)});
    // Created after the publish, so the three first inserts are not counted.
    ModelLog log(*s.conversations());

    // The view asks for Ben's avatar: initials at once, the picture is downloaded.
    const QString before = avatarOf(1);
    EXPECT_EQ(before, AvatarImages::url(AvatarImages::kUser, QStringLiteral("3"), 7, QStringLiteral("Ben")));
    // The pixel near the corner shows the background of the initials, whose colour comes from the
    // id.
    EXPECT_EQ(requestAvatar(before).pixelColor(1, 1), AvatarImages::colourOf(QStringLiteral("3")));
    testsupport::drainMainQueue();
    ASSERT_EQ(downloads, QStringList{"http://oss/user/3/3.png?timestamp=7"});

    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The row change has to be announced during this call, as nothing drains the queue before the
    // checks.
    pending.take(downloads.first())(picture);
    EXPECT_EQ(log.resets, 0);
    EXPECT_TRUE(log.structure.isEmpty());
    ASSERT_EQ(log.changed.size(), 1);
    EXPECT_EQ(log.changed[0].first, qMakePair(1, 1)) << "Ben's row only";
    EXPECT_EQ(log.changed[0].second, QList<int>{ConversationRowModel::AvatarRole});
    // The address must differ although the version is still 7: a Qt Quick image loads again only
    // when its source changes.
    EXPECT_NE(avatarOf(1), before);
    EXPECT_EQ(requestAvatar(avatarOf(1)).pixelColor(24, 24), QColor(Qt::red));
    EXPECT_FALSE(cache.imageFromDisk(downloads.first()).isNull()) << "kept in the image cache";

    // A new avatar version of Ben (the avatar notification): his row again, nothing else.
    log.clear();
    // The notification carries only the id, so the new version has to be in the contacts before it
    // is posted.
    contacts->avatarVersions.insert(QStringLiteral("3"), 8);
    NotificationCenter::defaultCenter().post(NotificationCenter::K_MsgType_UPDATE_AVATAR, QStringLiteral("3"));
    ASSERT_EQ(log.changed.size(), 1);
    EXPECT_EQ(log.changed[0].first, qMakePair(1, 1));
    EXPECT_TRUE(avatarOf(1).contains(QStringLiteral("v=8")));
    EXPECT_EQ(log.resets, 0);
}

TEST_F(LiveRowsTest, AGroupAvatarResetFetchesThatGroupsPictureAgainInItsRowOnly) {
    auto& s = build();
    // value() returns a pointer to the group that build() added, so the version is changed in the
    // service itself.
    groups->groups.value(QStringLiteral("g1"))->groupAvatarVersion = QStringLiteral("5");
    publish({chat("2", "Ann", 300), group("g1", "Group", 100)});
    requestAvatar(avatarOf(1));
    testsupport::drainMainQueue();
    ASSERT_EQ(downloads, QStringList{"http://oss/group/g1/g1.png?timestamp=5"});
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    pending.take(downloads.first())(picture);
    // Proves the picture was on disk; otherwise the null check after the reset would pass without
    // showing anything.
    ASSERT_FALSE(cache.imageFromDisk(downloads.first()).isNull());

    ModelLog log(*s.conversations());
    // The version stays 5 and so does the download address. Without dropping the disk copy the old
    // picture would be found again and no second download would start.
    NotificationCenterFactory::resetGroupAvatarCache_POST(QStringLiteral("g1"));
    EXPECT_TRUE(cache.imageFromDisk(downloads.first()).isNull());
    ASSERT_EQ(log.changed.size(), 1);
    EXPECT_EQ(log.changed[0].first, qMakePair(1, 1));
    EXPECT_EQ(log.resets, 0);
    requestAvatar(avatarOf(1));
    testsupport::drainMainQueue();
    EXPECT_EQ(downloads.size(), 2) << "fetched again";
}

TEST_F(LiveRowsTest, AMuteChangeUpdatesItsRowWithTheMuteRolesOnly) {
    ConversationRowModel model;
    QStringList mutedIds;
    ConversationRowContext context;
    // Reads mutedIds by reference, so the next refresh() sees the added id without a new context.
    context.isMuted = [&](const MessageDto& d) { return mutedIds.contains(d.gId); };
    model.setContext(context);
    model.setSessions({*chat("2", "Ann", 300, 2), *group("g1", "Group", 200), *chat("3", "Ben", 100)});
    ModelLog log(model);

    mutedIds << QStringLiteral("g1");
    model.refresh();
    EXPECT_EQ(log.resets, 0);
    ASSERT_EQ(log.changed.size(), 1);
    EXPECT_EQ(log.changed[0].first, qMakePair(1, 1));
    QList<int> roles = log.changed[0].second;
    std::sort(roles.begin(), roles.end());
    // The group has no unread messages, yet its badge colour is announced along with the mute. The
    // expected roles stand in ascending order to match the sorted list.
    EXPECT_EQ(roles, (QList<int>{ConversationRowModel::BadgeColorRole, ConversationRowModel::MutedRole}));
    log.clear();
    model.refresh();
    EXPECT_TRUE(log.changed.isEmpty()) << "nothing changed, nothing announced";
}

TEST(AvatarAddresses, OneVersionRuleAndPercentEncodedIds) {
    struct Case {
        QString kind, id;
        qint64 version;
        QString address;
    };
    // A version above 0 becomes the timestamp; 0 and -3 add none. Ids are encoded in both places,
    // so a slash cannot split the path and a question mark cannot start the query. An unknown kind
    // or an empty id gives an empty address.
    const Case cases[] = {
        {"user", "42", 0, "http://oss/user/42/42.png"},
        {"user", "42", 1700000000000, "http://oss/user/42/42.png?timestamp=1700000000000"},
        {"user", "a b/c", -3, "http://oss/user/a%20b%2Fc/a%20b%2Fc.png"},
        {"group", "g1", 0, "http://oss/group/g1/g1.png"},
        {"group", "g?1", 9, "http://oss/group/g%3F1/g%3F1.png?timestamp=9"},
        {"photo", "1", 1, ""},
        {"user", "", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::avatarAddress(QStringLiteral("http://oss/"), c.kind, c.id, c.version), c.address)
            << c.kind.toStdString() << " " << c.id.toStdString();
}

TEST(MeEntryRows, NewEntriesChangeOnlyTheRowsThatDiffer) {
    MeEntryModel model;
    auto entry = [](const char* key, int height) {
        MeEntry e;
        e.titleKey = QString::fromUtf8(key);
        e.icon = QStringLiteral("icon");
        e.height = height;
        return e;
    };
    model.setEntries({entry("相册", 50), entry("设置", 50)});
    ModelLog log(model);
    // The first entry is new. "相册" moves from row 0 to 1 unchanged through the insert. "设置" goes
    // from row 1 to 2 and grows from 50 to 60, so its height alone is announced, at its new row.
    model.setEntries({entry("我的钱包", 60), entry("相册", 50), entry("设置", 60)});
    EXPECT_EQ(log.resets, 0);
    EXPECT_EQ(log.structure, QStringList{"insert 0"});
    ASSERT_EQ(log.changed.size(), 1);
    EXPECT_EQ(log.changed[0].first, qMakePair(2, 2));
    EXPECT_EQ(log.changed[0].second, QList<int>{MeEntryModel::RowHeightRole});
    EXPECT_EQ(model.titles(), (QStringList{"我的钱包", "相册", "设置"}));
}

}  // namespace
