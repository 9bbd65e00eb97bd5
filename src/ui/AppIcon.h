#pragma once
// The application's and its windows' icon, drawn with vector shapes of our own (a white chat
// bubble on a rounded square of the brand colour) at the sizes desktops ask for.

#include <QIcon>
#include <QImage>

namespace ui {

// The icon at 16, 24, 32, 48, 64, 128, 256 and 512 pixels (any other size too), each drawn only
// when something asks for it: nothing is drawn at start unless the platform shows the icon.
// (Decoding PNGs of the eight sizes costs about three times what drawing them does.)
QIcon appIcon();
// One size of it.
QImage appIconImage(int side);

}  // namespace ui
