#pragma once
// The application's and its windows' icon, drawn with vector shapes of our own (a white chat
// bubble on a rounded square of the brand colour) at the sizes desktops ask for.

#include <QIcon>
#include <QImage>

namespace ui {

// The icon at 16, 24, 32, 48, 64, 128, 256 and 512 pixels.
QIcon appIcon();
// One size of it.
QImage appIconImage(int side);

}  // namespace ui
