#pragma once
// Drawn avatars for the demo users, so that the client has pictures to show (the me tab's avatar,
// the image browser). A user who has an avatar already keeps it.

#include "devserver/Store.h"

#include <QString>

namespace devserver {

// Gives demo1 and demo2 a drawn avatar each when they have none; false on a storage failure.
bool seedDemoPictures(Store& store, const QString& dataDir);

}  // namespace devserver
