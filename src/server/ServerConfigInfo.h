#pragma once
// The server list: its lines, its JSON form (route file, packaged default list) and its archive
// "server.archiver" in the documents folder (JSON, replaced atomically).

#include "foundation/Json.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// One server line; lines are identified by apiUrl.
struct ServerConfigInfo {
    QString name;
    QString zhname;
    QString enname;
    QString idname;
    QString viname;
    QString apiUrl;     // REST base address
    QString imAddr;     // complete WebSocket address of the IM server
    QString imPort;     // kept, not used for connecting
    QString uploadUrl;  // upload base address

    // The display name for a language code ("id", "en", "vi", "zh" by substring, else name).
    QString displayName(const QString& languageCode) const;

    static const FieldTable<ServerConfigInfo>& fieldTable();
};

struct NetWorkingConfigInfo {
    QString name;
    qint64 version = 0;
    QList<ServerConfigInfo> server;
    QString defaultApiUrl;

    // The line in use: the one named by defaultApiUrl (else by the archived list's), else a line
    // picked at random, whose apiUrl then becomes defaultApiUrl (not archived here). Nothing for
    // a list without lines.
    std::optional<ServerConfigInfo> getDefaultServerInfo();

    // Writes the list to "server.archiver" atomically; false (and a log line) on failure.
    bool archive() const;
    // The archived list; nothing when there is none or the file is damaged (logged).
    static std::optional<NetWorkingConfigInfo> unarchive();
    static QString archivePath();

    // The list from its JSON object form; nothing when the value is not an object.
    static std::optional<NetWorkingConfigInfo> fromJson(const QVariant& value);
    QVariantMap toJson() const;

    // The random source of the pick (a 32-bit number); tests replace it. nullptr restores it.
    static void setRandomSource(std::function<quint32()> source);

    static const FieldTable<NetWorkingConfigInfo>& fieldTable();
};
