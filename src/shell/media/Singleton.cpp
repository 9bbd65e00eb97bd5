/*
 * Keeps one in-memory record of the picture to share and decides whether its address can be sent.
 */
#include "shell/media/Singleton.h"

#include "foundation/MLXLanguageManager.h"
#include "ui/Toast.h"

#include <QUrl>

Singleton& Singleton::sharedSingleton() {
    static Singleton record;
    return record;
}

void Singleton::setSharedPicture(const QString& imgpath, qint64 width, qint64 height, const QString& isForward,
                                 const QString& imgindex) {
    imgpath_ = imgpath;
    // A negative size is stored as 0, the value for unknown.
    width_ = qMax<qint64>(0, width);
    height_ = qMax<qint64>(0, height);
    isForward_ = isForward;
    imgindex_ = imgindex;
}

bool Singleton::isShareableAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool Singleton::checkShareable(Toast* toast) const {
    if (hasShareableAddress()) return true;
    // A null toast gives the same answer silently.
    if (toast) toast->showToastWarn(mlxTr(QStringLiteral("图片尚未上传，无法转发")));
    return false;
}
