#pragma once
// The picture share ("最近联系人"): sends the picture of the Singleton record (already on the
// server) as an image message. Two entries open the friend list and the group list in their
// picture-forward mode ("选择联系人", "选择群组"); under the band "最新聊天" the recent one-to-one and
// group chats, read once when the screen loads. A tap on a chat shows the picture on the
// confirmation card; "发送" sends it without uploading anything and the screen closes once the
// engine has reported, "取消" sends nothing. Only an http(s) address is sent: a local path or no
// address gives a warning and no message no receiver could load.

#include "chatextras/forward/ForwardFlow.h"
#include "shell/navigation/BaseViewController.h"
#include "storage/MessageDto.h"
#include "ui/RowListModel.h"

#include <QImage>
#include <QVariant>

// One recent chat of the list.
struct RecentContactRow {
    QString key;     // "<type>/<conversation id>"
    MessageDto dto;
    QString title;   // the name without line breaks
    QString avatar;  // the avatar provider's address; empty: the default picture
};

class RecentContactRowModel : public ui::RowListModel<RecentContactRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to the picture share")
public:
    explicit RecentContactRowModel(QObject* parent = nullptr);
};

class RecentContactViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(RecentContactRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool cardOpen READ cardOpen NOTIFY cardChanged)
    Q_PROPERTY(QVariant cardImage READ cardImage NOTIFY cardChanged)

public:
    explicit RecentContactViewController(QObject* parent = nullptr);
    ~RecentContactViewController() override;

    RecentContactRowModel* rows() { return &rows_; }
    bool cardOpen() const { return cardOpen_; }
    QVariant cardImage() const { return cardImage_.isNull() ? QVariant() : QVariant::fromValue(cardImage_); }
    // The chosen target: 1 a group, 0 a friend; the conversation id and the friend's user id.
    int sendflag() const { return sendflag_; }
    QString groupid() const { return groupid_; }
    QString contactid() const { return contactid_; }
    bool sending() const { return sending_; }

    void viewDidLoad() override;

    // ---- the view's actions ----
    // "选择联系人": the friend list in picture-forward mode.
    Q_INVOKABLE void chooseContacts();
    // "选择群组": the group list in picture-forward mode.
    Q_INVOKABLE void chooseGroups();
    // A tap on the chat of that row (counted from the first chat).
    Q_INVOKABLE void selectRow(int row);
    Q_INVOKABLE void cancelClick();
    Q_INVOKABLE void sendClick();

signals:
    void cardChanged();

private:
    void sessionsLoaded(const QList<MessageDto>& sessions);
    // The card for the chosen target, with the shared picture.
    void forwardClick();
    void closeCard();

    RecentContactRowModel rows_;
    bool cardOpen_ = false;
    QImage cardImage_;
    int sendflag_ = 0;
    QString groupid_;
    QString contactid_;
    bool sending_ = false;
};
