#pragma once
// The friend circle: the timeline, one user's posts and the photo album.

#include "shell/navigation/Route.h"
#include "storage/RosterElementEntity.h"

#include <QImage>
#include <QList>
#include <functional>

namespace Routes {

// A user's moments, opened from the user information screen.
struct UserCircleFriendsArgs {
    RosterElementEntityPtr firendInfo;
};

// A new post with the pictures chosen (none for a text-only post); publishComplete runs after
// the post was published.
struct PublishMomentArgs {
    QList<QImage> imgArray = {};
    std::function<void()> publishComplete = {};
};

struct CircleFriends { static constexpr char name[] = "CircleFriendsViewController"; using Args = NoArgs; };
struct UserCircleFriends { static constexpr char name[] = "UserCircleFriendsController"; using Args = UserCircleFriendsArgs; };
struct ChangeBg { static constexpr char name[] = "ChangeBgViewController"; using Args = NoArgs; };
struct PublishMoment { static constexpr char name[] = "PublishViewController1"; using Args = PublishMomentArgs; };
struct PhotoAlbum { static constexpr char name[] = "PhotoAlbumViewController"; using Args = NoArgs; };

}  // namespace Routes
