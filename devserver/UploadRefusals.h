#pragma once
// A test switch: the next N chat-file uploads of a user are refused (HTTP 503), so that a client's
// failed-upload and resend paths can be driven against the real server. Set through
// "api/dev/refuseUploads" (--test-endpoints only).

#include <QHash>
#include <QString>

namespace devserver {

class UploadRefusals {
public:
    static UploadRefusals& shared();
    // The next `count` uploads of `uid` are refused (0 clears).
    void refuse(const QString& uid, int count);
    // Whether this upload of `uid` is refused; counts it down.
    bool take(const QString& uid);
    int pending(const QString& uid) const { return left_.value(uid); }

private:
    QHash<QString, int> left_;
};

}  // namespace devserver
