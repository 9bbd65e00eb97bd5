/*
 * Keeps uploaded bytes on disk under their MD5 and records each upload as a database row, so equal
 * content is stored once while names, owners and kinds pile up beside it. An upload arrives either
 * whole through put, or in pieces through newFile and then putFile; both put the content in place
 * first and insert the row last. Lookups return the newest matching row, whose MD5 then leads back
 * to the content. The rest serves HTTP: cleaning names for headers and addresses, a state machine
 * that reads multipart bodies piece by piece, and a parser for Range headers.
 */
#include "devserver/FileStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <cstdio>

namespace devserver {

// Must stay repeatable: the group picture endpoint builds a FileStore per request, over a folder
// and table already in use. Hence IF NOT EXISTS below, and hence no clearing of unfinished uploads
// here, which would delete those still being written.
FileStore::FileStore(Store& store, QString dataDir) : store_(store), dir_(QDir(dataDir).filePath(QStringLiteral("files"))) {
    // AUTOINCREMENT never reuses an id, so the lookups can take the highest id as the newest
    // upload without consulting the time column.
    store_.exec("CREATE TABLE IF NOT EXISTS file_uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, md5 TEXT NOT NULL,"
                " name TEXT NOT NULL, owner TEXT NOT NULL, kind TEXT NOT NULL, size INTEGER NOT NULL, time INTEGER)");
    store_.exec("CREATE INDEX IF NOT EXISTS file_uploads_name ON file_uploads (name)");
    store_.exec("CREATE INDEX IF NOT EXISTS file_uploads_md5 ON file_uploads (md5)");
    QDir().mkpath(dir_);
    // Uploads are the server's user's only, also those kept before this was so.
    QFile::setPermissions(dir_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QFileInfo& f : QDir(dir_).entryInfoList(QDir::Files | QDir::Hidden))
        QFile::setPermissions(f.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<StoredFile> FileStore::put(const QByteArray& content, const QString& name, const QString& owner,
                                         const QString& kind) {
    StoredFile f;
    // toHex gives lower-case digits, the form that content and putFile require and that byMd5
    // lowers its argument to.
    f.md5 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    f.name = name;
    f.owner = owner;
    f.kind = kind;
    f.size = content.size();
    const QString path = QDir(dir_).filePath(f.md5);
    // A differing size marks a damaged copy, which is written again. The exists test matters for
    // empty content: a missing file also reports size 0 and would otherwise pass as already kept.
    if (QFileInfo(path).size() != f.size || !QFileInfo::exists(path)) {
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly)) return std::nullopt;
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // QSaveFile writes to a temporary file and renames it on commit, so a failure on the way
        // leaves whatever was at the path untouched.
        if (out.write(content) != content.size() || !out.commit()) return std::nullopt;
    }
    // Inserted even when the content was kept already: each upload has its own row. Coming after
    // the write, it never records content that could not be written.
    Statement s(store_, "INSERT INTO file_uploads (md5, name, owner, kind, size, time) VALUES (?, ?, ?, ?, ?, ?)",
                {f.md5, f.name, f.owner, f.kind, f.size, QDateTime::currentMSecsSinceEpoch()});
    if (!s.run()) return std::nullopt;
    return f;
}

std::unique_ptr<QTemporaryFile> FileStore::newFile() const {
    // Created in the store's own folder so that putFile can rename it into place, which works only
    // within one file system.
    auto file = std::make_unique<QTemporaryFile>(QDir(dir_).filePath(QStringLiteral("upload-XXXXXX")));
    if (!file->open()) return nullptr;
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

// Matches only newFile's names: "upload-" cannot begin an MD5 in hex, so kept content is not
// touched. Call it before uploads begin, as it cannot tell an abandoned file from one in progress.
void FileStore::removeUnfinished() {
    for (const QFileInfo& f : QDir(dir_).entryInfoList({QStringLiteral("upload-*")}, QDir::Files | QDir::Hidden))
        QFile::remove(f.absoluteFilePath());
}

QString FileStore::pathOf(const StoredFile& file) const { return QDir(dir_).filePath(file.md5); }

// The MD5 and size are taken as given, not computed again, so the caller must have derived them
// from exactly the bytes written to the file.
std::optional<StoredFile> FileStore::putFile(QTemporaryFile& file, const QString& md5, qint64 size, const QString& name,
                                             const QString& owner, const QString& kind) {
    static const QRegularExpression md5Form(QStringLiteral("^[0-9a-f]{32}$"));
    // The MD5 becomes a file name, so its form is checked before a path is built. The flush moves
    // buffered bytes to the file before it can be renamed.
    if (!md5Form.match(md5).hasMatch() || !file.flush()) return std::nullopt;
    StoredFile f{md5, name, owner, kind, size};
    const QString path = pathOf(f);
    if (QFileInfo(path).size() != size || !QFileInfo::exists(path)) {
        // In place at once, replacing a damaged copy without removing it first.
        if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
            return std::nullopt;
        // The file now lives under its MD5, so the object must give up removing it. When the
        // content was kept already this is skipped, and the duplicate disappears with the object.
        file.setAutoRemove(false);
    }
    Statement s(store_, "INSERT INTO file_uploads (md5, name, owner, kind, size, time) VALUES (?, ?, ?, ?, ?, ?)",
                {f.md5, f.name, f.owner, f.kind, f.size, QDateTime::currentMSecsSinceEpoch()});
    if (!s.run()) return std::nullopt;
    return f;
}

// Reads columns by position, so every query passed here must select md5, name, owner, kind, size
// in that order.
std::optional<StoredFile> FileStore::one(const char* sql, const QVariantList& args) {
    Statement s(store_, sql, args);
    if (!s.next()) return std::nullopt;
    return StoredFile{s.text(0), s.text(1), s.text(2), s.text(3), s.integer(4)};
}

// Limited to kind 'file', so an avatar stored under the same name is never returned.
std::optional<StoredFile> FileStore::byName(const QString& name) {
    return one("SELECT md5, name, owner, kind, size FROM file_uploads WHERE name = ? AND kind = 'file'"
               " ORDER BY id DESC LIMIT 1",
               {name});
}

std::optional<StoredFile> FileStore::byNameOf(const QString& name, const QString& owner) {
    return one("SELECT md5, name, owner, kind, size FROM file_uploads WHERE name = ? AND owner = ? AND kind = 'file'"
               " ORDER BY id DESC LIMIT 1",
               {name, owner});
}

std::optional<StoredFile> FileStore::byMd5(const QString& md5) {
    return one("SELECT md5, name, owner, kind, size FROM file_uploads WHERE md5 = ? ORDER BY id DESC LIMIT 1",
               {md5.toLower()});
}

std::optional<StoredFile> FileStore::avatar(const QString& kind, const QString& owner) {
    return one("SELECT md5, name, owner, kind, size FROM file_uploads WHERE kind = ? AND owner = ?"
               " ORDER BY id DESC LIMIT 1",
               {kind, owner});
}

std::optional<QByteArray> FileStore::content(const StoredFile& file) const {
    static const QRegularExpression md5Form(QStringLiteral("^[0-9a-f]{32}$"));
    // Keeps a value with slashes or dots from becoming a path outside the folder.
    if (!md5Form.match(file.md5).hasMatch()) return std::nullopt;
    QFile f(QDir(dir_).filePath(file.md5));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// Names are metadata only (content is kept by MD5); they are echoed as sent, without the
// characters that would break a header line.
QString headerSafe(QString name) {
    static const QRegularExpression bad(QStringLiteral("[\\r\\n\"\\x00]"));
    return name.remove(bad);
}

// Cleans before cutting, so a name that is empty or just dots once the bad characters are gone
// still falls back to the MD5. Both separators count, whichever comes last: "a\b/pic.png" gives
// "pic.png", and "photos/" gives the MD5.
QString safeBaseName(const QString& name, const QString& md5) {
    QString n = headerSafe(name);
    const qsizetype cut = std::max(n.lastIndexOf(QLatin1Char('/')), n.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) n = n.mid(cut + 1);
    if (n.isEmpty() || n == u"." || n == u"..") return md5;
    return n;
}

QString downloadAddress(const QString& httpBase, const StoredFile& file) {
    // Percent-encoding keeps a "?", "#" or space in the name from ending the path early.
    return httpBase + QStringLiteral("/download/") + file.md5 + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(safeBaseName(file.name, file.md5)));
}

std::unique_ptr<MultipartReader> MultipartReader::create(const QByteArray& contentType, Sink fileSink) {
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data")) return nullptr;
    QByteArray boundary;
    for (const QByteArray& param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        // Compared in lower case but cut from the original text, because the boundary's value is
        // case-sensitive. If the parameter is repeated, the last one counts.
        if (p.toLower().startsWith("boundary=")) boundary = p.mid(9);
    }
    if (boundary.size() >= 2 && boundary.startsWith('"') && boundary.endsWith('"')) boundary = boundary.mid(1, boundary.size() - 2);
    // RFC 2046 allows at most 70 characters.
    if (boundary.isEmpty() || boundary.size() > 70) return nullptr;
    return std::unique_ptr<MultipartReader>(new MultipartReader(boundary, std::move(fileSink)));
}

MultipartReader::MultipartReader(QByteArray boundary, Sink sink) : delimiter_("--" + boundary), sink_(std::move(sink)) {}

// Returns false so that callers can write "return fail()". The state is final: later calls to feed
// refuse at once.
bool MultipartReader::fail() {
    state_ = State::Failed;
    pending_.clear();
    field_.clear();
    return false;
}

bool MultipartReader::feed(const char* data, qsizetype size) {
    if (state_ == State::Failed) return false;
    if (state_ == State::Done) return true;  // the epilogue is not read
    pending_.append(data, size);
    // Each pass either consumes something and moves to the next state, or returns to wait for more
    // bytes, so one call may read several parts.
    for (;;) {
        switch (state_) {
        case State::Preamble: {
            const qsizetype at = pending_.indexOf(delimiter_);
            if (at < 0) {
                // Keeps one byte less than a delimiter, in case its start has arrived. With
                // "--abc" (5 bytes) and 12 pending, 8 go and 4 stay.
                if (pending_.size() >= delimiter_.size()) pending_.remove(0, pending_.size() - delimiter_.size() + 1);
                return true;
            }
            pending_.remove(0, at + delimiter_.size());
            state_ = State::AfterDelimiter;
            break;
        }
        case State::AfterDelimiter:
            // Two bytes are needed to tell the closing "--" from the line break that starts
            // another part.
            if (pending_.size() < 2) return true;
            if (pending_.startsWith("--")) {  // the closing delimiter
                pending_.clear();
                state_ = State::Done;
                return true;
            }
            if (!pending_.startsWith("\r\n") || ++parts_ > kMaxParts) return fail();
            pending_.remove(0, 2);
            state_ = State::Headers;
            break;
        case State::Headers: {
            const qsizetype end = pending_.indexOf("\r\n\r\n");
            // Waits for more while the headers are within the limit. The next line tests the limit
            // again, since one large piece can bring oversized headers together with their end.
            if (end < 0) return pending_.size() <= kMaxHeaderBytes || fail();
            if (end > kMaxHeaderBytes || !partHeaders(pending_.left(end))) return fail();
            pending_.remove(0, end + 4);
            state_ = State::Content;
            break;
        }
        case State::Content: {
            // The part ends at a line break followed by the delimiter.
            const qsizetype at = pending_.indexOf("\r\n" + delimiter_);
            if (at < 0) {
                // Holds back one byte less than line break plus delimiter. With "--abc" that
                // ending is 7 bytes, so of 20 pending 14 are passed on and 6 stay.
                const qsizetype ready = pending_.size() - (delimiter_.size() + 1);
                if (ready > 0) {
                    if (!content(pending_.constData(), ready)) return fail();
                    pending_.remove(0, ready);
                }
                return true;
            }
            if (!content(pending_.constData(), at)) return fail();
            // Decoded only when whole, so a UTF-8 character split between two pieces survives. An
            // empty field is recorded too, and a repeated name replaces the earlier value.
            if (part_ == Part::Field) form_.fields.insert(fieldName_, QString::fromUtf8(field_));
            field_.clear();
            pending_.remove(0, at + 2 + delimiter_.size());
            state_ = State::AfterDelimiter;
            break;
        }
        case State::Done:
            pending_.clear();
            return true;
        case State::Failed:
            return false;
        }
    }
}

bool MultipartReader::partHeaders(const QByteArray& block) {
    QString name;
    std::optional<QString> fileName;
    for (const QByteArray& line : block.split('\n')) {
        const QByteArray l = line.trimmed();
        if (!l.toLower().startsWith("content-disposition:")) continue;
        // name="..." and filename="..." (quoted, without escapes in what clients send here)
        static const QRegularExpression nameRe(QStringLiteral("(?:^|;)\\s*name=\"([^\"]*)\""));
        // Both patterns want a ";" (or, for name, the start) before the key, so the "name=" inside
        // "filename=" is not taken for the field's name.
        static const QRegularExpression fileRe(QStringLiteral(";\\s*filename=\"([^\"]*)\""));
        const QString text = QString::fromUtf8(l.mid(20));
        if (const auto m = nameRe.match(text); m.hasMatch()) name = m.captured(1);
        if (const auto m = fileRe.match(text); m.hasMatch()) fileName = m.captured(1);
    }
    // Stays so for a second file part and for a part with neither name nor file name: their bytes
    // are read past, not refused.
    part_ = Part::Dropped;
    if (fileName) {
        if (!form_.hasFile) {
            form_.hasFile = true;
            form_.fileName = *fileName;
            part_ = Part::File;
        }
    } else if (!name.isEmpty()) {
        fieldName_ = name;
        part_ = Part::Field;
    }
    return true;
}

bool MultipartReader::content(const char* data, qsizetype size) {
    if (size <= 0) return true;
    switch (part_) {
    case Part::Field:
        field_.append(data, size);
        return field_.size() <= kMaxFieldBytes;
    // Without a sink the file's bytes are discarded; a sink that returns false fails the whole
    // read.
    case Part::File: return !sink_ || sink_(data, size);
    case Part::Dropped: return true;
    }
    return true;
}

std::optional<MultipartForm> parseMultipart(const QByteArray& contentType, const QByteArray& body) {
    QByteArray file;
    const auto reader = MultipartReader::create(contentType, [&file](const char* data, qsizetype size) {
        file.append(data, size);
        return true;
    });
    // A body cut short makes feed return true, as it merely waits for more, so only complete tells
    // that the closing delimiter came.
    if (!reader || !reader->feed(body.constData(), body.size()) || !reader->complete()) return std::nullopt;
    MultipartForm form = reader->form();
    form.fileContent = file;
    return form;
}

// Writes to out only on Ok. Against a length of 1000, "bytes=200-" gives 200 to 999,
// "bytes=0-4999" is cut to 0 to 999, and "bytes=1000-" is Unsatisfiable.
RangeResult parseRange(const QByteArray& header, qint64 length, ByteRange& out) {
    const QByteArray h = header.trimmed();
    if (!h.startsWith("bytes=")) return RangeResult::None;
    const QByteArray spec = h.mid(6);
    if (spec.contains(',')) return RangeResult::None;  // several ranges: answer with the whole file
    const qsizetype dash = spec.indexOf('-');
    if (dash <= 0) return RangeResult::None;           // suffix ranges are not served
    bool ok = false;
    const qint64 first = spec.left(dash).toLongLong(&ok);
    if (!ok || first < 0) return RangeResult::None;
    qint64 last = length - 1;
    if (dash + 1 < spec.size()) {
        last = spec.mid(dash + 1).toLongLong(&ok);
        // Compared before last is cut to the length, so "bytes=2000-3000" against 1000 reaches the
        // Unsatisfiable test instead of passing for a reversed range.
        if (!ok || last < first) return RangeResult::None;
        last = std::min(last, length - 1);
    }
    // With a length of 0 every well-formed range ends here.
    if (first >= length) return RangeResult::Unsatisfiable;
    out = {first, last};
    return RangeResult::Ok;
}

// Counts rows, so the same content uploaded twice counts twice; a query that yields no row gives
// 0.
qint64 FileStore::countOf(const QString& owner, const QString& kind) {
    Statement s(store_, "SELECT COUNT(*) FROM file_uploads WHERE owner = ? AND kind = ?", {owner, kind});
    return s.next() ? s.integer(0) : 0;
}

}  // namespace devserver
