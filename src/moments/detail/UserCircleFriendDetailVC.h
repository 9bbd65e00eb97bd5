#pragma once
// One friend-circle post in full: the header (author, text with stickers, every picture in rows
// of three, position, time, delete on the user's own post, the more button with the praise and
// comment bar), the praise row when anyone praised, one row per comment, and the comment bar with
// the sticker panel at the bottom. It works on the opener's post record through MomentsService,
// so the lists that hold the post see every change; after a deletion it runs the opener's removal
// callback and returns to the one-user list (past the picture pager when that opened it).

#include "moments/detail/PostDetailLayout.h"
#include "moments/timeline/CircleFriendsCommentInputTool.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/MomentsRoutes.h"
#include "shell/services/MomentsService.h"
#include "ui/RowListModel.h"

#include <QQmlEngine>
#include <QVariantList>

namespace moments {

struct DetailCommentRow {
    QString id;
    bool first = false;
    QString avatar;
    QString name;
    QString time;
    QString content;  // markup
    qint64 uid = 0;
};

class DetailCommentModel : public ui::RowListModel<DetailCommentRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    explicit DetailCommentModel(QObject* parent = nullptr);
};

class UserCircleFriendDetailVC : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QVariantMap header READ header NOTIFY headerChanged)
    Q_PROPERTY(bool operationShown READ operationShown NOTIFY operationChanged)
    Q_PROPERTY(QString likeTitle READ likeTitle NOTIFY postChanged)
    Q_PROPERTY(QVariantList praises READ praises NOTIFY postChanged)
    Q_PROPERTY(double praiseRowHeight READ praiseRowHeight NOTIFY postChanged)
    Q_PROPERTY(double commentRowHeight READ commentRowHeight CONSTANT)
    Q_PROPERTY(DetailCommentModel* comments READ comments CONSTANT)
    Q_PROPERTY(CircleFriendsCommentInputTool* commentInput READ commentInput CONSTANT)
    Q_PROPERTY(bool stickerPanelShown READ stickerPanelShown NOTIFY commentStateChanged)
    Q_PROPERTY(QVariantList stickers READ stickers CONSTANT)
    Q_PROPERTY(bool deleteSheetShown READ deleteSheetShown NOTIFY deleteSheetChanged)

public:
    explicit UserCircleFriendDetailVC(Routes::UserCircleFriendDetailArgs args, QObject* parent = nullptr);
    ~UserCircleFriendDetailVC() override;

    const PostPtr& entity() const { return args_.entity; }
    QVariantMap header() const { return header_; }
    const PostDetailHeader& headerLayout() const { return layout_; }
    bool operationShown() const { return operationShown_; }
    QString likeTitle() const;
    QVariantList praises() const;
    bool praiseRowShown() const { return args_.entity && !args_.entity->praiseList.isEmpty(); }
    double praiseRowHeight() const;
    double commentRowHeight() const { return PostDetailLayout::commentRowHeight(); }
    DetailCommentModel* comments() { return &comments_; }
    CircleFriendsCommentInputTool* commentInput() { return &commentInput_; }
    bool stickerPanelShown() const { return stickerPanelShown_; }
    QVariantList stickers() const;
    bool deleteSheetShown() const { return deleteSheetShown_; }

    Q_INVOKABLE void setListWidth(double width);
    void viewDidLoad() override;

    Q_INVOKABLE void moreClick();
    Q_INVOKABLE void operationViewDismiss();
    Q_INVOKABLE void praiseClick();
    Q_INVOKABLE void commentClick();
    Q_INVOKABLE void delClick();
    Q_INVOKABLE void deleteChosen(int index);
    Q_INVOKABLE void deleteCancelled();
    Q_INVOKABLE void iconClick(int index);
    Q_INVOKABLE void fingerTapped();
    Q_INVOKABLE void gotoPersonInfo(const QString& uid);
    Q_INVOKABLE void commentAvatarClick(int row);
    Q_INVOKABLE void sendComment();
    Q_INVOKABLE void selectEmoji(const QString& desc);
    Q_INVOKABLE void keyboardWillShow();
    Q_INVOKABLE void hideCommentView();

signals:
    void headerChanged();
    void operationChanged();
    void postChanged();
    void commentStateChanged();
    void deleteSheetChanged();
    // The view gives the comment field the keyboard.
    void commentFocusRequested();

private:
    void rebuildHeader();
    void rebuildRows();
    void setStickerPanel(bool shown);

    Routes::UserCircleFriendDetailArgs args_;
    std::shared_ptr<MomentsService> service_;
    qint64 loginUid_ = 0;
    double width_ = 375;
    PostDetailHeader layout_;
    QVariantMap header_;
    DetailCommentModel comments_;
    CircleFriendsCommentInputTool commentInput_;
    bool operationShown_ = false;
    bool stickerPanelShown_ = false;
    bool deleteSheetShown_ = false;
};

}  // namespace moments
