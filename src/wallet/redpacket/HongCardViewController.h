#pragma once
// The red-packet records: the packets the user received and those sent, in two tabs, ten to a
// page (pull-down loads page 1 again, the end of the list the next page). A reply for a tab that
// is no longer selected, or for an earlier refresh, is dropped.

#include "shell/navigation/BaseViewController.h"
#include "wallet/redpacket/RedPacketRows.h"

namespace wallet {

class HongCardViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool receivedTab READ receivedTab NOTIFY tabChanged)
    Q_PROPERTY(RecordRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY loadingChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool noMoreData READ noMoreData NOTIFY loadingChanged)

public:
    HongCardViewController();

    bool receivedTab() const { return received_; }
    RecordRowModel* rows() { return &rows_; }
    bool empty() const { return rows_.count() == 0 && !loading_; }
    bool loading() const { return loading_; }
    bool noMoreData() const { return noMoreData_; }
    int pageIndex() const { return pageIndex_; }

    void viewDidLoad() override;

    // true: "收到的红包", false: "发出的红包".
    Q_INVOKABLE void selectRedType(bool received);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void back();

signals:
    void tabChanged();
    void loadingChanged();

private:
    void request(int page);

    bool received_ = true;
    int pageIndex_ = 1;
    int generation_ = 0;
    bool loading_ = false;
    bool noMoreData_ = false;
    RecordRowModel rows_;
};

}  // namespace wallet
