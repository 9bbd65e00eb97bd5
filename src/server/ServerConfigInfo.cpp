/*
 * Holds the server list, converts it to and from JSON through field tables, and keeps it in one
 * archive file. Choosing a line prefers the list's own defaultApiUrl, then the archived one, then
 * a random pick that is written back into the list in memory. A caller that wants the pick to last
 * has to archive the list afterwards.
 */
#include "server/ServerConfigInfo.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {
QMutex g_randomMutex;
std::function<quint32()> g_random;

quint32 random32() {
    // The lock is held while the source runs, so a source must not call setRandomSource(): the
    // mutex is not recursive.
    QMutexLocker lock(&g_randomMutex);
    return g_random ? g_random() : QRandomGenerator::global()->generate();
}
}  // namespace

QString ServerConfigInfo::displayName(const QString& code) const {
    // The first match wins and case matters: "vi-VN" reaches the third test and gives viname,
    // while "EN" matches none and gives name.
    if (code.contains(u"id")) return idname;
    if (code.contains(u"en")) return enname;
    if (code.contains(u"vi")) return viname;
    if (code.contains(u"zh")) return zhname;
    return name;
}

const FieldTable<ServerConfigInfo>& ServerConfigInfo::fieldTable() {
    static const FieldTable<ServerConfigInfo> t{
        IM_FIELD(ServerConfigInfo, name),   IM_FIELD(ServerConfigInfo, zhname), IM_FIELD(ServerConfigInfo, enname),
        IM_FIELD(ServerConfigInfo, idname), IM_FIELD(ServerConfigInfo, viname), IM_FIELD(ServerConfigInfo, apiUrl),
        IM_FIELD(ServerConfigInfo, imAddr), IM_FIELD(ServerConfigInfo, imPort), IM_FIELD(ServerConfigInfo, uploadUrl),
    };
    return t;
}

const FieldTable<NetWorkingConfigInfo>& NetWorkingConfigInfo::fieldTable() {
    // toJson() and fromJson() share this table, so a field added here is both archived and read
    // back.
    static const FieldTable<NetWorkingConfigInfo> t{
        IM_FIELD(NetWorkingConfigInfo, name),
        IM_FIELD(NetWorkingConfigInfo, version),
        IM_FIELD(NetWorkingConfigInfo, server),
        IM_FIELD(NetWorkingConfigInfo, defaultApiUrl),
    };
    return t;
}

std::optional<ServerConfigInfo> NetWorkingConfigInfo::getDefaultServerInfo() {
    if (server.isEmpty()) return std::nullopt;
    QString wanted = defaultApiUrl;
    if (wanted.isEmpty()) {
        if (const auto archived = unarchive()) wanted = archived->defaultApiUrl;
    }
    // A wanted address that no line carries any more falls through to the random pick.
    if (!wanted.isEmpty()) {
        for (const ServerConfigInfo& line : std::as_const(server))
            if (line.apiUrl == wanted) return line;
    }
    // The empty list was refused above, so the remainder is a valid index: with 3 lines, 10 picks
    // index 1.
    const ServerConfigInfo& picked = server.at(static_cast<qsizetype>(random32() % quint32(server.size())));
    defaultApiUrl = picked.apiUrl;
    return picked;
}

QString NetWorkingConfigInfo::archivePath() {
    return QDir(AppPaths::documentsDir()).filePath(QStringLiteral("server.archiver"));
}

QVariantMap NetWorkingConfigInfo::toJson() const { return fieldTable().toMap(*this); }

bool NetWorkingConfigInfo::archive() const {
    QSaveFile f(archivePath());
    if (!f.open(QIODevice::WriteOnly)) {
        IMLOG(QStringLiteral("server.archiver 写入失败：%1").arg(f.errorString()));
        return false;
    }
    // The result needs no check here: QSaveFile remembers a write error, and commit() then fails
    // and leaves the previous archive in place.
    f.write(QJsonDocument::fromVariant(toJson()).toJson());
    if (!f.commit()) {
        IMLOG(QStringLiteral("server.archiver 写入失败：%1").arg(f.errorString()));
        return false;
    }
    return true;
}

std::optional<NetWorkingConfigInfo> NetWorkingConfigInfo::unarchive() {
    QFile f(archivePath());
    // A missing file is the normal first-run state and is not logged.
    if (!f.exists()) return std::nullopt;
    if (!f.open(QIODevice::ReadOnly)) {
        IMLOG(QStringLiteral("server.archiver 读取失败：%1").arg(f.errorString()));
        return std::nullopt;
    }
    const auto parsed = Json::parse(f.readAll());
    auto list = parsed ? fromJson(*parsed) : std::nullopt;
    if (!list) IMLOG(QStringLiteral("server.archiver 内容无法解析，已忽略"));
    return list;
}

std::optional<NetWorkingConfigInfo> NetWorkingConfigInfo::fromJson(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    NetWorkingConfigInfo list;
    fieldTable().fill(list, value.toMap());
    return list;
}

void NetWorkingConfigInfo::setRandomSource(std::function<quint32()> source) {
    QMutexLocker lock(&g_randomMutex);
    g_random = std::move(source);
}
