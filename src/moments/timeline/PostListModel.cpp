/*
 * Turns laid-out posts into the named values a QML delegate binds to. rowOf() builds a row with
 * its layout, avatar address and time text; the role table in the constructor then reads from that
 * row and from the post it shares. Frames cross to QML as maps of x, y, width and height.
 */
#include "moments/timeline/PostListModel.h"

#include "foundation/TimeTool.h"
#include "ui/AvatarImageProvider.h"
#include "ui/PictureImageProvider.h"

namespace moments {

namespace {

QVariantMap rect(const QRectF& r) { return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}}; }

// Pairs picture frame i with resource i of the post. The layout was made from the same list, so
// the index is in range as long as that list does not shrink after the row is built.
QVariant pictures(const PostRow& r) {
    QVariantList out;
    for (int i = 0; i < r.layout.pictures.size(); ++i) {
        QVariantMap m = rect(r.layout.pictures.at(i));
        m.insert("source", ui::PictureImages::url(r.post->resourceList.at(i).resourceUrl));
        m.insert("index", i);
        out.append(m);
    }
    return out;
}

QVariant comments(const PostRow& r) {
    QVariantList out;
    for (int i = 0; i < r.layout.comments.size(); ++i) {
        const auto& c = r.layout.comments.at(i);
        QVariantMap m = rect(c.frame);
        m.insert("markup", c.markup);
        // Size without a place: the name button starts at the frame's top left corner, both being
        // at (8, y) in the layout.
        m.insert("nameWidth", c.nameButton.width());
        m.insert("nameHeight", c.nameButton.height());
        m.insert("index", i);
        out.append(m);
    }
    return out;
}

}  // namespace

// Nickname, content, position and praised are read from the shared post at each call, while
// frames, markup and time text are values stored in the row. A post changed in place therefore
// needs a new row from rowOf() before its height and comments follow.
PostListModel::PostListModel(QObject* parent)
    : RowListModel<PostRow>(
          {
              {"rowHeight", [](const PostRow& r) { return QVariant(r.layout.rowHeight); }},
              {"avatar", [](const PostRow& r) { return QVariant(r.avatar); }},
              {"nickname", [](const PostRow& r) { return QVariant(r.post->nickname); }},
              {"content", [](const PostRow& r) { return QVariant(r.post->releaseContent); }},
              {"nicknameFrame", [](const PostRow& r) { return QVariant(rect(r.layout.nickname)); }},
              {"contentFrame", [](const PostRow& r) { return QVariant(rect(r.layout.text)); }},
              {"pictures", [](const PostRow& r) { return pictures(r); }},
              {"position", [](const PostRow& r) { return QVariant(r.post->releasePosition); }},
              {"positionFrame", [](const PostRow& r) { return QVariant(rect(r.layout.position)); }},
              {"timeText", [](const PostRow& r) { return QVariant(r.timeText); }},
              {"timeFrame", [](const PostRow& r) { return QVariant(rect(r.layout.time)); }},
              {"canDelete", [](const PostRow& r) { return QVariant(r.layout.canDelete); }},
              {"moreFrame", [](const PostRow& r) { return QVariant(rect(r.layout.more)); }},
              {"praised", [](const PostRow& r) { return QVariant(r.post->isHadPraise); }},
              {"menuShown", [](const PostRow& r) { return QVariant(r.menuShown); }},
              {"menuWidth", [](const PostRow& r) { return QVariant(r.menuWidth); }},
              {"commentArea", [](const PostRow& r) { return QVariant(rect(r.layout.commentArea)); }},
              {"praiseFrame", [](const PostRow& r) { return QVariant(rect(r.layout.praiseLine)); }},
              {"praiseMarkup", [](const PostRow& r) { return QVariant(r.layout.praiseMarkup); }},
              {"dividerFrame", [](const PostRow& r) { return QVariant(rect(r.layout.divider)); }},
              {"comments", [](const PostRow& r) { return comments(r); }},
              {"loadMoreFrame", [](const PostRow& r) { return QVariant(rect(r.layout.loadMore)); }},
          },
          [](const PostRow& r) { return r.id; }, parent) {}

// The post must not be null, as it is dereferenced here. The new row has its menu closed and its
// time text fixed at this moment; a caller replacing a row must carry over an open menu's state
// itself.
PostRow PostListModel::rowOf(const PostPtr& post, qint64 loginUid, double width, const StickerCatalog* stickers) {
    PostRow r;
    r.id = post->identifier;
    r.post = post;
    r.layout = PostCellPresenter::layout(*post, loginUid, width, stickers);
    r.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, QString::number(post->userUid), 0, post->nickname);
    r.timeText = TimeTool::compareCurrentTime(QString::number(post->releaseTime));
    return r;
}

}  // namespace moments
