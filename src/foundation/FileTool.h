#pragma once
// File helpers used wherever the client prepares, names, measures or moves files.

#include <QString>
#include <optional>

class FileTool {
public:
    // The client's documents folder (see AppPaths); every media folder lies under it.
    static QString getCachedPath();
    static bool fileExists(const QString& path);
    // Size in bytes of the item at the path; 0 when nothing is there.
    static qint64 fileSizeAtPath(const QString& path);
    // Readable size: "1023字节", "1.00KB", "1.50MB", "1.00GB", "1.00TB".
    static QString getConvenientFileSize(qint64 bytes);
    // MD5 of the file's contents as 32 lower-case hex digits; nullopt when it cannot be read.
    static std::optional<QString> getFileMD5WithPath(const QString& path);
    // False when nothing is at the path; else removes it and tells whether that succeeded.
    static bool removeFile(const QString& path);
    // Creates the folder and its missing parents; true only when this call created it.
    static bool tryCreateDirs(const QString& path);
    // Moves the source onto the target, replacing an existing target atomically: the target
    // is never deleted first, so a failed move leaves the old target in place.
    static bool renameFile(const QString& source, const QString& target);
};
