/*
 * Serves the web screen's needs outside the page itself, such as storing menu paths and filling
 * the clipboard. Both factories end in the same class: forAccount takes the queue, database and
 * user id from the account, overDatabase gets them directly. The queue and database are held
 * weakly and locked for each write, so a service outliving them stores nothing.
 */
#include "media/WebViewService.h"

#include "engine/Account.h"
#include "foundation/Queue.h"
#include "storage/MeunPathTable.h"
#include "storage/MyDataBase.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

class DatabaseWebViewService : public WebViewService {
public:
    DatabaseWebViewService(std::weak_ptr<Queue> queue, std::weak_ptr<MyDataBase> database, QString userId)
        : queue_(std::move(queue)), database_(std::move(database)), userId_(std::move(userId)) {}

    QString userId() const override { return userId_; }
    QString appUserId() const override { return Account::currentLoginUserIdOfApp(); }

    void updatePaths(const QString& path, const QStringList& groupIds, const QString& uid) override {
        const auto q = queue_.lock();
        const auto db = database_.lock();
        if (!q || !db || !db->meunPathTable()) return;
        // sync waits for the block, so capturing the locals by reference is sound and the paths
        // are written on return.
        q->sync([&] {
            for (const QString& gid : groupIds) db->meunPathTable()->updatePath(path, gid, uid);
        });
    }

    // Without a QGuiApplication the cast gives null, so the clipboard is not asked for and the
    // result is false.
    bool copyText(const QString& text) override {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        QClipboard* clipboard = app ? QGuiApplication::clipboard() : nullptr;
        if (!clipboard) return false;
        clipboard->setText(text);
        return true;
    }

    void impact() override {}

private:
    std::weak_ptr<Queue> queue_;
    std::weak_ptr<MyDataBase> database_;
    QString userId_;
};

}  // namespace

std::shared_ptr<WebViewService> WebViewService::forAccount(const std::shared_ptr<Account>& account) {
    // Empty weak pointers never lock, so updatePaths returns early.
    if (!account) return std::make_shared<DatabaseWebViewService>(std::weak_ptr<Queue>(), std::weak_ptr<MyDataBase>(), QString());
    return overDatabase(account->dbQueue(), account->database(), account->currentLoginUserId());
}

std::shared_ptr<WebViewService> WebViewService::overDatabase(std::weak_ptr<Queue> queue, std::weak_ptr<MyDataBase> database,
                                                             QString userId) {
    return std::make_shared<DatabaseWebViewService>(std::move(queue), std::move(database), std::move(userId));
}
