#pragma once
// The pictures of a list of posts full screen, one page per picture, paging sideways through all
// pictures of all posts in list order (posts without pictures give no page). The top bar shows the
// current post's time and the page within the post, a panel its text, the bottom bar praise,
// comment (a full-screen comment sheet) and the post detail. A tap on a picture hides or shows
// the bars. Praises and comments go through MomentsService on the shared post records.

#include "moments/pager/PicturePager.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/MomentsRoutes.h"
#include "shell/services/MomentsService.h"
#include "ui/RowListModel.h"

#include <QQmlEngine>

class Timer;

namespace moments {

struct PagerPageRow {
    QString id;
    QString source;
};

class PagerPageModel : public ui::RowListModel<PagerPageRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    explicit PagerPageModel(QObject* parent = nullptr);
};

class UserCircleFriendImgDetailVC : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(PagerPageModel* pages READ pages CONSTANT)
    Q_PROPERTY(int shownPage READ shownPage NOTIFY barsChanged)
    Q_PROPERTY(QString titleText READ titleText NOTIFY barsChanged)
    Q_PROPERTY(QString pageNumberText READ pageNumberText NOTIFY barsChanged)
    Q_PROPERTY(double titleHeight READ titleHeight NOTIFY barsChanged)
    Q_PROPERTY(QString contentText READ contentText NOTIFY barsChanged)
    Q_PROPERTY(QString likeTitle READ likeTitle NOTIFY barsChanged)
    Q_PROPERTY(QString commentTitle READ commentTitle NOTIFY barsChanged)
    Q_PROPERTY(bool barsShown READ barsShown NOTIFY barsShownChanged)
    Q_PROPERTY(bool commentSheetShown READ commentSheetShown NOTIFY commentSheetChanged)

public:
    explicit UserCircleFriendImgDetailVC(Routes::UserCircleFriendImgDetailArgs args, QObject* parent = nullptr);
    ~UserCircleFriendImgDetailVC() override;

    PagerPageModel* pages() { return &pageModel_; }
    int shownPage() const { return shown_; }
    int currentIndex() const { return currentIndex_; }
    QString titleText() const { return titleText_; }
    QString pageNumberText() const { return pageNumberText_; }
    double titleHeight() const { return titleHeight_; }
    QString contentText() const { return contentText_; }
    QString likeTitle() const { return likeTitle_; }
    QString commentTitle() const { return commentTitle_; }
    bool barsShown() const { return isShow_; }
    bool commentSheetShown() const { return commentSheetShown_; }

    void viewDidLoad() override;
    void viewWillAppear() override;

    // The list moved: the shown page follows the paging rule (pages `pageWidth` wide).
    Q_INVOKABLE void scrolled(double contentX, double pageWidth);
    // A tap on a picture: the bars go or come back.
    Q_INVOKABLE void tapPicture();
    Q_INVOKABLE void clickLike();
    Q_INVOKABLE void comment();
    Q_INVOKABLE void cancelComment();
    Q_INVOKABLE void sendComment(const QString& text);
    Q_INVOKABLE void toDetail();
    Q_INVOKABLE void goBack();
    Q_INVOKABLE QSizeF fittedSize(double width, double height, double screenWidth, double screenHeight) const {
        return PicturePager::fittedSize({width, height}, {screenWidth, screenHeight});
    }

signals:
    void barsChanged();
    void barsShownChanged();
    void commentSheetChanged();
    // The view moves the list to the page (without animation).
    void scrollToPage(int page);

private:
    void setContent(int page);
    void moveToCurrentPost();
    PostPtr currentPost() const;

    Routes::UserCircleFriendImgDetailArgs args_;
    std::shared_ptr<MomentsService> service_;
    QList<PagerPage> pageList_;
    PagerPageModel pageModel_;
    int currentIndex_ = 0;
    int shown_ = 0;
    bool isShow_ = true;
    bool commentSheetShown_ = false;
    QString titleText_;
    QString pageNumberText_;
    double titleHeight_ = 40;
    QString contentText_;
    QString likeTitle_;
    QString commentTitle_;
    std::unique_ptr<Timer> moveTimer_;
};

}  // namespace moments
