#pragma once
// The web sign-in confirmation, reached from a scanned text with "qrcodelogin": reports the scan
// when it is built, then confirms ("登录") or leaves ("取消登录"). Both requests carry the user
// id and the ticket after "uuid=" in the scanned text; without a ticket nothing is sent.

#include "signin/AuthenticationViewController.h"

class QRcodeLoginViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the scanner")
    Q_PROPERTY(QString descriText READ descriText NOTIFY changed)
    Q_PROPERTY(QString headline READ headline CONSTANT)

public:
    // Reports the scan at once.
    QRcodeLoginViewController(std::shared_ptr<signin::SignInService> service, QString webUrl, QObject* parent = nullptr);

    // Pushes the confirmation for a scanned text that asks for a web sign-in; false for others.
    static bool routeScannedText(const QString& text, NavigationController* nav,
                                 std::shared_ptr<signin::SignInService> service);
    // The ticket: the piece after the first "uuid=" up to a second one; empty without one.
    static QString uuidOf(const QString& webUrl);

    QString webUrl() const { return webUrl_; }
    QString descriText() const { return descriText_; }
    QString headline() const;

    Q_INVOKABLE void qRdoLogin();
    Q_INVOKABLE void cancelClick();

signals:
    void changed();

private:
    void getQRDoScan();
    void setDescri(const QString& text);

    std::shared_ptr<signin::SignInService> service_;
    QString webUrl_;
    QString descriText_;
};
