#pragma once
// The full list of one kind of search hit, with its own field to search again: friends and groups
// (type 0, "群组/联系人") or chat records (any other type, "聊天记录", newest first). A submitted
// text replaces the hits; a tapped hit opens its chat (at the message for a single chat-record
// match) or the per-conversation list of its matches. The chat-record search runs on the
// database queue; the screen never waits for it.

#include "contacts/search/ContactSearchService.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/search/ChatRecordCell.h"

#include <memory>

namespace contacts {

class SearchContactMoreVC : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(ChatRecordRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY sectionTitleChanged)

public:
    SearchContactMoreVC(Routes::SearchContactMoreArgs args, std::shared_ptr<ContactSearchService> service,
                        QObject* parent = nullptr);

    ChatRecordRowModel* rows() { return &rows_; }
    QString searchText() const { return searchText_; }
    int type() const { return type_; }
    QString sectionTitle() const;
    const QList<ChatRecordInfoPtr>& dataList() const { return dataList_; }

    void viewDidLoad() override;
    void viewWillAppear() override;

    // The return key of the field: searches again for the text.
    Q_INVOKABLE void clickSubmit(const QString& text);
    Q_INVOKABLE void selectRow(int row);
    // The cancel and back buttons.
    Q_INVOKABLE void cancelSearch();
    Q_INVOKABLE void callBack();

    static ChatRecordInfoPtr transFromRee(const RosterElementEntityPtr& ree);
    static ChatRecordInfoPtr transFromGe(const GroupEntityPtr& ge);

signals:
    void searchTextChanged();
    void sectionTitleChanged();
    void endEditing();

private:
    void reload();
    ChatRecordRow rowFor(const ChatRecordInfoPtr& hit);

    std::shared_ptr<ContactSearchService> service_;
    QList<ChatRecordInfoPtr> dataList_;
    int type_ = 0;
    QString searchText_;
    ChatRecordRowModel rows_;
    quint64 searchGeneration_ = 0;
};

}  // namespace contacts
