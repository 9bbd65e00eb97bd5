#pragma once
// The member strip at the head of the group information screen: one strip per screen, following
// the screen's record and role, reloaded each time the screen comes on screen.

#include "groups/info/QunViewinfoViewController.h"

namespace groups {

QunViewinfoViewController::PartMaker memberStripPart();

}  // namespace groups
