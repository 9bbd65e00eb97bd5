#pragma once
// The photo album's month grid, from the loaded pictures alone: month keys ("yyyyMM" of each
// picture's time on the Gregorian calendar in the device's time zone) in order of first
// appearance, the pictures of each month, which sections show their year, and where every item
// goes (CustomFlowLayout: an 80-point date column, 90-point pictures three to a row with 3 points
// between them, 30 points before each section). The frames are worked out anew at every reload.

#include "shell/services/MomentsService.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace moments {

struct AlbumSection {
    QString key;            // "yyyyMM"
    int count = 0;          // pictures of the month
    bool yearShown = false; // the first month of its year
};

class AlbumLayout {
public:
    static constexpr double kStartX = 80;
    static constexpr double kItem = 90;
    static constexpr double kStep = 93;
    static constexpr double kSectionDistance = 30;

    static QString monthKey(qint64 createTime);
    static QList<AlbumSection> group(const QList<MomentsService::AlbumPicture>& pictures);
    // The index in `pictures` of item r (from 1) of the section, -1 when there is none.
    static int pictureIndex(const QList<MomentsService::AlbumPicture>& pictures, const QList<AlbumSection>& sections,
                            int section, int item);
    // The date cell's text: "2026年\n3月" on a year's first month, else "3月".
    static QString dateText(const AlbumSection& section);

    // Frames of every item, section by section (item 0 the date cell), and the content height.
    struct Frames {
        QList<QList<QRectF>> items;
        double contentHeight = 0;
    };
    static Frames frames(const QList<AlbumSection>& sections);
};

}  // namespace moments
