/*
 * Stores a path, a home path and an image path for each pair of group id and account id. Both
 * writers look the pair up and then update or insert within one transaction, so the check and the
 * write belong together. The readers take the row with the lowest _id and return nullopt when
 * there is none.
 */
#include "storage/MeunPathTable.h"

// The table has no unique key on group_id and account_id; one row per pair depends on writing
// through the update methods below.
QString MeunPathTable::getCreateTableSQL() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS meun_path_table (_id INTEGER PRIMARY KEY AUTOINCREMENT, group_id TEXT, path TEXT, "
        "account_id TEXT, home_path TEXT, image_path TEXT)");
}

bool MeunPathTable::isExistWithGroupid(const QString& groupId, const QString& accountId) {
    SqliteStatement st =
        prepare(QStringLiteral("SELECT 1 FROM meun_path_table WHERE group_id = ? AND account_id = ? LIMIT 1"));
    st.bindAll(groupId, accountId);
    return st.step();
}

// Changes `path` alone: an existing row keeps its home and image paths, and a new row starts with
// both NULL.
bool MeunPathTable::updatePath(const QString& path, const QString& groupId, const QString& accountId) {
    return transaction([&] {
        if (isExistWithGroupid(groupId, accountId)) {
            SqliteStatement st =
                prepare(QStringLiteral("UPDATE meun_path_table SET path = ? WHERE group_id = ? AND account_id = ?"));
            st.bindAll(safeString(path), groupId, accountId);
            return st.exec();
        }
        SqliteStatement st =
            prepare(QStringLiteral("INSERT INTO meun_path_table (group_id, account_id, path) VALUES (?, ?, ?)"));
        st.bindAll(groupId, accountId, safeString(path));
        return st.exec();
    });
}

// Overwrites all three columns, so an empty argument replaces a stored value instead of leaving
// it.
bool MeunPathTable::updateHomePath(const QString& homePath, const QString& lastPath, const QString& groupId,
                                   const QString& accountId, const QString& imageUrl) {
    return transaction([&] {
        if (isExistWithGroupid(groupId, accountId)) {
            SqliteStatement st = prepare(QStringLiteral(
                "UPDATE meun_path_table SET home_path = ?, path = ?, image_path = ? WHERE group_id = ? AND "
                "account_id = ?"));
            st.bindAll(safeString(homePath), safeString(lastPath), safeString(imageUrl), groupId, accountId);
            return st.exec();
        }
        SqliteStatement st = prepare(QStringLiteral(
            "INSERT INTO meun_path_table (group_id, account_id, path, home_path, image_path) VALUES (?, ?, ?, ?, ?)"));
        st.bindAll(groupId, accountId, safeString(lastPath), safeString(homePath), safeString(imageUrl));
        return st.exec();
    });
}

// nullopt means no row; a row whose path was never set still gives a string.
std::optional<QString> MeunPathTable::getPathWithGroupid(const QString& groupId, const QString& accountId) {
    SqliteStatement st = prepare(
        QStringLiteral("SELECT path FROM meun_path_table WHERE group_id = ? AND account_id = ? ORDER BY _id LIMIT 1"));
    st.bindAll(groupId, accountId);
    if (!st.step()) return std::nullopt;
    return safeString(st.text(0));
}

std::optional<QVariantMap> MeunPathTable::getAllPathWithGroupid(const QString& groupId, const QString& accountId) {
    SqliteStatement st = prepare(QStringLiteral(
        "SELECT path, home_path, image_path FROM meun_path_table WHERE group_id = ? AND account_id = ? ORDER BY _id "
        "LIMIT 1"));
    st.bindAll(groupId, accountId);
    if (!st.step()) return std::nullopt;
    // An empty or NULL column becomes a null-pointer QVariant, so the map has all three keys
    // whenever a row exists.
    auto valueOf = [&st](int i) {
        const QString s = st.text(i);
        return s.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(s);
    };
    return QVariantMap{{lastPathKey(), valueOf(0)}, {homePathKey(), valueOf(1)}, {imagePathKey(), valueOf(2)}};
}

// Reads the row kept under the group id that appLastPathGroupId() derives from the account; it is
// found only if written with that same id.
std::optional<QString> MeunPathTable::getAppFloatImagePathWithAccountid(const QString& accountId) {
    SqliteStatement st = prepare(QStringLiteral(
        "SELECT image_path FROM meun_path_table WHERE group_id = ? AND account_id = ? ORDER BY _id LIMIT 1"));
    st.bindAll(appLastPathGroupId(accountId), accountId);
    if (!st.step()) return std::nullopt;
    return safeString(st.text(0));
}
