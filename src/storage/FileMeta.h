#pragma once
// Metadata of the file that a file message carries, so that the chat screens can find the local
// copy or download it.

#include "foundation/Json.h"

#include <QString>
#include <memory>

class Message;

struct FileMeta {
    QString fileName;  // a safe base name (see safeFileName), never a path
    QString fileMd5;
    qint64 fileLength = 0;
    QString filePath;  // local path or address, set by the chat screens
    QString fileUrl;   // download address or file id

    // The file of a file message. The name comes from the peer, so it is reduced to a safe base
    // name before anything uses it as a file name.
    static FileMeta fromMessage(const Message& message);

    // True when a file or directory exists at the path.
    static bool isFileExist(const QString& path);

    // The last path component of a peer-supplied name, without NUL characters. A result that is
    // empty, "." or ".." is rejected in favour of the MD5 (hex digits only), then of "file".
    static QString safeFileName(const QString& name, const QString& md5 = QString());
    // The same reduction without the fallbacks: empty when nothing usable is left.
    static QString safeBaseName(const QString& name);

    static const FieldTable<FileMeta>& fieldTable();
};

using FileMetaPtr = std::shared_ptr<FileMeta>;
