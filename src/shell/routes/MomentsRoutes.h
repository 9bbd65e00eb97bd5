#pragma once
// The friend circle: the timeline, one user's posts and the photo album.

#include "shell/navigation/Route.h"
#include "storage/RosterElementEntity.h"

namespace Routes {

// A user's moments, opened from the user information screen.
struct UserCircleFriendsArgs {
    RosterElementEntityPtr firendInfo;
};

struct CircleFriends { static constexpr char name[] = "CircleFriendsViewController"; using Args = NoArgs; };
struct UserCircleFriends { static constexpr char name[] = "UserCircleFriendsController"; using Args = UserCircleFriendsArgs; };
struct PhotoAlbum { static constexpr char name[] = "PhotoAlbumViewController"; using Args = NoArgs; };

}  // namespace Routes
