#pragma once
// The message list's model: one row per message, oldest first, with the roles the QML cells bind
// (kind, texts, colours by kind, the media item and its view, the geometry from MessageCellLayout).
// Rows change by fingerprint (insert, update, remove); a media item's change is reported as
// dataChanged of its row (and a new size when its size changed, as a video's preview arriving).
// A chat screen drives the rows through window() (MessageWindow), which applies the engine's
// changes and pages; a bare list of rows may also be set directly.
//
// A bubble lays out at most kBubbleTextLimit characters of a text (its beginning, with an
// ellipsis; the message keeps the whole, for copying). A text longer than kInlineMeasureLimit is
// measured on a worker thread: its row has an estimated size until the measure comes back.
//
// "Me" is one id for everything (own or other for cells, sizes, read marks, the media items'
// outgoing flag): the account's signed-in id, given by the screen (also offline).
//
// Taps come back from the cells through tapAvatar/tapBubble/tapCell/longPressAvatar/
// longPressCell/resend/openLink and leave as the signals below.

#include "chat/list/ChatLayout.h"
#include "chat/list/MessageCellLayout.h"
#include "chat/list/MessageWindow.h"
#include "foundation/LifeToken.h"
#include "storage/ChatMessage.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

namespace chat {

class ChatMediaItem;

class MessageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString meId READ meId WRITE setMeId NOTIFY configurationChanged)
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY configurationChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,  // "text", "media" or "notice"
        FpRole,
        MsgTypeRole,
        OwnRole,
        TextRole,
        TimeTextRole,
        DateTextRole,
        NameTextRole,
        AvatarRole,
        GeometryRole,
        CellHeightRole,
        MediaItemRole,
        MediaComponentRole,
        ViewGenerationRole,
        ReadMarkSourceRole,
        ReadMarkVisibleRole,
        SpinnerVisibleRole,
        ResendVisibleRole,
        HasReplyRole,
        ReplyNameRole,
        ReplyTextRole,
        TextColorRole,
        LinkColorRole,
        TimeColorRole,
        TimePlateRole,
        BubbleFontRole,
    };
    Q_ENUM(Role)

    // Builds the media item of a media message (the list owns it); nullptr for a kind it does not
    // know, which then shows the base item's placeholder.
    using MediaItemFactory = std::function<ChatMediaItem*(const ChatMessage& message, QObject* parent)>;
    // Fetches a picture by address (http or https only); `done` runs on the main thread.
    // `animation` is the local file of an animated picture (GIF), else empty.
    using ImageLoader =
        std::function<void(const QString& address, std::function<void(const QImage& image, const QUrl& animation)> done)>;
    // The quoted message of a reply (by sourceFp), or nullptr.
    using QuotedLookup = std::function<ChatMessagePtr(const QString& fp)>;

    explicit MessageListModel(QObject* parent = nullptr);
    ~MessageListModel() override;

    // Configuration (before or after the rows; geometry follows).
    QString meId() const { return meId_; }
    void setMeId(const QString& id);
    double viewWidth() const { return metrics_.viewWidth; }
    void setViewWidth(double width);
    void setChatType(quint64 type);  // 0 one-to-one, 2 group
    quint64 chatType() const { return chatType_; }
    void setMaxReadSeq(qint64 seq);
    void setMeasurer(std::shared_ptr<const BubbleTextMeasurer> measurer);
    void setMediaItemFactory(MediaItemFactory factory) { factory_ = std::move(factory); }
    void setImageLoader(ImageLoader loader) { loader_ = std::move(loader); }
    void setQuotedLookup(QuotedLookup lookup) { quoted_ = std::move(lookup); }
    void setDefaultBlessing(std::function<QString()> blessing) { defaultBlessing_ = std::move(blessing); }
    // The avatar address of a sender id.
    void setAvatarAddress(std::function<QString(const ChatMessage&)> avatar) { avatar_ = std::move(avatar); }
    void setTimestampFormatter(ChatTimestampFormatter* formatter) { formatter_ = formatter; }

    static constexpr int kBubbleTextLimit = chat::kBubbleTextLimit;
    static constexpr int kInlineMeasureLimit = 600;
    // What a bubble shows of a text: all of it up to the limit, else its beginning and "…".
    static QString bubbleText(const QString& text);

    // The window over the loaded messages that drives the rows of a chat screen.
    MessageWindow& window() { return *window_; }
    const MessageWindow& window() const { return *window_; }

    // Rows. A new list resets; everything else goes row by row.
    void setMessages(const ChatMessageList& messages);
    void appendMessage(const ChatMessagePtr& message);
    void insertMessages(int row, const ChatMessageList& messages);
    void updateMessage(const ChatMessagePtr& message);  // by fp
    void removeMessage(const QString& fp);
    // The day text of the row's message ("今天", "MM/dd", "yyyy/M/d"), also without a date header.
    QString dayTextAt(int row) const;
    // The row's quoted message is looked up again (it arrived from the store).
    void refreshQuote(int row);
    // The first `count` rows leave at once.
    void removeFirstRows(int count);
    // A user's avatar changed: the rows of that sender ask for it again.
    void avatarChanged(const QString& uid);
    // The texts of messages about to come in (the next page up) measured on a worker thread, so
    // that their rows take their sizes at once; `done` runs on the main thread once they are
    // (at once when there is nothing to measure).
    void prepare(const ChatMessageList& messages, std::function<void()> done = {});
    // Texts still being measured off the main thread (for checks).
    int pendingMeasures() const { return int(pendingMeasures_.size()); }
    int rowOf(const QString& fp) const;
    ChatMessagePtr messageAt(int row) const;
    ChatMediaItem* mediaItemAt(int row) const;
    MessageCellGeometry geometryAt(int row) const;
    QSizeF bubbleSizeAt(int row) const;
    ChatBubblesSizeCalculator& calculator() { return *calculator_; }
    const ChatLayoutMetrics& metrics() const { return metrics_; }

    // The default factory: picture (6), red packet (7), file (14), voice (15), video (16).
    ChatMediaItem* createMediaItem(const ChatMessage& message);
    bool isOwn(const ChatMessage& message) const { return !meId_.isEmpty() && message.fid == meId_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // From the cells.
    Q_INVOKABLE void tapAvatar(int row);
    Q_INVOKABLE void tapBubble(int row);
    Q_INVOKABLE void tapCell(int row, double x, double y);
    // The cell's own tap recogniser: hit-tests the point against the row's geometry.
    Q_INVOKABLE void tapAt(int row, double x, double y);
    Q_INVOKABLE void longPressAvatar(int row);
    Q_INVOKABLE void longPressCell(int row);
    Q_INVOKABLE void resend(int row);
    Q_INVOKABLE void openLink(int row, const QString& address);
    Q_INVOKABLE double rowHeight(int row) const;

    // Scrolling: the offset that keeps the list at the bottom while it grows.
    Q_INVOKABLE double keepAtBottomOffset(double currentHeight, double newHeight, double frameHeight,
                                          double offsetY) const {
        return contentOffsetForContentHeight(currentHeight, newHeight, frameHeight, offsetY);
    }
    // The pull-down header: the arrow's alpha while pulled; a release or a wheel past the top asks
    // once for older messages (loadEarlierRequested) until endRefreshing().
    Q_INVOKABLE double pulled(double distancePastTop) { return refresh_.pulled(distancePastTop); }
    Q_INVOKABLE void released();
    Q_INVOKABLE void wheelAtTop(double deltaUp, bool atTop);
    Q_INVOKABLE void endRefreshing();
    bool refreshing() const { return refresh_.refreshing(); }

signals:
    void configurationChanged();
    // A long text's measure came back and its row took its size.
    void measured(const QString& fp);
    void refreshingChanged();
    void loadEarlierRequested();
    void countChanged();
    void didTapAvatar(int row, const QString& fid);
    void didTapMessageBubble(int row, quint64 msgType);
    void didTapCell(int row, QPointF point);
    void didLongTapAvatar(int row, const QString& fid);
    void didLongPressCell(int row);
    void didTapResendMessage(int row, const QString& fp);
    void didTapLink(int row, const QString& address);

private:
    struct Row {
        ChatMessagePtr message;
        ChatMessagePtr quoted;
        QPointer<ChatMediaItem> item;
        QSizeF bubbleSize;
        MessageCellGeometry geometry;
        NoticeCellGeometry notice;
        double cellTopHeight = 0;
        double nameHeight = 0;
    };
    Row makeRow(const ChatMessagePtr& message);
    void attachItem(Row& row);
    void measure(int index);
    void measureAll();
    double timeTextWidth(const QString& time);
    void refreshDateHeaders(int from, int to);
    void itemChanged(ChatMediaItem* item);
    void reindex(int from = 0);
    // The size of a long text measured off the main thread (an estimate until it comes back).
    QSizeF longTextSize(const QString& fp, quint64 key, const QString& text, const QFont& font, double width,
                        bool stickers, bool* estimate);
    static quint64 textKey(const QString& text, const QFont& font, double width, bool stickers);
    void keepMeasured(quint64 key, QSizeF size);
    void longTextMeasured(quint64 key, const QString& fp, QSizeF size);
    QString kindOf(const ChatMessage& m) const;
    bool validRow(int row) const { return row >= 0 && row < int(rows_.size()); }

    std::vector<Row> rows_;
    QHash<QString, int> rowByFp_;
    QString meId_;
    quint64 chatType_ = 0;
    qint64 maxReadSeq_ = 0;
    ChatLayoutMetrics metrics_;
    std::unique_ptr<ChatBubblesSizeCalculator> calculator_;
    MediaItemFactory factory_;
    ImageLoader loader_;
    QuotedLookup quoted_;
    std::function<QString()> defaultBlessing_;
    std::function<QString(const ChatMessage&)> avatar_;
    ChatTimestampFormatter* formatter_ = nullptr;
    RefreshHeaderTrigger refresh_;
    QFont timeFont_;
    QHash<QString, double> timeWidths_;
    std::unique_ptr<MessageWindow> window_;
    // Texts measured off the main thread (long ones, and those of rows about to come in) by text
    // key, and the keys on their way.
    static constexpr int kMeasuredKept = 2000;
    QHash<quint64, QSizeF> measuredOffThread_;
    QSet<quint64> pendingMeasures_;
    LifeToken life_;  // last member: it goes first
};

}  // namespace chat
