#pragma once
// The post picture pager's rules, from the posts alone: the pages as (post, picture) in list
// order (posts without pictures give none), which page is shown while the list is dragged (the
// 20-point and half-width rule), the bars' texts, and the size a picture is shown at.

#include "storage/PostPresentationEntity.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <optional>

namespace moments {

struct PagerPage {
    int post = 0;
    int picture = 0;
};

class PicturePager {
public:
    static QList<PagerPage> pages(const QList<PostPtr>& posts);
    // The first page of the post, -1 when it has no picture.
    static int firstPageOf(const QList<PagerPage>& pages, int post);
    // The page shown after the list moved to contentX (pages W wide), given the page shown before:
    // one page in view is shown; with two, from half a page on the later one, from 20 points the
    // earlier one, below 20 no change.
    static int shownPage(double contentX, double pageWidth, int pageCount, int shownBefore);

    static QString praiseTitle(const PostPresentationEntity& post);   // "赞 3", "取消 ", ...
    static QString commentTitle(const PostPresentationEntity& post);  // "评论 2" or "评论 "
    static QString pageNumber(int picture, int pictures);             // "2/5"; empty below two
    static double titleHeight(int pictures) { return pictures >= 2 ? 30 : 40; }
    // The picture's size on a W x H screen: as it is when it fits, else scaled to fit.
    static QSizeF fittedSize(QSizeF picture, QSizeF screen);
};

}  // namespace moments
