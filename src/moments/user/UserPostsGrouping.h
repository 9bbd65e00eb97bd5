#pragma once
// One user's posts under year headings: the year, month and day of each post's release time on
// the Gregorian calendar in the device's time zone (never a week-based year), sections in the
// order the years first appear in the loaded list, and the compact row each post shows.

#include "storage/PostPresentationEntity.h"

#include <QList>
#include <QString>

namespace moments {

struct YearSection {
    QString year;  // decimal text
    QList<PostPtr> posts;
};

class UserPostsGrouping {
public:
    // Groups the posts in list order; sets each post's `month` (the localized "<n>月") and `day`.
    static QList<YearSection> groupFriendCircleList(const QList<PostPtr>& posts);

    // The month as "<n>月", localized.
    static QString monthText(int month);

    // The picture count under the thumbnails: "共<n>页" from two pictures on (not localized),
    // else empty.
    static QString pageCountText(int pictures);
};

}  // namespace moments
