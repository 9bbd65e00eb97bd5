#pragma once
// Builds the application's screens and pushes them onto a navigation controller, so that a
// caller needs only the operation, not the screen's class. Screens of the later subsystems are
// registered here under their class names as they are built; until then an operation pushes a
// placeholder screen naming what is missing.

#include "shell/NavigationController.h"

#include <QHash>
#include <QString>
#include <any>
#include <functional>
#include <memory>

class Account;

// What an operation hands to a screen's creator: the account and the named values.
struct ScreenArgs {
    std::shared_ptr<Account> account;
    QHash<QString, std::any> values;

    template <class T>
    T value(const QString& key, T fallback = T()) const {
        const auto it = values.find(key);
        if (it == values.end()) return fallback;
        if (const T* v = std::any_cast<T>(&it.value())) return *v;
        return fallback;
    }
};

class ViewControllerFactory {
public:
    using Creator = std::function<BaseViewController*(const ScreenArgs& args)>;

    static void registerScreen(const QString& className, Creator creator);
    static void unregisterScreen(const QString& className);
    static bool isRegistered(const QString& className);

    // The screen of the class, or a placeholder naming it.
    static BaseViewController* create(const QString& className, const ScreenArgs& args);
    // Creates the screen and pushes it (a null navigation controller: created and not shown).
    static BaseViewController* open(NavigationController* nav, const QString& className, const ScreenArgs& args,
                                    bool animated = true);
    // The same, unless a screen of the class is already on the navigation stack: then nothing is
    // created and the result is null. For screens that must never be stacked (the real-name gate).
    static BaseViewController* openOnce(NavigationController* nav, const QString& className, const ScreenArgs& args,
                                        bool animated = true);
    // The class name a screen was created for (the placeholder's missing screen included).
    static QString screenClassOf(const BaseViewController* screen);

    // ---- the operations, with the values their screens receive ----
    using AccountPtr = std::shared_ptr<Account>;
    static void goVerificationsViewController(NavigationController* nav, AccountPtr account);
    static void goFriendReqProcessViewController(NavigationController* nav, const std::any& request, AccountPtr account);
    static void goForgetPasswordViewController(NavigationController* nav, AccountPtr account);
    static void goWebViewController(const QString& url, const QString& title, NavigationController* nav);
    static void goChatViewController(const std::any& friendRecord, NavigationController* nav, AccountPtr account);
    static void goFindFriendViewController(NavigationController* nav, AccountPtr account);
    static void goFriendInfoViewController(NavigationController* nav, const std::any& user, bool canOpenChat,
                                           AccountPtr account);
    static void goAddFriendViewController(NavigationController* nav, const std::any& user, bool canOpenChat,
                                          bool isAddFriend, AccountPtr account);
    static void goFriendViewControllerFromGroup(NavigationController* nav, const std::any& user, bool canOpenChat,
                                                bool isAddFriend, AccountPtr account);
    static void goFriendReqSendViewController(NavigationController* nav, const std::any& user, AccountPtr account);
    static void goUserViewController(NavigationController* nav, AccountPtr account);
    static void goGroupChattingViewController(NavigationController* nav, const QString& gid, const QString& gname,
                                              AccountPtr account);
    static void goGroupInfoViewController(NavigationController* nav, const std::any& group, AccountPtr account,
                                          std::function<void()> exitObserverBlock);
    static void goGroupNoticeViewController(NavigationController* nav, const std::any& group, AccountPtr account);
    static void goGroupMemberController(NavigationController* nav, const std::any& group, AccountPtr account);
    static BaseViewController* goGroupInfoEditViewController(NavigationController* nav, int changeType,
                                                             const std::any& group, AccountPtr account);
    static BaseViewController* goGroupMemberViewController(NavigationController* nav, int usedFor, const QString& gid,
                                                           bool isGroupOwner, AccountPtr account);
    static BaseViewController* goGroupMemberViewController(NavigationController* nav, int usedFor, const QString& gid,
                                                           QObject* delegate, AccountPtr account);
    static void goBigFileViewerController(NavigationController* nav, const QString& fileName, const QString& fileDir,
                                          const QString& fileMd5, qint64 fileLength, const QString& fileUrl,
                                          bool canDownload, AccountPtr account);
    static void goUserMoneyViewController(NavigationController* nav, AccountPtr account);
    static void gopayMoneyListViewController(NavigationController* nav, AccountPtr account);
    static void goOpenRedViewController(NavigationController* nav, const QVariantMap& redInfo, AccountPtr account);
    static void goGroupListController(NavigationController* nav, AccountPtr account);
    static void goChangeAvatorController(NavigationController* nav, const QString& avatarUrl, AccountPtr account);
};
