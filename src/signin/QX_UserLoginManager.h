#pragma once
// The four requests a user makes before signing in: the image code, the SMS code, registration
// and the password reset. It shows no form checks and no failure texts of its own; the REST client
// shows what goes wrong. Stateless: every operation reads the shared context at call time.

#include <QImage>
#include <QString>
#include <functional>

class SharedContext;

class QX_UserLoginManager {
public:
    explicit QX_UserLoginManager(SharedContext* sharedContext) : sharedContext_(sharedContext) {}

    SharedContext* sharedContext() const { return sharedContext_; }

    // The image-code address: REST base, "api/general/getImgCode", the phone text percent-encoded.
    static QString imageCodeUrl(const QString& baseUrl, const QString& phone);

    // The completion runs only with an image.
    void loadImgeCode(const QString& phone, const QString& areaCode, std::function<void(const QImage&)> complete);
    // Sends "language" "zh" whatever is given; shows "短信已发送" on success.
    void loadCode(const QString& phone, const QString& areaCode, const QString& imgCode, const QString& language,
                  std::function<void(bool)> complete);
    // Complete with true only when the reply's user has an id; not at all otherwise.
    void doRegister(const QString& mobile, const QString& areaCode, const QString& mobileCode, const QString& password,
                    const QString& invitationCode, const QString& chatId, const QString& imgCode,
                    const QString& nickname, std::function<void(bool)> complete);
    void doForgetPwd(const QString& mobile, const QString& areaCode, const QString& mobileCode, const QString& newPwd,
                     const QString& imgCode, std::function<void(bool)> complete);

private:
    SharedContext* sharedContext_;
};
