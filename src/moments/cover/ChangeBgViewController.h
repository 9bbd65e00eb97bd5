#pragma once
// The cover change: pick a picture from the album or take one with the camera; it is prepared,
// uploaded and made the cover (MomentsService::uploadBackground, which keeps the server's address
// under "backgroundPath"); the screen closes once the server accepted it and stays on any failure,
// so the user can pick again.

#include "shell/media/MLImagePickerWrapper.h"
#include "shell/navigation/BaseViewController.h"

#include <QStringList>
#include <memory>

namespace moments {

class ChangeBgViewController : public BaseViewController, public MLImagePickerCompleteDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QStringList dataList READ dataList CONSTANT)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)

public:
    explicit ChangeBgViewController(QObject* parent = nullptr);
    ~ChangeBgViewController() override;

    QStringList dataList() const { return dataList_; }
    bool uploading() const { return uploading_; }

    void viewDidLoad() override;
    // Row 0 the album, row 1 the camera.
    Q_INVOKABLE void selectRow(int row);
    void processImagePickerComplete(const QImage& image, const QString& tag) override;

signals:
    void uploadingChanged();

private:
    void setUploading(bool uploading);
    QStringList dataList_;
    std::unique_ptr<MLImagePickerWrapper> imagePickerWrapper_;
    bool uploading_ = false;
};

// The picture-source sheet's geometry (FriendCircleAlertView.qml places itself by it).
struct FriendCircleAlertGeometry {
    // 165 points under 812 points of screen height, 185 from there.
    static double panelHeight(double screenHeight) { return screenHeight < 812 ? 165 : 185; }
    // The panel's top while shown: the bottom edge reached on both heights.
    static double shownTop(double screenHeight) { return screenHeight - 165 - (screenHeight < 812 ? 0 : 20); }
    static double hiddenTop(double screenHeight) { return screenHeight; }
};

}  // namespace moments
