#pragma once
// The disk side of the video cache: for each video address, the byte ranges fetched so far, kept
// in one sparse data file ("<key>.data") beside a small JSON index ("<key>.json": address,
// content type, total length, ranges, last use), key = MD5 of the address. The bytes kept never
// exceed the cap: before a write would pass it, the least recently used videos that no request is
// reading are removed; a write that still does not fit is not kept.
//
// The index of a video is written after its data, so it never claims bytes that were not
// written; an index that does not parse or that claims more than its data file holds is removed
// with its data when the folder is read. Files removed from outside (the settings' cache
// clearing) are noticed at the next read, which then fails, so the caller fetches again.
//
// One thread only (the proxy's).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class QFile;

class VideoCacheStore {
public:
    // [start, end) in bytes.
    struct Range {
        qint64 start = 0;
        qint64 end = 0;
        qint64 length() const { return end - start; }
        bool operator==(const Range&) const = default;
    };

    VideoCacheStore(QString dir, qint64 maxBytes);
    ~VideoCacheStore();
    VideoCacheStore(const VideoCacheStore&) = delete;
    VideoCacheStore& operator=(const VideoCacheStore&) = delete;

    QString dir() const { return dir_; }
    // False when the folder could not be made: nothing can be kept.
    bool isUsable() const { return usable_; }
    qint64 maxBytes() const { return maxBytes_; }
    // A lower cap removes least recently used videos at once (those in use stay until released).
    void setMaxBytes(qint64 maxBytes);
    // The bytes kept, over every video.
    qint64 totalBytes() const { return total_; }

    static QString keyFor(const QString& url);

    // What is known of a video: its type and total length (-1 while not known), and its ranges.
    bool contains(const QString& key) const { return entries_.contains(key); }
    QString contentType(const QString& key) const;
    qint64 totalLength(const QString& key) const;
    QList<Range> ranges(const QString& key) const;
    // Records what the server said of the video (a new video is made when needed). A total that
    // differs from the one recorded means the video changed: its bytes are dropped.
    void setInfo(const QString& key, const QString& url, const QString& contentType, qint64 totalLength);

    // The length of the kept run that starts at `offset` (0 when that byte is not kept).
    qint64 cachedRun(const QString& key, qint64 offset) const;
    // The distance from `offset` to the next kept byte after it (-1 when none follows).
    qint64 distanceToNextCached(const QString& key, qint64 offset) const;
    // Up to `max` kept bytes from `offset`; empty when they cannot be read (the video is then
    // dropped, so the caller fetches them).
    QByteArray read(const QString& key, qint64 offset, qint64 max);
    // Keeps the bytes at `offset` when the cap allows (removing least recently used videos not in
    // use first). False when they were not kept.
    bool write(const QString& key, qint64 offset, const QByteArray& bytes);

    // A request reads or writes the video: it is not removed to make room, and counts as used now.
    void pin(const QString& key);
    // The request ended: the index is written and the video may be removed again.
    void unpin(const QString& key);
    // Counts the video as used now (least recently used first out).
    void touch(const QString& key);

    void remove(const QString& key);
    // Every video, also those in use (their requests go on without the cache).
    void clear();

    // Writes the indexes of every video with unsaved ranges.
    void flush();

private:
    struct Entry;
    Entry* entry(const QString& key) const;
    void load();
    void loadEntry(const QString& key);
    bool saveIndex(const QString& key, Entry& e);
    void evictFor(qint64 bytes, const QString& keep);
    QString dataPath(const QString& key) const;
    QString indexPath(const QString& key) const;
    static qint64 covered(const QList<Range>& ranges);

    QString dir_;
    bool usable_ = false;
    qint64 maxBytes_;
    qint64 total_ = 0;
    quint64 useCounter_ = 0;
    QHash<QString, std::shared_ptr<Entry>> entries_;
};
