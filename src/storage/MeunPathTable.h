#pragma once
// "meun_path_table": the last page visited in a group's web menu, its home page and icon, per
// group and account. The whole application keeps its own row under a pseudo group id.
// Every operation takes the account id from its caller.

#include "storage/TableRoot.h"

#include <QVariantMap>
#include <optional>

class MeunPathTable : public TableRoot {
public:
    using TableRoot::TableRoot;

    static QString getTableName() { return QStringLiteral("meun_path_table"); }
    static QString getCreateTableSQL();
    // The pseudo group id of the whole application for the signed-in user.
    static QString appLastPathGroupId(const QString& currentUserId) {
        return QStringLiteral("%1+lastPathID").arg(currentUserId);
    }
    static QString lastPathKey() { return QStringLiteral("path"); }
    static QString homePathKey() { return QStringLiteral("home_path"); }
    static QString imagePathKey() { return QStringLiteral("image_path"); }
    static QString safeString(const QString& s) { return StorageText::safeString(s); }

    bool updatePath(const QString& path, const QString& groupId, const QString& accountId);
    bool updateHomePath(const QString& homePath, const QString& lastPath, const QString& groupId,
                        const QString& accountId, const QString& imageUrl);
    // nullopt when there is no row; "" when the row holds no path.
    std::optional<QString> getPathWithGroupid(const QString& groupId, const QString& accountId);
    // "path", "home_path", "image_path" (a JSON null for an empty column); nullopt without a row.
    std::optional<QVariantMap> getAllPathWithGroupid(const QString& groupId, const QString& accountId);
    std::optional<QString> getAppFloatImagePathWithAccountid(const QString& accountId);
    bool isExistWithGroupid(const QString& groupId, const QString& accountId);
};
