/*
 * Builds post records, with their resources, praises and comments, from loosely typed server
 * dictionaries. Each dictionary is first cleaned of nulls and has its "id" key renamed; the
 * PostValues converters then turn whatever type arrived into the member's type, and a key that is
 * absent leaves the member's default. The cleaned dictionary stays in the record beside the parsed
 * members, and later changes to comments or praises touch only the members. Separately, an image
 * can be wrapped as an asset with a thumbnail and a temporary file.
 */
#include "storage/PostPresentationEntity.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

// Dropping nulls lets the parsers treat a null like a missing key, since they test only
// contains(). Only this level is cleaned; elements of nested lists are cleaned when their own init
// method runs. If both "id" and "identifier" are present, the latter wins, because the map
// iterates in key order and it is inserted second.
QVariantMap cleanedServerDictionary(const QVariantMap& dictionary) {
    QVariantMap out;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        if (it.value().isNull() || it.value().typeId() == QMetaType::Nullptr) continue;
        out.insert(it.key() == QLatin1String("id") ? QStringLiteral("identifier") : it.key(), it.value());
    }
    return out;
}

namespace PostValues {

namespace {
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}
// The leading number of a text ("12abc" -> "12", "  -3.5e2x" -> "-3.5e2"), empty when none.
QString leadingNumber(const QString& text, bool allowFraction) {
    static const QRegularExpression whole(QStringLiteral("^\\s*([+-]?\\d+)"));
    static const QRegularExpression fraction(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const auto m = (allowFraction ? fraction : whole).match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}
}  // namespace

// Text is cut at the first character that cannot belong to a whole number, so "3.9" gives 3.
// Digits too large for 64 bits, and types that are neither number, text nor bool, give 0.
qint64 integer(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
    if (isNumber(value)) {
        const double d = value.toDouble();
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            // d == d is false only for NaN. The limits lie just inside the 64-bit range of about
            // 9.22e18, beyond which converting a double to an integer is undefined.
            if (!(d == d) || d >= 9.2e18 || d <= -9.2e18) return 0;
            return qint64(d);
        }
        // Integer types are not taken from the double, which is exact only up to 2^53:
        // 9007199254740993 would come out as 9007199254740992.
        return value.toLongLong();
    }
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = leadingNumber(value.toString(), false).toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

double real(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
    if (isNumber(value)) return value.toDouble();
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = leadingNumber(value.toString(), true).toDouble(&ok);
        return ok ? d : 0;
    }
    return 0;
}

// For text only the first character after trimming counts: "1" and "yes" are true, while "0", "no"
// and an empty text are false.
bool boolean(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (isNumber(value)) return value.toDouble() != 0;
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.isEmpty()) return false;
        const QChar c = t.at(0);
        if (c.isDigit()) return c != u'0';
        return c.toUpper() == u'Y' || c.toUpper() == u'T';
    }
    return false;
}

// Lets identifiers sent as numbers be used as text. A double with a whole value loses its
// fraction, so 42.0 becomes "42" rather than an exponent form for large values; others keep 17
// significant digits, enough to read the same double back. Lists, maps and other types give an
// empty text.
QString text(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) return value.toString();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        if (d == double(qint64(d)) && d < 9.2e18 && d > -9.2e18) return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    if (isNumber(value)) return value.toString();
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

}  // namespace PostValues

namespace {

using namespace PostValues;

// Anything but a list gives an empty result, and elements that are not maps are skipped, so one
// malformed entry does not cost the rest.
template <class Record, class Make>
QList<Record> listOf(const QVariant& value, Make make) {
    QList<Record> out;
    if (value.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant& element : value.toList())
        if (element.typeId() == QMetaType::QVariantMap) out.append(make(element.toMap()));
    return out;
}

}  // namespace

PostPresentationResource PostPresentationResource::initWithResourceDictionary(const QVariantMap& dictionary) {
    PostPresentationResource r;
    // The cleaned copy is stored first and d refers to it, so the lookups below must use the
    // renamed key "identifier", never "id". The other init methods follow the same pattern.
    r.orignal_ = cleanedServerDictionary(dictionary);
    const QVariantMap& d = r.orignal_;
    if (d.contains("identifier")) r.identifier = text(d.value("identifier"));
    if (d.contains("resourceUrl")) r.resourceUrl = text(d.value("resourceUrl"));
    if (d.contains("resourceType")) r.resourceType = qint32(integer(d.value("resourceType")));
    if (d.contains("userUid")) r.userUid = integer(d.value("userUid"));
    if (d.contains("releaseId")) r.releaseId = text(d.value("releaseId"));
    if (d.contains("createDate")) r.createDate = integer(d.value("createDate"));
    if (d.contains("createTime")) r.createTime = integer(d.value("createTime"));
    return r;
}

PostPresentationComment PostPresentationComment::initWithCommentDictionary(const QVariantMap& dictionary) {
    PostPresentationComment c;
    c.orignal_ = cleanedServerDictionary(dictionary);
    const QVariantMap& d = c.orignal_;
    if (d.contains("identifier")) c.identifier = text(d.value("identifier"));
    if (d.contains("userUid")) c.userUid = integer(d.value("userUid"));
    if (d.contains("nickname")) c.nickname = text(d.value("nickname"));
    if (d.contains("userAvatarFileName")) c.userAvatarFileName = text(d.value("userAvatarFileName"));
    if (d.contains("toUserUId")) c.toUserUId = integer(d.value("toUserUId"));
    if (d.contains("releaseId")) c.releaseId = text(d.value("releaseId"));
    if (d.contains("commentContent")) c.commentContent = text(d.value("commentContent"));
    if (d.contains("createTime")) c.createTime = integer(d.value("createTime"));
    return c;
}

PostPrensentionPraise PostPrensentionPraise::initWithPraiseDictionary(const QVariantMap& dictionary) {
    PostPrensentionPraise p;
    p.orignal_ = cleanedServerDictionary(dictionary);
    const QVariantMap& d = p.orignal_;
    if (d.contains("identifier")) p.identifier = text(d.value("identifier"));
    if (d.contains("userUid")) p.userUid = integer(d.value("userUid"));
    if (d.contains("nickname")) p.nickname = text(d.value("nickname"));
    if (d.contains("userAvatarFileName")) p.userAvatarFileName = text(d.value("userAvatarFileName"));
    if (d.contains("releaseId")) p.releaseId = text(d.value("releaseId"));
    if (d.contains("createTime")) p.createTime = integer(d.value("createTime"));
    return p;
}

// Nested lists go through listOf, which runs the matching init method on each element. praiseCount
// and commentCount are read from their own keys and not derived from the list sizes, so they may
// differ from them.
PostPresentationEntity PostPresentationEntity::initWithPostDictionary(const QVariantMap& dictionary) {
    PostPresentationEntity e;
    e.orignal_ = cleanedServerDictionary(dictionary);
    const QVariantMap& d = e.orignal_;
    auto has = [&d](const char* key) { return d.contains(QLatin1String(key)); };
    if (has("identifier")) e.identifier = text(d.value("identifier"));
    if (has("userUid")) e.userUid = integer(d.value("userUid"));
    if (has("nickname")) e.nickname = text(d.value("nickname"));
    if (has("userAvatarFileName")) e.userAvatarFileName = text(d.value("userAvatarFileName"));
    if (has("releaseContent")) e.releaseContent = text(d.value("releaseContent"));
    if (has("releaseTime")) e.releaseTime = integer(d.value("releaseTime"));
    if (has("releasePosition")) e.releasePosition = text(d.value("releasePosition"));
    if (has("longitude")) e.longitude = real(d.value("longitude"));
    if (has("latitude")) e.latitude = real(d.value("latitude"));
    if (has("contentType")) e.contentType = qint32(integer(d.value("contentType")));
    if (has("model")) e.model = text(d.value("model"));
    if (has("resourceList"))
        e.resourceList = listOf<PostPresentationResource>(d.value("resourceList"), PostPresentationResource::initWithResourceDictionary);
    if (has("praiseList"))
        e.praiseList = listOf<PostPrensentionPraise>(d.value("praiseList"), PostPrensentionPraise::initWithPraiseDictionary);
    if (has("praiseCount")) e.praiseCount = qint32(integer(d.value("praiseCount")));
    if (has("isHadPraise")) e.isHadPraise = boolean(d.value("isHadPraise"));
    if (has("commentList"))
        e.commentList = listOf<PostPresentationComment>(d.value("commentList"), PostPresentationComment::initWithCommentDictionary);
    if (has("commentCount")) e.commentCount = qint32(integer(d.value("commentCount")));
    if (has("page")) e.page = integer(d.value("page"));
    if (has("height")) e.height = real(d.value("height"));
    if (has("month")) e.month = text(d.value("month"));
    if (has("day")) e.day = text(d.value("day"));
    return e;
}

// Both values are needed: if either is kNoPosition, a default PostCoordinate is returned. Note the
// order, latitude before longitude, in the result.
PostCoordinate PostPresentationEntity::coordinate2D() const {
    if (longitude == kNoPosition || latitude == kNoPosition) return {};
    return {latitude, longitude, true};
}

// Removes the first comment with this identifier and reports whether there was one. commentCount
// is left alone, so a caller that shows it must adjust it.
bool PostPresentationEntity::removeComment(const QString& identifier) {
    QList<PostPresentationComment> copy = commentList;
    for (qsizetype i = 0; i < copy.size(); ++i) {
        if (copy.at(i).identifier == identifier) {
            copy.removeAt(i);
            commentList = copy;
            return true;
        }
    }
    commentList = copy;
    return false;
}

// Toggles the user's praise, with the direction taken from isHadPraise and not from the reply,
// which only supplies the user's entry. From a count of 5 without a praise, one call gives 6 and
// the next gives 5 again. Calling it twice for one reply therefore undoes the change.
void PostPresentationEntity::applyPraiseReply(const QVariantMap& reply) {
    const PostPrensentionPraise mine = PostPrensentionPraise::initWithPraiseDictionary(reply);
    QList<PostPrensentionPraise> list;
    if (isHadPraise) {
        for (const PostPrensentionPraise& p : praiseList)
            if (p.userUid != mine.userUid) list.append(p);
        praiseCount -= 1;
    } else {
        list = praiseList;
        // The user may already be in the list; a second entry is not added, though the count and
        // the flag still change.
        const bool present = std::any_of(list.cbegin(), list.cend(),
                                         [&mine](const PostPrensentionPraise& p) { return p.userUid == mine.userUid; });
        if (!present) list.append(mine);
        praiseCount += 1;
    }
    praiseList = list;
    isHadPraise = !isHadPraise;
}

// Never fails outright: a null image gives an asset without thumbnail or url, and an encoding or
// file error leaves just the url empty. Callers should check the url before using the file.
PostPresentaionAsset PostPresentaionAsset::initWithImage(const QImage& image) {
    PostPresentaionAsset a;
    a.presentationImage_ = image;
    // The thumbnail is always 100 by 100, so an image of 400 by 200 is squeezed horizontally.
    if (!image.isNull()) a.thumb_ = image.scaled(100, 100, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (image.isNull() || !image.save(&buffer, "JPG", 100)) {
            // A failed JPEG save may have left partial data and moved the write position; both are
            // reset so that the PNG starts at byte 0.
            bytes.clear();
            buffer.seek(0);
            if (!image.isNull() && !image.save(&buffer, "PNG")) bytes.clear();
        }
    }
    if (bytes.isEmpty()) return a;
    // A fresh name that no other file has: the file is created only when it does not exist.
    for (int attempt = 0; attempt < 4; ++attempt) {
        QFile file(QDir(QDir::tempPath()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        // NewOnly makes opening fail if the name exists. Any other open error also uses up an
        // attempt, and after four the url stays empty.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
        // The url is set only after all bytes are written and flushed, so it does not point to a
        // truncated file. A failed write removes the file and is not retried. On success the file
        // remains in the temporary folder, as this method does not delete it.
        if (file.write(bytes) == bytes.size() && file.flush()) {
            a.url_ = QUrl::fromLocalFile(file.fileName());
        } else {
            file.remove();
        }
        break;
    }
    return a;
}
