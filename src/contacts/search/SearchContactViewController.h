#pragma once
// "查找好友/群组": searches the cached friends and groups while the user types (no server request)
// and lists every match, friends first. Three uses, by `isForward`: browse (a tap opens the chat),
// "1" picture forward (a tap asks on a card whether to send the shared picture there) and "2"
// picker (the tapped friend or group goes to returnBlock and the screen closes).

#include "contacts/search/ContactSearchService.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/ContactsRoutes.h"
#include "ui/RowListModel.h"

#include <QImage>
#include <QVariant>
#include <memory>

namespace contacts {

struct ContactSearchRow {
    QString rowId;  // "u:<uid>" or "g:<gid>"
    QString name;
    QString avatar;
    bool operator==(const ContactSearchRow&) const = default;
};

// Roles: rowId, name, avatar.
class ContactSearchRowModel : public ui::RowListModel<ContactSearchRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the contact search")

public:
    explicit ContactSearchRowModel(QObject* parent = nullptr);
    void setRows(const QList<ContactSearchRow>& rows) { sync(rows); }
};

// One result: a friend or a group record of the account's caches.
struct ContactSearchHit {
    RosterElementEntityPtr ree;
    GroupEntityPtr ge;
};

class SearchContactViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(ContactSearchRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool listVisible READ listVisible NOTIFY listVisibleChanged)
    Q_PROPERTY(bool cardOpen READ cardOpen NOTIFY cardChanged)
    Q_PROPERTY(QVariant cardImage READ cardImage NOTIFY cardChanged)

public:
    SearchContactViewController(Routes::SearchContactArgs args, std::shared_ptr<ContactSearchService> service,
                                QObject* parent = nullptr);

    QString isForward() const { return args_.isForward; }
    ContactSearchRowModel* rows() { return &rows_; }
    bool listVisible() const { return listVisible_; }
    bool cardOpen() const { return cardOpen_; }
    QVariant cardImage() const { return cardImage_.isNull() ? QVariant() : QVariant(cardImage_); }
    const QList<ContactSearchHit>& searchArr() const { return searchArr_; }
    // The picture-forward target of the last tap.
    QString contactid() const { return contactid_; }
    QString groupid() const { return groupid_; }
    QString groupNickName() const { return groupNickName_; }
    int sendflag() const { return sendflag_; }

    // Every change of the field: hides the list for an empty text, then searches.
    Q_INVOKABLE void textFieldTextDidChange(const QString& text);
    // Recomputes the results for the text.
    void fuzzySearch(const QString& text);
    Q_INVOKABLE void selectRow(int row);
    Q_INVOKABLE void cancelClick();
    Q_INVOKABLE void sendClick();

signals:
    void listVisibleChanged();
    void cardChanged();
    // The view ends editing of the field.
    void endEditing();

private:
    void forwardClick();
    void setTitleText();

    Routes::SearchContactArgs args_;
    std::shared_ptr<ContactSearchService> service_;
    ContactSearchRowModel rows_;
    QList<ContactSearchHit> searchArr_;
    bool listVisible_ = false;
    bool cardOpen_ = false;
    QImage cardImage_;
    QString contactid_, groupid_, groupNickName_;
    int sendflag_ = 0;
};

}  // namespace contacts
