/*
 * Decides which friends and groups a search text selects. The list functions run the single-record
 * tests over their input, and those tests share the contains helper and the cached pinyin keys.
 * The cache is an unguarded static, so calls must stay on one thread.
 */
#include "contacts/search/ContactMatcher.h"

#include "storage/IMLoginUser.h"

#include <QHash>
#include <QSet>

namespace contacts {
namespace {

// The check for an empty search is needed because QString::contains finds an empty string in any
// text.
bool contains(const QString& text, const QString& search) {
    return !text.isEmpty() && !search.isEmpty() && text.contains(search, Qt::CaseSensitive);
}

}  // namespace

QString pinyinKey(const QString& name) {
    if (name.isEmpty()) return QString();
    static QHash<QString, QString> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd()) return it.value();
    // Bounds the memory: the cache grows to at most 20001 names, then starts again from nothing.
    if (cache.size() > 20000) cache.clear();
    const QString key = IMLoginUser::transformToPinyin(name);
    cache.insert(name, key);
    return key;
}

bool friendMatches(const RosterElementEntity& ree, const QString& text) {
    if (text.isEmpty()) return false;
    return contains(ree.nickname, text) || contains(pinyinKey(ree.nickname), text) || contains(ree.buddyRemark, text);
}

bool groupMatches(const GroupEntity& ge, const QString& text) {
    if (text.isEmpty()) return false;
    return contains(ge.g_name, text) || contains(pinyinKey(ge.g_name), text);
}

QList<RosterElementEntityPtr> matchingFriends(const QList<RosterElementEntityPtr>& roster, const QString& text) {
    QList<RosterElementEntityPtr> out;
    if (text.isEmpty()) return out;
    QSet<const RosterElementEntity*> taken;
    for (const RosterElementEntityPtr& f : roster) {
        // Duplicates are recognised by record address, not by id, so two separate records with the
        // same user_uid are both returned.
        if (!f || taken.contains(f.get()) || !friendMatches(*f, text)) continue;
        taken.insert(f.get());
        out.append(f);
    }
    return out;
}

QList<GroupEntityPtr> matchingGroups(const QList<GroupEntityPtr>& groups, const QString& text) {
    QList<GroupEntityPtr> out;
    if (text.isEmpty()) return out;
    QSet<const GroupEntity*> taken;
    for (const GroupEntityPtr& g : groups) {
        if (!g || taken.contains(g.get()) || !groupMatches(*g, text)) continue;
        taken.insert(g.get());
        out.append(g);
    }
    return out;
}

}  // namespace contacts
