#pragma once
// The matching text messages of one conversation after a chat-record search: the conversation as
// the first row, then its hits oldest first, the search text highlighted, a page of twenty at a
// time as the list reaches its end. The field searches again in the same conversation on its
// return key. A row opens the conversation's chat; a message row opens it at that message.
//
// Pages come from the database queue; only the latest search fills the list.

#include "contacts/search/ContactSearchService.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/search/ChatRecordCell.h"
#include "shell/search/ChatRecordMessageCell.h"

#include <memory>

namespace chatextras {

class ChatRecordDetailVC : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(ChatRecordRowModel* conversationRow READ conversationRow CONSTANT)
    Q_PROPERTY(ChatRecordMessageRowModel* messageRows READ messageRows CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)

public:
    ChatRecordDetailVC(Routes::ChatRecordDetailArgs args, std::shared_ptr<contacts::ContactSearchService> service,
                       QObject* parent = nullptr);

    ChatRecordRowModel* conversationRow() { return &conversationRow_; }
    ChatRecordMessageRowModel* messageRows() { return &messageRows_; }
    QString searchText() const { return searchText_; }
    const ChatMessageList& messages() const { return messages_; }
    bool hasMore() const { return more_; }

    void viewDidLoad() override;
    void viewWillAppear() override;

    // The field's return key: searches the conversation again.
    Q_INVOKABLE void clickSubmit(const QString& text);
    // The list reached its end: the next page, when there is one and none is on its way.
    Q_INVOKABLE void loadMore();
    // The conversation row (no message) and a message row.
    Q_INVOKABLE void selectConversation();
    Q_INVOKABLE void selectMessage(int row);
    // The back and cancel buttons.
    Q_INVOKABLE void callBack();

signals:
    void searchTextChanged();
    void endEditing();

private:
    void fetch();
    void reload();
    void openChat(const QString& fp);

    ChatRecordInfoPtr info_;
    std::shared_ptr<contacts::ContactSearchService> service_;
    QString searchText_;
    ChatMessageList messages_;
    contacts::ContactSearchService::RecordCursor cursor_;
    bool more_ = false;
    bool loading_ = false;
    quint64 generation_ = 0;
    ChatRecordRowModel conversationRow_;
    ChatRecordMessageRowModel messageRows_;
};

}  // namespace chatextras
