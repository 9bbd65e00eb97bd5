/*
 * Gives the viewer its download manager from one of two sources: looked up through the account on
 * each call, or a fixed manager handed in by the caller. Callers should ask again instead of
 * keeping the pointer, as the answer can become null.
 */
#include "media/bigfile/BigFileService.h"

#include "engine/Account.h"
#include "server/BigFileDownloadManager.h"
#include "shell/services/AccountBound.h"

namespace {

class AccountBigFileService final : public BigFileService, AccountBound {
public:
    explicit AccountBigFileService(std::weak_ptr<Account> account) : AccountBound(std::move(account)) {}
    BigFileDownloadManager* downloadManager() const override {
        return withAccount(static_cast<BigFileDownloadManager*>(nullptr), [](Account& a) { return a.downloadManager(); });
    }
};

class OwnBigFileService final : public BigFileService {
public:
    explicit OwnBigFileService(BigFileDownloadManager* manager) : manager_(manager) {}
    BigFileDownloadManager* downloadManager() const override { return manager_; }

private:
    // Not owned: the QPointer turns null when the manager is destroyed, so downloadManager() then
    // returns null.
    QPointer<BigFileDownloadManager> manager_;
};

}  // namespace

std::shared_ptr<BigFileService> BigFileService::forAccount(const std::shared_ptr<Account>& account) {
    if (!account) return nullptr;
    return std::make_shared<AccountBigFileService>(account);
}

std::shared_ptr<BigFileService> BigFileService::over(BigFileDownloadManager* manager) {
    return std::make_shared<OwnBigFileService>(manager);
}
