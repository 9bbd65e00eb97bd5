#pragma once
// One user's friend-circle posts, newest first in pages of 20, under year headings (the year of
// first appearance first), one compact row per post: day and month, position, up to two
// thumbnails with the picture count, the first lines of the text. Above the list the user's cover,
// avatar and name; on the own list the cover can be changed, and opened without a user (from the
// album) a today row with a camera button starts a new post. A row opens the picture pager for a
// post with pictures and the post detail for one without; a post deleted there leaves this list.

#include "moments/user/UserPostsGrouping.h"
#include "shell/media/MLImagePickerWrapper.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/MomentsRoutes.h"
#include "shell/services/MomentsService.h"
#include "ui/RowListModel.h"

#include <QQmlEngine>
#include <memory>

namespace moments {

struct UserPostRow {
    QString id;
    PostPtr post;
    QString year;
    QString content;  // markup (escaped, stickers as pictures)
    QString thumb1;
    QString thumb2;
};

class UserPostListModel : public ui::RowListModel<UserPostRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    explicit UserPostListModel(QObject* parent = nullptr);
};

class UserCircleFriendsController : public BaseViewController, public MLImagePickerCompleteDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(UserPostListModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool ownList READ ownList CONSTANT)
    Q_PROPERTY(bool todayShown READ todayShown CONSTANT)
    Q_PROPERTY(double headerHeight READ headerHeight CONSTANT)
    Q_PROPERTY(QString barTitle READ barTitle CONSTANT)
    Q_PROPERTY(QString cover READ cover NOTIFY coverChanged)
    Q_PROPERTY(QString avatar READ avatar CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString todayDay READ todayDay CONSTANT)
    Q_PROPERTY(QString todayMonth READ todayMonth CONSTANT)
    Q_PROPERTY(bool navBarShown READ navBarShown NOTIFY navBarShownChanged)
    Q_PROPERTY(bool noDataShown READ noDataShown NOTIFY sectionsChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY loadingChanged)
    Q_PROPERTY(bool noMoreData READ noMoreData NOTIFY loadingChanged)
    Q_PROPERTY(bool coverSheetShown READ coverSheetShown NOTIFY sheetChanged)
    Q_PROPERTY(bool sourceSheetShown READ sourceSheetShown NOTIFY sheetChanged)

public:
    static constexpr int kPageSize = 20;

    explicit UserCircleFriendsController(Routes::UserCircleFriendsArgs args, QObject* parent = nullptr);
    ~UserCircleFriendsController() override;

    UserPostListModel* rows() { return &rows_; }
    bool ownList() const { return ownList_; }
    bool todayShown() const { return !args_.firendInfo; }
    double headerHeight() const { return todayShown() ? 400 : 330; }
    QString barTitle() const;
    QString cover() const { return cover_; }
    QString avatar() const { return avatar_; }
    QString displayName() const { return displayName_; }
    QString todayDay() const { return todayDay_; }
    QString todayMonth() const { return todayMonth_; }
    bool navBarShown() const { return navBarShown_; }
    bool noDataShown() const { return !ownList_ && sections_.isEmpty() && loadedOnce_; }
    bool refreshing() const { return refreshing_; }
    bool noMoreData() const { return noMoreData_; }
    bool coverSheetShown() const { return coverSheetShown_; }
    bool sourceSheetShown() const { return sourceSheetShown_; }

    const QList<PostPtr>& friendCircleList() const { return friendCircleList_; }
    const QList<YearSection>& sections() const { return sections_; }
    int pageIndex() const { return pageIndex_; }
    QString shownUid() const { return shownUid_; }

    void viewDidLoad() override;
    void viewWillAppear() override;

    // The page load: refresh 1 empties the list first when the reply has posts.
    void initData(int refresh);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void scrolled(double contentY);
    Q_INVOKABLE void tapRow(int row);
    Q_INVOKABLE void tapAvatar();
    Q_INVOKABLE void tapCover();
    Q_INVOKABLE void coverSheetChosen(int index);
    Q_INVOKABLE void coverSheetCancelled();
    Q_INVOKABLE void cameraClick();
    Q_INVOKABLE void chooseAlbum();
    Q_INVOKABLE void chooseCamera();
    Q_INVOKABLE void dismissSourceSheet();

    // Drops the post from the list (after it was deleted in the detail screen).
    void removePost(const PostPtr& post);

    void processImagePickerComplete(const QImage& image, const QString& tag) override;
    void processGifImagePickerComplete(const QByteArray& gif, double width, double height) override;

signals:
    void coverChanged();
    void navBarShownChanged();
    void sectionsChanged();
    void loadingChanged();
    void sheetChanged();

private:
    void regroup();
    void queryBackground();
    void openPublish(const QList<QImage>& pictures);

    Routes::UserCircleFriendsArgs args_;
    std::shared_ptr<MomentsService> service_;
    std::unique_ptr<MLImagePickerWrapper> imagePickerWrapper_;
    UserPostListModel rows_;
    QList<PostPtr> friendCircleList_;
    QList<YearSection> sections_;
    QString shownUid_;
    bool ownList_ = false;
    int pageIndex_ = 1;
    bool refreshing_ = false;
    bool loadingMore_ = false;
    bool noMoreData_ = false;
    bool loadedOnce_ = false;
    QString cover_;
    QString avatar_;
    QString displayName_;
    QString todayDay_;
    QString todayMonth_;
    bool navBarShown_ = false;
    bool coverSheetShown_ = false;
    bool sourceSheetShown_ = false;
    QList<QImage> picked_;
    bool pickFlushQueued_ = false;
};

}  // namespace moments
