/*
 * Turns the album's loaded pictures into a month grid by pure computation, with no state kept
 * between calls. A picture's time becomes a month key, group() counts pictures per key, and
 * frames() places one date cell plus the counted pictures for each section. pictureIndex() goes
 * the other way, from a grid position back to the picture list, so it needs the sections that
 * group() made from that same list.
 */
#include "moments/album/AlbumLayout.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/TimeTool.h"

#include <QCalendar>

namespace moments {

QString AlbumLayout::monthKey(qint64 createTime) {
    const QDate date = TimeTool::convertJavaTimestampToiOSDate(QString::number(createTime)).toLocalTime().date();
    const QCalendar::YearMonthDay ymd = QCalendar(QCalendar::System::Gregorian).partsFromDate(date);
    // Zero padding keeps the key at six characters, so March 2026 gives "202603"; dateText() and
    // group() cut the year off with left(4) and rely on that width.
    return QStringLiteral("%1%2").arg(ymd.year, 4, 10, QLatin1Char('0')).arg(ymd.month, 2, 10, QLatin1Char('0'));
}

QList<AlbumSection> AlbumLayout::group(const QList<MomentsService::AlbumPicture>& pictures) {
    QList<AlbumSection> sections;
    for (const MomentsService::AlbumPicture& p : pictures) {
        const QString key = monthKey(p.createTime);
        // Looks through all sections rather than just the last one, so a month whose pictures are
        // not adjacent in the list still gets a single section.
        auto it = std::find_if(sections.begin(), sections.end(), [&key](const AlbumSection& s) { return s.key == key; });
        if (it == sections.end()) sections.append({key, 1, false});
        else ++it->count;
    }
    QStringList years;
    for (AlbumSection& s : sections) {
        const QString year = s.key.left(4);
        // "First" means first in list order: keys 202603, 202601, 202512 give true, false, true.
        s.yearShown = !years.contains(year);
        if (s.yearShown) years.append(year);
    }
    return sections;
}

int AlbumLayout::pictureIndex(const QList<MomentsService::AlbumPicture>& pictures, const QList<AlbumSection>& sections,
                              int section, int item) {
    // Item 0 is the date cell and has no picture, so valid items run from 1 to count.
    if (section < 0 || section >= sections.size() || item < 1 || item > sections.at(section).count) return -1;
    const QString& key = sections.at(section).key;
    int seen = 0;
    for (int i = 0; i < pictures.size(); ++i)
        if (monthKey(pictures.at(i).createTime) == key && ++seen == item) return i;
    return -1;
}

QString AlbumLayout::dateText(const AlbumSection& section) {
    const QString year = mlxTr(QStringLiteral("%1年")).arg(section.key.left(4));
    const QString month = mlxTr(QStringLiteral("%1月")).arg(section.key.right(2));
    return section.yearShown ? year + QLatin1Char('\n') + month : month;
}

AlbumLayout::Frames AlbumLayout::frames(const QList<AlbumSection>& sections) {
    Frames out;
    double startY = 0;
    double maxHeight = 0;
    std::optional<QRectF> last;
    for (const AlbumSection& s : sections) {
        // Each section starts 30 below the previous section's last item.
        if (last) startY = last->bottom() + kSectionDistance;
        QList<QRectF> items;
        items.append(QRectF(0, startY, kStartX, kItem));
        for (int r = 1; r <= s.count; ++r) {
            const int c = (r - 1) % 3;
            const int k = (r - 1) / 3;
            // For r = 5, c is 1 and k is 1, so the picture sits at x = 80 + 93 = 173, 93 below the
            // section's top.
            items.append(QRectF(kStartX + c * kStep, startY + k * kStep, kItem, kItem));
        }
        for (const QRectF& f : items) maxHeight = std::max(maxHeight, f.bottom());
        last = items.last();
        out.items.append(items);
    }
    out.contentHeight = maxHeight + kSectionDistance;
    return out;
}

}  // namespace moments
