#pragma once
// About: the logo, the display name and version, "投诉与建议" (the suggestion form) and
// "版本更新" (whether the app config announces an update).

#include "profile/SettingsService.h"
#include "shell/navigation/BaseViewController.h"

#include <memory>

namespace profile {

class AboutmlxViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    explicit AboutmlxViewController(std::shared_ptr<SettingsService> service, QObject* parent = nullptr);

    QString version() const { return version_; }
    Q_INVOKABLE void didSelectRow(int row);

private:
    std::shared_ptr<SettingsService> service_;
    QString version_;
};

// The suggestion form: one text, sent as typed; an empty text is refused with a warning.
class SuggestViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)

public:
    explicit SuggestViewController(std::shared_ptr<SettingsService> service, QObject* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool submitting() const { return submitting_; }

    Q_INVOKABLE void submitClick();

signals:
    void textChanged();
    void submittingChanged();

private:
    void setSubmitting(bool on);

    std::shared_ptr<SettingsService> service_;
    QString text_;
    bool submitting_ = false;
};

}  // namespace profile
