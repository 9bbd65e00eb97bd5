#pragma once
// Publishing a friend-circle post: the pictures stored for upload and uploaded through the
// account's file manager, and the post sent with "moment/release/addRelease". Implemented once
// over the signed-in account; tests use a fake uploader.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Account;

namespace moments {

// One picture of a post: the picture and, for an animated picture from the album, its own data.
struct PublishPicture {
    QImage image;
    QByteArray gif;  // empty for a still or a camera picture
};

// The fields of "moment/release/addRelease" that vary (the service adds the rest).
struct ReleaseRequest {
    QString contentType;      // "1" text only, "2" with pictures
    QString releaseContent;
    QString resources;        // the uploaded names as a JSON array, empty without pictures
    QString releasePosition;  // the confirmed position, else empty
};

class MomentPublishService {
public:
    virtual ~MomentPublishService() = default;

    // Stores the picture for upload (a still scaled to 1000 wide as JPEG at 0.75, a GIF's data
    // unchanged) under a name of its own in the picture folder; nothing when that fails.
    virtual std::optional<QString> prepare(const PublishPicture& picture) = 0;
    // Uploads a prepared file; done(the name the server stored it under), nothing on a failure or
    // a reply without "fileName".
    virtual void upload(const QString& prepared, std::function<void(const std::optional<QString>& fileName)> done) = 0;
    // Removes a prepared file.
    virtual void discard(const QString& prepared) = 0;
    // Sends the post; on success "isPublish" is "1" (the timeline reloads when it shows next).
    virtual void addRelease(const ReleaseRequest& request, std::function<void(bool ok)> done) = 0;

    static std::shared_ptr<MomentPublishService> overAccount(const std::shared_ptr<Account>& account);
};

}  // namespace moments
