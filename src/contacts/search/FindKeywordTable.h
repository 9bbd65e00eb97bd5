#pragma once
// Users found by a keyword: the keyword result table (a list of friends with their online state
// and unread badge; a tap opens the chat; a friend can be deleted after an action sheet) and the
// screen that shows it, FindKeywordViewController. The user result row, FindFriendResultTableViewCell,
// is its QML file: avatar, nickname, a second line, sex and status badges and an arrow.

#include "contacts/search/ContactSearchService.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/ContactsRoutes.h"
#include "ui/RowListModel.h"

#include <QPointer>
#include <memory>

class UIWindow;

namespace contacts {

struct KeywordRow {
    QString userUid;
    QString name;
    QString avatar;
    bool online = false;
    QString unread;  // "%ld", or "0" when hidden
    bool unreadVisible = false;
    bool operator==(const KeywordRow&) const = default;
};

// Roles: userUid, name, avatar, online, unread, unreadVisible.
class KeywordRowModel : public ui::RowListModel<KeywordRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the keyword result table")

public:
    explicit KeywordRowModel(QObject* parent = nullptr);
    void setRows(const QList<KeywordRow>& rows) { sync(rows); }
};

class FindKeywordTable : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its screen")
    Q_PROPERTY(KeywordRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool notDataVisible READ notDataVisible NOTIFY notDataVisibleChanged)

public:
    explicit FindKeywordTable(std::shared_ptr<ContactSearchService> service, QObject* parent = nullptr);
    ~FindKeywordTable() override;

    KeywordRowModel* rows() { return &rows_; }
    bool notDataVisible() const { return notDataVisible_; }
    const QList<RosterElementEntityPtr>& frendLists() const { return frendLists_; }
    void setFrendLists(const QList<RosterElementEntityPtr>& list);
    // Where rows open chats and the action sheet shows.
    void setScreen(BaseViewController* screen) { screen_ = screen; }

    // The friend a row shows (the first of that user's entries), or null.
    RosterElementEntityPtr friendAtRow(int row) const;
    Q_INVOKABLE void selectRow(int row);
    // The action sheet, then the deletion of the friend of the row.
    Q_INVOKABLE void doDeleteFriend(int row);
    // A touch began on the table.
    Q_INVOKABLE void touchesBegan();
    void setToucheView(std::function<void()> block) { toucheView_ = std::move(block); }

signals:
    void notDataVisibleChanged();

private:
    void deleteConfirmed(const RosterElementEntityPtr& ree);

    std::shared_ptr<ContactSearchService> service_;
    KeywordRowModel rows_;
    QList<RosterElementEntityPtr> frendLists_;
    bool notDataVisible_ = false;
    QPointer<BaseViewController> screen_;
    std::function<void()> toucheView_;
    DisposablePtr deleteFriendDisposable_;
};

// The host screen of the keyword result table.
class FindKeywordViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(FindKeywordTable* table READ table CONSTANT)

public:
    FindKeywordViewController(Routes::FindKeywordArgs args, std::shared_ptr<ContactSearchService> service,
                              QObject* parent = nullptr);
    FindKeywordTable* table() { return &table_; }
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    Routes::FindKeywordArgs args_;
    FindKeywordTable table_;
};

}  // namespace contacts
