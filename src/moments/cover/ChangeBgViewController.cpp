/*
 * Lets the user choose a new cover picture and uploads it. A row choice starts the picker, which
 * hands its image to processImagePickerComplete(); that starts the upload and, on success, pops
 * the screen. The uploading flag spans the request and blocks another choice meanwhile.
 */
#include "moments/cover/ChangeBgViewController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/services/MomentsService.h"
#include "ui/Toast.h"

#include <QTimer>

namespace moments {

ChangeBgViewController::ChangeBgViewController(QObject* parent)
    : BaseViewController(QStringLiteral("ChangeBgView"), QStringLiteral("Moments"), parent) {
    setTitle(mlxTr(QStringLiteral("更换相册封面")));
    setHidesBottomBarWhenPushed(true);
    dataList_ = {mlxTr(QStringLiteral("从手机相册选择")), mlxTr(QStringLiteral("拍一张"))};
}

ChangeBgViewController::~ChangeBgViewController() = default;

void ChangeBgViewController::viewDidLoad() { imagePickerWrapper_ = MLImagePickerWrapper::create(this, this, false); }

void ChangeBgViewController::selectRow(int row) {
    // The picker exists only after viewDidLoad(), so an earlier choice is ignored; rows other than
    // 0 and 1 do nothing.
    if (!imagePickerWrapper_ || uploading_) return;
    if (row == 0) imagePickerWrapper_->takeAlbum(1);
    else if (row == 1) imagePickerWrapper_->takePhoto();
}

void ChangeBgViewController::setUploading(bool uploading) {
    if (uploading == uploading_) return;
    uploading_ = uploading;
    emit uploadingChanged();
}

void ChangeBgViewController::processImagePickerComplete(const QImage& image, const QString&) {
    Toast* toast = context().toast();
    if (image.isNull()) {
        if (toast) toast->showToastWarn(mlxTr(QStringLiteral("头像选择失败!")));
        return;
    }
    const auto service = context().service<MomentsService>();
    // Checked before the flag is set, so a missing service cannot leave the rows blocked.
    if (!service) return;
    setUploading(true);
    if (toast) toast->showLoadingWithContent(mlxTr(QStringLiteral("图片上传中..")));
    service->uploadBackground(image, whileAlive([this](bool stored) {
        // Flag and loading toast are cleared before the result is looked at, so a failed upload
        // leaves the rows usable again.
        setUploading(false);
        if (Toast* t = context().toast()) t->removeToast();
        if (!stored) return;
        // Back to the timeline on the next turn, which loads the new cover from "backgroundPath".
        QTimer::singleShot(0, this, [this] {
            // The user may have left by this later turn; without the check the pop would close
            // whichever screen is on top.
            if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
                nav->popViewControllerAnimated(true);
        });
    }));
}

}  // namespace moments
