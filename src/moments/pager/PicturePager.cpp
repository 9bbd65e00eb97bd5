/*
 * Plain functions without state, so the caller keeps the page list and the page shown last and
 * hands both back in. pages() flattens the posts, firstPageOf() searches that result, and
 * shownPage() turns a scroll offset into an index of it. The two title functions and pageNumber()
 * read only their arguments.
 */
#include "moments/pager/PicturePager.h"

#include "foundation/MLXLanguageManager.h"

#include <cmath>

namespace moments {

QList<PagerPage> PicturePager::pages(const QList<PostPtr>& posts) {
    QList<PagerPage> out;
    // A null post is skipped but still counted, so PagerPage::post stays an index into the list
    // given.
    for (int p = 0; p < posts.size(); ++p)
        if (posts.at(p))
            for (int i = 0; i < posts.at(p)->resourceList.size(); ++i) out.append({p, i});
    return out;
}

int PicturePager::firstPageOf(const QList<PagerPage>& pages, int post) {
    for (int i = 0; i < pages.size(); ++i)
        if (pages.at(i).post == post) return i;
    return -1;
}

int PicturePager::shownPage(double contentX, double pageWidth, int pageCount, int shownBefore) {
    const qint64 w = qint64(pageWidth);
    if (w <= 0 || pageCount <= 0) return shownBefore;
    const qint64 x = std::max<qint64>(0, qint64(contentX));
    // With pages 375 wide, offset 600 gives earlier 1 and remainder 225, past the half at 187, so
    // page 2; offset 400 leaves 25 and gives page 1; offset 385 leaves 10 and keeps shownBefore.
    const int earlier = int(std::min<qint64>(x / w, pageCount - 1));
    const qint64 r = x % w;
    if (r == 0 || earlier + 1 >= pageCount) return earlier;
    if (r >= w / 2) return earlier + 1;
    if (r >= 20) return earlier;
    return shownBefore;
}

QString PicturePager::praiseTitle(const PostPresentationEntity& post) {
    const QString word = post.isHadPraise ? mlxTr(QStringLiteral("取消")) : mlxTr(QStringLiteral("赞"));
    return post.praiseList.isEmpty() ? word + QLatin1Char(' ') : QStringLiteral("%1 %2").arg(word).arg(post.praiseList.size());
}

QString PicturePager::commentTitle(const PostPresentationEntity& post) {
    const QString word = mlxTr(QStringLiteral("评论"));
    return post.commentList.isEmpty() ? word + QLatin1Char(' ') : QStringLiteral("%1 %2").arg(word).arg(post.commentList.size());
}

QString PicturePager::pageNumber(int picture, int pictures) {
    return pictures >= 2 ? QStringLiteral("%1/%2").arg(picture + 1).arg(pictures) : QString();
}

QSizeF PicturePager::fittedSize(QSizeF picture, QSizeF screen) {
    const double w = picture.width(), h = picture.height(), W = screen.width(), H = screen.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return {};
    if (w <= W && h <= H) return picture;
    if (w <= W) return {w * H / h, H};
    if (h <= H) return {W, h * W / w};
    // Both sides are too big, so the tighter one decides: 1000 x 2000 on 400 x 600 compares 0.5
    // with 0.67 and becomes 300 x 600.
    return w / h > W / H ? QSizeF(W, h * W / w) : QSizeF(w * H / h, H);
}

}  // namespace moments
