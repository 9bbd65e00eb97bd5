#pragma once
// The agreement page: the service agreement ("《服务协议》") or the privacy terms ("《隐私条款》")
// as read-only text. The text is read from the server's agreement page when the screen loads;
// until it arrives the page says it is loading, and when it cannot be read it says so.

#include "shell/navigation/BaseViewController.h"

#include <memory>

namespace signin {
class SignInService;
}

class TreatyController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in screens")
    Q_PROPERTY(bool isFuWu READ isFuWu CONSTANT)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY textChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY textChanged)

public:
    // isFuWu: the service agreement (true) or the privacy terms.
    TreatyController(std::shared_ptr<signin::SignInService> service, bool isFuWu, QObject* parent = nullptr);

    bool isFuWu() const { return isFuWu_; }
    QString text() const { return text_; }
    bool loading() const { return loading_; }
    bool failed() const { return failed_; }

    void viewDidLoad() override;

signals:
    void textChanged();

private:
    std::shared_ptr<signin::SignInService> service_;
    bool isFuWu_;
    QString text_;
    bool loading_ = true;
    bool failed_ = false;
};
