/*
 * Turns role, permissions, loaded member count and screen width into tile counts, rows and
 * heights; tileRect and nameRect then read the tile side stored in the result, so they need a
 * layout that memberStripLayout has filled.
 */
#include "groups/strip/MemberStripLayout.h"

#include <algorithm>

namespace groups {

MemberStripLayout memberStripLayout(const MemberStripInput& in) {
    MemberStripLayout l;
    l.showMembers = in.manager || in.viewUserInfoPermission;
    // Two margins and four gaps of 15 make the 90: width 375 gives tiles of 57.
    l.tileSide = (in.screenWidth - 90) / 5;
    // Members not shown are not loaded either.
    const int n = l.showMembers ? std::max(in.memberCount, 0) : 0;
    if (in.manager) {
        l.memberTiles = std::min(n, 18);
        l.extraTiles = 2;
    } else {
        l.memberTiles = std::min(n, in.inviteUserPermission ? 19 : 20);
        l.extraTiles = in.inviteUserPermission ? 1 : 0;
    }
    const int tiles = l.memberTiles + l.extraTiles;
    l.rows = (tiles + MemberStripLayout::kPerRow - 1) / MemberStripLayout::kPerRow;
    // The max keeps zero rows at height 0 rather than -18.
    l.gridHeight = l.rows * (l.tileSide + 20) + std::max(l.rows, 1) * 18 - 18;
    l.headerHeight = l.gridHeight + (l.showMembers ? 45 : 1);
    return l;
}

QRect MemberStripLayout::tileRect(int i) const {
    return {15 + (i % kPerRow) * (tileSide + 15), 10 + (i / kPerRow) * (tileSide + 35), tileSide, tileSide};
}

QRect MemberStripLayout::nameRect(int i) const {
    const QRect t = tileRect(i);
    return {t.x(), t.y() + tileSide + 3, tileSide, 20};
}

}  // namespace groups
