/*
 * Hands out picker wrappers through a replaceable factory kept in one process-wide slot behind a
 * mutex. create() asks the installed factory first and falls back to a wrapper that only logs, so
 * the caller gets an object in either case. Installing a factory affects later create() calls;
 * wrappers already handed out stay as they are.
 */
#include "shell/media/MLImagePickerWrapper.h"

#include "foundation/Log.h"

#include <QMutex>

const QString MLImagePickerWrapper::kTagCamera = QStringLiteral("图片选择wrapper处理完成从【相机】");  // not-ui-text
const QString MLImagePickerWrapper::kTagAlbum = QStringLiteral("图片选择wrapper处理完成从【相册】");  // not-ui-text

namespace {

QMutex& makerMutex() {
    static QMutex m;
    return m;
}
MLImagePickerWrapper::Maker& maker() {
    static MLImagePickerWrapper::Maker m;
    return m;
}

// Before the media tools are installed: every request is logged and nothing is reported.
class LoggingPickerWrapper final : public MLImagePickerWrapper {
public:
    explicit LoggingPickerWrapper(bool crop) : crop_(crop) {}
    void takePhoto() override { log("takePhoto"); }
    void takeVideo() override { log("takeVideo"); }
    void takeAlbum(int) override { log("takeAlbum"); }
    void takeAlbumVideo() override { log("takeAlbumVideo"); }
    void setAllowPickingGif(bool allow) override { gif_ = allow; }
    bool allowPickingGif() const override { return gif_; }
    bool enableCrop() const override { return crop_; }

private:
    static void log(const char* what) {
        IMLOG(QStringLiteral("picker not available: %1").arg(QLatin1String(what)));
    }
    bool crop_;
    bool gif_ = false;
};

}  // namespace

std::unique_ptr<MLImagePickerWrapper> MLImagePickerWrapper::create(BaseViewController* parent,
                                                                  MLImagePickerCompleteDelegate* delegate, bool crop) {
    Maker m;
    {
        // The factory is copied under the lock and called after its release, so a factory that
        // itself calls create() or installMaker() does not deadlock on the non-recursive mutex.
        QMutexLocker lock(&makerMutex());
        m = maker();
    }
    if (m)
        if (auto wrapper = m(parent, delegate, crop)) return wrapper;
    // Reached with no factory installed, and also when the factory returns null.
    return std::make_unique<LoggingPickerWrapper>(crop);
}

void MLImagePickerWrapper::installMaker(Maker m) {
    QMutexLocker lock(&makerMutex());
    maker() = std::move(m);
}
