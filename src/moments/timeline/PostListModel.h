#pragma once
// The timeline's rows: one per post, the post's shared record and its cell's layout
// (PostCellPresenter) worked out when the row is made or the post changes, so the delegate only
// places. A change of one post (a praise, a comment, more comments) updates that row's roles only.

#include "moments/timeline/PostCellPresenter.h"
#include "ui/RowListModel.h"

#include <QQmlEngine>

namespace moments {

struct PostRow {
    QString id;
    PostPtr post;
    PostCellLayout layout;
    QString avatar;    // provider address
    QString timeText;  // relative time
    bool menuShown = false;
    double menuWidth = 0;
};

class PostListModel : public ui::RowListModel<PostRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    explicit PostListModel(QObject* parent = nullptr);

    // The row of the post now (layout at the width, time text now).
    static PostRow rowOf(const PostPtr& post, qint64 loginUid, double width, const StickerCatalog* stickers);
};

}  // namespace moments
