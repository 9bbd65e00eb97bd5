#pragma once
// The arithmetic of the member strip at the head of the group information screen: how many member
// tiles and extra tiles (add, remove) a role sees, how many rows they take, and where each tile
// and the "查看更多群组成员" row go. Pure: the same inputs give the same strip.

#include <QRect>

namespace groups {

struct MemberStripInput {
    bool manager = false;                 // owner or administrator
    bool viewUserInfoPermission = false;  // the group lets ordinary members see the members
    bool inviteUserPermission = false;    // the group lets ordinary members invite
    int memberCount = 0;                  // members loaded (one page at most)
    int screenWidth = 375;
};

struct MemberStripLayout {
    static constexpr int kPerRow = 5;
    static constexpr int kPageSize = 20;  // members fetched for the strip

    bool showMembers = false;  // members are loaded and the "more" row is shown
    int tileSide = 0;          // w
    int memberTiles = 0;       // c
    int extraTiles = 0;        // e: add (and remove)
    int rows = 0;              // r
    int gridHeight = 0;        // g
    int headerHeight = 0;

    int tileCount() const { return memberTiles + extraTiles; }
    bool isMemberTile(int i) const { return i >= 0 && i < memberTiles; }
    bool isAddTile(int i) const { return extraTiles >= 1 && i == memberTiles; }
    bool isRemoveTile(int i) const { return extraTiles >= 2 && i == memberTiles + 1; }
    // The picture of tile i, and its name label under it.
    QRect tileRect(int i) const;
    QRect nameRect(int i) const;
    // The top of the "查看更多群组成员" button.
    int moreButtonTop() const { return gridHeight + 5; }
};

MemberStripLayout memberStripLayout(const MemberStripInput& in);

}  // namespace groups
