#pragma once
// Named application notifications. The engine and the transport post here, from any thread;
// screens register for a name and are called on the main thread with (object, user information):
// at once when the post is made on the main thread, on the main thread's next turn otherwise.
// The transport's own notifications (IMNotifications) are passed on to the same observers.

#include "transport/IMNotifications.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class NotificationCenter : public QObject {
    Q_OBJECT
public:
    // The transport's two, passed on to the same observers.
    static inline const QString& OTHERDEVICELOGINOUT = IMNotifications::OTHERDEVICELOGINOUT;
    static inline const QString& CONNECT_IM_SUCCEED = IMNotifications::CONNECT_IM_SUCCEED;
    // Names posted by the engine.
    static inline const QString K_MsgType_UPDATE_AVATAR = QStringLiteral("K_MsgType_UPDATE_AVATAR");
    static inline const QString K_MsgType_DIDREAD = QStringLiteral("K_MsgType_DIDREAD");
    static inline const QString deleteFriend = QStringLiteral("deleteFriend");
    static inline const QString MUTEDNOTICE = QStringLiteral("MUTEDNOTICE");
    static inline const QString NC_For_NotInGroup = QStringLiteral("NC_For_NotInGroup");
    static inline const QString editGroupName = QStringLiteral("editGroupName");
    static inline const QString QuitOrDismissGroupComplete = QStringLiteral("__NC_For_QuitOrDismissGroupComplete__");
    // Posted by the application when it becomes active again after having been active before.
    static inline const QString ApplicationWillEnterForeground = QStringLiteral("ApplicationWillEnterForeground");

    static NotificationCenter& defaultCenter();

    void post(const QString& name, const QVariant& object = QVariant(), const QVariantMap& userInfo = QVariantMap());

    // Registers a callback for one name (any sender), called on the main thread while the context
    // (the center when null) lives; disconnect the returned connection to stop.
    QMetaObject::Connection addObserver(
        const QString& name, QObject* context,
        std::function<void(const QVariant& object, const QVariantMap& userInfo)> callback);

signals:
    void posted(const QString& name, const QVariant& object, const QVariantMap& userInfo);

private:
    NotificationCenter();
};

// The four application-wide notifications with their own register, unregister and post
// operations.
class NotificationCenterFactory {
public:
    static inline const QString RegisterSucessBack = QStringLiteral("__NC_For_Register_Sucess_Back__");
    static inline const QString ProcessCompleteFriendReq = QStringLiteral("__NC_For_ProcessCompleteFriendReq__");
    static inline const QString ResetGroupAvatarCache = QStringLiteral("__NC_For_ResetGroupAvatarCache__");
    static inline const QString AddFrendNum = QStringLiteral("__NC_For_addFrendNum__");

    using Callback = std::function<void(const QVariant& object, const QVariantMap& userInfo)>;

    static void registerSucessBack_ADD(QObject* observer, Callback callback);
    static void registerSucessBack_REMOVE(QObject* observer);
    static void registerSucessBack_POST(const QVariant& value);

    static void processCompleteFriendReq_ADD(QObject* observer, Callback callback);
    static void processCompleteFriendReq_REMOVE(QObject* observer);
    // Posts {"uid": uid, "msgType": 3}.
    static void processCompleteFriendReq_POST(const QVariant& uid);

    static void resetGroupAvatarCache_ADD(QObject* observer, Callback callback);
    static void resetGroupAvatarCache_REMOVE(QObject* observer);
    static void resetGroupAvatarCache_POST(const QVariant& gid);

    static void addFrendNum_POST(const QVariant& count);

private:
    static void add(const QString& name, QObject* observer, Callback callback);
    static void remove(const QString& name, QObject* observer);
};

// Texts of group notices.
class NotifMessageFormat {
public:
    static QString groupNameModified(const QString& name);
    // Members are read by their "nickname".
    static QString removeMemberNotifMsg(const QStringList& nicknames);
    static QString addMemberNotifMsg(const QStringList& nicknames);
    static QString transferMsg(const QString& name);

private:
    static QString membersPart(const QStringList& nicknames);
};
