/*
 * Answers questions about users, friendships and groups from SQLite tables, and packs the results
 * into the key/value maps the client reads. open() creates the tables declared here; other queries
 * also use users, friends, groups_ and group_members, which go through the same shared Store.
 * Small readers and writers work on single rows, and the builders userObject, memberObject and
 * groupObject combine them, filtering what the viewer may see. Writers of per-user or per-group
 * settings first insert a default row and then update it, so open() has to succeed before they are
 * called.
 */
#include "devserver/SocialStore.h"

#include "devserver/RedPacketStore.h"

#include "devserver/GroupMenus.h"

#include <QDateTime>
#include <algorithm>
#include <sqlite3.h>

namespace devserver {
namespace {

// Each text is run at every start, and IF NOT EXISTS leaves a table that is already there
// untouched. A column added to one of these texts therefore does not reach an existing database.
// The primary keys matter to the code below: INSERT OR IGNORE and INSERT OR REPLACE use them to
// decide whether a row is already present.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS user_profiles (uid INTEGER PRIMARY KEY, sex TEXT DEFAULT '1', whats_up TEXT,"
    " avatar TEXT, avatar_version INTEGER DEFAULT 0, qq TEXT, wx TEXT, mail TEXT, user_desc TEXT,"
    " friend_verification TEXT DEFAULT '1', mobile_type TEXT DEFAULT '1', uid_type TEXT DEFAULT '1',"
    " chatid_type TEXT DEFAULT '1', qr_type TEXT DEFAULT '1')",
    "CREATE TABLE IF NOT EXISTS friend_requests (from_uid INTEGER NOT NULL, to_uid INTEGER NOT NULL, descr TEXT,"
    " remark TEXT, created INTEGER, PRIMARY KEY (from_uid, to_uid))",
    "CREATE TABLE IF NOT EXISTS blacklist (uid INTEGER NOT NULL, black_uid INTEGER NOT NULL, created INTEGER,"
    " PRIMARY KEY (uid, black_uid))",
    // Permissions: 1 lets ordinary members add each other as friends (add), invite friends
    // (invite) and see member profiles (view); delay is the seconds between an ordinary member's
    // messages.
    "CREATE TABLE IF NOT EXISTS group_settings (gid TEXT PRIMARY KEY, avatar TEXT, notice_time INTEGER,"
    " notice_uid INTEGER, all_banned INTEGER DEFAULT 0, add_perm INTEGER DEFAULT 1, invite_perm INTEGER DEFAULT 1,"
    " view_perm INTEGER DEFAULT 1, delay_seconds INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS complaints (id INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL,"
    " content TEXT NOT NULL, created INTEGER)",
    // Groups that were dissolved: their id and last name, so that a later look-up can say so.
    "CREATE TABLE IF NOT EXISTS dissolved_groups (gid TEXT PRIMARY KEY, name TEXT, dissolved INTEGER)",
    // The version of each group's picture, changed with the picture ("groupAvatarVersion").
    "CREATE TABLE IF NOT EXISTS group_avatar_versions (gid TEXT PRIMARY KEY, version INTEGER)",
    // Pictures uploaded as a user's own avatar, by their download address, with the version each
    // becomes when the user names it (api/auth/updateUser "userAvatar").
    "CREATE TABLE IF NOT EXISTS user_avatar_uploads (uid INTEGER NOT NULL, file_url TEXT NOT NULL, version INTEGER,"
    " PRIMARY KEY (uid, file_url))",
    // The code a user hands out to invite others ("selfInviteCode").
    "CREATE TABLE IF NOT EXISTS invite_codes (uid INTEGER PRIMARY KEY, code TEXT NOT NULL)",
};

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Profile keys the client may change, with their columns.
struct ProfileKey {
    // The key is the client's name for the field and the column is pasted into SQL text, so the
    // column has to be a literal from this file and never something a request supplied.
    const char* key;
    const char* column;
};
// Two spellings, whatSUp and whatsUp, lead to the same column. updateProfile walks the table in
// this order, so when a request carries both, the value of whatsUp is written last and stays.
const ProfileKey kProfileKeys[] = {
    {"userSex", "sex"},     {"whatSUp", "whats_up"}, {"whatsUp", "whats_up"},       {"userAvatarFileName", "avatar"},
    {"qqNumber", "qq"},     {"wxNumber", "wx"},      {"mailboxUrl", "mail"},        {"userDesc", "user_desc"},
    {"friendVerification", "friend_verification"},
};

// The order has to match the column list of the SELECT in addMethods, which reads the values by
// position.
const ProfileKey kAddMethodKeys[] = {
    {"mobileType", "mobile_type"}, {"uidType", "uid_type"}, {"chatidType", "chatid_type"}, {"qrCodeType", "qr_type"}};

// Columns of group_settings the endpoints may set.
bool isGroupColumn(const QString& c) {
    // setGroupField joins the column name into its SQL, since a name cannot be bound as a
    // parameter; this list is what limits the names that get there. notice_time and notice_uid are
    // left out because setNotice writes them together with the notice text.
    return c == u"avatar" || c == u"all_banned" || c == u"add_perm" || c == u"invite_perm" || c == u"view_perm" ||
           c == u"delay_seconds";
}

}  // namespace

SocialStore::SocialStore(Store& store) : store_(store) {}

// Stops at the first statement that fails and reports false. Tables made before that point stay,
// and a later call passes over them.
bool SocialStore::open() {
    for (const char* sql : kSchema)
        if (!store_.exec(sql)) return false;
    return true;
}

// ---- users ----

QString SocialStore::profileValue(qint64 uid, const QString& key) {
    // Only keys of kProfileKeys can be read. An unknown key and a user without a profile row both
    // give a null string, so callers that need a default have to supply it, as authedInfo does for
    // friendVerification.
    for (const ProfileKey& k : kProfileKeys) {
        if (key != QLatin1String(k.key)) continue;
        const QByteArray sql = QByteArray("SELECT ") + k.column + " FROM user_profiles WHERE uid = ?";
        Statement st(store_, sql.constData(), {uid});
        return st.next() ? st.text(0) : QString();
    }
    return QString();
}

// An absent viewer means the server's own full view, with nothing hidden and no relation fields
// such as isFriend. With a viewer, the map is first filled completely and then overwritten by
// later inserts, so the order of the steps below decides what the viewer sees. An unknown uid
// gives an empty map.
QVariantMap SocialStore::userObject(qint64 uid, std::optional<qint64> viewer) {
    const auto user = store_.userById(uid);
    if (!user) return {};
    Statement p(store_,
                "SELECT sex, whats_up, avatar, avatar_version, qq, wx, mail, user_desc FROM user_profiles WHERE uid = ?",
                {uid});
    // The profile row is optional, as it is created on the first change. The result is kept
    // because next() would step past the single row if it were called again; col and the lines
    // below read from the row it stands on.
    const bool has = p.next();
    const auto col = [&](int i) { return has ? p.text(i) : QString(); };
    QVariantMap m{
        {"userUid", QString::number(uid)},
        {"nickname", user->nickname},
        {"userSex", has && !p.text(0).isEmpty() ? p.text(0) : QStringLiteral("1")},
        {"whatsUp", col(1)},
        {"userAvatarFileName", col(2)},
        {"avatarVersion", has ? p.integer(3) : 0},
        {"qqNumber", col(4)},
        {"wxNumber", col(5)},
        {"mailboxUrl", col(6)},
        {"userDesc", col(7)},
        {"userType", "0"},
        {"maxFriend", "5000"},
        {"isCert", "0"},
        {"chatid", user->account},
        {"liveStatus", isOnline_ && isOnline_(uid) ? 1 : 0},
        {"mute", false},
    };
    // Date texts with seconds, as the client's records keep them.
    const auto dateText = [](std::optional<qint64> ms) {
        // The text is in the server's local time zone. A missing time becomes an empty string and
        // not the date of the epoch.
        return ms ? QDateTime::fromMSecsSinceEpoch(*ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString("");
    };
    m.insert("registerTime", dateText(store_.registeredAt(uid)));
    m.insert("latestLoginTime", dateText(store_.lastSignIn(uid)));
    // The invitation code is the user's own.
    if (!viewer || *viewer == uid) m.insert("selfInviteCode", inviteCode(uid));
    // Has to come after the map is built, because it replaces values already put there. The user
    // looking at their own record and friends skip this block and keep the full values.
    if (viewer && *viewer != uid && !store_.areFriends(*viewer, uid)) {
        // Seen by someone who is not a friend: no way of reaching the user outside the app, and
        // the phone number (an account's name may be it) only when the user may be found by it.
        m.insert("qqNumber", "");
        m.insert("wxNumber", "");
        m.insert("mailboxUrl", "");
        m.insert("chatid", publicChatId(*user));
    }
    // The relation fields exist only when someone is looking. The remark is the viewer's own note,
    // so it is read from the viewer's row of the friendship and not from the other user's row. For
    // viewer 12 and user 7 the gId is "7_12", and it is the same when 7 looks at 12.
    if (viewer) {
        const bool isFriend = store_.areFriends(*viewer, uid);
        m.insert("isFriend", isFriend ? "1" : "0");
        if (isFriend) {
            Statement r(store_, "SELECT remark FROM friends WHERE uid = ? AND friend_uid = ?", {*viewer, uid});
            m.insert("buddyRemark", r.next() ? r.text(0) : QString(""));
            // The one-to-one conversation id: both ids, smaller first.
            m.insert("gId", QStringLiteral("%1_%2").arg(qMin(*viewer, uid)).arg(qMax(*viewer, uid)));
        }
    }
    // The do-not-disturb flag the viewer keeps for the one-to-one conversation with the user.
    if (viewer && *viewer != uid) m.insert("mute", chatMuted(*viewer, uid));
    return m;
}

// Builds the record for the signed-in user. It starts from userObject without a viewer, so contact
// details and the invitation code are included, and then replaces some entries with the types this
// record uses: userUid turns from text into a number, and isCert from "0" into 0.
QVariantMap SocialStore::authedInfo(qint64 uid, const QString& token) {
    QVariantMap m = userObject(uid);
    const auto user = store_.userById(uid);
    m.insert("userUid", uid);  // a number, as the signed-in user record keeps it
    m.insert("accessToken", token);
    m.insert("mobile", user ? user->mobile : QString());
    // An empty stored value counts as unset and is answered with "1", the column's default, just
    // as for a user who has no profile row.
    m.insert("friendVerification", profileValue(uid, QStringLiteral("friendVerification")).isEmpty()
                                       ? QStringLiteral("1")
                                       : profileValue(uid, QStringLiteral("friendVerification")));
    m.insert("balance", "0");
    // Only whether a pay password is set, never anything of it.
    RedPacketStore wallet(store_);
    // The wallet has to open before it can be asked; if it does not, the answer is the same empty
    // text as for no pay password.
    m.insert("payPassword", wallet.open() && wallet.hasPayPassword(uid) ? QStringLiteral("1") : QString(""));
    m.insert("isCert", 0);
    m.insert("authStatus", 1);  // real-name verification passed: no gate on sign-in
    m.insert("userStatus", 1);
    return m;
}

// Changes only the fields present in the map; a key that is absent keeps its stored value, while a
// key with an empty value clears it. Keys outside kProfileKeys, apart from nickname, are ignored.
// The nickname is handled separately because it lives in the users table.
void SocialStore::updateProfile(qint64 uid, const QVariantMap& fields) {
    // An UPDATE on a missing row changes nothing, so the row is made first. OR IGNORE keeps an
    // existing profile as it is.
    Statement(store_, "INSERT OR IGNORE INTO user_profiles (uid) VALUES (?)", {uid}).run();
    for (const ProfileKey& k : kProfileKeys) {
        const QString key = QLatin1String(k.key);
        if (!fields.contains(key)) continue;
        const QByteArray sql = QByteArray("UPDATE user_profiles SET ") + k.column + " = ? WHERE uid = ?";
        Statement(store_, sql.constData(), {fields.value(key).toString(), uid}).run();
        // A new avatar also gets a new version, the current time in milliseconds, so that the
        // number changes with the picture name.
        if (key == u"userAvatarFileName")
            Statement(store_, "UPDATE user_profiles SET avatar_version = ? WHERE uid = ?", {nowMs(), uid}).run();
    }
    if (fields.contains("nickname"))
        Statement(store_, "UPDATE users SET nickname = ? WHERE uid = ?", {fields.value("nickname").toString(), uid})
            .run();
}

// Picks a version above both the one in use and the highest one given to this user's earlier
// uploads, even if the clock stood still or went back. With now 1000, a current version of 1005
// raises it to 1006, and a highest upload of 1010 then raises it to 1011. The profile is not
// touched until useUploadedAvatar is called.
qint64 SocialStore::recordAvatarUpload(qint64 uid, const QString& fileUrl, qint64 now) {
    qint64 version = now;
    Statement current(store_, "SELECT avatar_version FROM user_profiles WHERE uid = ?", {uid});
    if (current.next()) version = std::max(version, current.integer(0) + 1);
    // MAX without matching rows still returns one row holding NULL, so next() succeeds for a user
    // without uploads too.
    Statement last(store_, "SELECT MAX(version) FROM user_avatar_uploads WHERE uid = ?", {uid});
    if (last.next()) version = std::max(version, last.integer(0) + 1);
    // Keyed by user and address: recording the same address again replaces its old version with
    // the new one.
    Statement(store_, "INSERT OR REPLACE INTO user_avatar_uploads (uid, file_url, version) VALUES (?,?,?)",
              {uid, fileUrl, version})
        .run();
    return version;
}

// Makes an uploaded picture the user's avatar with the version recordAvatarUpload gave it. The
// look-up includes the uid, so an address uploaded by another user, or by nobody, returns false
// and changes nothing.
bool SocialStore::useUploadedAvatar(qint64 uid, const QString& fileUrl) {
    Statement upload(store_, "SELECT version FROM user_avatar_uploads WHERE uid = ? AND file_url = ?", {uid, fileUrl});
    if (!upload.next()) return false;
    const qint64 version = upload.integer(0);
    Statement(store_, "INSERT OR IGNORE INTO user_profiles (uid) VALUES (?)", {uid}).run();
    // The two-argument MAX keeps the stored version from going down. COALESCE is needed because
    // SQLite's MAX returns NULL as soon as one argument is NULL.
    return Statement(store_,
                     "UPDATE user_profiles SET avatar = ?, avatar_version = MAX(COALESCE(avatar_version, 0), ?)"
                     " WHERE uid = ?",
                     {fileUrl, version, uid})
        .run();
}

// A null string means no code has been stored for the user; none is created here.
QString SocialStore::inviteCode(qint64 uid) {
    Statement st(store_, "SELECT code FROM invite_codes WHERE uid = ?", {uid});
    return st.next() ? st.text(0) : QString();
}

// The uid is the primary key, so a user has one code and setting another replaces it.
bool SocialStore::setInviteCode(qint64 uid, const QString& code) {
    return Statement(store_, "INSERT OR REPLACE INTO invite_codes (uid, code) VALUES (?,?)", {uid, code}).run();
}

bool SocialStore::setPassword(qint64 uid, const QString& password) { return store_.setPassword(uid, password); }

bool SocialStore::setMobile(qint64 uid, const QString& mobile) {
    return Statement(store_, "UPDATE users SET mobile = ? WHERE uid = ?", {mobile, uid}).run();
}

void SocialStore::deleteSession(qint64 uid, const QString& token) { store_.deleteSession(uid, token); }

// Tells by which ways others may add the user, "1" being the default of each. A user without a
// profile row gets "1" for every way, the same as the column defaults give a fresh row.
QVariantMap SocialStore::addMethods(qint64 uid) {
    QVariantMap m;
    Statement st(store_, "SELECT mobile_type, uid_type, chatid_type, qr_type FROM user_profiles WHERE uid = ?", {uid});
    const bool has = st.next();
    int i = 0;
    // Here i counts along with the loop, so column n of the SELECT belongs to entry n of
    // kAddMethodKeys; change both lists together.
    for (const ProfileKey& k : kAddMethodKeys) m.insert(QLatin1String(k.key), has ? st.text(i++) : QStringLiteral("1"));
    return m;
}

// An unknown key changes no setting, though the profile row is still created, with the column
// defaults.
void SocialStore::saveAddMethod(qint64 uid, const QString& key, const QString& value) {
    Statement(store_, "INSERT OR IGNORE INTO user_profiles (uid) VALUES (?)", {uid}).run();
    for (const ProfileKey& k : kAddMethodKeys) {
        if (key != QLatin1String(k.key)) continue;
        const QByteArray sql = QByteArray("UPDATE user_profiles SET ") + k.column + " = ? WHERE uid = ?";
        Statement(store_, sql.constData(), {value, uid}).run();
    }
}

bool SocialStore::addComplaint(qint64 uid, const QString& content) {
    return Statement(store_, "INSERT INTO complaints (uid, content, created) VALUES (?,?,?)", {uid, content, nowMs()})
        .run();
}

// Sorted by the autoincrement id, so the complaints come in the order they were made, even when
// two have the same time.
QStringList SocialStore::complaintsOf(qint64 uid) {
    QStringList out;
    Statement st(store_, "SELECT content FROM complaints WHERE uid = ? ORDER BY id", {uid});
    while (st.next()) out.append(st.text(0));
    return out;
}

// ---- friends ----

QList<qint64> SocialStore::friendsOf(qint64 uid) {
    // Oldest friendship first; friend_uid settles equal times so that the order stays the same
    // between calls.
    QList<qint64> out;
    Statement st(store_, "SELECT friend_uid FROM friends WHERE uid = ? ORDER BY created, friend_uid", {uid});
    while (st.next()) out.append(st.integer(0));
    return out;
}

// A friendship is held as one row for each side, so both directions are deleted in one statement
// and the order of a and b does not matter.
bool SocialStore::removeFriendship(qint64 a, qint64 b) {
    return Statement(store_, "DELETE FROM friends WHERE (uid = ? AND friend_uid = ?) OR (uid = ? AND friend_uid = ?)",
                     {a, b, b, a})
        .run();
}

// Changes only the row of uid; the remark the friend keeps for uid is in the other row.
bool SocialStore::setRemark(qint64 uid, qint64 friendUid, const QString& remark) {
    return Statement(store_, "UPDATE friends SET remark = ? WHERE uid = ? AND friend_uid = ?", {remark, uid, friendUid})
        .run();
}

// The pair (from, to) is the primary key, so asking again replaces the earlier text, remark and
// time instead of adding a second request. A request in the opposite direction is a separate row.
bool SocialStore::addRequest(qint64 from, qint64 to, const QString& desc, const QString& remark) {
    return Statement(store_,
                     "INSERT OR REPLACE INTO friend_requests (from_uid, to_uid, descr, remark, created) VALUES (?,?,?,?,?)",
                     {from, to, desc, remark, nowMs()})
        .run();
}

// Tells two cases apart: no value means there is no such request, while an empty string means
// there is one without a remark.
std::optional<QString> SocialStore::pendingRequestRemark(qint64 from, qint64 to) {
    Statement st(store_, "SELECT remark FROM friend_requests WHERE from_uid = ? AND to_uid = ?", {from, to});
    if (!st.next()) return std::nullopt;
    return st.text(0).isNull() ? QString("") : st.text(0);
}

bool SocialStore::deleteRequest(qint64 from, qint64 to) {
    return Statement(store_, "DELETE FROM friend_requests WHERE from_uid = ? AND to_uid = ?", {from, to}).run();
}

QVariantList SocialStore::pendingRequestsFor(qint64 uid) {
    // The rows are collected first and the statement goes out of scope before userObject runs its
    // own queries for each sender.
    QList<std::tuple<qint64, QString, qint64>> rows;
    {
        Statement st(store_, "SELECT from_uid, descr, created FROM friend_requests WHERE to_uid = ? ORDER BY created",
                     {uid});
        while (st.next()) rows.append({st.integer(0), st.text(1), st.integer(2)});
    }
    QVariantList out;
    for (const auto& [from, desc, created] : rows) {
        // The receiver is passed as viewer, so the contact details of a sender who is not yet a
        // friend are left blank.
        QVariantMap u = userObject(from, uid);
        u.insert("beDesc", desc.isNull() ? QString("") : desc);
        u.insert("beTimestamp", QString::number(created));
        out.append(u);
    }
    return out;
}

bool SocialStore::addBlack(qint64 uid, qint64 blackUid) {
    // Blocking someone twice keeps the first row and its time, and so the place in blacklistOf.
    return Statement(store_, "INSERT OR IGNORE INTO blacklist (uid, black_uid, created) VALUES (?,?,?)",
                     {uid, blackUid, nowMs()})
        .run();
}

bool SocialStore::removeBlack(qint64 uid, qint64 blackUid) {
    return Statement(store_, "DELETE FROM blacklist WHERE uid = ? AND black_uid = ?", {uid, blackUid}).run();
}

// One direction only: whether uid has blocked blackUid. The reverse needs a second call with the
// arguments swapped.
bool SocialStore::isBlack(qint64 uid, qint64 blackUid) {
    Statement st(store_, "SELECT 1 FROM blacklist WHERE uid = ? AND black_uid = ?", {uid, blackUid});
    return st.next();
}

QList<qint64> SocialStore::blacklistOf(qint64 uid) {
    QList<qint64> out;
    Statement st(store_, "SELECT black_uid FROM blacklist WHERE uid = ? ORDER BY created", {uid});
    while (st.next()) out.append(st.integer(0));
    return out;
}

// ---- groups ----

bool SocialStore::groupExists(const QString& gid) {
    Statement st(store_, "SELECT 1 FROM groups_ WHERE gid = ?", {gid});
    return st.next();
}

// No value means uid is not in the group; groupObject builds its isInGroup answer on this.
std::optional<MemberRow> SocialStore::member(const QString& gid, qint64 uid) {
    Statement st(store_, "SELECT uid, role, nickname, banned FROM group_members WHERE gid = ? AND uid = ?", {gid, uid});
    if (!st.next()) return std::nullopt;
    return MemberRow{st.integer(0), st.text(1), st.text(2), st.integer(3) != 0};
}

QList<MemberRow> SocialStore::members(const QString& gid) {
    QList<MemberRow> out;
    // Roles are texts and sort as such, so the owner, "0", comes before ordinary members, "2".
    // Within a role the earliest to join comes first, and uid settles equal times.
    Statement st(store_, "SELECT uid, role, nickname, banned FROM group_members WHERE gid = ? ORDER BY role, joined, uid",
                 {gid});
    while (st.next()) out.append(MemberRow{st.integer(0), st.text(1), st.text(2), st.integer(3) != 0});
    return out;
}

QStringList SocialStore::groupsOf(qint64 uid) {
    QStringList out;
    // The join leaves out memberships whose group has no row in groups_. The most recently created
    // groups come first.
    Statement st(store_,
                 "SELECT m.gid FROM group_members m JOIN groups_ g ON g.gid = m.gid WHERE m.uid = ?"
                 " ORDER BY g.created DESC",
                 {uid});
    while (st.next()) out.append(st.text(0));
    return out;
}

// New members start with role '2', the ordinary member, which is also the role transferOwner gives
// the former owner.
bool SocialStore::addMember(const QString& gid, qint64 uid) {
    // The new member reads what is sent from now on.
    return Statement(store_,
                     "INSERT OR IGNORE INTO group_members (gid, uid, role, joined, join_seq) VALUES (?,?,'2',?,?)",
                     {gid, uid, nowMs(), store_.groupSeq(gid)})
        .run();
}

bool SocialStore::removeMember(const QString& gid, qint64 uid) {
    return Statement(store_, "DELETE FROM group_members WHERE gid = ? AND uid = ?", {gid, uid}).run();
}

bool SocialStore::setRole(const QString& gid, qint64 uid, const QString& role) {
    return Statement(store_, "UPDATE group_members SET role = ? WHERE gid = ? AND uid = ?", {role, gid, uid}).run();
}

bool SocialStore::setMemberMuted(const QString& gid, qint64 uid, bool muted) {
    return Statement(store_, "UPDATE group_members SET banned = ? WHERE gid = ? AND uid = ?", {muted ? 1 : 0, gid, uid})
        .run();
}

bool SocialStore::setMemberNickname(const QString& gid, qint64 uid, const QString& nickname) {
    return Statement(store_, "UPDATE group_members SET nickname = ? WHERE gid = ? AND uid = ?", {nickname, gid, uid})
        .run();
}

// Ownership is recorded twice, as role "0" in group_members and as owner_uid in groups_, and
// groupObject reads both. The transaction changes them together: the && chain stops at the first
// failing step and everything is rolled back.
bool SocialStore::transferOwner(const QString& gid, qint64 from, qint64 to) {
    store_.exec("BEGIN");
    const bool ok = setRole(gid, from, QStringLiteral("2")) && setRole(gid, to, QStringLiteral("0")) &&
                    Statement(store_, "UPDATE groups_ SET owner_uid = ? WHERE gid = ?", {to, gid}).run();
    store_.exec(ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

bool SocialStore::dissolve(const QString& gid) {
    // Has to run before the deletes, because the SELECT takes the name from the groups_ row that
    // they remove. For a gid without such a row it selects nothing, so no dissolved group is
    // recorded.
    Statement(store_, "INSERT OR REPLACE INTO dissolved_groups (gid, name, dissolved) SELECT gid, name, ? FROM groups_ WHERE gid = ?",
              {nowMs(), gid})
        .run();
    store_.exec("BEGIN");
    // Members, settings and the group itself go in one transaction, so a failure in one delete
    // undoes the others and the group stays complete.
    const bool ok = Statement(store_, "DELETE FROM group_members WHERE gid = ?", {gid}).run() &&
                    Statement(store_, "DELETE FROM group_settings WHERE gid = ?", {gid}).run() &&
                    Statement(store_, "DELETE FROM groups_ WHERE gid = ?", {gid}).run();
    store_.exec(ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

// Sets one field, choosing the table by column: name is in groups_, the rest in group_settings. A
// column that isGroupColumn does not know returns false before anything is written.
bool SocialStore::setGroupField(const QString& gid, const QString& column, const QVariant& value) {
    if (column == u"name")
        return Statement(store_, "UPDATE groups_ SET name = ? WHERE gid = ?", {value, gid}).run();
    if (!isGroupColumn(column)) return false;
    // Groups have no settings row until one is needed; without this insert the UPDATE below would
    // find nothing to change.
    Statement(store_, "INSERT OR IGNORE INTO group_settings (gid) VALUES (?)", {gid}).run();
    const QByteArray sql = "UPDATE group_settings SET " + column.toLatin1() + " = ? WHERE gid = ?";
    return Statement(store_, sql.constData(), {value, gid}).run();
}

// The address is written first, and the version only if that succeeded, so a failed address leaves
// the old version in place.
bool SocialStore::setGroupAvatar(const QString& gid, const QString& address, qint64 version) {
    return setGroupField(gid, QStringLiteral("avatar"), address) &&
           Statement(store_, "INSERT OR REPLACE INTO group_avatar_versions (gid, version) VALUES (?, ?)", {gid, version})
               .run();
}

// A group whose picture has never been given a version answers "0".
QString SocialStore::groupAvatarVersion(const QString& gid) {
    Statement st(store_, "SELECT version FROM group_avatar_versions WHERE gid = ?", {gid});
    return st.next() ? QString::number(st.integer(0)) : QStringLiteral("0");
}

// The text goes to groups_, while its time and editor go to group_settings, whose row therefore
// has to exist first. groupObject puts the three together again.
bool SocialStore::setNotice(const QString& gid, const QString& notice, qint64 editor, qint64 time) {
    Statement(store_, "INSERT OR IGNORE INTO group_settings (gid) VALUES (?)", {gid}).run();
    return Statement(store_, "UPDATE groups_ SET notice = ? WHERE gid = ?", {notice, gid}).run() &&
           Statement(store_, "UPDATE group_settings SET notice_time = ?, notice_uid = ? WHERE gid = ?",
                     {time, editor, gid})
               .run();
}

// The account name as strangers may see it. When the account is the user's phone number and the
// mobileType add method is not "1", the result is empty; any other account name is returned as it
// is.
QString SocialStore::publicChatId(const UserRow& user) {
    const bool isPhone = !user.mobile.isEmpty() && user.account == user.mobile;
    if (isPhone && addMethods(user.uid).value(QStringLiteral("mobileType")).toString() != u"1") return QStringLiteral("");
    return user.account;
}

// Describes a member as the viewer may see them. The member and their friends get the real account
// name, others what publicChatId allows. If the user row is missing, the nickname and chatid are
// empty but the member is still listed.
QVariantMap SocialStore::memberObject(const QString& gid, const MemberRow& m, qint64 viewer) {
    const auto user = store_.userById(m.uid);
    return QVariantMap{
        {"userUid", QString::number(m.uid)},
        {"gId", gid},
        {"nickname", user ? user->nickname : QString("")},
        {"nicknameIngroup", m.nickname.isNull() ? QString("") : m.nickname},
        {"role", m.role},
        {"userAvatarFileName", profileValue(m.uid, QStringLiteral("userAvatarFileName"))},
        {"memberBannedState", m.muted ? 0 : 1},
        {"chatid", !user                                                    ? QString("")
                   : viewer == m.uid || store_.areFriends(viewer, m.uid) ? user->account
                                                                          : publicChatId(*user)},
    };
}

// Describes a group from the viewer's side: role, nickname, join time and muted state are the
// viewer's own. An unknown gid gives an empty map. A viewer outside the group still gets an
// answer, with isInGroup "0" and role "2".
QVariantMap SocialStore::groupObject(const QString& gid, qint64 viewer, bool full) {
    Statement g(store_, "SELECT name, owner_uid, notice, created FROM groups_ WHERE gid = ?", {gid});
    if (!g.next()) return {};
    const QString name = g.text(0);
    const qint64 owner = g.integer(1);
    const QString notice = g.text(2);
    const qint64 created = g.integer(3);
    Statement s(store_,
                "SELECT avatar, notice_time, notice_uid, all_banned, add_perm, invite_perm, view_perm, delay_seconds"
                " FROM group_settings WHERE gid = ?",
                {gid});
    const bool hasSettings = s.next();
    // The index is the position in the SELECT above, and the fallback repeats the column default
    // for groups without a settings row: flag(4, 1) is add_perm, or 1 without a row. The banned
    // states in the map are the other way round from the columns: all_banned 1 gives
    // groupBannedState 0.
    const auto flag = [&](int i, int fallback) { return hasSettings ? static_cast<int>(s.integer(i)) : fallback; };
    const auto me = member(gid, viewer);
    Statement joined(store_, "SELECT joined FROM group_members WHERE gid = ? AND uid = ?", {gid, viewer});
    const auto ownerRow = store_.userById(owner);
    QVariantMap m{
        {"gId", gid},
        {"gName", name},
        {"gOwnerUserUid", QString::number(owner)},
        {"gMemberCount", QString::number(members(gid).size())},
        {"maxMemberCount", "500"},
        {"gStatus", "1"},
        {"createTime", QString::number(created)},
        {"joinTime", joined.next() ? QString::number(joined.integer(0)) : QString("")},
        {"nickname", ownerRow ? ownerRow->nickname : QString("")},
        {"createUserName", ownerRow ? ownerRow->nickname : QString("")},
        {"nicknameIngroup", me && !me->nickname.isNull() ? me->nickname : QString("")},
        {"role", me ? me->role : QString("2")},
        {"isInGroup", me ? "1" : "0"},
        {"groupNotExist", "1"},
        {"groupAvatarImage", hasSettings ? s.text(0) : QString("")},
        {"groupAvatarVersion", groupAvatarVersion(gid)},
        {"memberBannedState", me && me->muted ? 0 : 1},
        {"groupBannedState", flag(3, 0) ? 0 : 1},
        {"mute", false},
    };
    // The notice and the permissions are added only on request. A notice time or editor of 0 means
    // none was set and becomes empty text.
    if (full) {
        m.insert("gNotice", notice.isNull() ? QString("") : notice);
        m.insert("gNoticeUpdatetime", hasSettings && s.integer(1) ? QString::number(s.integer(1)) : QString(""));
        const qint64 editor = hasSettings ? s.integer(2) : 0;
        m.insert("gNoticeUpdateuid", editor ? QString::number(editor) : QString(""));
        // The editor's nickname comes from the current membership, so it is empty once the editor
        // has left the group.
        const auto editorRow = editor ? member(gid, editor) : std::nullopt;
        m.insert("upNicknameIngroup", editorRow && !editorRow->nickname.isNull() ? editorRow->nickname : QString(""));
        m.insert("addUserPermission", flag(4, 1));
        m.insert("inviteUserPermission", flag(5, 1));
        m.insert("viewUserInfoPermission", flag(6, 1));
        m.insert("delaySendMsgPermission", flag(7, 0));
        m.insert("menus", GroupMenus::of(store_, gid));
        m.insert("isCert", "0");
    }
    // Replaces the false put in above with the viewer's stored do-not-disturb flag.
    m.insert("mute", conversationMuted(viewer, gid));
    return m;
}

bool SocialStore::wasDissolved(const QString& gid) {
    Statement st(store_, "SELECT 1 FROM dissolved_groups WHERE gid = ?", {gid});
    return st.next();
}

// What someone outside the group may see, with three outcomes: a living group gives name, picture
// and member count; a dissolved one gives its last name; an unknown gid gives an empty map. Note
// the sense of groupNotExist: "1" for a group that exists and "0" for one that was dissolved.
QVariantMap SocialStore::groupPreview(const QString& gid) {
    Statement g(store_, "SELECT name FROM groups_ WHERE gid = ?", {gid});
    if (g.next()) {
        Statement s(store_, "SELECT avatar FROM group_settings WHERE gid = ?", {gid});
        return QVariantMap{
            {"gId", gid},
            {"gName", g.text(0)},
            {"gMemberCount", QString::number(members(gid).size())},
            {"groupAvatarImage", s.next() ? s.text(0) : QString("")},
            {"groupAvatarVersion", groupAvatarVersion(gid)},
            {"isInGroup", "0"},
            {"groupNotExist", "1"},
        };
    }
    Statement d(store_, "SELECT name FROM dissolved_groups WHERE gid = ?", {gid});
    if (!d.next()) return {};
    return QVariantMap{{"gId", gid}, {"gName", d.text(0)}, {"isInGroup", "0"}, {"groupNotExist", "0"}};
}

bool SocialStore::conversationMuted(qint64 uid, const QString& gid) {
    // The table belongs to the conversation settings; a server without them mutes nothing.
    Statement st(store_, "SELECT mute FROM im_conversation_settings WHERE uid = ? AND gid = ? AND type = 2", {uid, gid});
    // ok() is tested first because the statement cannot be prepared when the table does not exist.
    return st.ok() && st.next() && st.integer(0) != 0;
}

bool SocialStore::chatMuted(qint64 viewer, qint64 uid) {
    // Named by the conversation id or by the other user's id alone; a server without the
    // conversation settings mutes nothing.
    const QString gid = QStringLiteral("%1_%2").arg(qMin(viewer, uid)).arg(qMax(viewer, uid));
    // Both spellings may be stored. The comparison in ORDER BY yields 1 for the full conversation
    // id and 0 otherwise, so that row wins. For viewer 12 and user 7 the candidates are "7_12" and
    // "7", and "7_12" decides if both exist.
    Statement st(store_,
                 "SELECT mute FROM im_conversation_settings WHERE uid = ? AND type = 0 AND gid IN (?, ?)"
                 " ORDER BY gid = ? DESC LIMIT 1",
                 {viewer, gid, QString::number(uid), gid});
    return st.ok() && st.next() && st.integer(0) != 0;
}

std::optional<qint64> SocialStore::userByMail(const QString& mail) {
    // Letter case is ignored on both sides. The test for an empty mail keeps an empty argument
    // from matching users who cleared their address, and rows with no mail at all do not match
    // either.
    Statement st(store_, "SELECT uid FROM user_profiles WHERE mail <> '' AND lower(mail) = lower(?) LIMIT 1", {mail});
    if (!st.next()) return std::nullopt;
    return st.integer(0);
}

}  // namespace devserver
