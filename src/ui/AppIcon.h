#pragma once
// The application's and its windows' icon, drawn with vector shapes of our own (a white chat
// bubble on a rounded square of the brand colour) at the sizes desktops ask for.

#include <QIcon>
#include <QImage>

namespace ui {

// The icon at 16, 24, 32, 48, 64, 128, 256 and 512 pixels: PNGs drawn at the first start into
// "AppIcon-<version>" of the data folder, read when a size is shown. Call once the data folder is set.
QIcon appIcon();
// One size of it.
QImage appIconImage(int side);

}  // namespace ui
