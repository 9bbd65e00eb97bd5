#pragma once
// The groups list: one row per group of the signed-in user's shared group list, in the list's
// order, kept live by observing that list (added, removed, replaced). In the normal mode a tap
// opens the group's chat; in forward mode (the picture-forwarding flow) a tap asks, over a card
// with the picture, whether to send the picture to that group. The bar button starts a new group
// in both modes.
//
// The list may tell its observers on any thread: the observer only queues a refresh on the main
// thread, where every read of the list happens. The observer goes with the screen.

#include "groups/QunService.h"
#include "groups/list/QunsTableCell.h"
#include "shell/navigation/BaseViewController.h"

#include <QImage>
#include <QPointer>
#include <memory>

namespace groups {

class QunsController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QunsRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    Q_PROPERTY(bool forward READ forward CONSTANT)
    Q_PROPERTY(bool confirmOpen READ confirmOpen NOTIFY confirmOpenChanged)
    Q_PROPERTY(QString previewSource READ previewSource NOTIFY confirmOpenChanged)
    Q_PROPERTY(QImage cardImage READ cardImage NOTIFY cardImageChanged)

public:
    // isForward "1" selects forward mode.
    QunsController(std::shared_ptr<QunService> service, QString isForward = QString(), QObject* parent = nullptr);
    ~QunsController() override;

    QunsRowModel* rows() { return &rows_; }
    bool empty() const { return rows_.count() == 0; }
    bool forward() const { return isForward_ == QLatin1String("1"); }
    bool confirmOpen() const { return confirmOpen_; }
    QString previewSource() const { return previewSource_; }
    // The forwarded picture on the card (null until it is loaded).
    QImage cardImage() const { return cardImage_; }
    // Forward mode: the group tapped last and the user's nickname in it.
    QString groupid() const { return groupid_; }
    QString groupNickName() const { return groupNickName_; }

    void viewDidLoad() override;

    Q_INVOKABLE void didSelectRow(int row);
    Q_INVOKABLE void gotoCreateGroup();
    Q_INVOKABLE void cancelClick();
    Q_INVOKABLE void sendClick();

    // Reloads the rows and the title from the shared list (main thread).
    void refreshUI();

signals:
    void emptyChanged();
    void confirmOpenChanged();
    void cardImageChanged();

private:
    void forwardClick();
    void setConfirmOpen(bool open);
    // The group of that id as the shared list holds it now.
    GroupEntityPtr groupById(const QString& gid) const;

    std::shared_ptr<QunService> service_;
    QString isForward_;
    QunsRowModel rows_;
    // The user's groups as the service last told them.
    QList<GroupEntityPtr> groups_;
    bool confirmOpen_ = false;
    QString previewSource_;
    QImage cardImage_;
    QString groupid_;
    QString groupNickName_;
};

}  // namespace groups
