#pragma once
// The chat-record search behind the messages tab's search button: as the user types, the friends
// and groups whose names (pinyin keys, remarks) hold the text, and the conversations whose text
// messages hold it, newest hit first. Each section shows at most three rows and a "more" footer
// that opens the whole section. A friend or group opens its chat; a conversation with one hit
// opens the chat at that message, one with more opens the chat-record detail.
//
// The roster and the groups are copied when the screen loads. The history search runs on the
// database queue and only the latest search fills the lists: an older one finishing last is
// dropped.

#include "contacts/search/ContactSearchService.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/search/ChatRecordCell.h"

#include <memory>

namespace chatextras {

class SearchChatRecordVC : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(ChatRecordRowModel* contactRows READ contactRows CONSTANT)
    Q_PROPERTY(ChatRecordRowModel* recordRows READ recordRows CONSTANT)
    Q_PROPERTY(int contactCount READ contactCount NOTIFY resultsChanged)
    Q_PROPERTY(int recordCount READ recordCount NOTIFY resultsChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY resultsChanged)

public:
    static constexpr int kSectionRows = 3;

    explicit SearchChatRecordVC(std::shared_ptr<contacts::ContactSearchService> service, QObject* parent = nullptr);

    ChatRecordRowModel* contactRows() { return &contactRows_; }
    ChatRecordRowModel* recordRows() { return &recordRows_; }
    int contactCount() const { return static_cast<int>(contactOrGroups_.size()); }
    int recordCount() const { return static_cast<int>(chatRecords_.size()); }
    QString searchText() const { return searchText_; }
    const QList<ChatRecordInfoPtr>& contactOrGroups() const { return contactOrGroups_; }
    const QList<ChatRecordInfoPtr>& chatRecords() const { return chatRecords_; }

    void viewDidLoad() override;
    void viewWillAppear() override;

    // Every change of the field's text, and its return key: one search.
    Q_INVOKABLE void clickSubmit(const QString& text);
    // A row of section 0 (friends and groups) or of section 1 (conversations).
    Q_INVOKABLE void selectContact(int row);
    Q_INVOKABLE void selectRecord(int row);
    // The "more" footers: the whole section in the more-results screen.
    Q_INVOKABLE void moreContacts();
    Q_INVOKABLE void moreRecords();
    // The cancel and back buttons.
    Q_INVOKABLE void cancelSearch();

    static ChatRecordInfoPtr transFromRee(const RosterElementEntityPtr& ree);
    static ChatRecordInfoPtr transFromGe(const GroupEntityPtr& ge);

signals:
    void resultsChanged();
    void endEditing();

private:
    void reload();
    QList<ChatRecordRow> rowsFor(const QList<ChatRecordInfoPtr>& hits, bool highlightTitle);
    void openChat(const ChatRecordInfoPtr& hit, const QString& fp);

    std::shared_ptr<contacts::ContactSearchService> service_;
    QList<RosterElementEntityPtr> keyLists_;
    QList<GroupEntityPtr> groupsDatas_;
    QList<ChatRecordInfoPtr> contactOrGroups_;
    QList<ChatRecordInfoPtr> chatRecords_;
    QString searchText_;
    ChatRecordRowModel contactRows_;
    ChatRecordRowModel recordRows_;
    quint64 generation_ = 0;
};

}  // namespace chatextras
