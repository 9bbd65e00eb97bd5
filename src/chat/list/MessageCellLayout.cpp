/*
 * Works out where the parts of a message row or a notice row stand, from sizes the caller has
 * measured. layout() places the avatar before the bubble and the bubble before the time and the
 * mark, because each is derived from the rectangles before it. hitTest() and toVariantMap() then
 * read the finished geometry. rowHeight() adds up the list height from the same input on its own,
 * so a change to the vertical offsets has to be made in both places.
 */
#include "chat/list/MessageCellLayout.h"

#include <cmath>

namespace chat {

MessageCellGeometry MessageCellLayout::layout(const MessageCellInput& in) {
    MessageCellGeometry g;
    const double w = in.cellWidth;
    g.cellTopLabel = QRectF(0, 0, w, in.cellTopLabelHeight);
    g.messageBubbleTopLabel = QRectF(0, g.cellTopLabel.bottom(), std::max(0.0, w - 80), in.bubbleTopLabelHeight);
    const double nameBottom = g.messageBubbleTopLabel.bottom();
    const QSizeF avatar = in.avatarSize;
    if (in.outgoing) {
        g.avatar = QRectF(w - avatar.width(), nameBottom, avatar.width(), avatar.height());
    } else {
        // In a group the incoming avatar stands 15 points above the end of the name line.
        const double top = in.bubbleTopLabelHeight > 0 ? nameBottom - 15 : nameBottom;
        g.avatar = QRectF(0, top, avatar.width(), avatar.height());
    }
    const double bubbleTop = nameBottom + (in.hasReply ? kReplyOffset : 0);
    const double bw = in.bubbleSize.width(), bh = in.bubbleSize.height();
    // With a cell of 359 and a 36-point avatar, an own bubble ends at 323 - 4 = 319 and a peer's
    // begins at 36 + 4 = 40. QRectF::right() is x plus width, so no point is lost.
    g.bubble = in.outgoing ? QRectF(g.avatar.left() - 4 - bw, bubbleTop, bw, bh)
                           : QRectF(g.avatar.right() + 4, bubbleTop, bw, bh);
    // Not raised to a whole point, unlike the result of rowHeight().
    g.cellHeight = g.bubble.bottom();
    // The text view fills the bubble but a 4-point strip at its right (frame insets 0, 0, 0, 4).
    g.textView = g.bubble.adjusted(0, 0, -4, 0);
    const double midY = g.bubble.center().y();
    g.activityIndicator = QRectF(g.bubble.left() - 10 - 30, midY - 15, 30, 30);
    g.resendButton = QRectF(g.bubble.left() - 10 - 20, midY - 10, 20, 20);
    if (in.outgoing) {
        g.readMark = QRectF(g.bubble.right() - 10 - 16, g.bubble.bottom() - 6 - 16, 16, 16);
        // For a bubble ending at 319 the mark spans 293 to 309 and a 32-point time starts at 293 -
        // 3 - 32 = 258. The plate then runs from 255 to 312, three points beyond both.
        g.timeLabel = QRectF(g.readMark.left() - 3 - in.timeTextWidth, g.readMark.top(), in.timeTextWidth, 16);
        g.timeBackground = QRectF(g.timeLabel.left() - 3, g.readMark.top(),
                                  g.readMark.right() + 3 - (g.timeLabel.left() - 3), 16);
    } else {
        // A peer's row leaves readMark empty, and its label is 40 points wide whatever
        // timeTextWidth says.
        g.timeLabel = QRectF(g.bubble.right() - 6 - 40, g.bubble.bottom() - 6 - 16, 40, 16);
        g.timeBackground = g.timeLabel.adjusted(-3, 0, 3, 0);
    }
    if (in.hasReply) {
        if (in.outgoing) {
            // In a cell of 359 with a 36-point avatar the own anchor ends at 319 + 36 = 355, so
            // the bar starts at 305. The peer's anchor starts at -4, which puts its bar at 46 and
            // the texts at 60.
            g.replyAnchor = QRectF(g.avatar.left() - 4, nameBottom + 5, g.avatar.width(), g.cellHeight - nameBottom - 5);
            g.replyBar = QRectF(g.replyAnchor.right() - 46 - 4, nameBottom + 13, 4, 34);
            const double nameWidth = 0.7 * w;
            g.replyName = QRectF(g.replyBar.left() - 10 - nameWidth, nameBottom + 5, nameWidth, 22);
            g.replyText = QRectF(g.replyBar.left() - 10 - nameWidth, nameBottom + 27, nameWidth, 25);
        } else {
            g.replyAnchor = QRectF(g.avatar.left() - 4, nameBottom + 5, 0, g.cellHeight - nameBottom - 5);
            g.replyBar = QRectF(g.replyAnchor.left() + 50, nameBottom + 13, 4, 34);
            const double left = g.replyBar.right() + 10;
            g.replyName = QRectF(left, nameBottom + 5, std::max(0.0, w - 10 - left), 22);
            g.replyText = QRectF(left, nameBottom + 27, std::max(0.0, w - 10 - left), 25);
        }
    }
    return g;
}

double MessageCellLayout::rowHeight(const MessageCellInput& in) {
    // The small subtraction keeps a rounding error from costing a point: 60.0000000001 stays 60,
    // while 60.3 becomes 61.
    const double height = std::ceil(in.bubbleSize.height() + in.bubbleTopLabelHeight + in.cellTopLabelHeight - 1e-9);
    return height + (in.hasReply ? kReplyOffset : 0);
}

QString MessageCellLayout::readMarkImage(qint64 seq, qint64 maxReadSeq, quint64 chatType) {
    if (seq >= 1 && seq <= maxReadSeq && chatType == 0) return QStringLiteral("message_didread_icon");
    return QStringLiteral("message_unread_icon");
}

QString MessageCellGeometry::hitTest(QPointF point) const {
    if (avatar.contains(point)) return QStringLiteral("avatar");
    if (bubble.contains(point)) return QStringLiteral("bubble");
    return QStringLiteral("cell");
}

QVariantMap MessageCellGeometry::toVariantMap() const {
    // replyAnchor is left out, as it only serves to place the bar.
    return {{QStringLiteral("cellTopLabel"), cellTopLabel},
            {QStringLiteral("messageBubbleTopLabel"), messageBubbleTopLabel},
            {QStringLiteral("avatar"), avatar},
            {QStringLiteral("bubble"), bubble},
            {QStringLiteral("textView"), textView},
            {QStringLiteral("activityIndicator"), activityIndicator},
            {QStringLiteral("resendButton"), resendButton},
            {QStringLiteral("readMark"), readMark},
            {QStringLiteral("timeLabel"), timeLabel},
            {QStringLiteral("timeBackground"), timeBackground},
            {QStringLiteral("replyBar"), replyBar},
            {QStringLiteral("replyName"), replyName},
            {QStringLiteral("replyText"), replyText},
            {QStringLiteral("cellHeight"), cellHeight}};
}

NoticeCellGeometry NoticeCellGeometry::layout(double cellWidth, QSizeF bubbleSize, double cellTopLabelHeight) {
    NoticeCellGeometry g;
    g.cellTopLabel = QRectF(0, 0, cellWidth, cellTopLabelHeight);
    // In a cell of 359 a plate 200 wide starts at 79.5, and its text gets 200 - 7 - 37 = 156
    // points, which keeps the right side for the time.
    g.plate = QRectF((cellWidth - bubbleSize.width()) / 2, cellTopLabelHeight, bubbleSize.width(), bubbleSize.height());
    g.textView = g.plate.adjusted(7, 4, -37, -4);
    g.timeLabel = QRectF(g.plate.right() - 40, g.plate.bottom() - 20, 40, 18);
    g.cellHeight = std::ceil(g.plate.bottom() - 1e-9);
    return g;
}

QVariantMap NoticeCellGeometry::toVariantMap() const {
    return {{QStringLiteral("cellTopLabel"), cellTopLabel},
            {QStringLiteral("plate"), plate},
            {QStringLiteral("textView"), textView},
            {QStringLiteral("timeLabel"), timeLabel},
            {QStringLiteral("cellHeight"), cellHeight}};
}

}  // namespace chat
