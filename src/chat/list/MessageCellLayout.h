#pragma once
// The geometry of a message row, pure: where the date header, the sender-name line, the avatar,
// the bubble, the time with its plate, the read mark, the spinner, the resend button and the reply
// preview stand in a cell of a given width, for an own (outgoing) or a peer's (incoming) message.
// The QML cells only place their items at these rectangles.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

namespace chat {

struct MessageCellInput {
    double cellWidth = 359;          // the layout's itemWidth
    bool outgoing = false;           // own message
    QSizeF bubbleSize;               // from the size calculator
    double cellTopLabelHeight = 0;   // date header: 25 or 0
    double bubbleTopLabelHeight = 0; // sender-name line: 20 or 0
    bool hasReply = false;           // a quoted message is previewed above the bubble
    double timeTextWidth = 32;       // the time's text width (outgoing label width)
    QSizeF avatarSize{36, 36};
};

struct MessageCellGeometry {
    QRectF cellTopLabel, messageBubbleTopLabel, avatar, bubble, textView;
    QRectF activityIndicator, resendButton, readMark, timeLabel, timeBackground;
    QRectF replyAnchor, replyBar, replyName, replyText;
    double cellHeight = 0;

    // Point in cell coordinates: "avatar", "bubble" or "cell" (the order the cell tests them).
    QString hitTest(QPointF point) const;
    QVariantMap toVariantMap() const;
};

class MessageCellLayout {
public:
    static constexpr double kReplyOffset = 50;

    static MessageCellGeometry layout(const MessageCellInput& input);
    // The row's height in the list: the bubble, the name line and the date header, raised to a whole
    // point, and 50 more for a previewed reply.
    static double rowHeight(const MessageCellInput& input);

    // "message_didread_icon" when 1 <= seq <= maxReadSeq in a one-to-one chat (type 0), else
    // "message_unread_icon".
    static QString readMarkImage(qint64 seq, qint64 maxReadSeq, quint64 chatType);
    // Only an own message that is not sending (0) or failed (2) shows the mark.
    static bool readMarkVisible(bool own, qint64 sendStatus) { return own && sendStatus != 0 && sendStatus != 2; }
    static bool spinnerVisible(qint64 sendStatus) { return sendStatus == 0; }
    static bool resendVisible(qint64 sendStatus) { return sendStatus == 2; }
};

// A system notice row: the date strip, the plate centred at the bubble's size, the time in its
// lower right corner, the text inset (4, 7, 4, 37).
struct NoticeCellGeometry {
    QRectF cellTopLabel, plate, textView, timeLabel;
    double cellHeight = 0;
    QVariantMap toVariantMap() const;
    static NoticeCellGeometry layout(double cellWidth, QSizeF bubbleSize, double cellTopLabelHeight);
};

}  // namespace chat
