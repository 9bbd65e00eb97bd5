#pragma once
// The friend-request list ("加好友请求"): the requests waiting for the signed-in user, loaded from
// the server once when the screen loads, each opening the processing screen. It keeps the
// account's pending requester ids and the conversation list's friend-request entry in step with
// the list: loaded requesters are added, processed ones ("__NC_For_ProcessCompleteFriendReq__")
// removed with their rows. The rows follow the list only while the screen is shown.

#include "contacts/requests/FicatRowModel.h"
#include "foundation/NSMutableArrayObservableEx.h"
#include "shell/navigation/BaseViewController.h"

class FicatiViController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(FicatRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool tableVisible READ tableVisible NOTIFY tableVisibleChanged)
    Q_PROPERTY(bool emptyHintVisible READ emptyHintVisible NOTIFY tableVisibleChanged)

public:
    using Requests = NSMutableArrayObservableEx<RosterElementEntityPtr>;

    explicit FicatiViController(QObject* parent = nullptr);
    ~FicatiViController() override;

    FicatRowModel* rows() { return &rows_; }
    bool tableVisible() const { return tableVisible_; }
    bool emptyHintVisible() const { return !tableVisible_; }
    const Requests& verificationDatas() const { return verificationDatas_; }

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidDisappear() override;

    // Fetches the pending requests.
    void loadDatas();
    // The rows from the list; the table shows when it is not empty, the empty hint otherwise.
    void refreshUI();
    // The processed-request notification: the requester's rows go.
    void clearAddFriendReqItems(const QVariant& object);
    Q_INVOKABLE void selectRow(int row);

    // The conversation entry's summary: the first three nicknames joined by ",", then, for more,
    // "等" N "人".
    static QString summaryOf(const QList<RosterElementEntityPtr>& requests);
    // A request time in milliseconds: above 2,000,000,000 it already is, else it is in seconds.
    static qint64 timeMsOf(const QString& beTimestamp);
    static FicatRow rowOf(const RosterElementEntityPtr& request, qint64 avatarVersion);

signals:
    void tableVisibleChanged();

private:
    void loaded(const QList<RosterElementEntityPtr>& list);

    Requests verificationDatas_;
    Requests::Observer tableDatasObserver_;
    FicatRowModel rows_;
    bool tableVisible_ = false;
};
