#pragma once
// The red-packet detail, opened by the chats with the open or check reply: the sender, the
// greeting, what the user got (or the packet's state), how much has been taken, and one row per
// receiver. Its "红包记录" button opens the records. It has no requests of its own.

#include "shell/navigation/BaseViewController.h"
#include "shell/routes/WalletRoutes.h"
#include "wallet/redpacket/RedPacketRows.h"

namespace wallet {

class OpenHongCardController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString sender READ sender CONSTANT)
    Q_PROPERTY(QString greeting READ greeting CONSTANT)
    Q_PROPERTY(QString avatar READ avatar CONSTANT)
    Q_PROPERTY(QString myAmount READ myAmount CONSTANT)
    Q_PROPERTY(QString statusLine READ statusLine CONSTANT)
    Q_PROPERTY(QString summary READ summary CONSTANT)
    Q_PROPERTY(ReceiverRowModel* rows READ rows CONSTANT)

public:
    explicit OpenHongCardController(Routes::OpenRedArgs args);

    QString sender() const { return sender_; }
    QString greeting() const { return greeting_; }
    QString avatar() const { return avatar_; }
    // The amount the user got ("0.50"), empty when none; then statusLine shows the state.
    QString myAmount() const { return myAmount_; }
    QString statusLine() const { return statusLine_; }
    QString summary() const { return summary_; }
    ReceiverRowModel* rows() { return &rows_; }

    void viewDidLoad() override;

    Q_INVOKABLE void pushRed();
    Q_INVOKABLE void back();

private:
    Routes::OpenRedArgs args_;
    QString sender_, greeting_, avatar_, myAmount_, statusLine_, summary_;
    ReceiverRowModel rows_;
};

}  // namespace wallet
