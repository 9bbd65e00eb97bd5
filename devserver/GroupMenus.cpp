/*
 * Keeps a group's web-menu entries as numbered rows in one table and reads them back in that
 * order, completing addresses that start with a slash from a page base shared by the whole
 * process.
 */
#include "devserver/GroupMenus.h"

#include <QVariantMap>
#include <mutex>

namespace devserver {

namespace {
std::mutex baseMutex;
std::function<QString()>& base() {
    static std::function<QString()> b;
    return b;
}
}  // namespace

bool GroupMenus::open(Store& store) {
    return store.exec("CREATE TABLE IF NOT EXISTS group_web_menus (gid TEXT NOT NULL, position INTEGER NOT NULL, title TEXT,"
                      " icon TEXT, type TEXT, path TEXT, PRIMARY KEY (gid, position))");
}

void GroupMenus::setPageBase(std::function<QString()> b) {
    std::lock_guard lock(baseMutex);
    base() = std::move(b);
}

QVariantList GroupMenus::of(Store& store, const QString& gid) {
    QString prefix;
    {
        // The callback runs under baseMutex, which is not recursive: if it called setPageBase or
        // of, it would deadlock.
        std::lock_guard lock(baseMutex);
        if (base()) prefix = base()();
    }
    const auto address = [&](const QString& a) { return a.startsWith(u'/') ? prefix + a : a; };
    QVariantList out;
    Statement st(store, "SELECT title, icon, type, path FROM group_web_menus WHERE gid = ? ORDER BY position", {gid});
    while (st.next())
        out.append(QVariantMap{{"title", st.text(0)},
                               {"icon", address(st.text(1))},
                               {"type", st.text(2)},
                               {"path", address(st.text(3))},
                               {"url", address(st.text(3))}});
    return out;
}

bool GroupMenus::add(Store& store, const QString& gid, const QString& title, const QString& icon, const QString& type,
                     const QString& path) {
    // The table is created first, and a failure there skips the insert. COALESCE makes a group's
    // first position 1; after 1 and 2 comes 3.
    return open(store) &&
           Statement(store,
                     "INSERT INTO group_web_menus (gid, position, title, icon, type, path) VALUES"
                     " (?, (SELECT COALESCE(MAX(position), 0) + 1 FROM group_web_menus WHERE gid = ?), ?, ?, ?, ?)",
                     {gid, gid, title, icon, type, path})
               .run();
}

}  // namespace devserver
