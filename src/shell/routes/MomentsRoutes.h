#pragma once
// The friend circle: the timeline, one user's posts and the photo album.

#include "shell/navigation/Route.h"
#include "storage/PostPresentationEntity.h"
#include "storage/RosterElementEntity.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <functional>
#include <optional>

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

// One post in full; deblock runs after the post was deleted here (the opener drops it).
struct UserCircleFriendDetailArgs {
    PostPtr entity;
    std::function<void()> deblock = {};
};
// The pictures of the posts, one page per picture, opened at picture 0 of the post currentIndex;
// deblock is handed on to the detail screen opened from here.
struct UserCircleFriendImgDetailArgs {
    QList<PostPtr> friendCircleList;
    int currentIndex = 0;
    std::function<void()> deblock = {};
};
// The plain comment page of the simple friend-circle page: commentedHandle gets the reply's comment
// (nothing when the request failed).
struct FriendCircleCommentArgs {
    QString dynamicId;
    QString userUid;
    QString toUserUId;
    std::function<void(const std::optional<PostPresentationComment>& reply)> commentedHandle = {};
};

struct CircleFriends { static constexpr char name[] = "CircleFriendsViewController"; using Args = NoArgs; };
struct UserCircleFriends { static constexpr char name[] = "UserCircleFriendsController"; using Args = UserCircleFriendsArgs; };
struct ChangeBg { static constexpr char name[] = "ChangeBgViewController"; using Args = NoArgs; };
struct PublishMoment { static constexpr char name[] = "PublishViewController1"; using Args = PublishMomentArgs; };
struct PhotoAlbum { static constexpr char name[] = "PhotoAlbumViewController"; using Args = NoArgs; };
struct UserCircleFriendDetail { static constexpr char name[] = "UserCircleFriendDetailVC"; using Args = UserCircleFriendDetailArgs; };
struct UserCircleFriendImgDetail { static constexpr char name[] = "UserCircleFriendImgDetailVC"; using Args = UserCircleFriendImgDetailArgs; };
struct FriendCircle { static constexpr char name[] = "FriendCircleViewController"; using Args = NoArgs; };
struct FriendCircleComment { static constexpr char name[] = "CommentViewController"; using Args = FriendCircleCommentArgs; };

}  // namespace Routes
