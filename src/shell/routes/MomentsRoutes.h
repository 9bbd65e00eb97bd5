#pragma once
// The friend circle: the timeline, one user's posts and the photo album.

#include "shell/navigation/Route.h"
#include "storage/RosterElementEntity.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <functional>

namespace Routes {

// A user's moments, opened from the user information screen.
struct UserCircleFriendsArgs {
    RosterElementEntityPtr firendInfo;
};

// A new post with the pictures chosen (none for a text-only post); publishComplete runs after
// the post was published. asset pairs with imgArray by position: an animated picture's own data,
// empty for a still or a camera picture (missing entries at the end are empty).
struct PublishMomentArgs {
    QList<QImage> imgArray = {};
    std::function<void()> publishComplete = {};
    QList<QByteArray> asset = {};
};

struct CircleFriends { static constexpr char name[] = "CircleFriendsViewController"; using Args = NoArgs; };
struct UserCircleFriends { static constexpr char name[] = "UserCircleFriendsController"; using Args = UserCircleFriendsArgs; };
struct ChangeBg { static constexpr char name[] = "ChangeBgViewController"; using Args = NoArgs; };
struct PublishMoment { static constexpr char name[] = "PublishViewController1"; using Args = PublishMomentArgs; };
struct PhotoAlbum { static constexpr char name[] = "PhotoAlbumViewController"; using Args = NoArgs; };

}  // namespace Routes
