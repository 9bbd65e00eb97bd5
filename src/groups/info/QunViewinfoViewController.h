#pragma once
// The group information screen: one group as the signed-in user's role in it allows. Rows by role
// (owner: the group rows, the management rows, the notice, "指定管理员"; administrator: the same
// without the last; member: the group rows and the notice; any other role: nothing), what a tap on
// a row opens (by the row's title), the switches and the speaking interval, the owner's
// information (one look-up at a time), the group avatar, and the results that editors hand back.
//
// The role is the group record's "role" checked against its owner id: a record that says owner
// for someone else, or member for the owner, is not trusted and the screen shows no rows and no
// footer. The rows, the footer and the dispatch are rebuilt whenever the role changes.
//
// Parts made by other areas of the groups subsystem plug in through makers installed once at
// start: the member strip above the rows and the footer below them (leave, dissolve, transfer).
// A maker gets the screen and returns the part's object and its QML view; the view is loaded with
// that object as its `controller`. A part follows the screen through groupUpdated() (the record,
// the role) and appeared() (each time the screen comes on screen).

#include "groups/info/GroupInfoService.h"
#include "groups/info/QunViewInfoCell.h"
#include "shell/media/MLImagePickerWrapper.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/GroupsRoutes.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

namespace groups {

class QunViewinfoViewController : public BaseViewController, public MLImagePickerCompleteDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QunViewInfoRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(int roleFlag READ roleFlag NOTIFY roleChanged)
    Q_PROPERTY(int sectionCount READ sectionCount NOTIFY roleChanged)
    Q_PROPERTY(QObject* strip READ strip NOTIFY partsChanged)
    Q_PROPERTY(QUrl stripView READ stripView NOTIFY partsChanged)
    Q_PROPERTY(QObject* footer READ footer NOTIFY partsChanged)
    Q_PROPERTY(QUrl footerView READ footerView NOTIFY partsChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(QStringList sheetActions READ sheetActions NOTIFY sheetChanged)

public:
    enum Role { Owner = GroupRole::Owner, Administrator = GroupRole::Administrator, Member = GroupRole::Member,
                NoRole = GroupRole::Unknown };
    // What editors hand back: a result code of -1 is a result; request codes below.
    static constexpr int kResultOk = -1;
    enum RequestCode { MembersInvited = 1, MembersRemoved = 2, GroupReplaced = 3, NoticeAnnounced = 4 };

    struct Part {
        QObject* object = nullptr;  // owned by the screen once returned (parented to it)
        QUrl view;
    };
    // The parts come from the stack's GroupInfoParts (below), when it has them.
    using PartMaker = std::function<Part(QunViewinfoViewController* screen)>;

    QunViewinfoViewController(std::shared_ptr<GroupInfoService> service, Routes::GroupInfoArgs args,
                              QObject* parent = nullptr);
    ~QunViewinfoViewController() override;

    QunViewInfoRowModel* rows() { return &rows_; }
    int roleFlag() const { return roleFlag_; }
    int sectionCount() const { return int(dataList_.size()); }
    // The titles (keys) of each section as built for the role.
    const QList<QStringList>& dataList() const { return dataList_; }
    const GroupEntityPtr& group() const { return groupInfoForInit_; }
    const std::function<void(bool)>& exitObserverBlock() const { return args_.exitObserverBlock; }
    GroupInfoService* service() const { return service_.get(); }
    QObject* strip() const { return strip_.object; }
    QUrl stripView() const { return strip_.view; }
    QObject* footer() const { return footer_.object; }
    QUrl footerView() const { return footer_.view; }
    bool sheetOpen() const { return sheet_ != Sheet::None; }
    QStringList sheetActions() const;
    bool canClickGroupOwner() const { return canClickGroupOwner_; }
    bool localUserIsGroupOwner() const;
    // The signed-in user's id; empty without a service.
    QString myUid() const;

    // The role the record and the owner id agree on; NoRole when they do not.
    static int roleOf(const GroupEntity& group, const QString& myUid);
    // The section titles of a role.
    static QList<QStringList> sectionsFor(int role);

    void viewDidLoad() override;
    void viewWillAppear() override;

    // A tap on the row at that index of `rows`, and on its switch.
    Q_INVOKABLE void didSelectRow(int index);
    Q_INVOKABLE void switchClicked(int index);
    // The open action sheet (interval or avatar source).
    Q_INVOKABLE void sheetChose(int index);
    Q_INVOKABLE void sheetCancelled();

    // The record changed (an editor, a transfer): role, rows, strip and footer follow.
    void refreshDatas();
    // Pops this screen; with ignoreGroupChat the group chat below it goes too.
    void doBack(bool animated, bool ignoreGroupChat);
    void onViewControllerResultBack(int requestCode, int resultCode, const QVariant& data);

    // The row actions (public for the tests and the parts).
    void modifyGroupName();
    void changeUpHeadImage();
    void goGroupOwnerInfo();
    void modifyGroupNickName();
    void muteGroup();
    void sendMsgInterval();
    void setSendMsgInterval(const QString& value);
    void editGroupNotice();
    void setGroupManager();
    void switchClick();
    void banSwitchClick();
    void addUserPermissionClick();
    void viewUserInfoPermissionClick();
    void inviteUserPermissionClick();

    // The avatar flow after the picker; a picker made by `pickerMaker` when set (tests).
    void processImagePickerComplete(const QImage& image, const QString& tag) override;
    void setPickerMaker(std::function<std::unique_ptr<MLImagePickerWrapper>(QunViewinfoViewController*)> maker) {
        pickerMaker_ = std::move(maker);
    }
    MLImagePickerWrapper* imagePickerWrapper() const { return imagePickerWrapper_.get(); }
    bool requestRunning(const QString& rowTitle) const { return busy_.contains(rowTitle); }

signals:
    void roleChanged();
    void partsChanged();
    void sheetChanged();
    // For the parts: the record or the role changed; the screen came on screen.
    void groupUpdated();
    void appeared();

private:
    enum class Sheet { None, Interval, Avatar };
    enum class Permission { Add, View, Invite };

    void buildForRole();
    void remakeFooter();
    void fillRows();
    QunViewInfoCell cellFor(const QString& title, int section, int row) const;
    int headerHeight(int section) const;
    void warn(const QString& key);
    void permissionClick(Permission which);
    void openSheet(Sheet sheet);
    void setBusy(const QString& title, bool busy);
    void uploadAvatar(const QString& fileName);
    QString myNickNameInGroup() const;

    std::shared_ptr<GroupInfoService> service_;
    Routes::GroupInfoArgs args_;
    GroupEntityPtr groupInfoForInit_;
    int roleFlag_ = NoRole;
    bool built_ = false;
    bool canClickGroupOwner_ = true;
    QList<QStringList> dataList_;
    QunViewInfoRowModel rows_;
    Part strip_;
    Part footer_;
    Sheet sheet_ = Sheet::None;
    QSet<QString> busy_;
    std::unique_ptr<MLImagePickerWrapper> imagePickerWrapper_;
    std::function<std::unique_ptr<MLImagePickerWrapper>(QunViewinfoViewController*)> pickerMaker_;
};

// The parts other areas of the subsystem put into the information screen: the member strip at its
// head and the footer (leaving, dissolving, the owner transfer). A service of the stack's
// environment, provided by groups::install(); a test sets its own on its stack, or none.
struct GroupInfoParts {
    QunViewinfoViewController::PartMaker strip;
    QunViewinfoViewController::PartMaker footer;
};

}  // namespace groups
