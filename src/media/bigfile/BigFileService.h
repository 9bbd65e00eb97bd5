#pragma once
// What the big-file viewer needs besides its screen context: the account's big-file download
// manager (one download at a time, running on whether or not a viewer is shown). Null without a
// signed-in account.

#include <QPointer>
#include <memory>

class Account;
class BigFileDownloadManager;

class BigFileService {
public:
    virtual ~BigFileService() = default;
    virtual BigFileDownloadManager* downloadManager() const = 0;

    static std::shared_ptr<BigFileService> forAccount(const std::shared_ptr<Account>& account);
    // Over a manager of its own (tests, and screens without an account).
    static std::shared_ptr<BigFileService> over(BigFileDownloadManager* manager);
};
