// The long-press menu as one function of the screen, the role and the message (own messages at
// 119 s and 121 s, each role, none on red packets), the menu actions' bodies and their delayed
// run, and the reply draft's file name.
#include "chat/group/MessageMenu.h"
#include "chat/group/MessageMenuActions.h"
#include "chat/group/ReplyDraft.h"
#include "foundation/MLXLanguageManager.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_message_menu_table {

using namespace chat;
using namespace chat::MenuItemType;

namespace {

// Follows the long-press menu from its list of entries, through what a chosen entry does, to the
// reply draft kept on disk. The table feeds viewers and messages to messageMenuTypes and compares
// the lists. The action tests build MessageMenuActions on ports that write into a Recorder, so a
// test reads back the calls and plays the answer by invoking a stored callback. Time is either the
// fixed kNow or a FakeClock advanced by hand, so no test waits for real seconds. The draft tests
// that touch the disk work in a temporary folder.
constexpr qint64 kNow = 1'700'000'000'000LL;
// The viewer in every case: an owner of "100" makes the viewer the group's owner, and a sender of
// "100" makes the message the viewer's own.
const QString kMe = QStringLiteral("100");
const QString kOwner = QStringLiteral("200");
const QString kOther = QStringLiteral("300");

// One row of the table: a viewer, a message's sender and age, and the exact menu expected for four
// message types. Owner and role stay empty outside a group.
struct MenuCase {
    const char* name;
    MessageMenuViewer::Screen screen;
    const char* owner;  // group owner id
    const char* role;
    const char* sender;
    // Turned into milliseconds and subtracted from kNow: 119 puts the message 119,000 ms before
    // it.
    qint64 ageSeconds;
    // Expected entries for types 5, 6, 7 and 14. QList equality is ordered, so the right entries
    // in the wrong order fail.
    QList<quint64> text, picture, red, other;
};

MessageMenuViewer viewer(const MenuCase& c) {
    return MessageMenuViewer{c.screen, kMe, QString::fromLatin1(c.owner), QString::fromLatin1(c.role)};
}

class MenuTable : public ::testing::TestWithParam<MenuCase> {};

// Sends one viewer, sender and age through four types. EXPECT lets the remaining kinds report
// after one differs, and the streamed word says which it was.
TEST_P(MenuTable, EntriesByMessageKind) {
    const MenuCase& c = GetParam();
    const auto types = [&](quint64 msgType) {
        // The last field is true for type 7 alone; every row expects an empty menu there, even for
        // managers.
        MessageMenuSubject m{msgType, QString::fromLatin1(c.sender), kNow - c.ageSeconds * 1000, msgType == 7};
        return messageMenuTypes(viewer(c), m, kNow);
    };
    EXPECT_EQ(types(5), c.text) << "text";
    EXPECT_EQ(types(6), c.picture) << "picture";
    EXPECT_EQ(types(7), c.red) << "red packet";
    EXPECT_EQ(types(14), c.other) << "other";
}

using S = MessageMenuViewer::Screen;
const QList<quint64> kNone;

// Own messages keep Recall up to and including 120 s and lose it at 121 s, unless the viewer
// manages the group. Its place shows which rule granted it: an admin's own text at 119 s gives
// Copy, Forward, Recall, Reply, but at 121 s Recall follows Reply. Managers also get Mute and
// Remove on a plain member's message, while an admin gets neither on the owner's. The closing
// lambda makes name the test's suffix, so names must be unique and free of spaces and hyphens.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuTable,
    ::testing::Values(
        MenuCase{"OneToOneOwnAt119s", S::OneToOne, "", "", "100", 119, {Copy, Forward, Recall, Reply},
                 {Forward, AddSticker, Recall}, kNone, {Forward, Recall}},
        MenuCase{"OneToOneOwnAt120sStillRecent", S::OneToOne, "", "", "100", 120, {Copy, Forward, Recall, Reply},
                 {Forward, AddSticker, Recall}, kNone, {Forward, Recall}},
        MenuCase{"OneToOneOwnAt121s", S::OneToOne, "", "", "100", 121, {Copy, Forward, Reply}, {Forward, AddSticker},
                 kNone, {Forward}},
        MenuCase{"OneToOnePeers", S::OneToOne, "", "", "300", 5, {Copy, Forward, Reply}, {Forward, AddSticker}, kNone,
                 {Forward}},
        MenuCase{"MemberOwnAt119s", S::Group, "200", "2", "100", 119, {Copy, Forward, Recall, Reply},
                 {Forward, AddSticker, Recall}, kNone, {Forward, Recall}},
        MenuCase{"MemberOwnAt121s", S::Group, "200", "2", "100", 121, {Copy, Forward, Reply}, {Forward, AddSticker},
                 kNone, {Forward}},
        MenuCase{"MemberOthers", S::Group, "200", "2", "300", 5, {Copy, Forward, Reply}, {Forward, AddSticker}, kNone,
                 {Forward}},
        MenuCase{"MemberOwners", S::Group, "200", "2", "200", 5, {Copy, Forward, Reply}, {Forward, AddSticker}, kNone,
                 {Forward}},
        MenuCase{"AdminOwnAt119s", S::Group, "200", "1", "100", 119, {Copy, Forward, Recall, Reply},
                 {Forward, AddSticker, Recall}, kNone, {Forward, Recall}},
        MenuCase{"AdminOwnAt121s", S::Group, "200", "1", "100", 121, {Copy, Forward, Reply, Recall},
                 {Forward, AddSticker, Recall}, kNone, {Forward, Recall}},
        MenuCase{"AdminOwners", S::Group, "200", "1", "200", 500, {Copy, Forward, Reply, Recall},
                 {Forward, AddSticker, Recall}, kNone, {Forward, Recall}},
        MenuCase{"AdminOthers", S::Group, "200", "1", "300", 500, {Copy, Forward, Reply, Recall, Mute, Remove},
                 {Forward, AddSticker, Recall, Mute, Remove}, kNone, {Forward, Recall, Mute, Remove}},
        MenuCase{"OwnerOwnAt121s", S::Group, "100", "0", "100", 121, {Copy, Forward, Reply, Recall},
                 {Forward, AddSticker, Recall}, kNone, {Forward, Recall}},
        MenuCase{"OwnerOthers", S::Group, "100", "0", "300", 500, {Copy, Forward, Reply, Recall, Mute, Remove},
                 {Forward, AddSticker, Recall, Mute, Remove}, kNone, {Forward, Recall, Mute, Remove}},
        // The owner whose role reads "2" gets no menu on others' messages.
        MenuCase{"OwnerReportedAsMember", S::Group, "100", "2", "300", 5, kNone, kNone, kNone, kNone},
        // A missing role is no manager's.
        MenuCase{"UnknownRoleOthers", S::Group, "200", "", "300", 5, {Copy, Forward, Reply}, {Forward, AddSticker},
                 kNone, {Forward}},
        // An owner's role in someone else's group is not trusted.
        MenuCase{"OwnerRoleInAnothersGroup", S::Group, "200", "0", "300", 5, {Copy, Forward, Reply},
                 {Forward, AddSticker}, kNone, {Forward}},
        MenuCase{"GarbledRoleOthers", S::Group, "200", "1x", "300", 5, {Copy, Forward, Reply}, {Forward, AddSticker},
                 kNone, {Forward}},
        MenuCase{"NoScreen", S::None, "", "", "100", 5, kNone, kNone, kNone, kNone}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// The viewer's id is also the owner's and the role is "0", so another user's fresh text yields
// Copy, Forward, Reply, Recall, Mute, Remove: index 4 is Mute and index 5 Remove. The size is
// asserted first because a shorter list would make the indexing run out of range.
TEST(MenuItems, TitlesComeFromTheKinds) {
    MessageMenuSubject m{5, kOther, kNow, false};
    const auto items = messageMenuItems({S::Group, kMe, kMe, QStringLiteral("0")}, m, kNow);
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0].image, QStringLiteral("im_longPress_copy"));
    EXPECT_EQ(items[4].image, QStringLiteral("im_longPress_read"));
    EXPECT_EQ(items[5].image, QStringLiteral("im_longPress_forward"));
}

// ---- the actions ----

struct Recorder {
    // Filled in the order the ports are called, so one comparison checks both what ran and in
    // which sequence.
    QStringList calls;
    QVariantMap body;
    RemoveMemberRequest removal;
    // Held until a test calls them, so it can look at the state before the answer and give several
    // answers to one request.
    std::function<void(bool)> favoriteDone, bannedDone;
    std::function<void(bool, const QString&)> removeDone;
    ForwardRequest forward;
    ChatMessage kept;
};

// The lambdas hold r by reference, so the Recorder must outlive any MessageMenuActions built on
// them. withDraw answers at once with 0, while addFavorite, groupBanned and removeMember store
// their callback for the test.
MessageMenuPorts portsFor(Recorder& r) {
    MessageMenuPorts p;
    p.withDraw = [&r](const ChatMessagePtr& m, std::function<void(int)> done) {
        r.calls << "withDraw:" + m->fp;
        done(0);
    };
    p.deleteMessage = [&r](const ChatMessagePtr& m) { r.calls << "delete:" + m->fp; };
    p.forward = [&r](const ForwardRequest& f) {
        r.calls << "forward:" + f.message->fp;
        r.forward = f;
    };
    p.finishSendingMessage = [&r] { r.calls << "finishSending"; };
    p.replyMessage = [&r](const ChatMessagePtr& m) { r.calls << "reply:" + m->fp; };
    p.setClipboard = [&r](const QString& t) { r.calls << "clipboard:" + t; };
    p.toast = [&r](const QString& t) { r.calls << "toast:" + t; };
    p.toastOk = [&r](const QString& t) { r.calls << "ok:" + t; };
    p.addFavorite = [&r](const QVariantMap& b, std::function<void(bool)> done) {
        r.calls << "favorite";
        r.body = b;
        r.favoriteDone = std::move(done);
    };
    p.syncEmoji = [&r] { r.calls << "syncEmoji"; };
    p.postReashEmoji = [&r] { r.calls << "reashEmoji"; };
    p.groupBanned = [&r](const QVariantMap& b, std::function<void(bool)> done) {
        r.calls << "banned";
        r.body = b;
        r.bannedDone = std::move(done);
    };
    p.removeMember = [&r](const RemoveMemberRequest& q, std::function<void(bool, const QString&)> done) {
        r.calls << "remove";
        r.removal = q;
        r.removeDone = std::move(done);
    };
    // Fixed at true, so the remove test covers just a group that is in the list.
    p.isInGroupList = [](const QString&) { return true; };
    p.resetGroupAvatarCache = [&r](const QString& gid) { r.calls << "avatarCache:" + gid; };
    p.keepReplyDraft = [&r](const ChatMessage& m) {
        r.calls << "keepDraft";
        r.kept = m;
    };
    return p;
}

// The second argument lands in fid, which the mute and remove tests expect back as bannedUserId
// and membersBeDelete.
ChatMessagePtr message(const QString& fp, const QString& fid) {
    auto m = std::make_shared<ChatMessage>();
    m->fp = fp;
    m->fid = fid;
    m->txt = QStringLiteral("你好 [微笑]");
    m->media = QStringLiteral("http://127.0.0.1:9/p.png");
    // Matches the actor's group in the fixture, and is the id under which the draft test reads its
    // file back.
    m->gId = QStringLiteral("g1");
    return m;
}

class MenuActions : public ::testing::Test {
protected:
    // Toasts are compared as Chinese text, so the language is set before each test body.
    MenuActions() { MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans")); }
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    Recorder rec;
    // Must stay below clock and rec: its initialiser uses both, and reverse destruction keeps the
    // ports' references valid until it is gone.
    std::unique_ptr<MessageMenuActions> actions = std::make_unique<MessageMenuActions>(
        portsFor(rec), MessageMenuActor{kMe, QStringLiteral("我"), QStringLiteral("g1")}, clock);
};

// choose only schedules the action: nothing has happened at 399 ms, and the next millisecond runs
// it, toast first and clipboard second.
TEST_F(MenuActions, RunFourTenthsOfASecondAfterTheChoice) {
    actions->choose(Copy, message("fp1", kOther));
    clock->advance(399);
    EXPECT_TRUE(rec.calls.isEmpty());
    clock->advance(1);
    EXPECT_EQ(rec.calls, (QStringList{"toast:复制成功", "clipboard:你好 [微笑]"}));
}

TEST_F(MenuActions, NothingRunsOnceTheScreenIsGone) {
    actions->choose(Recall, message("fp1", kMe));
    // Destroyed inside the 400 ms delay, so the pending Recall must be dropped rather than run on
    // a dead object when the clock passes it.
    actions.reset();
    clock->advance(1000);
    EXPECT_TRUE(rec.calls.isEmpty());
}

TEST_F(MenuActions, DispatchByKind) {
    const auto m = message("fp9", kOther);
    // run acts at once, without the delay of choose. The casts give the braced list one element
    // type, which the loop needs. Kinds 1 and 13 add no call, while Reply adds two, the reply and
    // its draft.
    for (quint64 t : {Recall, Delete, Forward, Reply, quint64(1), quint64(13)}) actions->run(t, m);
    EXPECT_EQ(rec.calls, (QStringList{"withDraw:fp9", "delete:fp9", "forward:fp9", "reply:fp9", "keepDraft"}));
    // Forwarding alone does not finish the sending; that waits for the request's confirm.
    rec.forward.confirm();
    EXPECT_EQ(rec.calls.last(), QStringLiteral("finishSending"));
    EXPECT_EQ(rec.kept.fp, QStringLiteral("fp9"));
}

TEST_F(MenuActions, MuteBodyAndToastOnReply) {
    actions->run(Mute, message("fp2", kOther));
    EXPECT_EQ(rec.body, (QVariantMap{{"bannedGroupId", "g1"},
                                     {"bannedTime", "21600"},
                                     {"bannedType", 1},
                                     {"bannedUserId", kOther},
                                     {"userId", kMe}}));
    // QVariant equality can treat numbers of different types as equal, so the map comparison alone
    // would let a 64-bit 1 through. bannedTime, by contrast, is expected as text.
    EXPECT_EQ(rec.body.value("bannedType").typeId(), QMetaType::Int);
    // A refusal stays silent: the list still holds just the request, and the toast comes with
    // true.
    rec.bannedDone(false);
    EXPECT_EQ(rec.calls, QStringList{"banned"});
    rec.bannedDone(true);
    EXPECT_EQ(rec.calls.last(), QStringLiteral("toast:禁言成功"));
}

TEST_F(MenuActions, RemoveRequestAndItsOutcomes) {
    actions->run(Remove, message("fp3", kOther));
    EXPECT_EQ(rec.removal.delOprUid, kMe);
    EXPECT_EQ(rec.removal.delOprNickname, QStringLiteral("我"));
    EXPECT_EQ(rec.removal.gid, QStringLiteral("g1"));
    EXPECT_EQ(rec.removal.membersBeDelete, QStringList{kOther});
    // The flag alone is not success: true with "0" changes nothing, and true with "1" resets the
    // group's avatar cache before the toast.
    rec.removeDone(true, QStringLiteral("0"));
    EXPECT_EQ(rec.calls, QStringList{"remove"});
    rec.removeDone(true, QStringLiteral("1"));
    EXPECT_EQ(rec.calls, (QStringList{"remove", "avatarCache:g1", "ok:删除成功"}));
}

TEST_F(MenuActions, FavouriteSyncsThenReloadsThePanelASecondLater) {
    actions->run(AddSticker, message("fp4", kOther));
    EXPECT_EQ(rec.body, (QVariantMap{{"userUid", kMe}, {"favoriteType", "0"}, {"favoriteUrl", "http://127.0.0.1:9/p.png"}}));
    // Success syncs and shows the toast at once, but the panel reload is timed from this answer:
    // three calls at 999 ms, the fourth at 1000 ms.
    rec.favoriteDone(true);
    EXPECT_EQ(rec.calls, (QStringList{"favorite", "syncEmoji", "ok:添加成功"}));
    clock->advance(999);
    EXPECT_EQ(rec.calls.size(), 3);
    clock->advance(1);
    EXPECT_EQ(rec.calls.last(), QStringLiteral("reashEmoji"));
}

TEST_F(MenuActions, FailedFavouriteDoesNothingMore) {
    actions->run(AddSticker, message("fp4", kOther));
    rec.favoriteDone(false);
    // Well past the reload's one second, so a reload wrongly scheduled after a failure would show
    // up.
    clock->advance(2000);
    EXPECT_EQ(rec.calls, QStringList{"favorite"});
}

// ---- the reply draft ----

TEST(ReplyDraftFile, TheConversationIdOnlyAsASafeBaseName) {
    EXPECT_EQ(ReplyDraft::fileName(QStringLiteral("10086")), QStringLiteral("reply_10086.txt"));
    // Each id is empty, holds a path separator, is a parent step, or hides a NUL that would cut a
    // C path short. The answer must be a null string, not merely some cleaned-up name.
    for (const QString& bad : {QString(), QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                               QStringLiteral(".."), QStringLiteral("a") + QChar(0) + QStringLiteral("b")})
        EXPECT_TRUE(ReplyDraft::fileName(bad).isNull()) << bad.toStdString();
}

TEST(ReplyDraftFile, KeptAcrossReadsAndRemoved) {
    QTemporaryDir dir;
    // Copied out of the shared pointer so that isBot can be set; the flag must survive the file
    // along with the text.
    ChatMessage m = *message("fp5", kOther);
    m.isBot = true;
    ASSERT_TRUE(ReplyDraft::write(m, dir.path()));
    const auto back = ReplyDraft::read(QStringLiteral("g1"), dir.path());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fp, QStringLiteral("fp5"));
    EXPECT_EQ(back->txt, m.txt);
    EXPECT_TRUE(back->isBot);
    ReplyDraft::remove(QStringLiteral("g1"), dir.path());
    EXPECT_FALSE(ReplyDraft::read(QStringLiteral("g1"), dir.path()));
}

// The id would climb out of the folder if pasted into a path. write must report false, and neither
// the stripped name nor the literal joined path may exist afterwards.
TEST(ReplyDraftFile, AnUnsafeIdWritesNothingOutsideTheFolder) {
    QTemporaryDir dir;
    ChatMessage m = *message("fp6", kOther);
    m.gId = QStringLiteral("../escape");
    EXPECT_FALSE(ReplyDraft::write(m, dir.path() + "/inner"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/reply_escape.txt"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/inner/reply_../escape.txt"));
}

}  // namespace

}  // namespace test_message_menu_table
