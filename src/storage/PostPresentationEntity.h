#pragma once
// The friend circle's records: a post with its pictures, comments and praises, each built from one
// dictionary of a server reply, and a picture chosen for publishing. They make no requests and are
// never stored on the device.
//
// Posts travel as shared records (PostPtr): a screen hands the same record to the screens it
// opens, so a praise, a comment or a deletion shows in every list that holds it. List fields are
// replaced whole when their content changes, never edited in place.

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <limits>
#include <memory>

// Every entry of the dictionary whose value is not JSON null; "id" is kept under "identifier".
QVariantMap cleanedServerDictionary(const QVariantMap& dictionary);

// Reading reply values by the records' rules: a number or the leading number of a text (0 when
// there is none); a boolean, a number (non-zero) or a text starting with a non-zero digit, Y or T;
// a text, or a number's decimal text.
namespace PostValues {
qint64 integer(const QVariant& value);
double real(const QVariant& value);
bool boolean(const QVariant& value);
QString text(const QVariant& value);
}  // namespace PostValues

struct PostPresentationResource {
    QString identifier;
    QString resourceUrl;  // the complete address of the picture
    qint32 resourceType = 0;
    qint64 userUid = 0;
    QString releaseId;
    qint64 createDate = 0;
    qint64 createTime = 0;

    static PostPresentationResource initWithResourceDictionary(const QVariantMap& dictionary);
    const QVariantMap& orignalDictionary() const { return orignal_; }

private:
    QVariantMap orignal_;
};

struct PostPresentationComment {
    QString identifier;
    qint64 userUid = 0;
    QString nickname;
    QString userAvatarFileName;
    qint64 toUserUId = 0;
    QString releaseId;
    QString commentContent;  // stickers as "[name]" tokens
    qint64 createTime = 0;

    static PostPresentationComment initWithCommentDictionary(const QVariantMap& dictionary);
    const QVariantMap& orignalDictionary() const { return orignal_; }

private:
    QVariantMap orignal_;
};

struct PostPrensentionPraise {
    QString identifier;
    qint64 userUid = 0;
    QString nickname;
    QString userAvatarFileName;
    QString releaseId;
    qint64 createTime = 0;

    static PostPrensentionPraise initWithPraiseDictionary(const QVariantMap& dictionary);
    const QVariantMap& orignalDictionary() const { return orignal_; }

private:
    QVariantMap orignal_;
};

struct PostCoordinate {
    double latitude = 0;
    double longitude = 0;
    bool valid = false;
    bool operator==(const PostCoordinate&) const = default;
};

struct PostPresentationEntity {
    static constexpr double kNoPosition = std::numeric_limits<double>::max();

    QString identifier;
    qint64 userUid = 0;
    QString nickname;
    QString userAvatarFileName;
    QString releaseContent;
    qint64 releaseTime = 0;
    QString releasePosition;
    double longitude = kNoPosition;
    double latitude = kNoPosition;
    qint32 contentType = 0;
    QString model;
    QList<PostPresentationResource> resourceList;
    QList<PostPrensentionPraise> praiseList;
    qint32 praiseCount = 0;
    bool isHadPraise = false;
    QList<PostPresentationComment> commentList;
    qint32 commentCount = 0;
    qint64 page = 1;    // the last page of comments held in commentList
    double height = 0;  // cached row height in the timeline; 0: not measured
    QString month;
    QString day;
    QDateTime releaseDate;

    static PostPresentationEntity initWithPostDictionary(const QVariantMap& dictionary);
    const QVariantMap& orignalDictionary() const { return orignal_; }

    // The invalid coordinate while either value is still kNoPosition.
    PostCoordinate coordinate2D() const;
    void setCoordinate2D(const PostCoordinate& c) { storedCoordinate_ = c; }

    // A new comment list without the first comment of that identifier (the same comments when
    // none has it). commentCount is left to the caller. True when one was removed.
    bool removeComment(const QString& identifier);

    // Applies the reply of a praise request (a praise of the signed-in user): takes the user's
    // praises out and counts one less when the post was praised, else adds the praise (once) and
    // counts one more; then inverts isHadPraise.
    void applyPraiseReply(const QVariantMap& reply);

private:
    QVariantMap orignal_;
    PostCoordinate storedCoordinate_;
};

using PostPtr = std::shared_ptr<PostPresentationEntity>;

// A picture chosen for publishing.
class PostPresentaionAsset {
public:
    // thumb = the picture at 100 x 100; the picture written as JPEG (PNG when JPEG gives nothing)
    // to a fresh uniquely named file of the temporary folder, url = that file (empty when neither
    // encoding gives data); presentationImage = the picture.
    static PostPresentaionAsset initWithImage(const QImage& image);

    qint32 type() const { return 0; }
    const QUrl& url() const { return url_; }
    const QImage& thumb() const { return thumb_; }
    const QImage& presentationImage() const { return presentationImage_; }

private:
    QUrl url_;
    QImage thumb_;
    QImage presentationImage_;
};
