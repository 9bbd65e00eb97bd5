#pragma once
// The friend circle of the signed-in user: the cover with the user's avatar and nickname, a camera
// button that starts a new post, and the posts of the user and the user's friends, newest first,
// in pages of 20 (page 1 replaces the list, a short page ends paging). Praises, comments, more
// comments and deletions go through MomentsService, which changes the shared post record; the
// list follows the service's post events row by row, so a praise repaints one row only.

#include "moments/timeline/CircleFriendsCommentInputTool.h"
#include "moments/timeline/PostListModel.h"
#include "shell/media/MLImagePickerWrapper.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/services/MomentsService.h"

class Timer;

#include <QHash>
#include <memory>

namespace moments {

class CircleFriendsViewController : public BaseViewController, public MLImagePickerCompleteDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(PostListModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    Q_PROPERTY(QString cover READ cover NOTIFY coverChanged)
    Q_PROPERTY(QString avatar READ avatar NOTIFY avatarChanged)
    Q_PROPERTY(QString nickname READ nickname NOTIFY avatarChanged)
    Q_PROPERTY(bool topBarShown READ topBarShown NOTIFY topBarShownChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY loadingChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY loadingChanged)
    Q_PROPERTY(bool noMoreData READ noMoreData NOTIFY loadingChanged)
    Q_PROPERTY(CircleFriendsCommentInputTool* commentInput READ commentInput CONSTANT)
    Q_PROPERTY(bool commentBarShown READ commentBarShown NOTIFY commentStateChanged)
    Q_PROPERTY(bool stickerPanelShown READ stickerPanelShown NOTIFY commentStateChanged)
    Q_PROPERTY(QVariantList stickers READ stickers CONSTANT)
    Q_PROPERTY(int sheet READ sheet NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY sheetChanged)
    Q_PROPERTY(QVariantList sheetActions READ sheetActions NOTIFY sheetChanged)
    Q_PROPERTY(bool sourceSheetShown READ sourceSheetShown NOTIFY sourceSheetChanged)
    Q_PROPERTY(int scrollRequest READ scrollRequest NOTIFY scrollRequested)

public:
    static constexpr int kPageSize = 20;
    enum Sheet { NoSheet = 0, CoverSheet, DeletePostSheet, DeleteCommentSheet };
    Q_ENUM(Sheet)

    explicit CircleFriendsViewController(QObject* parent = nullptr);
    ~CircleFriendsViewController() override;

    PostListModel* rows() { return &rows_; }
    bool empty() const { return rows_.count() == 0; }
    QString cover() const { return cover_; }
    QString avatar() const { return avatar_; }
    QString nickname() const { return nickname_; }
    bool topBarShown() const { return topBarShown_; }
    bool refreshing() const { return refreshing_; }
    bool loadingMore() const { return loadingMore_; }
    bool noMoreData() const { return noMoreData_; }
    CircleFriendsCommentInputTool* commentInput() { return &commentInput_; }
    bool commentBarShown() const { return commentBarShown_; }
    bool stickerPanelShown() const { return stickerPanelShown_; }
    QVariantList stickers() const;
    int sheet() const { return sheet_; }
    QString sheetTitle() const;
    QVariantList sheetActions() const;
    bool sourceSheetShown() const { return sourceSheetShown_; }
    int scrollRequest() const { return scrollRow_; }
    const PostPtr& waitCommentPost() const { return waitCommentPost_; }

    // The width rows are laid out for (the view's width).
    Q_INVOKABLE void setListWidth(double width);
    double listWidth() const { return width_; }

    void viewDidLoad() override;
    void viewWillAppear() override;

    // The page load: 1 the first page (replaces the list), 0 the next page (appended).
    Q_INVOKABLE void initData(int first);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore() { initData(0); }

    // The list's vertical offset: the top bar shows above 260; any scroll hides the comment input.
    Q_INVOKABLE void scrolled(double contentY);
    // A touch began in the list: hides the comment input and every open menu.
    Q_INVOKABLE void touchBegan();

    // A row's controls, by row.
    Q_INVOKABLE void tapMore(int row);
    Q_INVOKABLE void clickPraise(int row);
    Q_INVOKABLE void clickComment(int row);
    Q_INVOKABLE void clickMoreComment(int row);
    Q_INVOKABLE void clickDelete(int row);
    Q_INVOKABLE void clickCommentLine(int row, int index);
    Q_INVOKABLE void tapCommentUser(int row, int index);
    Q_INVOKABLE void tapPraiseLink(int row, const QString& link);
    Q_INVOKABLE void tapAvatar(int row);
    Q_INVOKABLE void tapImage(int row, int index);
    bool canDeleteComment(const PostPresentationComment& comment) const;

    // The header and the bar.
    Q_INVOKABLE void bgClick();
    Q_INVOKABLE void toUserCenter();
    Q_INVOKABLE void cameraClick();
    Q_INVOKABLE void camerabuttonLongPress();
    Q_INVOKABLE void chooseAlbum();
    Q_INVOKABLE void chooseCamera();
    Q_INVOKABLE void dismissSourceSheet();
    Q_INVOKABLE void sheetChosen(int index);
    Q_INVOKABLE void sheetCancelled();

    // The comment input.
    Q_INVOKABLE void sendComment();
    Q_INVOKABLE void selectEmoji(const QString& desc);
    Q_INVOKABLE void hideCommentView();
    // The bar's text field took the keyboard.
    Q_INVOKABLE void keyboardWillShow();

    void processImagePickerComplete(const QImage& image, const QString& tag) override;
    void processGifImagePickerComplete(const QByteArray& gif, double width, double height) override;

signals:
    void emptyChanged();
    void coverChanged();
    void avatarChanged();
    void topBarShownChanged();
    void loadingChanged();
    void commentStateChanged();
    void sheetChanged();
    void sourceSheetChanged();
    // The view scrolls the row to the middle (scrollRequest).
    void scrollRequested();
    // The view gives the comment field the keyboard.
    void commentFocusRequested();

private:
    void onPostEvent(const PostPtr& post, MomentsService::PostEvent event);
    void refreshRow(const PostPtr& post);
    void replaceRows(const QList<PostPtr>& posts);
    void appendRows(const QList<PostPtr>& posts);
    PostPtr postAt(int row) const;
    void openUser(qint64 uid);
    void setSheet(Sheet sheet);
    void setCommentState(bool bar, bool panel);
    void updateEmpty();
    void reloadHeader();
    void openPublish(const QList<QImage>& pictures, const QList<QByteArray>& gifs = {});
    void pick(const QImage& image, const QByteArray& gif);

    std::shared_ptr<MomentsService> service_;
    PostListModel rows_;
    CircleFriendsCommentInputTool commentInput_;
    std::unique_ptr<MLImagePickerWrapper> imagePickerWrapper_;
    QHash<QString, PostMenuState> menus_;
    double width_ = 375;
    qint64 userUid_ = 0;
    int pageIndex_ = 1;
    bool refreshing_ = false;
    bool loadingMore_ = false;
    bool noMoreData_ = false;
    bool wasEmpty_ = true;
    QString cover_;
    QString avatar_;
    QString nickname_;
    bool topBarShown_ = false;
    PostPtr waitCommentPost_;
    bool commentBarShown_ = false;
    bool stickerPanelShown_ = false;
    Sheet sheet_ = NoSheet;
    PostPtr sheetPost_;
    QString sheetCommentId_;
    bool sourceSheetShown_ = false;
    int scrollRow_ = -1;
    std::unique_ptr<Timer> keyboardTimer_;
    QList<QImage> picked_;
    QList<QByteArray> pickedGifs_;  // a GIF's own data beside its first frame, else empty
    bool pickFlushQueued_ = false;
};

}  // namespace moments
