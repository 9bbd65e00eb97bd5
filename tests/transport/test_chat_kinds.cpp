// The named chat and message types are the wire's numbers, and the helpers sort the message types
// as the receive path does (control packets 0 to 4; system messages 30, 31, 40 and 90 to 99).
#include "storage/ChatKinds.h"

#include <gtest/gtest.h>

namespace {

// One constant under test: `value` comes from the header, `wire` is the expected number written
// out by hand, and `name` only labels a failure.
struct Named {
    const char* name;
    quint64 value;
    quint64 wire;
};

// The expected numbers are literals, so renumbering a constant in the header fails here. A
// constant without a row is not checked, so a new one needs its own row.
TEST(ChatKindsTest, NamesKeepTheWireNumbers) {
    const Named chatTypes[] = {
        {"kSingle", ChatType::kSingle, 0},
        {"kTemporary", ChatType::kTemporary, 1},
        {"kGroup", ChatType::kGroup, 2},
        {"kFriendRequest", ChatType::kFriendRequest, 3},
        {"kFriendRejected", ChatType::kFriendRejected, 4},
        {"kGuide", ChatType::kGuide, 6},
        {"kHelp", ChatType::kHelp, 7},
        {"kNotice", ChatType::kNotice, 8},
    };
    // EXPECT rather than ASSERT keeps the loop going, so one run reports every constant that
    // differs.
    for (const Named& n : chatTypes) EXPECT_EQ(n.value, n.wire) << "ChatType::" << n.name;

    // The numbers have gaps (11 and 12, 23 to 29, 32 to 39, 41 to 89), and no row covers those.
    const Named msgTypes[] = {
        {"kSignIn", MsgType::kSignIn, 0},
        {"kOnline", MsgType::kOnline, 1},
        {"kOffline", MsgType::kOffline, 2},
        {"kReceipt", MsgType::kReceipt, 3},
        {"kKeepAlive", MsgType::kKeepAlive, 4},
        {"kText", MsgType::kText, 5},
        {"kImage", MsgType::kImage, 6},
        {"kRedPacket", MsgType::kRedPacket, 7},
        {"kSystemNotice", MsgType::kSystemNotice, 8},
        {"kFriendRequest", MsgType::kFriendRequest, 9},
        {"kFriendAccepted", MsgType::kFriendAccepted, 10},
        {"kSignOut", MsgType::kSignOut, 13},
        {"kFile", MsgType::kFile, 14},
        {"kVoice", MsgType::kVoice, 15},
        {"kVideo", MsgType::kVideo, 16},
        {"kAction", MsgType::kAction, 17},
        {"kDidRead", MsgType::kDidRead, 18},
        {"kClearUnread", MsgType::kClearUnread, 19},
        {"kPin", MsgType::kPin, 20},
        {"kDeleteConversation", MsgType::kDeleteConversation, 21},
        {"kMute", MsgType::kMute, 22},
        {"kFriendRemoved", MsgType::kFriendRemoved, 30},
        {"kFriendRemovedToo", MsgType::kFriendRemovedToo, 31},
        {"kAvatarChanged", MsgType::kAvatarChanged, 40},
        {"kRejected", MsgType::kRejected, 90},
        {"kMutedNotice", MsgType::kMutedNotice, 91},
        {"kRemovedFromGroup", MsgType::kRemovedFromGroup, 92},
        {"kGroupNotice", MsgType::kGroupNotice, 93},
        {"kGroupChanged", MsgType::kGroupChanged, 94},
        {"kMemberRemoved", MsgType::kMemberRemoved, 95},
        {"kGroupNoticeToo", MsgType::kGroupNoticeToo, 96},
        {"kGroupDismissed", MsgType::kGroupDismissed, 97},
        {"kRecall", MsgType::kRecall, 98},
        {"kSessionExpired", MsgType::kSessionExpired, 99},
    };
    for (const Named& n : msgTypes) EXPECT_EQ(n.value, n.wire) << "MsgType::" << n.name;
}

// Sweeps numbers without a named type too, and runs past 99 to test the upper edge: 4 is control
// and 5 is not; 89 and 100 are not system, while 90 and 99 are.
TEST(ChatKindsTest, HelpersSortEveryMessageType) {
    for (quint64 type = 0; type <= 120; ++type) {
        EXPECT_EQ(MsgType::isControl(type), type <= 4) << type;
        // The rule is spelled out again here instead of being taken from the header. By it 31 is a
        // system type and 32 is not, and neither is 8, although its constant is called
        // kSystemNotice.
        const bool system = type == 30 || type == 31 || type == 40 || (type >= 90 && type <= 99);
        EXPECT_EQ(MsgType::isSystem(type), system) << type;
    }
    // Starts below zero to cover a negative type. Only 0, 1 and 2 count as chats; 3 and up do not,
    // even where ChatType names them, as with kFriendRequest.
    for (qint64 type = -1; type <= 10; ++type)
        EXPECT_EQ(ChatType::isChat(type), type >= 0 && type <= 2) << type;
}

}  // namespace
