#pragma once
// The screen on which the user writes a friend-circle post: a text of at most 150 characters, up to
// nine pictures in a grid the user rearranges by dragging, and the position the user confirmed on
// the location screen. "发表" uploads the pictures one after another in grid order, then sends the
// post; on success the screen pops and runs the opener's completion.

#include "moments/publish/ImageDragLayout.h"
#include "moments/publish/PublishRun.h"
#include "shell/media/MLImagePickerWrapper.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/MomentsRoutes.h"

#include <QHash>
#include <QRectF>
#include <memory>

class BarButtonItem;

namespace moments {

class PublishViewController1 : public BaseViewController, public MLImagePickerCompleteDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY gridChanged)
    Q_PROPERTY(double gridHeight READ gridHeight NOTIFY gridChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY gridChanged)
    Q_PROPERTY(QRectF dragFrame READ dragFrame NOTIFY gridChanged)
    Q_PROPERTY(QImage dragImage READ dragImage NOTIFY gridChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    Q_PROPERTY(bool positionConfirmed READ positionConfirmed NOTIFY positionChanged)
    Q_PROPERTY(bool sourceSheetShown READ sourceSheetShown NOTIFY sourceSheetChanged)
    Q_PROPERTY(bool publishing READ publishing NOTIFY publishingChanged)

public:
    // The grid of the publish screen: 3 a row, margin 5, gap 5, at most 9 pictures.
    static constexpr int kCountInRow = 3;
    static constexpr double kMargin = 5;
    static constexpr double kGap = 5;
    static constexpr int kMaxPictures = 9;

    explicit PublishViewController1(Routes::PublishMomentArgs args, QObject* parent = nullptr);
    ~PublishViewController1() override;

    QString text() const { return text_; }
    QVariantList tiles() const;
    double gridHeight() const { return layout_.heightThatFit(); }
    bool dragging() const { return layout_.dragging(); }
    QRectF dragFrame() const { return layout_.dragging() ? layout_.dragFrame() : QRectF(); }
    QImage dragImage() const;
    QString positionText() const;
    bool positionConfirmed() const { return !position_.isEmpty(); }
    bool sourceSheetShown() const { return sourceSheetShown_; }
    bool publishing() const { return run_ && run_->running(); }

    // The pictures (grid order) and their album data, kept in step.
    const QList<QImage>& imgtmpArray() const { return imgtmpArray_; }
    const QList<QByteArray>& imageArray() const { return imageArray_; }
    const ImageDragLayout& layout() const { return layout_; }
    // How many pictures the album offers now.
    int albumLimit() const { return kMaxPictures - static_cast<int>(imgtmpArray_.size()); }
    BarButtonItem* publishButton() const { return publishButton_; }

    void viewDidLoad() override;
    void viewWillAppear() override;

    // The text box: every change, with whether a composition is pending; the text is cut to 150
    // characters once none is.
    Q_INVOKABLE void textEdited(const QString& text, bool composing);

    // The grid, in the grid's own coordinates.
    Q_INVOKABLE void setGridWidth(double width);
    Q_INVOKABLE void tapGrid(double x, double y);
    Q_INVOKABLE bool holdGrid(double x, double y);  // the 0.15 s hold: begins a drag
    Q_INVOKABLE void dragGrid(double x, double y);
    Q_INVOKABLE void releaseGrid();  // the finger lifted, or the hold was cancelled

    Q_INVOKABLE void openPosition();
    Q_INVOKABLE void chooseAlbum();
    Q_INVOKABLE void chooseCamera();
    Q_INVOKABLE void dismissSourceSheet();

    // "发表".
    Q_INVOKABLE void doSave();
    // The picture browser's forwarding: the recent contacts and groups picker.
    Q_INVOKABLE void goToController();

    // The grid's delegate operations.
    void imageDragViewAddButtonClicked();
    void imageDragViewDeleteButtonClickedAtIndex(int index);
    void imageDragViewButtonClickedAtIndex(int index);
    void imageDragViewDidMoveButtonFromIndex(int from, int to);

    void processImagePickerComplete(const QImage& image, const QString& tag) override;
    void processGifImagePickerComplete(const QByteArray& gif, double width, double height) override;

signals:
    void textChanged();
    void gridChanged();
    void positionChanged();
    void sourceSheetChanged();
    void publishingChanged();
    // Editing ends (the view takes the focus from the text box).
    void endEditing();

private:
    void addPicture(const QImage& image, const QByteArray& gif);
    void finished(PublishRun::Outcome outcome);
    QImage thumbOf(int key) const;

    Routes::PublishMomentArgs args_;
    QString text_;
    QList<QImage> imgtmpArray_;
    QList<QByteArray> imageArray_;
    QList<int> keys_;                // the grid key of each picture, in the same order
    QHash<int, QImage> thumbs_;      // square thumbnails by grid key
    int nextKey_ = 0;
    ImageDragLayout layout_;
    QString position_;               // the confirmed position, else empty
    bool sourceSheetShown_ = false;
    BarButtonItem* publishButton_ = nullptr;
    std::unique_ptr<MLImagePickerWrapper> imagePickerWrapper_;
    std::shared_ptr<PublishRun> run_;
};

}  // namespace moments
