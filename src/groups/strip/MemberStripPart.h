#pragma once
// Puts the member strip at the head of the group information screen: one strip per screen,
// following the screen's record and role, reloaded each time the screen comes on screen.

namespace groups {

void installMemberStripPart();

}  // namespace groups
