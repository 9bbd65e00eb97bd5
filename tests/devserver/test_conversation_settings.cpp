// The local server's conversation settings (pin, do-not-disturb, read marks, clean), driven
// through the REST client: what it keeps per user and conversation, whom it refuses, and what
// its test endpoint reports of the requests that arrived.
#include "RestUsersFixture.h"

#include <QJsonDocument>
#include <map>

namespace {

using namespace devservertest;

// Tests send a request through as() and then read the stored rows back through settings(), so they
// check what the server kept and not just its reply.
class ConversationSettingsTest : public RestUsersTest {
protected:
    void SetUp() override {
        RestUsersTest::SetUp();
        ensureUsers({"ann", "ben", "cat"}, QStringLiteral("_convset"));
    }

    // Both user ids joined by an underscore, the smaller first, so either side gets the same text:
    // ids 100007 and 100003 give 100003_100007 in both argument orders.
    QString chatId(const QString& a, const QString& b) const {
        // Compared as numbers, because as text 99 would sort after 100.
        const qint64 x = id(a).toLongLong(), y = id(b).toLongLong();
        return QStringLiteral("%1_%2").arg(qMin(x, y)).arg(qMax(x, y));
    }

    // The stored settings of the user: (gId, type) -> row.
    std::map<std::pair<QString, qint64>, QVariantMap> settings(const QString& who, QVariantMap* all = nullptr) {
        // The body names the user to read. user_ is cleared and not restored, so a later request
        // has to choose its user again through as().
        user_ = nullptr;
        const Reply r = post("api/dev/conversationSettings", {{"userUid", id(who)}});
        EXPECT_TRUE(r.ok);
        // readAllAt and requests sit beside the settings list, not in its rows, so tests that need
        // them take the whole answer.
        if (all) *all = r.object.toMap();
        std::map<std::pair<QString, qint64>, QVariantMap> out;
        for (const QVariant& v : r.object.toMap().value("settings").toList()) {
            const QVariantMap m = v.toMap();
            // The type is part of the key because requests tell a one-to-one chat (0) from a group
            // (2) by it.
            out[{m.value("gId").toString(), m.value("type").toLongLong()}] = m;
        }
        return out;
    }
};

TEST_F(ConversationSettingsTest, KeepsPinMuteReadAndCleanPerConversation) {
    const QString chat = chatId("ann", "ben");
    ASSERT_TRUE(as("ann", "api/msg/setPinInfo", {{"userUid", id("ann")}, {"gId", chat}, {"type", 0}, {"pin", "true"}}).ok);
    // The type goes as text here and as a number in the other requests; both must reach the row
    // keyed {chat, 0}.
    ASSERT_TRUE(as("ann", "api/msg/setMuteInfo", {{"userUid", id("ann")}, {"gId", chat}, {"type", "0"}, {"mute", "true"}}).ok);
    ASSERT_TRUE(as("ann", "api/msg/clearUnread", {{"userUid", id("ann")}, {"gId", chat}, {"type", 0}}).ok);
    ASSERT_TRUE(as("ann", "api/msg/cleanChatInfo", {{"userUid", id("ann")}, {"gId", chat}, {"type", 0}}).ok);

    auto rows = settings("ann");
    // Counted before the lookup, since operator[] would insert an empty row for a missing key.
    ASSERT_EQ(rows.count({chat, 0}), 1u);
    const QVariantMap row = rows[{chat, 0}];
    EXPECT_TRUE(row.value("pin").toBool());
    EXPECT_TRUE(row.value("mute").toBool());
    // Four separate requests fill one row, so a later one must leave the fields of the earlier
    // ones alone.
    EXPECT_GT(row.value("readAt").toLongLong(), 0);
    EXPECT_GT(row.value("cleanedAt").toLongLong(), 0);
    EXPECT_EQ(settings("ben").count({chat, 0}), 0u);  // the other side's settings are its own

    ASSERT_TRUE(as("ann", "api/msg/setPinInfo", {{"userUid", id("ann")}, {"gId", chat}, {"type", 0}, {"pin", "false"}}).ok);
    ASSERT_TRUE(as("ann", "api/msg/setMuteInfo", {{"userUid", id("ann")}, {"gId", chat}, {"type", 0}, {"mute", "false"}}).ok);
    rows = settings("ann");
    // make_pair keeps the comma inside parentheses; with rows[{chat, 0}] the preprocessor would
    // split the macro argument there.
    EXPECT_FALSE(rows[std::make_pair(chat, qint64(0))].value("pin").toBool());
    EXPECT_FALSE(rows[std::make_pair(chat, qint64(0))].value("mute").toBool());
}

TEST_F(ConversationSettingsTest, ClearUnreadWithoutAConversationMarksEverythingRead) {
    QVariantMap all;
    settings("cat", &all);
    // Zero at the start, so a value above zero afterwards comes from the request in between.
    EXPECT_EQ(all.value("readAllAt").toLongLong(), 0);
    ASSERT_TRUE(as("cat", "api/msg/clearUnread", {{"userUid", id("cat")}}).ok);
    settings("cat", &all);
    EXPECT_GT(all.value("readAllAt").toLongLong(), 0);
}

TEST_F(ConversationSettingsTest, RefusesOthersAccountsConversationsAndBadValues) {
    const QString annBen = chatId("ann", "ben");
    // All cases are sent as cat, and each body departs from a valid request in one respect, so a
    // refusal can be put down to what its label names.
    const struct {
        const char* label;
        const char* path;
        QVariantMap body;
    } cases[] = {
        {"someone else's account", "api/msg/setPinInfo",
         {{"userUid", id("ben")}, {"gId", annBen}, {"type", 0}, {"pin", "true"}}},
        {"a chat between two others", "api/msg/setMuteInfo",
         {{"userUid", id("cat")}, {"gId", annBen}, {"type", 0}, {"mute", "true"}}},
        {"a group the user is not in", "api/msg/cleanChatInfo",
         {{"userUid", id("cat")}, {"gId", "999999"}, {"type", 2}}},
        {"no conversation", "api/msg/setPinInfo", {{"userUid", id("cat")}, {"type", 0}, {"pin", "true"}}},
        {"unknown type", "api/msg/setPinInfo", {{"userUid", id("cat")}, {"gId", chatId("cat", "ann")}, {"type", 5}, {"pin", "true"}}},
        {"pin as a boolean", "api/msg/setPinInfo",
         {{"userUid", id("cat")}, {"gId", chatId("cat", "ann")}, {"type", 0}, {"pin", true}}},
        {"mute as other text", "api/msg/setMuteInfo",
         {{"userUid", id("cat")}, {"gId", chatId("cat", "ann")}, {"type", 0}, {"mute", "yes"}}},
        {"a malformed chat id", "api/msg/clearUnread", {{"userUid", id("cat")}, {"gId", "1_2_3"}, {"type", 0}}},
    };
    // Compared with a snapshot rather than with an empty map, so rows the users already have do
    // not matter.
    const auto catBefore = settings("cat");
    const auto benBefore = settings("ben");
    for (const auto& c : cases) EXPECT_FALSE(as("cat", c.path, c.body).ok) << c.label;
    // Nothing of it was kept.
    EXPECT_EQ(settings("cat"), catBefore);
    // Ben is checked too, because the first case carries his userUid: a server that trusted the
    // body would have changed his row.
    EXPECT_EQ(settings("ben"), benBefore);
}

TEST_F(ConversationSettingsTest, GroupSettingsNeedMembership) {
    as("ann", "api/friend/addFriend", {{"friendUid", id("ben")}, {"desc", ""}});
    as("ben", "api/friend/agreeAddFriend", {{"friendUid", id("ann")}});
    // The members travel as JSON text inside a string value, not as a nested list.
    const Reply made = as("ann", "api/group/createGroupChat",
                          {{"gName", "g"}, {"members", QStringLiteral(R"([{"userUid":"%1"}])").arg(id("ben"))}});
    ASSERT_TRUE(made.ok);
    const QString gid = made.object.toMap().value("gId").toString();
    EXPECT_TRUE(as("ben", "api/msg/setMuteInfo", {{"userUid", id("ben")}, {"gId", gid}, {"type", 2}, {"mute", "true"}}).ok);
    // The same request as ben's apart from the user, so the refusal comes from membership and not
    // from the form of the body.
    EXPECT_FALSE(as("cat", "api/msg/setMuteInfo", {{"userUid", id("cat")}, {"gId", gid}, {"type", 2}, {"mute", "true"}}).ok);
    EXPECT_TRUE(settings("ben")[std::make_pair(gid, qint64(2))].value("mute").toBool());
}

TEST_F(ConversationSettingsTest, TestEndpointReportsTheBodiesWithoutTheToken) {
    const QString chat = chatId("ben", "cat");
    ASSERT_TRUE(as("ben", "api/msg/setPinInfo", {{"userUid", id("ben")}, {"gId", chat}, {"type", 0}, {"pin", "true"}}).ok);
    QVariantMap all;
    settings("ben", &all);
    const QVariantList requests = all.value("requests").toList();
    ASSERT_FALSE(requests.isEmpty());
    // The settings() call came after setPinInfo, yet setPinInfo must be last: the endpoint may not
    // list its own call behind it.
    const QVariantMap last = requests.last().toMap();
    EXPECT_EQ(last.value("path"), QStringLiteral("api/msg/setPinInfo"));
    const QVariantMap body = last.value("body").toMap();
    EXPECT_EQ(body.value("gId"), chat);
    EXPECT_EQ(body.value("pin"), QStringLiteral("true"));
    EXPECT_EQ(body.value("type").toInt(), 0);
    EXPECT_FALSE(body.contains("accessToken"));
    // Searching the whole answer as text also finds a token in another field or in an earlier
    // request.
    EXPECT_FALSE(QString::fromUtf8(QJsonDocument::fromVariant(all).toJson()).contains(users_.at("ben")->accessToken));
}

}  // namespace
