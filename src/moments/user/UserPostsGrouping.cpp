/*
 * Sorts a user's posts into year sections and gives each post the month and day its row shows. The
 * grouping makes one pass over the list: it turns the release time into a local date, writes the
 * labels into the post itself and files the same post pointer under its year.
 */
#include "moments/user/UserPostsGrouping.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/TimeTool.h"

#include <QCalendar>
#include <QDateTime>

namespace moments {

QList<YearSection> UserPostsGrouping::groupFriendCircleList(const QList<PostPtr>& posts) {
    QList<YearSection> sections;
    const QCalendar gregorian(QCalendar::System::Gregorian);
    for (const PostPtr& post : posts) {
        if (!post) continue;
        // The conversion to local time comes before the date is taken, as it can move a post to
        // another year: 2024-12-31 23:30 UTC is 2025-01-01 at UTC+8, so the post goes under 2025
        // as "1月" and "1".
        const QDate date = TimeTool::convertJavaTimestampToiOSDate(QString::number(post->releaseTime)).toLocalTime().date();
        const QCalendar::YearMonthDay ymd = gregorian.partsFromDate(date);
        post->month = monthText(ymd.month);
        post->day = QString::number(ymd.day);
        const QString year = QString::number(ymd.year);
        // The search covers all sections, not just the last, so years 2024, 2023, 2024 give two
        // sections and a year is not headed twice.
        auto it = std::find_if(sections.begin(), sections.end(), [&year](const YearSection& s) { return s.year == year; });
        if (it == sections.end()) sections.append({year, {post}});
        else it->posts.append(post);
    }
    return sections;
}

// A month outside 1 to 12 gives a null string.
QString UserPostsGrouping::monthText(int month) {
    switch (month) {
    case 1: return mlxTr(QStringLiteral("1月"));
    case 2: return mlxTr(QStringLiteral("2月"));
    case 3: return mlxTr(QStringLiteral("3月"));
    case 4: return mlxTr(QStringLiteral("4月"));
    case 5: return mlxTr(QStringLiteral("5月"));
    case 6: return mlxTr(QStringLiteral("6月"));
    case 7: return mlxTr(QStringLiteral("7月"));
    case 8: return mlxTr(QStringLiteral("8月"));
    case 9: return mlxTr(QStringLiteral("9月"));
    case 10: return mlxTr(QStringLiteral("10月"));
    case 11: return mlxTr(QStringLiteral("11月"));
    case 12: return mlxTr(QStringLiteral("12月"));
    default: return QString();
    }
}

QString UserPostsGrouping::pageCountText(int pictures) {
    return pictures >= 2 ? QStringLiteral("共%1页").arg(pictures) : QString();  // not-ui-text: not localized by design
}

}  // namespace moments
