#pragma once
// The language chooser: follow the system, or Chinese, English, Indonesian or Vietnamese. A new
// choice is confirmed in an alert; on "确定" it is stored and the screens are built again in the
// new language (pending work stored first), instead of ending the process.

#include "profile/SettingsService.h"
#include "shell/navigation/BaseViewController.h"

#include <QVariantList>
#include <memory>

namespace profile {

class ChooseLanguageViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    // One map per row: "title", "lookup" (the title is a text key), "icon", "code".
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
    Q_PROPERTY(int checkedRow READ checkedRow NOTIFY checkedRowChanged)

public:
    explicit ChooseLanguageViewController(std::shared_ptr<SettingsService> service, QObject* parent = nullptr);

    QVariantList rows() const;
    // The row of the stored code (0: none stored); -1 for a code this screen does not write.
    int checkedRow() const;
    // The code of a row: empty for row 0 and any row outside 1 to 4.
    static QString codeOfRow(int row);

    Q_INVOKABLE void didSelectRow(int row);

signals:
    void checkedRowChanged();

private:
    std::shared_ptr<SettingsService> service_;
};

}  // namespace profile
