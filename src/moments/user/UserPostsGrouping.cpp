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
        const QDate date = TimeTool::convertJavaTimestampToiOSDate(QString::number(post->releaseTime)).toLocalTime().date();
        const QCalendar::YearMonthDay ymd = gregorian.partsFromDate(date);
        post->month = mlxTr(QStringLiteral("%1月").arg(ymd.month));
        post->day = QString::number(ymd.day);
        const QString year = QString::number(ymd.year);
        auto it = std::find_if(sections.begin(), sections.end(), [&year](const YearSection& s) { return s.year == year; });
        if (it == sections.end()) sections.append({year, {post}});
        else it->posts.append(post);
    }
    return sections;
}

QString UserPostsGrouping::pageCountText(int pictures) {
    return pictures >= 2 ? QStringLiteral("共%1页").arg(pictures) : QString();
}

}  // namespace moments
