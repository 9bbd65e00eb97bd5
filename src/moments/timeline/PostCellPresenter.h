#pragma once
// Where everything of a post cell of the timeline goes, from the post alone: the QML delegate
// (PostCell.qml) only places what this computes. Sizes are the design's points; texts are measured
// with the fonts the delegate draws with, so the row height is known before any delegate exists.

#include "shell/services/StickerCatalog.h"
#include "storage/PostPresentationEntity.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariantMap>

namespace moments {

// The measuring helpers the post cell and the praise/comment rows share.
namespace TextMetrics {
// Height of the text wrapped at the width (word boundaries, else anywhere); 0 for empty text.
double height(const QString& text, const QFont& font, double width);
double lineHeight(const QFont& font);
double width(const QString& text, const QFont& font);
}  // namespace TextMetrics

struct PostCellLayout {
    double rowHeight = 0;
    QRectF avatar;
    QRectF nickname;
    QRectF text;
    QList<QRectF> pictures;  // the shown pictures (at most nine)
    QRectF position;         // height 0 without a position
    bool hasPosition = false;
    QRectF time;
    bool canDelete = false;  // the signed-in user's own post
    QRectF more;             // the more button (the menu lies left of it)
    QRectF commentArea;      // height = comment area height (may be -10: nothing shown)

    // Inside the comment area:
    QRectF praiseLine;  // empty without praises
    QString praiseMarkup;
    QRectF divider;  // empty unless praises and comments
    struct CommentLine {
        QRectF frame;
        QRectF nameButton;
        QString markup;
        QString commentId;
        qint64 userUid = 0;
    };
    QList<CommentLine> comments;
    QRectF loadMore;  // empty when every comment is held
};

class PostCellPresenter {
public:
    // The internal address of a praiser's name ("moments-user:<uid>"); never a real address.
    static QString praiseLinkPrefix();
    // The uid of a praise link, nothing for any other address.
    static std::optional<qint64> praiseUidOf(const QString& link);

    // The row height of the post at the row width (the timeline's width is the screen's).
    static double heightForData(const PostPresentationEntity& post, double maxWidth,
                                const StickerCatalog* stickers = nullptr);
    // The comment area's height at width b: -10 when there are neither praises nor comments.
    static double heightForcomments(const QList<PostPresentationComment>& comments,
                                    const QList<PostPrensentionPraise>& praises, double maxWidth,
                                    const PostPresentationEntity& post, const StickerCatalog* stickers = nullptr);
    // Everything of the cell.
    static PostCellLayout layout(const PostPresentationEntity& post, qint64 loginUid, double maxWidth,
                                 const StickerCatalog* stickers);

    // The markup of the praise line and of one comment line: every server text HTML-escaped here
    // (the one place), stickers as pictures, names of praisers as internal links.
    static QString praiseMarkup(const QList<PostPrensentionPraise>& praises);
    static QString commentMarkup(const PostPresentationComment& comment, const StickerCatalog* stickers);

    // Fonts of the cell (the delegate uses the same sizes).
    static QFont nicknameFont();      // bold 15
    static QFont contentFont();       // 15
    static QFont smallFont();         // 13: position and time
    static QFont praiseFont();        // "Helvetica" 11
    static QFont commentNameFont();   // bold 13
    static QFont commentTextFont();   // 14
};

// The praise-and-comment menu's state, kept in the more button's tag (100 closed, 101 open).
class PostMenuState {
public:
    static constexpr int kClosed = 100;
    static constexpr int kOpen = 101;
    int tag() const { return tag_; }
    bool shown() const { return shown_; }
    double width() const { return width_; }
    // A tap on the more button: with tag 100 opens (tag 101, shown, width 164), else marks it
    // closed and hides it.
    void tapMore();
    // A touch elsewhere in the table: hides an open menu, the tag stays.
    void dismiss() { shown_ = false; }

private:
    int tag_ = kClosed;
    bool shown_ = false;
    double width_ = 0;
};

}  // namespace moments
