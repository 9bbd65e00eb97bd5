#pragma once
// Uploaded files: the content kept once per MD5 under <data>/files/<md5>, and one row per upload
// (name, owner, kind) in the server's database. Also the multipart form reader and the HTTP
// range reader that the file endpoints use.

#include "devserver/Store.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryFile>
#include <functional>
#include <memory>
#include <optional>

namespace devserver {

class RestServer;

struct StoredFile {
    QString md5;
    QString name;   // a safe base name
    QString owner;  // the uploading user, or the avatar's user or group
    QString kind;   // "file", "avatar_user", "avatar_group"
    qint64 size = 0;
};

class FileStore {
public:
    FileStore(Store& store, QString dataDir);

    // Keeps the content (once per MD5) and records the upload; nothing on a write failure.
    std::optional<StoredFile> put(const QByteArray& content, const QString& name, const QString& owner,
                                  const QString& kind);
    // The same for content already written to a file in the store's folder (newFile), of that
    // MD5 (lower-case hex) and size: the file becomes the content's, or goes when it is kept already.
    std::optional<StoredFile> putFile(QTemporaryFile& file, const QString& md5, qint64 size, const QString& name,
                                      const QString& owner, const QString& kind);
    // An empty file in the store's folder, the user's only, removed unless putFile takes it.
    std::unique_ptr<QTemporaryFile> newFile() const;
    // Where a stored file's content lies.
    QString pathOf(const StoredFile& file) const;
    // Removes what uploads left unfinished when the server stopped (once, at start).
    void removeUnfinished();
    // The newest upload of that name, of that MD5, or of that avatar.
    std::optional<StoredFile> byName(const QString& name);
    // The newest chat-file upload of that name by that owner.
    std::optional<StoredFile> byNameOf(const QString& name, const QString& owner);
    std::optional<StoredFile> byMd5(const QString& md5);
    std::optional<StoredFile> avatar(const QString& kind, const QString& owner);
    // The content of a stored file; nothing when it is missing.
    std::optional<QByteArray> content(const StoredFile& file) const;
    // How many uploads of the kind the owner made.
    qint64 countOf(const QString& owner, const QString& kind);

private:
    std::optional<StoredFile> one(const char* sql, const QVariantList& args);

    Store& store_;
    QString dir_;
};

// A file name from a client as kept: without the characters that would break a header line.
QString headerSafe(QString name);
// The last component of a name from a client, header-safe; "", "." and ".." become the MD5.
QString safeBaseName(const QString& name, const QString& md5);
// The plain download address of a stored file: <httpBase>/download/<md5>/<its safe base name>.
QString downloadAddress(const QString& httpBase, const StoredFile& file);

// One multipart/form-data body: text fields by name and the first file part.
struct MultipartForm {
    QMap<QString, QString> fields;
    bool hasFile = false;
    QString fileName;
    QByteArray fileContent;  // parseMultipart only: a MultipartReader hands it to its sink
};

// Reads a multipart/form-data body as it arrives, in pieces of any size: the text fields into
// `form` (each at most kMaxFieldBytes, at most kMaxParts parts), the content of the first file
// part into the sink as it comes, later file parts dropped. Nothing is held beyond a part's
// headers, its fields and a delimiter's length.
class MultipartReader {
public:
    using Sink = std::function<bool(const char* data, qsizetype size)>;
    static constexpr qsizetype kMaxFieldBytes = 64 * 1024;
    static constexpr qsizetype kMaxHeaderBytes = 16 * 1024;
    static constexpr int kMaxParts = 64;

    // Nothing when the content type is not multipart/form-data with a boundary.
    static std::unique_ptr<MultipartReader> create(const QByteArray& contentType, Sink fileSink);
    // False once the body is malformed (or the sink refused): nothing more is read.
    bool feed(const char* data, qsizetype size);
    // The closing delimiter has been read.
    bool complete() const { return state_ == State::Done; }
    const MultipartForm& form() const { return form_; }

private:
    enum class State { Preamble, AfterDelimiter, Headers, Content, Done, Failed };
    MultipartReader(QByteArray boundary, Sink sink);
    bool fail();
    bool partHeaders(const QByteArray& block);
    bool content(const char* data, qsizetype size);

    QByteArray delimiter_;  // "--" + boundary
    QByteArray pending_;    // what may still start a delimiter, or the headers so far
    State state_ = State::Preamble;
    Sink sink_;
    MultipartForm form_;
    int parts_ = 0;
    enum class Part { Field, File, Dropped } part_ = Part::Dropped;
    QString fieldName_;
    QByteArray field_;
};

// Nothing when the content type is not multipart/form-data with a boundary or the body is torn.
std::optional<MultipartForm> parseMultipart(const QByteArray& contentType, const QByteArray& body);

// A "Range" header value "bytes=A-" or "bytes=A-B" against a length: the first and last byte.
struct ByteRange {
    qint64 first = 0;
    qint64 last = 0;
};
enum class RangeResult { None, Ok, Unsatisfiable };
RangeResult parseRange(const QByteArray& header, qint64 length, ByteRange& out);

// The upload endpoints (chat files, avatars) and the download addresses of images, photos,
// avatars and big files.
void registerFileEndpoints(RestServer& server);

}  // namespace devserver
