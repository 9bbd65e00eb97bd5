/*
 * Keeps partly downloaded videos on disk, each as a data file plus a JSON index that lists which
 * byte ranges are present. Entries live in memory under the MD5 of their address; total_ tracks
 * the bytes covered by all of them and is held against maxBytes_. A user pins a key, sets its
 * info, then reads and writes, and unpins it, which saves the index and closes the file. Eviction
 * removes the least recently used unpinned entries. Nothing here takes a lock, so callers have to
 * serialise their calls.
 */
#include "server/videocache/VideoCacheStore.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>

namespace {

constexpr qint64 kIndexEvery = 1024 * 1024;  // unsaved bytes before the index is written again
// A larger index is dropped on loading rather than read into memory.
constexpr qint64 kMaxIndexSize = 1024 * 1024;

const QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Adds [r.start, r.end) to the sorted, disjoint list, merging what touches it.
void insertRange(QList<VideoCacheStore::Range>& list, VideoCacheStore::Range r) {
    // Touching ranges merge too: adding [10, 20) to [0, 10) and [20, 30) grows r to [0, 20), then
    // to [0, 30), and leaves one range.
    QList<VideoCacheStore::Range> out;
    out.reserve(list.size() + 1);
    bool placed = false;
    for (const auto& x : list) {
        if (x.end < r.start) {
            out << x;
        } else if (r.end < x.start) {
            if (!placed) out << r, placed = true;
            out << x;
        } else {
            r.start = std::min(r.start, x.start);
            r.end = std::max(r.end, x.end);
        }
    }
    if (!placed) out << r;
    list = std::move(out);
}

// The bytes of [start, end) not yet in the list.
qint64 newBytes(const QList<VideoCacheStore::Range>& list, qint64 start, qint64 end) {
    // Relies on the list being disjoint, or an overlap would be subtracted twice. With [0, 100)
    // and [150, 200) stored, [50, 180) counts 130 - 50 - 30 = 50 new bytes.
    qint64 fresh = end - start;
    for (const auto& x : list) {
        const qint64 a = std::max(start, x.start), b = std::min(end, x.end);
        if (b > a) fresh -= b - a;
    }
    return fresh;
}

// The shape keyFor() produces: 32 lowercase hex digits. Other file names are not loaded as
// entries.
bool isKey(const QString& name) {
    if (name.size() != 32) return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    });
}

}  // namespace

// One video's state. Its ranges are sorted, disjoint and already counted in total_, so whoever
// changes them must adjust total_ as well.
struct VideoCacheStore::Entry {
    QString url;
    QString contentType;
    // -1 while the length is unknown; such an entry gets no index on disk.
    qint64 total = -1;
    QList<Range> ranges;
    qint64 lastUsedMs = 0;
    // Eviction compares this counter, not the clock, so a change of system time during a run
    // cannot reorder entries; lastUsedMs carries the order to the next run.
    quint64 useOrder = 0;
    // Above zero the entry is exempt from eviction; uses may nest.
    int pins = 0;
    bool dirty = false;
    qint64 unsaved = 0;
    // Opened at the first read or write and closed by the last unpin().
    std::unique_ptr<QFile> file;
};

VideoCacheStore::VideoCacheStore(QString dir, qint64 maxBytes) : dir_(std::move(dir)), maxBytes_(std::max<qint64>(0, maxBytes)) {
    load();
}

VideoCacheStore::~VideoCacheStore() { flush(); }

QString VideoCacheStore::keyFor(const QString& url) {
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString VideoCacheStore::dataPath(const QString& key) const { return QDir(dir_).filePath(key + QStringLiteral(".data")); }
QString VideoCacheStore::indexPath(const QString& key) const { return QDir(dir_).filePath(key + QStringLiteral(".json")); }

qint64 VideoCacheStore::covered(const QList<Range>& ranges) {
    qint64 n = 0;
    for (const auto& r : ranges) n += r.length();
    return n;
}

// The pointer is good only until the key is removed, so callers must not use it after remove().
VideoCacheStore::Entry* VideoCacheStore::entry(const QString& key) const {
    const auto it = entries_.constFind(key);
    return it == entries_.constEnd() ? nullptr : it->get();
}

void VideoCacheStore::load() {
    if (!AppPaths::makePrivateDir(dir_)) {
        IMLOG(QStringLiteral("【VideoCache】缓存目录无法创建：%1").arg(dir_));
        return;
    }
    usable_ = true;
    const QFileInfoList files = QDir(dir_).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : files) {
        if (f.suffix() == u"json" && isKey(f.completeBaseName())) loadEntry(f.completeBaseName());
    }
    // What belongs to no video (a data file whose index was lost, a leftover temporary file).
    for (const QFileInfo& f : files) {
        const QString key = f.completeBaseName();
        if (!entries_.contains(key) && (f.suffix() == u"data" || f.suffix() == u"json")) QFile::remove(f.filePath());
    }
    // Oldest use first, so the order survives a restart.
    QList<Entry*> byAge;
    for (const auto& e : std::as_const(entries_)) byAge << e.get();
    std::sort(byAge.begin(), byAge.end(), [](Entry* a, Entry* b) { return a->lastUsedMs < b->lastUsedMs; });
    for (Entry* e : byAge) e->useOrder = ++useCounter_;
    // The limit may be lower than in the run that filled the folder.
    evictFor(0, QString());
}

void VideoCacheStore::loadEntry(const QString& key) {
    // Removes index and data together, so neither half is left to be taken for a usable video.
    auto drop = [&](const char* why) {
        IMLOG(QStringLiteral("【VideoCache】丢弃无效的缓存 %1：%2").arg(key, QLatin1String(why)));
        QFile::remove(indexPath(key));
        QFile::remove(dataPath(key));
    };
    QFile index(indexPath(key));
    if (index.size() > kMaxIndexSize || !index.open(QIODevice::ReadOnly)) return drop("index unreadable");
    const QJsonObject o = QJsonDocument::fromJson(index.readAll()).object();
    index.close();
    auto e = std::make_shared<Entry>();
    e->url = o.value(QStringLiteral("url")).toString();
    e->contentType = o.value(QStringLiteral("contentType")).toString();
    e->total = o.value(QStringLiteral("totalLength")).toInteger(-1);
    e->lastUsedMs = o.value(QStringLiteral("lastUsed")).toInteger(0);
    // The stored address must hash back to the file name, which catches an index copied or renamed
    // to another key.
    if (e->url.isEmpty() || keyFor(e->url) != key || e->total <= 0) return drop("no address or length");
    for (const QJsonValue& v : o.value(QStringLiteral("ranges")).toArray()) {
        const QJsonArray pair = v.toArray();
        const qint64 s = pair.at(0).toInteger(-1), t = pair.at(1).toInteger(-1);
        // Missing or non-numeric bounds come out as -1 and are refused. One bad range drops the
        // whole video, since the rest of the index is then in doubt.
        if (pair.size() != 2 || s < 0 || t <= s || t > e->total) return drop("bad range");
        insertRange(e->ranges, {s, t});
    }
    const qint64 end = e->ranges.isEmpty() ? 0 : e->ranges.last().end;
    // The data file keeps bytes at their original offsets, so [0, 100) and [500, 600) need a file
    // of at least 600 bytes, though only 200 count towards total_.
    if (e->ranges.isEmpty() || QFileInfo(dataPath(key)).size() < end) return drop("data shorter than its index");
    total_ += covered(e->ranges);
    entries_.insert(key, e);
}

bool VideoCacheStore::saveIndex(const QString& key, Entry& e) {
    e.dirty = false;
    e.unsaved = 0;
    // loadEntry() would refuse such an index, so an older one is deleted instead of being
    // rewritten.
    if (e.ranges.isEmpty() || e.total <= 0 || e.url.isEmpty()) {
        QFile::remove(indexPath(key));
        return true;
    }
    // The data first: the index never claims bytes that are not on the disk.
    if (e.file && !e.file->flush()) return false;
    QJsonArray ranges;
    for (const auto& r : e.ranges) ranges.append(QJsonArray{r.start, r.end});
    const QJsonObject o{{QStringLiteral("url"), e.url},
                        {QStringLiteral("contentType"), e.contentType},
                        {QStringLiteral("totalLength"), e.total},
                        {QStringLiteral("ranges"), ranges},
                        {QStringLiteral("lastUsed"), e.lastUsedMs}};
    QSaveFile out(indexPath(key));
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.setPermissions(kPrivate);
    out.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    return out.commit();
}

void VideoCacheStore::setMaxBytes(qint64 maxBytes) {
    // A negative limit counts as 0, which evicts every unpinned video that holds bytes.
    maxBytes_ = std::max<qint64>(0, maxBytes);
    evictFor(0, QString());
}

QString VideoCacheStore::contentType(const QString& key) const {
    const Entry* e = entry(key);
    return e ? e->contentType : QString();
}

qint64 VideoCacheStore::totalLength(const QString& key) const {
    const Entry* e = entry(key);
    return e ? e->total : -1;
}

QList<VideoCacheStore::Range> VideoCacheStore::ranges(const QString& key) const {
    const Entry* e = entry(key);
    return e ? e->ranges : QList<Range>();
}

void VideoCacheStore::setInfo(const QString& key, const QString& url, const QString& contentType, qint64 totalLength) {
    auto& slot = entries_[key];
    if (!slot) {
        slot = std::make_shared<Entry>();
        slot->useOrder = ++useCounter_;
    }
    Entry& e = *slot;
    // Bytes of a video with another length cannot be mixed with new ones. The entry itself stays,
    // so its pins survive; an unknown length on either side does not trigger this.
    if (e.total > 0 && totalLength > 0 && e.total != totalLength && !e.ranges.isEmpty()) {
        IMLOG(QStringLiteral("【VideoCache】视频长度变了（%1 → %2），丢弃缓存：%3").arg(e.total).arg(totalLength).arg(Log::content(url)));
        // Must come before the ranges are cleared, because the amount is computed from them.
        total_ -= covered(e.ranges);
        e.ranges.clear();
        e.file.reset();
        QFile::remove(dataPath(key));
    }
    e.url = url;
    e.contentType = contentType;
    e.total = totalLength;
    e.dirty = true;
}

qint64 VideoCacheStore::cachedRun(const QString& key, qint64 offset) const {
    if (const Entry* e = entry(key))
        for (const auto& r : e->ranges)
            if (r.start <= offset && offset < r.end) return r.end - offset;
    return 0;
}

qint64 VideoCacheStore::distanceToNextCached(const QString& key, qint64 offset) const {
    if (const Entry* e = entry(key))
        for (const auto& r : e->ranges)
            if (r.start > offset) return r.start - offset;
    return -1;
}

QByteArray VideoCacheStore::read(const QString& key, qint64 offset, qint64 max) {
    Entry* e = entry(key);
    // Stops at the end of the cached run, so a result may be shorter than max but does not cross a
    // gap.
    const qint64 n = std::min(cachedRun(key, offset), max);
    if (!e || n <= 0) return {};
    if (!e->file) {
        e->file = std::make_unique<QFile>(dataPath(key));
        // Opened for writing too, because write() shares this handle.
        if (!e->file->open(QIODevice::ReadWrite)) {
            IMLOG(QStringLiteral("【VideoCache】缓存文件打不开，重新下载：%1").arg(Log::content(e->url)));
            remove(key);
            return {};
        }
    }
    QByteArray bytes;
    if (e->file->seek(offset)) bytes = e->file->read(n);
    // The index promised these bytes, so a short read means the data file no longer matches it,
    // and the whole entry goes.
    if (bytes.size() != n) {
        IMLOG(QStringLiteral("【VideoCache】缓存文件读取失败，重新下载：%1").arg(Log::content(e->url)));
        remove(key);
        return {};
    }
    return bytes;
}

bool VideoCacheStore::write(const QString& key, qint64 offset, const QByteArray& bytes) {
    Entry* e = entry(key);
    if (!e || bytes.isEmpty() || offset < 0) return false;
    const qint64 end = offset + bytes.size();
    if (e->total > 0 && end > e->total) return false;
    const qint64 fresh = newBytes(e->ranges, offset, end);
    // Bytes already held are not written again; this counts as success.
    if (fresh == 0) return true;
    // Makes room before writing and spares this key, whose entry is in use below even if nobody
    // pinned it.
    evictFor(fresh, key);
    // Eviction can fall short when the rest is pinned; the bytes are then not kept and the entry
    // stays as it was.
    if (total_ + fresh > maxBytes_) return false;
    if (!e->file) {
        e->file = std::make_unique<QFile>(dataPath(key));
        if (!e->file->open(QIODevice::ReadWrite)) {
            e->file.reset();
            return false;
        }
        e->file->setPermissions(kPrivate);
    }
    if (!e->file->seek(offset) || e->file->write(bytes) != bytes.size()) {
        IMLOG(QStringLiteral("【VideoCache】缓存文件写入失败：%1 %2").arg(Log::content(e->url), Log::content(e->file->errorString())));
        // A failed write may have damaged bytes already listed, so the whole video is dropped.
        remove(key);
        return false;
    }
    // Recorded only after the write succeeded, so the ranges do not name bytes the file never
    // took.
    insertRange(e->ranges, {offset, end});
    total_ += fresh;
    e->dirty = true;
    e->unsaved += fresh;
    if (e->unsaved >= kIndexEvery) saveIndex(key, *e);
    return true;
}

void VideoCacheStore::pin(const QString& key) {
    auto& slot = entries_[key];
    // A video can be pinned before its address and length are known; setInfo() fills them in
    // later.
    if (!slot) slot = std::make_shared<Entry>();
    ++slot->pins;
    touch(key);
}

void VideoCacheStore::unpin(const QString& key) {
    Entry* e = entry(key);
    // The entry may have been removed while pinned, or made anew without pins; a late unpin is
    // then ignored.
    if (!e || e->pins <= 0) return;
    touch(key);
    if (--e->pins > 0) return;
    // Saved before the file is closed, since saveIndex() flushes the open file first.
    if (e->dirty) saveIndex(key, *e);
    e->file.reset();
    // Nothing was cached, so the placeholder goes; saveIndex() has already deleted its index.
    if (e->ranges.isEmpty()) {
        entries_.remove(key);
        QFile::remove(dataPath(key));
    }
    // What was pinned until now may be holding the total above a lowered limit.
    evictFor(0, QString());
}

void VideoCacheStore::touch(const QString& key) {
    if (Entry* e = entry(key)) {
        e->useOrder = ++useCounter_;
        e->lastUsedMs = QDateTime::currentMSecsSinceEpoch();
        e->dirty = true;
    }
}

void VideoCacheStore::remove(const QString& key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return;
    // Subtracted while the entry still exists; the file is then closed before deletion, because
    // Windows refuses to delete an open file.
    total_ -= covered((*it)->ranges);
    (*it)->file.reset();
    entries_.erase(it);
    QFile::remove(dataPath(key));
    QFile::remove(indexPath(key));
}

void VideoCacheStore::clear() {
    // Works on a copy of the keys, since remove() changes entries_. Pinned entries go as well.
    const QStringList keys = entries_.keys();
    for (const QString& key : keys) remove(key);
    total_ = 0;
    // Whatever else lies in the folder (written by an earlier run) goes too.
    for (const QFileInfo& f : QDir(dir_).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) QFile::remove(f.filePath());
}

void VideoCacheStore::flush() {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if ((*it)->dirty) saveIndex(it.key(), **it);
}

void VideoCacheStore::evictFor(qint64 bytes, const QString& keep) {
    // With a limit of 100, 90 kept and 30 wanted, videos go until at most 70 remain.
    while (total_ + bytes > maxBytes_) {
        QString oldest;
        quint64 order = 0;
        for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
            const Entry& e = **it;
            // An entry without ranges would free nothing, so removing it could not bring the total
            // down.
            if (e.pins > 0 || it.key() == keep || e.ranges.isEmpty()) continue;
            if (oldest.isEmpty() || e.useOrder < order) oldest = it.key(), order = e.useOrder;
        }
        // Nothing more can go, so the total may still be too high; a caller that needs the room
        // has to check, as write() does.
        if (oldest.isEmpty()) return;
        IMLOG(QStringLiteral("【VideoCache】超出上限 %1 字节，移除最久未用的视频：%2").arg(maxBytes_).arg(Log::content(entry(oldest)->url)));
        remove(oldest);
    }
}
