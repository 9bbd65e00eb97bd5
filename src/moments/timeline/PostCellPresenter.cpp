/*
 * Works out the frames and rich-text markup of one post cell from the post and the row width,
 * before anything is drawn. layout() measures the texts with QTextLayout, sums the pieces into the
 * row height and then places them from top to bottom. The markup builders have measuring twins,
 * praiseMarkup() with praiseLineHeight() and commentMarkup() with commentLineHeight(); change both
 * together, or the drawn text no longer fits the frame reserved for it. PostMenuState at the end
 * is a separate small toggle.
 */
#include "moments/timeline/PostCellPresenter.h"

#include "foundation/CustomFontSizeTool.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

namespace moments {

namespace {

// A sticker picture in a measured line takes one ideographic space (one em of the line's font).
constexpr QChar kStickerStandIn = QChar(0x3000);

// Stacks lines until createLine() returns an invalid one, which means the text is used up. The sum
// of the line heights is rounded up so that a fraction cannot clip the last line.
double layoutHeight(QTextLayout& layout, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // A narrow row can make the width negative (W - 97 at W = 90 is -7); at least 1 keeps the
        // line usable.
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return std::ceil(y);
}

// The text with every sticker token replaced by one stand-in character.
QString measuredText(const QString& text, const StickerCatalog* stickers) {
    if (!stickers) return text;
    QString out;
    qsizetype at = 0;
    for (const StickerCatalog::Token& t : stickers->tokensIn(text)) {
        out += text.mid(at, t.start - at);
        out += kStickerStandIn;
        at = t.start + t.length;
    }
    return out + text.mid(at);
}

// Escapes first and adds the break tags afterwards; the other way round the tags would be escaped
// too and show as text.
QString escaped(const QString& text) { return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")); }

double commentLineHeight(const PostPresentationComment& c, double width, const StickerCatalog* stickers) {
    const QString name = c.nickname + QLatin1Char(':');
    const QString body = measuredText(c.commentContent, stickers);
    QTextLayout layout(name + body, PostCellPresenter::commentTextFont());
    QTextLayout::FormatRange bold;
    bold.start = 0;
    bold.length = int(name.size());
    bold.format.setFont(PostCellPresenter::commentNameFont());
    layout.setFormats({bold});
    return layoutHeight(layout, width);
}

double praiseLineHeight(const QList<PostPrensentionPraise>& praises, double width) {
    QStringList names;
    for (const PostPrensentionPraise& p : praises) names.append(p.nickname);
    QTextLayout layout(QString(4, QChar(0xA0)) + names.join(QLatin1Char(',')), PostCellPresenter::praiseFont());
    return layoutHeight(layout, width);
}

}  // namespace

namespace TextMetrics {

double height(const QString& text, const QFont& font, double width) {
    if (text.isEmpty()) return 0;
    QTextLayout layout(text, font);
    return layoutHeight(layout, width);
}

double lineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }

double width(const QString& text, const QFont& font) { return std::ceil(QFontMetricsF(font).horizontalAdvance(text)); }

}  // namespace TextMetrics

QFont PostCellPresenter::nicknameFont() { return UIFont::boldSystemFontOfSize(15); }
QFont PostCellPresenter::contentFont() { return UIFont::systemFontOfSize(15); }
QFont PostCellPresenter::smallFont() { return UIFont::systemFontOfSize(13); }
QFont PostCellPresenter::praiseFont() { return UIFont::fontWithName(QStringLiteral("Helvetica"), 11); }
QFont PostCellPresenter::commentNameFont() { return UIFont::boldSystemFontOfSize(13); }
QFont PostCellPresenter::commentTextFont() { return UIFont::systemFontOfSize(14); }

QString PostCellPresenter::praiseLinkPrefix() { return QStringLiteral("moments-user:"); }

std::optional<qint64> PostCellPresenter::praiseUidOf(const QString& link) {
    if (!link.startsWith(praiseLinkPrefix())) return std::nullopt;
    bool ok = false;
    // The rest must be a whole number: "moments-user:42" gives 42, while "moments-user:" alone or
    // a rest with letters fails the conversion and gives nothing.
    const qint64 uid = link.mid(praiseLinkPrefix().size()).toLongLong(&ok);
    return ok ? std::optional<qint64>(uid) : std::nullopt;
}

QString PostCellPresenter::praiseMarkup(const QList<PostPrensentionPraise>& praises) {
    // The heart is drawn by the view over the first character's place.
    QString out = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
    for (qsizetype i = 0; i < praises.size(); ++i) {
        // The nickname is filled in last: chained arg() calls search the whole string again, so a
        // name containing "%2" would otherwise be taken for a placeholder.
        out += QStringLiteral("<a href=\"%1%2\">%3</a>")
                   .arg(praiseLinkPrefix())
                   .arg(praises.at(i).userUid)
                   .arg(escaped(praises.at(i).nickname));
        if (i + 1 < praises.size()) out += QLatin1Char(',');
    }
    return out;
}

QString PostCellPresenter::commentMarkup(const PostPresentationComment& c, const StickerCatalog* stickers) {
    QString body;
    qsizetype at = 0;
    if (stickers) {
        for (const StickerCatalog::Token& t : stickers->tokensIn(c.commentContent)) {
            body += escaped(c.commentContent.mid(at, t.start - at));
            body += QStringLiteral("<img src=\"%1\" width=\"14\" height=\"14\">").arg(t.source.toHtmlEscaped());
            at = t.start + t.length;
        }
    }
    body += escaped(c.commentContent.mid(at));
    // The name in the cell's link colour (the nickname colour of the design).
    return QStringLiteral("<b><font color=\"#516590\">%1:</font></b>%2").arg(escaped(c.nickname), body);
}

// Adds up the same steps by which layout() advances y, so a changed gap has to be changed in both.
// Praises of height 14 and two comments of height 17 give 14 + 14 + 5 + 21 + 21 = 75, and 105 when
// commentCount exceeds the list.
double PostCellPresenter::heightForcomments(const QList<PostPresentationComment>& comments,
                                            const QList<PostPrensentionPraise>& praises, double maxWidth,
                                            const PostPresentationEntity& post, const StickerCatalog* stickers) {
    if (comments.isEmpty() && praises.isEmpty()) return -10;
    double h = 7;
    if (!praises.isEmpty()) {
        h = praiseLineHeight(praises, maxWidth - 16) + 14;
        if (!comments.isEmpty()) h += 5;
    }
    for (const PostPresentationComment& c : comments) h += commentLineHeight(c, maxWidth - 16, stickers) + 4;
    if (comments.size() < post.commentCount) h += 30;
    return h;
}

double PostCellPresenter::heightForData(const PostPresentationEntity& post, double maxWidth,
                                        const StickerCatalog* stickers) {
    return layout(post, 0, maxWidth, stickers).rowHeight;
}

PostCellLayout PostCellPresenter::layout(const PostPresentationEntity& post, qint64 loginUid, double W,
                                         const StickerCatalog* stickers) {
    PostCellLayout l;
    const double S = W;
    const double L = TextMetrics::lineHeight(nicknameFont());
    // S - 97 is the width of the text column below: it starts at 67 (17 + 40 + 10) and ends 30
    // before the right edge.
    const double T = TextMetrics::height(post.releaseContent, contentFont(), S - 97);
    const int n = int(post.resourceList.size());
    // Picture rows of 100 with gaps of 5, plus margins: no picture gives 10, three give 100 + 5 +
    // 20 = 125, four give 200 + 5 + 20 = 225.
    const double P = n == 0 ? 10 : 100.0 * std::ceil(n / 3.0) + 5.0 * std::floor(n / 3.0) + 20;
    const double smallLine = TextMetrics::lineHeight(smallFont());
    l.hasPosition = !post.releasePosition.isEmpty();
    const double A = l.hasPosition ? smallLine + 10 : 0;
    const double C = heightForcomments(post.commentList, post.praiseList, W - 93, post, stickers);
    l.rowHeight = 15 + L + 10 + T + P + A + 30 + C + 13;

    l.avatar = QRectF(17, 13, 40, 40);
    const double left = l.avatar.right() + 10;
    const double right = W - 30;
    l.nickname = QRectF(left, 15, right - left, L);
    l.text = QRectF(left, l.nickname.bottom() + 3, right - left, T);
    for (int i = 0; i < std::min(n, 9); ++i)
        l.pictures.append(QRectF(left + (i % 3) * 105, l.text.bottom() + 10 + (i / 3) * 105, 100, 100));
    const double positionTop = n == 0 ? l.text.bottom() + 10 : l.text.bottom() + P;
    l.position = QRectF(left, positionTop, right - left, l.hasPosition ? smallLine : 0);
    l.time = QRectF(left, l.position.bottom() + (l.hasPosition ? 10 : 0), 200, smallLine);
    l.canDelete = loginUid != 0 && post.userUid == loginUid;
    l.more = QRectF(right - 29, l.time.center().y() - 10, 29, 20);
    l.commentArea = QRectF(65, l.time.bottom() + 14, W - 93, C);

    // Inside the comment area: lines keep 8 on each side.
    const double w = W - 93 - 16;
    // y follows the sums of heightForcomments(), and w equals its maxWidth - 16, so both wrap the
    // texts alike.
    double y = 7;
    if (!post.praiseList.isEmpty()) {
        const double h = praiseLineHeight(post.praiseList, w);
        l.praiseLine = QRectF(8, 7, w, h);
        l.praiseMarkup = praiseMarkup(post.praiseList);
        y = h + 14;
        if (!post.commentList.isEmpty()) {
            l.divider = QRectF(0, y, W - 93, 0.5);
            y += 5;
        }
    }
    for (const PostPresentationComment& c : post.commentList) {
        const double h = commentLineHeight(c, w, stickers);
        PostCellLayout::CommentLine line;
        line.frame = QRectF(8, y, w, h);
        const QString name = c.nickname + QLatin1Char(':');
        line.nameButton = QRectF(8, y, TextMetrics::width(name, UIFont::boldSystemFontOfSize(12)),
                                 TextMetrics::lineHeight(UIFont::boldSystemFontOfSize(12)));
        line.markup = commentMarkup(c, stickers);
        line.commentId = c.identifier;
        line.userUid = c.userUid;
        l.comments.append(line);
        y += h + 4;
    }
    if (post.commentList.size() < post.commentCount) l.loadMore = QRectF(0, y, W - 93, 20);
    return l;
}

// Decides by the tag and not by shown_: after dismiss() the tag is still 101, so the next tap
// takes the closing branch and sets it back to 100.
void PostMenuState::tapMore() {
    if (tag_ == kClosed) {
        tag_ = kOpen;
        shown_ = true;
        width_ = 164;
    } else {
        tag_ = kClosed;
        shown_ = false;
    }
}

}  // namespace moments
