/*
 * Feeds the message list with one Row per message, which holds the message, its media item, the
 * quoted message and the measured sizes. makeRow() builds a row, measure() fills in its heights
 * and geometry, and data() answers the roles mostly from these stored values. A row's date header
 * depends on the row before it, so inserts and removals end with refreshDateHeaders(), and
 * rowByFp_ has to be brought up to date by reindex() each time. Text sizes can also come from the
 * thread pool; they return to the main thread and are kept by textKey().
 */
#include "chat/list/MessageListModel.h"

#include "chat/list/ChatBubbleImageFactory.h"
#include "chat/list/ChatMediaItem.h"
#include "chat/list/ChatPhotoMediaItem.h"
#include "chat/list/MessageMediaItems.h"
#include "chat/list/MessageTextDocument.h"
#include "chat/stickers/StickerSets.h"
#include "engine/ChatMessageHelpers.h"
#include "engine/MessageTime.h"
#include "foundation/CustomFontSizeTool.h"
#include "foundation/MLXLanguageManager.h"
#include "storage/FileManager.h"
#include "storage/FileMeta.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QThreadPool>
#include <QUrl>
#include <cmath>

namespace chat {

namespace {
constexpr quint64 kText = 5, kPicture = 6, kRedPacket = 7, kFile = 14, kVoice = 15, kVideo = 16, kRecall = 98;
constexpr double kDateHeader = 25, kNameLine = 20;

// Only http and https addresses are fetched, by the address's scheme.
bool fetchable(const QString& address) {
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
           !url.host().isEmpty();
}

// The header text, the time text and the measured time width all take their date from here, so
// they agree with each other.
QDateTime dateOf(const ChatMessage& m) { return QDateTime::fromMSecsSinceEpoch(MessageTime::bounded(m.time)); }

// A picture kept on this device under a bare name: a sticker of the built-in set, else a file of
// the sent-picture folders. Anything with a path or a scheme is never read from disk.
struct LocalPicture {
    QImage image;
    QUrl animation;  // the file of a GIF
};
LocalPicture localPicture(const QString& name) {
    // The check has to come before the folders are tried: QDir::filePath() returns an absolute
    // path unchanged, and a name such as "../a.png" would lead out of the folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.startsWith(QLatin1Char('.')))
        return {};
    if (QImage sticker = StickerDataManager::packageImage(name); !sticker.isNull()) return {sticker, QUrl()};
    for (const QString& dir : {FileManager::getSendPicSavedDir(), FileManager::getSendPhotoSavedDir()}) {
        const QString path = QDir(dir).filePath(name);
        // An empty folder name is skipped because QDir would take it for the current directory.
        if (dir.isEmpty() || !QFileInfo(path).isFile()) continue;
        QImageReader reader(path);
        const bool gif = reader.format() == "gif" && reader.supportsAnimation();
        const QImage image = reader.read();
        // An unreadable file gives a null image, and the search goes on in the next folder. For a
        // GIF the image is its first frame, and the path goes along for playing it.
        if (!image.isNull()) return {image, gif ? QUrl::fromLocalFile(path) : QUrl()};
    }
    return {};
}

void fillPicture(ChatPhotoMediaItem* item, const QString& media, const MessageListModel::ImageLoader& loader) {
    // When no picture can be had, the item is left without loadComplete. updateMessage() reads
    // that flag and tries again with the address of the newer message.
    if (fetchable(media)) {
        if (!loader) return;
        // The answer may come after the row is gone and its item deleted; the guard is null by
        // then and the answer is dropped.
        QPointer<ChatPhotoMediaItem> guard(item);
        loader(media, [guard](const QImage& image, const QUrl& animation) {
            if (!guard || image.isNull()) return;
            if (animation.isValid()) guard->setAnimatedImage(image, animation);
            else guard->setImage(image);
            guard->setLoadComplete(true);
        });
        return;
    }
    const LocalPicture local = localPicture(media);
    if (local.image.isNull()) return;
    if (local.animation.isValid()) item->setAnimatedImage(local.image, local.animation);
    else item->setImage(local.image);
    item->setLoadComplete(true);
}

// The cover: fetched by address, else the sender's own file. Loaded only once a real cover is there.
void fillCover(VideoMediaItem* item, const QString& album, const MessageListModel::ImageLoader& loader) {
    if (fetchable(album)) {
        if (!loader) return;
        QPointer<VideoMediaItem> guard(item);
        // A cover is a still picture, so the animation address is ignored.
        loader(album, [guard](const QImage& image, const QUrl&) {
            if (!guard || image.isNull()) return;
            guard->setImage(image);
            guard->setLoadComplete(true);
        });
        return;
    }
    const LocalPicture local = localPicture(album);
    if (local.image.isNull()) return;
    item->setImage(local.image);
    item->setLoadComplete(true);
}
}  // namespace

// Sizes are worked out for a width of 375 until setViewWidth() brings another one.
MessageListModel::MessageListModel(QObject* parent)
    : QAbstractListModel(parent),
      metrics_(ChatLayoutMetrics::standard(375)),
      calculator_(std::make_unique<ChatBubblesSizeCalculator>(std::make_shared<DocumentTextMeasurer>())),
      window_(std::make_unique<MessageWindow>(this)) {}

QString MessageListModel::bubbleText(const QString& text) { return boundedBubbleText(text, kBubbleTextLimit); }

MessageListModel::~MessageListModel() {
    // The items are children of the model, so QObject would delete them as well, but only after
    // rows_ and the other members are destroyed. Here they go while the model is still whole.
    for (Row& row : rows_)
        if (row.item) delete row.item.data();
}

// The id decides which messages are own, and with it the side of the bubble, the mask of the
// media, the name line and the avatar size. That is why the masks are turned first and every row
// is then measured again.
void MessageListModel::setMeId(const QString& id) {
    if (meId_ == id) return;
    meId_ = id;
    for (Row& row : rows_)
        if (row.item) row.item->setAppliesMediaViewMaskAsOutgoing(isOwn(*row.message));
    calculator_->prepareForResettingLayout();
    measureAll();
    emit configurationChanged();
}

// A width of zero or less is ignored, so the rows keep the sizes of the last usable width.
void MessageListModel::setViewWidth(double width) {
    // Only a change of width invalidates the layout.
    if (qFuzzyCompare(metrics_.viewWidth, width) || width <= 0) return;
    metrics_.viewWidth = width;
    calculator_->prepareForResettingLayout();
    measureAll();
    emit configurationChanged();
}

// The type decides the name line in measure() and the read mark in data(), so all rows are
// measured and announced again.
void MessageListModel::setChatType(quint64 type) {
    if (chatType_ == type) return;
    chatType_ = type;
    measureAll();
}

void MessageListModel::setMaxReadSeq(qint64 seq) {
    if (maxReadSeq_ == seq) return;
    // The old value is kept to compare both icons of a row. Going from 5 to 8 in a chat of type 0
    // announces the rows with seq 6, 7 and 8; in another type nothing is announced, as each mark
    // there stays unread.
    const qint64 before = maxReadSeq_;
    maxReadSeq_ = seq;
    // Only the rows whose mark changes.
    for (int i = 0; i < int(rows_.size()); ++i) {
        const ChatMessage& m = *rows_[size_t(i)].message;
        if (MessageCellLayout::readMarkImage(m.seq, before, chatType_) != MessageCellLayout::readMarkImage(m.seq, seq, chatType_))
            emit dataChanged(index(i), index(i), {ReadMarkSourceRole});
    }
}

void MessageListModel::avatarChanged(const QString& uid) {
    // Rows store no avatar: data() asks avatar_ on each read, so announcing the role is enough.
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rows_[size_t(i)].message->fid == uid) emit dataChanged(index(i), index(i), {AvatarRole});
}

void MessageListModel::setMeasurer(std::shared_ptr<const BubbleTextMeasurer> measurer) {
    // The new calculator takes over the minimum bubble width of the old one. A job already running
    // on the thread pool holds its own reference to the former measurer, so that one lives until
    // the job ends.
    calculator_ = std::make_unique<ChatBubblesSizeCalculator>(std::move(measurer), calculator_->minimumBubbleWidth());
    measureAll();
}

QString MessageListModel::kindOf(const ChatMessage& m) const {
    // The system check comes first, so a message that passes both tests is a notice.
    if (ChatMessageHelpers::isSystmeMsg(m)) return QStringLiteral("notice");
    if (ChatMessageHelpers::isMediaMessage(m)) return QStringLiteral("media");
    return QStringLiteral("text");
}

// Serves as the fallback of attachItem() when the screen's factory is not set or returns null. A
// null result from here makes attachItem() use a plain ChatMediaItem.
ChatMediaItem* MessageListModel::createMediaItem(const ChatMessage& m) {
    switch (m.msgType) {
    case kPicture: {
        auto* item = new ChatPhotoMediaItem(QImage(), this);
        fillPicture(item, m.media, loader_);
        return item;
    }
    case kRedPacket: {
        const QImage preview = ChatListImages::image(QStringLiteral("chatting_send_pic_faild"));
        auto* item = new RedPacketMediaItem(m.redId, m.redPackType, m.txt, preview, m.redpackState, defaultBlessing_, this);
        // Nothing has to be fetched for a red packet, so it is complete from the start; later
        // updates change only its state and text.
        item->setLoadComplete(true);
        return item;
    }
    case kFile:
        return new mlFileMediaItem(FileMeta::fromMessage(m), this);
    case kVideo: {
        FileMeta meta = FileMeta::fromMessage(m);
        // The item gets the cover's address as its file path, in place of the one taken from the
        // message.
        meta.filePath = m.mediaAlbum;
        auto* item = new VideoMediaItem(meta, ChatListImages::image(QStringLiteral("chatting_send_pic_faild")), this);
        fillCover(item, m.mediaAlbum, loader_);
        return item;
    }
    default:
        return nullptr;  // voice and unknown kinds: from the screen's factory
    }
}

// Builds a row without sizes. measure() can follow only when the row stands in rows_, since it
// works by index and looks at the row before.
MessageListModel::Row MessageListModel::makeRow(const ChatMessagePtr& message) {
    Row row;
    row.message = message;
    // Only a text message gets a quote, and quoted_ may find none; the row then has no reply
    // preview and no extra 50 points.
    if (message->msgType == kText && !message->sourceFp.isEmpty() && quoted_) row.quoted = quoted_(message->sourceFp);
    // The notice text is written into the message itself, so whoever shares the pointer sees it
    // too. It is built from the name and not from the old text, so doing it again in
    // updateMessage() does not pile up.
    if (message->msgType == kRecall)
        message->txt = QStringLiteral("%1 %2").arg(message->name, mlxTr(QStringLiteral("撤回一条消息")));
    attachItem(row);
    return row;
}

void MessageListModel::attachItem(Row& row) {
    const ChatMessage& m = *row.message;
    if (!ChatMessageHelpers::isMediaMessage(m)) return;
    // The factory of the screen goes first, then the built-in kinds, then a plain item, so a media
    // row has an item in each case.
    ChatMediaItem* item = factory_ ? factory_(m, this) : nullptr;
    if (!item) item = createMediaItem(m);
    if (!item) item = new ChatMediaItem(isOwn(m), this);
    // An item from the factory may have another parent; from here on the model owns it.
    if (item->parent() != this) item->setParent(this);
    item->setAppliesMediaViewMaskAsOutgoing(isOwn(m));
    item->setText(m.txt);
    // Connected after the setup above, so that these first calls do not reach itemChanged() while
    // the row is not yet in rows_.
    connect(item, &ChatMediaItem::changed, this, [this, item] { itemChanged(item); });
    row.item = item;
}

// Works out everything in the row that depends on size. It emits nothing, so the caller has to
// announce the change, and it has to run again when the message, its item, the quote, the view
// width or the row before it changes.
void MessageListModel::measure(int i) {
    Row& row = rows_[size_t(i)];
    const ChatMessage& m = *row.message;
    const bool own = isOwn(m);
    const bool notice = ChatMessageHelpers::isSystmeMsg(m);
    // Date header: the first row, and every row whose day differs from the previous row's.
    row.cellTopHeight = kDateHeader;
    // Days are compared in local time: messages at 23:59 and 00:01 stand two minutes apart, yet
    // the second one gets a header.
    if (i > 0 && dateOf(*rows_[size_t(i - 1)].message).toLocalTime().date() == dateOf(m).toLocalTime().date())
        row.cellTopHeight = 0;
    row.nameHeight = (chatType_ != 0 && !own && !notice) ? kNameLine : 0;
    // The calculator calls this for the text it needs. A size kept from the thread pool is taken
    // first, a short text is measured on the spot, and a long one gets an estimate while the pool
    // measures it.
    const BubbleTextMeasure measureText = [this, fp = m.fp](const QString& text, const QFont& font, double width, bool stickers, bool* estimate) {
        const quint64 key = textKey(text, font, width, stickers);
        if (auto it = measuredOffThread_.constFind(key); it != measuredOffThread_.constEnd()) return it.value();
        if (text.size() <= kInlineMeasureLimit) return calculator_->measurer()->measure(text, font, width, stickers);
        return longTextSize(fp, key, text, font, width, stickers, estimate);
    };
    row.bubbleSize = calculator_->messageBubbleSize({&m, row.item.data(), meId_}, metrics_, measureText);
    // A notice fills only row.notice, which is why rowHeight() and data() choose the part to read
    // by the kind of message.
    if (notice) {
        row.notice = NoticeCellGeometry::layout(metrics_.itemWidth(), row.bubbleSize, row.cellTopHeight);
        return;
    }
    MessageCellInput in;
    in.cellWidth = metrics_.itemWidth();
    in.outgoing = own;
    in.bubbleSize = row.bubbleSize;
    in.cellTopLabelHeight = row.cellTopHeight;
    in.bubbleTopLabelHeight = row.nameHeight;
    in.hasReply = row.quoted != nullptr;
    in.avatarSize = own ? metrics_.outgoingAvatarViewSize : metrics_.incomingAvatarViewSize;
    const ChatTimestampFormatter& f = formatter_ ? *formatter_ : ChatTimestampFormatter::sharedFormatter();
    // The same formatter as in data(), so that the width fits the time text that is shown.
    in.timeTextWidth = timeTextWidth(f.timeForDate(dateOf(m)));
    row.geometry = MessageCellLayout::layout(in);
    // Replaces the unrounded height from layout(): a bubble of 40.3 with a name line of 20 and a
    // header of 25 ends at 85.3, and the row takes 86.
    row.geometry.cellHeight = MessageCellLayout::rowHeight(in);
}

// Covers what the measurer is given and leaves out the message, so equal texts share one result.
// After a change of width or font the keys differ, and the older sizes are simply not found.
quint64 MessageListModel::textKey(const QString& text, const QFont& font, double width, bool stickers) {
    return qHashMulti(0, text, font.key(), width, stickers);
}

void MessageListModel::keepMeasured(quint64 key, QSizeF size) {
    // The whole store is emptied when it is full. This happens before the insert, so the size just
    // delivered is still there when longTextMeasured() measures its row.
    if (measuredOffThread_.size() >= kMeasuredKept) measuredOffThread_.clear();
    measuredOffThread_.insert(key, size);
}

// Measures the short texts of messages that are about to become rows on the thread pool, so that
// measure() later finds their sizes ready. done runs at once when there is no job to start, else
// on the main thread after the sizes are stored.
void MessageListModel::prepare(const ChatMessageList& messages, std::function<void()> done) {
    struct Job {
        quint64 key;
        BubbleTextRequest request;
    };
    std::vector<Job> jobs;
    for (const ChatMessagePtr& m : messages) {
        if (!m || rowOf(m->fp) >= 0) continue;
        const std::optional<BubbleTextRequest> r = calculator_->textRequestOf(*m, meId_, metrics_);
        if (!r || r->text.size() > kInlineMeasureLimit) continue;  // long ones wait for their row
        const quint64 key = textKey(r->text, r->font, r->maxWidth, r->stickers);
        // A key is marked as pending as soon as its job is made, so two equal texts in one batch,
        // or in two calls, are measured once.
        if (measuredOffThread_.contains(key) || pendingMeasures_.contains(key)) continue;
        pendingMeasures_.insert(key);
        jobs.push_back({key, *r});
    }
    if (jobs.empty()) {
        if (done) done();
        return;
    }
    // Back on the main thread (where the token is checked), while the model lives.
    auto measured = life_.whileAlive([this, done = std::move(done)](const QList<QPair<quint64, QSizeF>>& sizes) {
        for (const auto& [key, size] : sizes) {
            pendingMeasures_.remove(key);
            keepMeasured(key, size);
        }
        if (done) done();
    });
    // The job holds its own reference, because setMeasurer() may replace the calculator while the
    // job runs.
    std::shared_ptr<const BubbleTextMeasurer> measurer = calculator_->measurer();
    QThreadPool::globalInstance()->start([measurer, jobs = std::move(jobs), measured] {
        QList<QPair<quint64, QSizeF>> sizes;
        for (const Job& j : jobs) sizes.append({j.key, measurer->measure(j.request.text, j.request.font, j.request.maxWidth, j.request.stickers)});
        // Posted to the application object and not to the model, which may be destroyed while the
        // job is still running.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [measured, sizes]() mutable { measured(sizes); },
                                  Qt::QueuedConnection);
    });
}

QSizeF MessageListModel::longTextSize(const QString& fp, quint64 key, const QString& text, const QFont& font, double width,
                                      bool stickers, bool* estimate) {
    *estimate = true;
    // One job per key: rows are measured often, and without this check each pass would start
    // another job for the same long text. The fp goes along so that the row can be found again,
    // whatever its index is by then.
    if (!pendingMeasures_.contains(key)) {
        pendingMeasures_.insert(key);
        auto measured = life_.whileAlive([this, key, fp](QSizeF size) { longTextMeasured(key, fp, size); });
        std::shared_ptr<const BubbleTextMeasurer> measurer = calculator_->measurer();
        QThreadPool::globalInstance()->start([measurer, measured, text, font, width, stickers] {
            const QSizeF size = measurer->measure(text, font, width, stickers);
            QMetaObject::invokeMethod(QCoreApplication::instance(), [measured, size]() mutable { measured(size); },
                                      Qt::QueuedConnection);
        });
    }
    // Until then: the width, and the lines of an average character's width.
    const QFontMetricsF metrics(font);
    // With a width of 200 and an average character of 8 points a line holds 25 characters, so
    // 5,000 characters give 200 lines. Both lower bounds of 1 keep the divisions away from zero
    // when the font or the width is tiny.
    const double perLine = std::max(1.0, std::floor(width / std::max(1.0, metrics.averageCharWidth())));
    return QSizeF(width, std::ceil(double(text.size()) / perLine) * metrics.lineSpacing());
}

// The size is stored before the row is measured, so measure() finds it and starts no second job.
// The row may be gone by now; the size is kept all the same and measured() is still emitted.
void MessageListModel::longTextMeasured(quint64 key, const QString& fp, QSizeF size) {
    pendingMeasures_.remove(key);
    keepMeasured(key, size);
    const int i = rowOf(fp);
    if (i >= 0) {
        measure(i);
        emit dataChanged(index(i), index(i), {GeometryRole, CellHeightRole});
    }
    emit measured(fp);
}

double MessageListModel::timeTextWidth(const QString& time) {
    // Times repeat (at most 1,440 of them): each is measured once per font.
    const QFont font = UIFont::systemFontOfSize(12);
    // The font is asked for on each call, so widths of a former font are dropped as soon as it
    // changes.
    if (font != timeFont_) {
        timeFont_ = font;
        timeWidths_.clear();
    }
    if (auto it = timeWidths_.constFind(time); it != timeWidths_.constEnd()) return it.value();
    const double width = std::ceil(QFontMetricsF(font).horizontalAdvance(time));
    timeWidths_.insert(time, width);
    return width;
}

void MessageListModel::measureAll() {
    for (int i = 0; i < int(rows_.size()); ++i) measure(i);
    // Without a list of roles the signal covers all of them. An empty model has no index 0 to
    // name, hence the check.
    if (!rows_.empty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

// The range may reach past the end: after an append to 10 rows the caller passes 11, which is cut
// to 10 for the end only, so the loop does not run. Only rows whose header came or went are
// announced.
void MessageListModel::refreshDateHeaders(int from, int to) {
    from = std::max(0, from);
    to = std::min(int(rows_.size()) - 1, to);
    for (int i = from; i <= to; ++i) {
        const double before = rows_[size_t(i)].cellTopHeight;
        measure(i);
        if (rows_[size_t(i)].cellTopHeight != before)
            emit dataChanged(index(i), index(i), {DateTextRole, GeometryRole, CellHeightRole});
    }
}

// From the first row on, the map is built anew. With a later start the entries before it stay as
// they are and the rest get their new index, but the fp of a removed row is not dropped, so the
// caller has to do that. Messages with an empty fp are not entered and cannot be found by rowOf().
void MessageListModel::reindex(int from) {
    if (from <= 0) rowByFp_.clear();
    for (int i = std::max(0, from); i < int(rows_.size()); ++i)
        if (!rows_[size_t(i)].message->fp.isEmpty()) rowByFp_.insert(rows_[size_t(i)].message->fp, i);
}

void MessageListModel::setMessages(const ChatMessageList& messages) {
    beginResetModel();
    // The items have to go before rows_ is cleared, as the rows are the way to reach them.
    for (Row& row : rows_)
        if (row.item) delete row.item.data();
    rows_.clear();
    calculator_->prepareForResettingLayout();
    for (const ChatMessagePtr& m : messages)
        if (m) rows_.push_back(makeRow(m));
    // Measured only when all the rows are in place, because each one compares its day with the row
    // before. Null messages were left out, so row numbers can differ from positions in the given
    // list.
    for (int i = 0; i < int(rows_.size()); ++i) measure(i);
    reindex();
    endResetModel();
    emit countChanged();
}

void MessageListModel::appendMessage(const ChatMessagePtr& message) {
    insertMessages(int(rows_.size()), {message});
}

// A position outside the list is moved to its nearest end, and null messages are dropped before
// the rows are counted, because beginInsertRows() needs the exact range.
void MessageListModel::insertMessages(int at, const ChatMessageList& messages) {
    at = std::clamp(at, 0, int(rows_.size()));
    std::vector<Row> fresh;
    for (const ChatMessagePtr& m : messages)
        if (m) fresh.push_back(makeRow(m));
    if (fresh.empty()) return;
    const int n = int(fresh.size());
    beginInsertRows(QModelIndex(), at, at + n - 1);
    rows_.insert(rows_.begin() + at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    // Measured and indexed before endInsertRows(), so views that react to the insert read finished
    // sizes. With two messages inserted at 3 the former row 3 becomes row 5, and its header is
    // checked after the insert is closed.
    for (int i = at; i < at + n; ++i) measure(i);
    reindex(at);
    endInsertRows();
    refreshDateHeaders(at + n, at + n);  // the next row may lose or gain its header
    emit countChanged();
}

// Finds the row by fp and swaps in the newer message; an unknown fp is ignored. The media item is
// kept and brought up to date.
void MessageListModel::updateMessage(const ChatMessagePtr& message) {
    if (!message) return;
    const int i = rowOf(message->fp);
    if (i < 0) return;
    Row& row = rows_[size_t(i)];
    // Swapped in first: if one of the calls below makes the item emit changed, itemChanged()
    // measures the row from this message.
    row.message = message;
    // A picture or cover not there yet may have a new address (an upload's answer).
    if (row.item && !row.item->loadComplete()) {
        if (auto* photo = qobject_cast<ChatPhotoMediaItem*>(row.item.data())) fillPicture(photo, message->media, loader_);
        if (auto* video = qobject_cast<VideoMediaItem*>(row.item.data())) fillCover(video, message->mediaAlbum, loader_);
    }
    if (message->msgType == kRecall)
        message->txt = QStringLiteral("%1 %2").arg(message->name, mlxTr(QStringLiteral("撤回一条消息")));
    if (auto* red = qobject_cast<RedPacketMediaItem*>(row.item.data())) red->setRedPackState(message->redpackState);
    if (row.item) row.item->setText(message->txt);
    // Comes after the item has its new text and state, as the bubble size is worked out from both
    // the message and the item.
    measure(i);
    emit dataChanged(index(i), index(i));
}

void MessageListModel::removeMessage(const QString& fp) {
    const int i = rowOf(fp);
    if (i < 0) return;
    beginRemoveRows(QModelIndex(), i, i);
    if (rows_[size_t(i)].item) delete rows_[size_t(i)].item.data();
    rows_.erase(rows_.begin() + i);
    // reindex(i) only renumbers the rows from i on, so the entry of the removed message has to be
    // taken out here.
    rowByFp_.remove(fp);
    reindex(i);
    endRemoveRows();
    // The row that moved up to i now follows another message, so its header may come or go. If the
    // last row was removed, nothing is left to check.
    refreshDateHeaders(i, i);
    emit countChanged();
}

// Gives the day of any valid row, whereas DateTextRole is empty for rows without a header.
QString MessageListModel::dayTextAt(int row) const {
    if (!validRow(row)) return QString();
    const ChatTimestampFormatter& f = formatter_ ? *formatter_ : ChatTimestampFormatter::sharedFormatter();
    return f.attributedTimestampForDate(dateOf(*rows_[size_t(row)].message));
}

void MessageListModel::refreshQuote(int i) {
    if (!validRow(i)) return;
    Row& row = rows_[size_t(i)];
    if (!quoted_ || row.message->sourceFp.isEmpty()) return;
    // The quoted message may have turned up or gone since the row was made. The row is measured
    // again because the preview moves the bubble down by 50 points.
    row.quoted = quoted_(row.message->sourceFp);
    measure(i);
    emit dataChanged(index(i), index(i));
}

void MessageListModel::removeFirstRows(int count) {
    count = std::min(count, int(rows_.size()));
    if (count <= 0) return;
    beginRemoveRows(QModelIndex(), 0, count - 1);
    for (int i = 0; i < count; ++i)
        if (rows_[size_t(i)].item) delete rows_[size_t(i)].item.data();
    rows_.erase(rows_.begin(), rows_.begin() + count);
    // Each remaining row has a new index, so the map is rebuilt from the first one.
    reindex();
    endRemoveRows();
    refreshDateHeaders(0, 0);  // the new first row always has its header
    emit countChanged();
}

// Gives -1 for an fp that has no row, which validRow() and the callers treat as not found.
int MessageListModel::rowOf(const QString& fp) const { return rowByFp_.value(fp, -1); }

ChatMessagePtr MessageListModel::messageAt(int row) const { return validRow(row) ? rows_[size_t(row)].message : nullptr; }

ChatMediaItem* MessageListModel::mediaItemAt(int row) const {
    return validRow(row) ? rows_[size_t(row)].item.data() : nullptr;
}

// The geometry of a message bubble; measure() does not fill it for a notice.
MessageCellGeometry MessageListModel::geometryAt(int row) const {
    return validRow(row) ? rows_[size_t(row)].geometry : MessageCellGeometry();
}

QSizeF MessageListModel::bubbleSizeAt(int row) const { return validRow(row) ? rows_[size_t(row)].bubbleSize : QSizeF(); }

void MessageListModel::itemChanged(ChatMediaItem* item) {
    for (int i = 0; i < int(rows_.size()); ++i) {
        // The item is looked up by pointer, because inserts and removals shift the row numbers
        // after it was connected.
        if (rows_[size_t(i)].item != item) continue;
        const QSizeF before = rows_[size_t(i)].bubbleSize;
        measure(i);
        QList<int> roles{MediaItemRole, MediaComponentRole, ViewGenerationRole};
        // The geometry roles are added only when the bubble changed its size, so a picture that
        // arrives at the same size does not make the list lay out again.
        if (rows_[size_t(i)].bubbleSize != before) roles << GeometryRole << CellHeightRole;
        emit dataChanged(index(i), index(i), roles);
        return;
    }
}

int MessageListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

double MessageListModel::rowHeight(int row) const {
    if (!validRow(row)) return 0;
    const Row& r = rows_[size_t(row)];
    return ChatMessageHelpers::isSystmeMsg(*r.message) ? r.notice.cellHeight : r.geometry.cellHeight;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !validRow(index.row())) return {};
    const Row& r = rows_[size_t(index.row())];
    const ChatMessage& m = *r.message;
    const bool own = isOwn(m);
    const ChatTimestampFormatter& f = formatter_ ? *formatter_ : ChatTimestampFormatter::sharedFormatter();
    switch (role) {
    case KindRole: return kindOf(m);
    case FpRole: return m.fp;
    case MsgTypeRole: return QVariant::fromValue(m.msgType);
    case OwnRole: return own;
    // The text is cut to the bubble's limit here, while the message keeps the full one.
    case TextRole: return bubbleText(m.txt);
    case TimeTextRole: return f.timeForDate(dateOf(m));
    // The header and the name are given only where measure() reserved height for them, so the text
    // and the geometry cannot disagree.
    case DateTextRole: return r.cellTopHeight > 0 ? f.attributedTimestampForDate(dateOf(m)) : QString();
    case NameTextRole: return r.nameHeight > 0 ? m.name : QString();
    case AvatarRole: return avatar_ ? avatar_(m) : QString();
    case GeometryRole: {
        // Every key of both kinds of cell (those of the other kind empty): a reused cell may read
        // a row of the other kind once before the list swaps it for the right one.
        static const QVariantMap messageKeys = MessageCellGeometry().toVariantMap();
        static const QVariantMap noticeKeys = NoticeCellGeometry().toVariantMap();
        const bool notice = ChatMessageHelpers::isSystmeMsg(m);
        // Starts from the empty keys of the other kind; the row's own values then replace the
        // shared ones, such as textView and cellHeight.
        QVariantMap map = notice ? messageKeys : noticeKeys;
        map.insert(notice ? r.notice.toVariantMap() : r.geometry.toVariantMap());
        return map;
    }
    case CellHeightRole: return rowHeight(index.row());
    case MediaItemRole: return QVariant::fromValue<QObject*>(r.item.data());
    case MediaComponentRole: {
        // A row without an item gets an empty address. An item that has no view to show yet gets
        // the placeholder instead.
        if (!r.item) return QUrl();
        const QUrl url = r.item->mediaViewComponent();
        return url.isEmpty() ? ChatMediaItem::placeholderComponent() : url;
    }
    case ViewGenerationRole: return r.item ? r.item->viewGeneration() : 0;
    case ReadMarkSourceRole: return ChatListImages::url(MessageCellLayout::readMarkImage(m.seq, maxReadSeq_, chatType_));
    // An own message shows exactly one of three: the spinner at status 0, the resend button at 2,
    // the mark at any other value. The spinner and resend helpers look at the status only, so own
    // is checked here.
    case ReadMarkVisibleRole: return MessageCellLayout::readMarkVisible(own, m.sendStatus);
    case SpinnerVisibleRole: return own && MessageCellLayout::spinnerVisible(m.sendStatus);
    case ResendVisibleRole: return own && MessageCellLayout::resendVisible(m.sendStatus);
    case HasReplyRole: return r.quoted != nullptr;
    case ReplyNameRole: return r.quoted ? r.quoted->name : QString();
    case ReplyTextRole: return r.quoted ? r.quoted->txt : QString();
    case TextColorRole: return own ? QStringLiteral("own") : QStringLiteral("other");
    case LinkColorRole: return own ? QStringLiteral("own") : QStringLiteral("other");
    case TimeColorRole:
        if (m.msgType == kPicture || m.msgType == kVideo) return QStringLiteral("media");
        if (m.msgType == kRedPacket) return QStringLiteral("redPacket");
        return own ? QStringLiteral("own") : QStringLiteral("other");
    case TimePlateRole: return m.msgType == kPicture || m.msgType == kVideo;
    case BubbleFontRole: return metrics_.messageBubbleFont;
    default: return {};
    }
}

// Delegates read the roles by these names, so a changed name here has to be changed in QML too.
QHash<int, QByteArray> MessageListModel::roleNames() const {
    return {{KindRole, "kind"},
            {FpRole, "fp"},
            {MsgTypeRole, "msgType"},
            {OwnRole, "own"},
            {TextRole, "text"},
            {TimeTextRole, "timeText"},
            {DateTextRole, "dateText"},
            {NameTextRole, "nameText"},
            {AvatarRole, "avatar"},
            {GeometryRole, "geometry"},
            {CellHeightRole, "cellHeight"},
            {MediaItemRole, "mediaItem"},
            {MediaComponentRole, "mediaComponent"},
            {ViewGenerationRole, "viewGeneration"},
            {ReadMarkSourceRole, "readMarkSource"},
            {ReadMarkVisibleRole, "readMarkVisible"},
            {SpinnerVisibleRole, "spinnerVisible"},
            {ResendVisibleRole, "resendVisible"},
            {HasReplyRole, "hasReply"},
            {ReplyNameRole, "replyName"},
            {ReplyTextRole, "replyText"},
            {TextColorRole, "textColorKind"},
            {LinkColorRole, "linkColorKind"},
            {TimeColorRole, "timeColorKind"},
            {TimePlateRole, "timePlate"},
            {BubbleFontRole, "bubbleFont"}};
}

// ---- taps ----

void MessageListModel::tapAvatar(int row) {
    // The row number comes from the view and may be out of date, so the tap handlers check it and
    // drop a tap on a row that is gone.
    if (validRow(row)) emit didTapAvatar(row, rows_[size_t(row)].message->fid);
}

void MessageListModel::tapBubble(int row) {
    if (validRow(row)) emit didTapMessageBubble(row, rows_[size_t(row)].message->msgType);
}

void MessageListModel::tapCell(int row, double x, double y) {
    if (validRow(row)) emit didTapCell(row, QPointF(x, y));
}

void MessageListModel::tapAt(int row, double x, double y) {
    if (!validRow(row) || ChatMessageHelpers::isSystmeMsg(*rows_[size_t(row)].message)) return;  // notices take no taps
    // Points are in cell coordinates, like the geometry. Whatever is neither avatar nor bubble
    // counts as a tap on the cell, for example one on the time header.
    const QString hit = rows_[size_t(row)].geometry.hitTest(QPointF(x, y));
    if (hit == QStringLiteral("avatar")) tapAvatar(row);
    else if (hit == QStringLiteral("bubble")) tapBubble(row);
    else tapCell(row, x, y);
}

void MessageListModel::longPressAvatar(int row) {
    if (validRow(row)) emit didLongTapAvatar(row, rows_[size_t(row)].message->fid);
}

void MessageListModel::longPressCell(int row) {
    if (validRow(row) && !ChatMessageHelpers::isSystmeMsg(*rows_[size_t(row)].message)) emit didLongPressCell(row);
}

void MessageListModel::resend(int row) {
    if (validRow(row)) emit didTapResendMessage(row, rows_[size_t(row)].message->fp);
}

void MessageListModel::openLink(int row, const QString& address) {
    // An address that MessageTextDocument does not accept is dropped without a signal.
    if (validRow(row) && MessageTextDocument::isOpenableAddress(address)) emit didTapLink(row, address);
}

// ---- the pull-down header ----

void MessageListModel::released() {
    // The refresh state decides whether letting go starts a load. The change is announced before
    // the request, so a handler that calls endRefreshing() straight away still produces its
    // signals in the right order.
    if (!refresh_.released()) return;
    emit refreshingChanged();
    emit loadEarlierRequested();
}

void MessageListModel::wheelAtTop(double deltaUp, bool atTop) {
    // The second way to start the same load, for a wheel turned at the top of the list.
    if (!refresh_.wheel(deltaUp, atTop)) return;
    emit refreshingChanged();
    emit loadEarlierRequested();
}

void MessageListModel::endRefreshing() {
    // Calling this without a running refresh does nothing, so refreshingChanged() is not emitted
    // for no change.
    if (!refresh_.refreshing()) return;
    refresh_.endRefreshing();
    emit refreshingChanged();
}

}  // namespace chat
