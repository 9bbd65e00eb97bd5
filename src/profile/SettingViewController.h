#pragma once
// The settings list behind the "设置" row of the me pages: account and safety, the new-message
// notice, privacy, about, the cache size and its clearing, the font size and the language, and
// the sign-out button with its sheet. The account-deletion dialog is here as well; no row opens it.

#include "profile/SettingsService.h"
#include "shell/navigation/BaseViewController.h"

#include <QVariantList>
#include <memory>

namespace profile {

class SettingViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    // One map per row: "key" (the title's text key), "suffixKey" (a second key joined to the
    // title, or empty), "height", "band" (a 10-point strip under the row), "cache" (the row shows
    // the cache size).
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
    Q_PROPERTY(QString cacheSize READ cacheSize NOTIFY cacheSizeChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetOpenChanged)
    Q_PROPERTY(bool deletionOpen READ deletionOpen NOTIFY deletionOpenChanged)

public:
    // `cachesFolder` empty: the application's own caches folder.
    explicit SettingViewController(std::shared_ptr<SettingsService> service, QString cachesFolder = QString(),
                                   QObject* parent = nullptr);

    QVariantList rows() const;
    QString cacheSize() const { return cacheSize_; }
    bool sheetOpen() const { return sheetOpen_; }
    bool deletionOpen() const { return deletionOpen_; }
    QString cachesFolder() const { return cachesFolder_; }

    void viewDidLoad() override;

    Q_INVOKABLE void didSelectRow(int row);
    // The cache size, measured off the main thread; the label follows when it is known.
    void getCacheSize();
    // The clearing alert, and the clearing itself (also off the main thread).
    void clearDialog();
    void cleanCache();

    // The sign-out button opens the sheet; "确认退出" signs out, "取消" closes it.
    Q_INVOKABLE void gooutLogin();
    Q_INVOKABLE void confirmLogout();
    Q_INVOKABLE void cancelSheet();

    // The account-deletion dialog.
    Q_INVOKABLE void popDlgClick();
    Q_INVOKABLE void donelClick();
    Q_INVOKABLE void closeDialog();

signals:
    void cacheSizeChanged();
    void sheetOpenChanged();
    void deletionOpenChanged();
    // Measuring or clearing finished (tests wait on it).
    void cacheWorkDone();

private:
    void setCacheSize(const QString& text);
    void setSheetOpen(bool open);
    void setDeletionOpen(bool open);

    std::shared_ptr<SettingsService> service_;
    QString cachesFolder_;
    QString cacheSize_;
    bool sheetOpen_ = false;
    bool deletionOpen_ = false;
    bool destroying_ = false;
};

}  // namespace profile
