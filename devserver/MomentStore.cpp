/*
 * Keeps posts, pictures, praises, comments and covers as rows in SQL tables, and can fill them
 * with demo data. open() creates the tables and must succeed before the other methods are used.
 * All statements run on one shared Store; a post and its dependent rows are written or removed
 * inside a transaction. Pictures are held only as md5 and name, so the bytes must be stored
 * elsewhere first, as seedDemoMoments does through FileStore before it adds posts, praises and
 * comments through the same methods.
 */
#include "devserver/MomentStore.h"

#include "devserver/FileStore.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

namespace devserver {

bool MomentStore::open() {
    // The chain stops at the first statement that fails. IF NOT EXISTS lets it run again on a
    // filled database. Two constraints carry behaviour: UNIQUE (post, uid) limits a user to one
    // praise per post, and the uid key of moment_covers is what setCover's upsert conflicts on.
    return store_.exec("CREATE TABLE IF NOT EXISTS moment_posts (id INTEGER PRIMARY KEY, uid INTEGER NOT NULL,"
                       " content TEXT NOT NULL DEFAULT '', time INTEGER NOT NULL, position TEXT NOT NULL DEFAULT '')") &&
           store_.exec("CREATE INDEX IF NOT EXISTS moment_posts_time ON moment_posts (time DESC, id DESC)") &&
           store_.exec("CREATE TABLE IF NOT EXISTS moment_pictures (id INTEGER PRIMARY KEY, post INTEGER NOT NULL,"
                       " md5 TEXT NOT NULL, name TEXT NOT NULL)") &&
           store_.exec("CREATE INDEX IF NOT EXISTS moment_pictures_post ON moment_pictures (post, id)") &&
           store_.exec("CREATE TABLE IF NOT EXISTS moment_praises (id INTEGER PRIMARY KEY, post INTEGER NOT NULL,"
                       " uid INTEGER NOT NULL, time INTEGER NOT NULL, UNIQUE (post, uid))") &&
           store_.exec("CREATE TABLE IF NOT EXISTS moment_comments (id INTEGER PRIMARY KEY, post INTEGER NOT NULL,"
                       " uid INTEGER NOT NULL, to_uid INTEGER NOT NULL, content TEXT NOT NULL, time INTEGER NOT NULL)") &&
           store_.exec("CREATE INDEX IF NOT EXISTS moment_comments_post ON moment_comments (post, time, id)") &&
           store_.exec("CREATE TABLE IF NOT EXISTS moment_covers (uid INTEGER PRIMARY KEY, md5 TEXT NOT NULL,"
                       " name TEXT NOT NULL)");
}

// Ignores post.id and returns the id SQLite assigns. Call it outside a transaction, because SQLite
// does not nest BEGIN.
std::optional<qint64> MomentStore::addPost(const Post& post) {
    store_.exec("BEGIN");
    bool ok = Statement(store_, "INSERT INTO moment_posts (uid, content, time, position) VALUES (?, ?, ?, ?)",
                        {post.uid, post.content, post.time, post.position})
                  .run();
    qint64 id = 0;
    if (ok) {
        // The id has to be read before the pictures go in, since each of their inserts changes
        // last_insert_rowid().
        Statement last(store_, "SELECT last_insert_rowid()");
        ok = last.next();
        id = last.integer(0);
    }
    for (const Picture& p : post.pictures)
        ok = ok && Statement(store_, "INSERT INTO moment_pictures (post, md5, name) VALUES (?, ?, ?)", {id, p.md5, p.name}).run();
    // One failed picture insert clears ok, which skips the remaining pictures and rolls the post
    // row back too.
    store_.exec(ok ? "COMMIT" : "ROLLBACK");
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QList<MomentStore::Picture> MomentStore::picturesOf(qint64 post) {
    QList<Picture> out;
    // Picture ids grow as addPost inserts them, so ordering by id gives back the order of
    // post.pictures.
    Statement st(store_, "SELECT md5, name FROM moment_pictures WHERE post = ? ORDER BY id", {post});
    while (st.next()) out.append({st.text(0), st.text(1)});
    return out;
}

std::optional<MomentStore::Post> MomentStore::post(qint64 id) {
    Statement st(store_, "SELECT id, uid, content, time, position FROM moment_posts WHERE id = ?", {id});
    if (!st.next()) return std::nullopt;
    // The select list follows the field order of Post, because the braces fill the fields by
    // position; pictures starts empty and is filled next.
    Post p{st.integer(0), st.integer(1), st.text(2), st.integer(3), st.text(4), {}};
    p.pictures = picturesOf(p.id);
    return p;
}

// A negative size would lift the limit in SQLite, so callers have to pass a page size of zero or
// more.
QList<MomentStore::Post> MomentStore::postsOf(const QList<qint64>& uids, qint64 offset, qint64 size) {
    QList<Post> out;
    if (uids.isEmpty()) return out;
    // The users go in as one bound JSON array, never as SQL text.
    QStringList ids;
    for (qint64 uid : uids) ids.append(QString::number(uid));
    // Users 3 and 8 become [3,8], which json_each turns back into rows. The SQL text stays the
    // same for any number of users.
    const QString array = QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
    Statement st(store_,
                 "SELECT id, uid, content, time, position FROM moment_posts"
                 " WHERE uid IN (SELECT value FROM json_each(?)) ORDER BY time DESC, id DESC LIMIT ? OFFSET ?",
                 {array, size, offset});
    while (st.next()) out.append(Post{st.integer(0), st.integer(1), st.text(2), st.integer(3), st.text(4), {}});
    // Runs one more query for each post on the page, after the page itself has been read.
    for (Post& p : out) p.pictures = picturesOf(p.id);
    return out;
}

QList<MomentStore::TimedPicture> MomentStore::picturesOfUser(qint64 uid, qint64 offset, qint64 size) {
    QList<TimedPicture> out;
    // The page counts pictures, not posts, so a post's pictures can be split over two pages. Posts
    // run newest first, but p.id ascending keeps the pictures inside a post in their original
    // order.
    Statement st(store_,
                 "SELECT p.md5, p.name, m.time FROM moment_pictures p JOIN moment_posts m ON m.id = p.post"
                 " WHERE m.uid = ? ORDER BY m.time DESC, m.id DESC, p.id LIMIT ? OFFSET ?",
                 {uid, size, offset});
    while (st.next()) out.append({{st.text(0), st.text(1)}, st.integer(2)});
    return out;
}

bool MomentStore::removePost(qint64 id) {
    store_.exec("BEGIN");
    // The tables declare no foreign keys, so the dependent rows must be deleted by hand. Left
    // behind, they could attach to a later post, because SQLite may reuse the highest id once its
    // row is gone.
    const bool ok = Statement(store_, "DELETE FROM moment_pictures WHERE post = ?", {id}).run() &&
                    Statement(store_, "DELETE FROM moment_praises WHERE post = ?", {id}).run() &&
                    Statement(store_, "DELETE FROM moment_comments WHERE post = ?", {id}).run() &&
                    Statement(store_, "DELETE FROM moment_posts WHERE id = ?", {id}).run();
    store_.exec(ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

std::optional<std::pair<qint64, qint64>> MomentStore::praiseOf(qint64 post, qint64 uid) {
    // The UNIQUE (post, uid) constraint means there is at most one row to read.
    Statement st(store_, "SELECT id, time FROM moment_praises WHERE post = ? AND uid = ?", {post, uid});
    if (!st.next()) return std::nullopt;
    return std::make_pair(st.integer(0), st.integer(1));
}

std::optional<qint64> MomentStore::addPraise(qint64 post, qint64 uid, qint64 time) {
    // A repeated praise is ignored by the insert, so the first praise keeps its id and time.
    if (!Statement(store_, "INSERT OR IGNORE INTO moment_praises (post, uid, time) VALUES (?, ?, ?)", {post, uid, time}).run())
        return std::nullopt;
    // The id is looked up instead of taken from last_insert_rowid(), which an ignored insert
    // leaves at some earlier row. A second praise therefore returns the id of the first.
    const auto p = praiseOf(post, uid);
    return p ? std::optional<qint64>(p->first) : std::nullopt;
}

bool MomentStore::removePraise(qint64 post, qint64 uid) {
    return Statement(store_, "DELETE FROM moment_praises WHERE post = ? AND uid = ?", {post, uid}).run();
}

QList<MomentStore::Praise> MomentStore::praises(qint64 post) {
    QList<Praise> out;
    Statement st(store_, "SELECT id, uid, time FROM moment_praises WHERE post = ? ORDER BY time, id", {post});
    while (st.next()) out.append({st.integer(0), st.integer(1), st.integer(2)});
    return out;
}

// Ignores c.id; the returned id is the one SQLite assigned. It is read straight after the insert,
// before another insert on the same Store can replace it.
std::optional<qint64> MomentStore::addComment(const Comment& c) {
    if (!Statement(store_, "INSERT INTO moment_comments (post, uid, to_uid, content, time) VALUES (?, ?, ?, ?, ?)",
                   {c.post, c.uid, c.toUid, c.content, c.time})
             .run())
        return std::nullopt;
    Statement last(store_, "SELECT last_insert_rowid()");
    return last.next() ? std::optional<qint64>(last.integer(0)) : std::nullopt;
}

std::optional<MomentStore::Comment> MomentStore::comment(qint64 id) {
    Statement st(store_, "SELECT id, post, uid, to_uid, content, time FROM moment_comments WHERE id = ?", {id});
    if (!st.next()) return std::nullopt;
    // Filled by position, so the selected columns must stay in the field order of Comment;
    // comments() depends on the same order.
    return Comment{st.integer(0), st.integer(1), st.integer(2), st.integer(3), st.text(4), st.integer(5)};
}

bool MomentStore::removeComment(qint64 id) {
    return Statement(store_, "DELETE FROM moment_comments WHERE id = ?", {id}).run();
}

QList<MomentStore::Comment> MomentStore::comments(qint64 post, qint64 offset, qint64 size) {
    QList<Comment> out;
    // The id breaks ties between comments of the same time, which keeps the pages stable.
    Statement st(store_,
                 "SELECT id, post, uid, to_uid, content, time FROM moment_comments WHERE post = ?"
                 " ORDER BY time, id LIMIT ? OFFSET ?",
                 {post, size, offset});
    while (st.next())
        out.append(Comment{st.integer(0), st.integer(1), st.integer(2), st.integer(3), st.text(4), st.integer(5)});
    return out;
}

// Counts all comments of the post, whatever page is being shown; a query that yields no row counts
// as 0.
qint64 MomentStore::commentCount(qint64 post) {
    Statement st(store_, "SELECT COUNT(*) FROM moment_comments WHERE post = ?", {post});
    return st.next() ? st.integer(0) : 0;
}

std::optional<MomentStore::Picture> MomentStore::cover(qint64 uid) {
    Statement st(store_, "SELECT md5, name FROM moment_covers WHERE uid = ?", {uid});
    if (!st.next()) return std::nullopt;
    return Picture{st.text(0), st.text(1)};
}

bool MomentStore::setCover(qint64 uid, const Picture& picture) {
    // Keeps one row per user: a second cover overwrites md5 and name in place, where excluded
    // stands for the values that were offered.
    return Statement(store_,
                     "INSERT INTO moment_covers (uid, md5, name) VALUES (?, ?, ?)"
                     " ON CONFLICT(uid) DO UPDATE SET md5 = excluded.md5, name = excluded.name",
                     {uid, picture.md5, picture.name})
        .run();
}

// ---- demo data ----

namespace {

// A landscape of shapes in one of several palettes (the server has no fonts to draw with).
QByteArray drawPicture(int k, QSize size) {
    static const QColor skies[] = {QColor(0x7F, 0xB8, 0xF0), QColor(0xF7, 0xC5, 0x9F), QColor(0xB9, 0xA7, 0xE8),
                                   QColor(0x9F, 0xDC, 0xC8), QColor(0xF2, 0xE2, 0x8C), QColor(0xE8, 0x9F, 0xB0)};
    static const QColor lands[] = {QColor(0x3E, 0x8E, 0x5A), QColor(0x8A, 0x6B, 0x4A), QColor(0x4A, 0x5E, 0x8A),
                                   QColor(0x2F, 0x7D, 0x7A), QColor(0x9A, 0x8C, 0x3E), QColor(0x7A, 0x3E, 0x5E)};
    // The sky changes with every k and the land with every second one, so k from 0 to 11 gives
    // twelve different pairs: 0 and 6 share a sky but use lands 0 and 3.
    const QColor sky = skies[k % 6];
    const QColor land = lands[(k / 2) % 6];
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, sky.lighter(120));
    g.setColorAt(1, sky);
    // A new QImage has undefined pixels, so this fill has to cover the whole picture. The later
    // shapes are painted over it from back to front.
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 250, 230));
    // The circle moves right from 0.2 to 0.7 of the width as k % 6 grows. Both radii come from the
    // width, which keeps it round in portrait and landscape sizes.
    p.drawEllipse(QPointF(size.width() * (0.2 + 0.1 * (k % 6)), size.height() * 0.28), size.width() * 0.08,
                  size.width() * 0.08);
    p.setBrush(land.lighter(130));
    QPolygonF hills;
    hills << QPointF(0, size.height()) << QPointF(0, size.height() * 0.62)
          << QPointF(size.width() * 0.35, size.height() * (0.45 + 0.03 * (k % 4)))
          << QPointF(size.width() * 0.7, size.height() * 0.6) << QPointF(size.width(), size.height() * 0.5)
          << QPointF(size.width(), size.height());
    p.drawPolygon(hills);
    p.setBrush(land);
    p.drawRect(QRectF(0, size.height() * 0.78, size.width(), size.height() * 0.22));
    // Painting must be finished before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// seedDemoMoments indexes these three arrays with % 10, % 6 and % 7, so a changed entry count
// needs the matching divisor changed there.
const char* const kTexts[] = {
    "周末去爬山，天气特别好[微笑]",
    "新开的咖啡馆，拿铁很不错",
    "今天加班到很晚，终于把版本发出去了[流泪]",
    "Sunset by the river. 河边的晚霞",
    "",
    "读完了一本好书，推荐给大家：《平凡的世界》",
    "下雨天，适合在家听歌[害羞]",
    "第一次做红烧肉，味道还行[大笑]",
    "旅行的意义，在于路上遇见的人和风景。走过很多地方以后才明白，最好的风景其实一直在身边。",
    "跑完十公里[酷]",
};
const char* const kPositions[] = {"北京市·朝阳区", "上海市·徐汇区", "杭州市·西湖区", "", "", "深圳市·南山区"};
const char* const kComments[] = {"好看！", "羡慕[微笑]", "下次叫上我", "哈哈哈", "在哪里？", "赞[爱心]", "太棒了"};

}  // namespace

// Inserts the newest post first, so ids run against time; the lists still come out right because
// they sort by time before id.
bool seedDemoMoments(Store& store, const QString& dataDir, int posts) {
    MomentStore moments(store);
    if (!moments.open()) return false;
    const auto demo1 = store.userByAccount(QStringLiteral("demo1"));
    const auto demo2 = store.userByAccount(QStringLiteral("demo2"));
    // Without both accounts nothing is seeded, but that is not a failure: the tables exist and the
    // result is true.
    if (!demo1 || !demo2) return true;
    {
        // Any existing post, whoever wrote it, stops the seeding, so a restart adds no duplicates.
        Statement any(store, "SELECT COUNT(*) FROM moment_posts");
        if (any.next() && any.integer(0) > 0) return true;
    }
    FileStore files(store, dataDir);
    QList<MomentStore::Picture> pictures;
    for (int k = 0; k < 12; ++k) {
        // Cycles through landscape, portrait and square. Picture 3 is therefore a 900 by 600
        // landscape, and it becomes the cover below.
        const QSize size = k % 3 == 0 ? QSize(900, 600) : (k % 3 == 1 ? QSize(600, 900) : QSize(800, 800));
        const auto stored = files.put(drawPicture(k, size), QStringLiteral("moment_%1.jpg").arg(k),
                                      QString::number(demo1->uid), QStringLiteral("file"));
        if (!stored) return false;
        pictures.append({stored->md5, stored->name});
    }
    if (!moments.setCover(demo1->uid, pictures.at(3))) return false;

    // Newest an hour ago, the oldest about two years back.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 span = 2LL * 365 * 24 * 3600 * 1000;
    // The fixed seed gives the same sequence of comment counts on each run.
    QRandomGenerator random(58);
    qint64 longPost = 0;
    // Spreads the posts evenly: with 5 posts, number 2 lies half the span, one year, before the
    // newest. The check on posts avoids dividing by zero for a single post.
    const auto timeOf = [&](int i) { return now - 3600 * 1000 - (posts > 1 ? span * i / (posts - 1) : 0); };
    // demo1's post with pictures nearest the last 31 December takes noon of that day.
    const qint64 yearEnd = QDateTime(QDate(QDate::currentDate().year() - 1, 12, 31), QTime(12, 0)).toMSecsSinceEpoch();
    // Stays -1 with two posts or fewer: post 0 has no pictures and post 1 belongs to demo2.
    int yearEndPost = -1;
    for (int i = 0; i < posts; ++i)
        if (i % 3 != 1 && i % 10 != 0 &&
            (yearEndPost < 0 || qAbs(timeOf(i) - yearEnd) < qAbs(timeOf(yearEndPost) - yearEnd)))
            yearEndPost = i;
    for (int i = 0; i < posts; ++i) {
        MomentStore::Post p;
        p.uid = i % 3 == 1 ? demo2->uid : demo1->uid;
        p.content = QString::fromUtf8(kTexts[i % 10]);
        // The chosen post moves only if it is less than 30 days from the year's end; with few,
        // widely spaced posts it keeps its even place.
        p.time = i == yearEndPost && qAbs(timeOf(i) - yearEnd) < 30LL * 24 * 3600 * 1000 ? yearEnd : timeOf(i);
        p.position = QString::fromUtf8(kPositions[i % 6]);
        const int count = i % 10;  // 0 to 9 pictures
        // Starts at picture i and wraps around: post 9 takes 9, 10, 11 and then 0 to 5. At most 9
        // of the 12 are used, so no picture repeats within a post.
        for (int k = 0; k < count; ++k) p.pictures.append(pictures.at((i + k) % pictures.size()));
        const auto id = moments.addPost(p);
        if (!id) return false;
        // Post 2 belongs to demo1, as 2 % 3 is not 1. longPost stays 0 when there are fewer than
        // three posts.
        if (i == 2) longPost = *id;
        if (i % 2 == 0 && !moments.addPraise(*id, demo2->uid, p.time + 60000)) return false;
        if (i % 4 == 0 && !moments.addPraise(*id, demo1->uid, p.time + 120000)) return false;
        if (i != 2 && i % 3 != 2) {
            const int n = 2 + int(random.bounded(2));
            for (int c = 0; c < n; ++c) {
                // The other user writes first and the author answers in turn; to_uid is the post's
                // author in both cases.
                const qint64 writer = c % 2 == 0 ? (p.uid == demo1->uid ? demo2->uid : demo1->uid) : p.uid;
                if (!moments.addComment({0, *id, writer, p.uid, QString::fromUtf8(kComments[(i + c) % 7]), p.time + 1000 * (c + 1)}))
                    return false;
            }
        }
    }
    // A post with 15 comments: the first page shows 10, the rest come by paging.
    if (longPost) {
        // Read back for the stored time, which may have been moved to the year's end; the comments
        // follow it one second apart.
        const auto p = moments.post(longPost);
        for (int c = 0; c < 15; ++c) {
            const qint64 writer = c % 2 == 0 ? demo2->uid : demo1->uid;
            if (!moments.addComment({0, longPost, writer, p->uid, QStringLiteral("第%1条评论").arg(c + 1) +
                                                                       (c % 5 == 0 ? QStringLiteral("[微笑]") : QString()),
                                     p->time + 1000 * (c + 1)}))
                return false;
        }
    }
    return true;
}

}  // namespace devserver
