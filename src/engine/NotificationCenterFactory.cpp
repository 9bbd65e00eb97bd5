/*
 * Delivers named notifications through one Qt signal and leaves the choice by name to each
 * observer's slot. post() emits in the caller's thread; the lambda connected by addObserver()
 * compares the name and then calls the callback at once or queues it to the main thread. The
 * constructor feeds the transport's notifications into the same signal. The factory functions keep
 * their connections in a registry under name and observer, so that an observer can be removed
 * without holding a connection. The notice texts at the end are independent of this and are put
 * together from translated fragments.
 */
#include "engine/NotificationCenterFactory.h"

#include "foundation/MLXLanguageManager.h"
#include "transport/IMNotifications.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QThread>

NotificationCenter::NotificationCenter() {
    // The direct connection emits again in the thread that posted, and the change to the main
    // thread is left to the lambda in addObserver(). These notifications carry no user
    // information, so observers get an empty map.
    connect(&IMNotifications::instance(), &IMNotifications::posted, this,
            [this](const QString& name, const QVariant& object) { emit posted(name, object, QVariantMap()); },
            Qt::DirectConnection);
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = [] {
        // The first call may come from any thread, and a new object belongs to the thread that
        // made it. moveToThread() must be called from that thread, which holds here because the
        // object was created just above. Without an application object the center stays where it
        // was made.
        auto* c = new NotificationCenter();  // lives for the process
        // Observers without a context of their own run on the main thread too.
        if (auto* app = QCoreApplication::instance()) c->moveToThread(app->thread());
        return c;
    }();
    return *center;
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
    emit posted(name, object, userInfo);
}

QMetaObject::Connection NotificationCenter::addObserver(
    const QString& name, QObject* context,
    std::function<void(const QVariant& object, const QVariantMap& userInfo)> callback) {
    // The receiver bounds the connection's life: Qt drops the connection when the receiver is
    // destroyed.
    QObject* receiver = context ? context : this;
    // Every post reaches the main thread: directly from there, queued from any other thread (and
    // then dropped if the receiver is gone by then).
    return connect(
        this, &NotificationCenter::posted, receiver,
        [name, receiver, callback = std::move(callback)](const QString& n, const QVariant& object,
                                                         const QVariantMap& info) {
            // Each observer is run for each post, whatever its name, so a mismatch has to leave
            // here before any other work.
            if (n != name || !callback) return;
            QThread* main = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
            // With no application object there is no event loop to queue to, so the callback runs
            // in the posting thread.
            if (!main || QThread::currentThread() == main) {
                callback(object, info);
                return;
            }
            // The application object lives on the main thread, so the queued call runs in that
            // thread's event loop. The values are captured by copy because the signal's references
            // end with the emission.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard = QPointer<QObject>(receiver), callback, object, info] {
                    // Only the receiver's life is checked at this point: disconnecting does not
                    // recall a call that is already queued.
                    if (guard) callback(object, info);
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

namespace {
// The value is a list because an observer may register several times for one name. Registrations
// with a null observer share one key per name and are removed together.
struct Registry {
    QMutex mutex;
    QHash<QPair<QString, QObject*>, QList<QMetaObject::Connection>> connections;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

void NotificationCenterFactory::add(const QString& name, QObject* observer, Callback callback) {
    const auto c = NotificationCenter::defaultCenter().addObserver(name, observer, std::move(callback));
    QMutexLocker lock(&registry().mutex);
    registry().connections[{name, observer}].append(c);
}

void NotificationCenterFactory::remove(const QString& name, QObject* observer) {
    QList<QMetaObject::Connection> taken;
    {
        QMutexLocker lock(&registry().mutex);
        // The entries are taken out under the lock and disconnected after it is released, so the
        // registry's mutex is not held while Qt does its own locking.
        taken = registry().connections.take({name, observer});
    }
    for (const auto& c : taken) QObject::disconnect(c);
}

void NotificationCenterFactory::registerSucessBack_ADD(QObject* o, Callback cb) { add(RegisterSucessBack, o, std::move(cb)); }
void NotificationCenterFactory::registerSucessBack_REMOVE(QObject* o) { remove(RegisterSucessBack, o); }
void NotificationCenterFactory::registerSucessBack_POST(const QVariant& value) {
    NotificationCenter::defaultCenter().post(RegisterSucessBack, value);
}

void NotificationCenterFactory::processCompleteFriendReq_ADD(QObject* o, Callback cb) {
    add(ProcessCompleteFriendReq, o, std::move(cb));
}
void NotificationCenterFactory::processCompleteFriendReq_REMOVE(QObject* o) { remove(ProcessCompleteFriendReq, o); }
void NotificationCenterFactory::processCompleteFriendReq_POST(const QVariant& uid) {
    NotificationCenter::defaultCenter().post(ProcessCompleteFriendReq,
                                             QVariantMap{{QStringLiteral("uid"), uid}, {QStringLiteral("msgType"), 3}});
}

void NotificationCenterFactory::resetGroupAvatarCache_ADD(QObject* o, Callback cb) {
    add(ResetGroupAvatarCache, o, std::move(cb));
}
void NotificationCenterFactory::resetGroupAvatarCache_REMOVE(QObject* o) { remove(ResetGroupAvatarCache, o); }
void NotificationCenterFactory::resetGroupAvatarCache_POST(const QVariant& gid) {
    NotificationCenter::defaultCenter().post(ResetGroupAvatarCache, gid);
}

void NotificationCenterFactory::addFrendNum_POST(const QVariant& count) {
    NotificationCenter::defaultCenter().post(AddFrendNum, count);
}

static QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// One nickname gives "Ann" in quotes; Ann, Bob and Cy give "Ann 等" 3人, that is the first name in
// quotes and then the count of all members, the first included. An empty list gives an empty text,
// and the notices then join their fragments with nothing between.
QString NotifMessageFormat::membersPart(const QStringList& nicknames) {
    if (nicknames.isEmpty()) return QString();
    if (nicknames.size() == 1) return quoted(nicknames.first());
    return quoted(nicknames.first() + QLatin1Char(' ') + mlxTr(QStringLiteral("等"))) + QLatin1Char(' ') +
           QString::number(nicknames.size()) + mlxTr(QStringLiteral("人"));
}

QString NotifMessageFormat::groupNameModified(const QString& name) {
    return mlxTr(QStringLiteral("你已将群名修改为")) + quoted(name);
}
// The fragments are translated separately and joined in a fixed order, so a translation can change
// the words but not where the names stand.
QString NotifMessageFormat::removeMemberNotifMsg(const QStringList& nicknames) {
    return mlxTr(QStringLiteral("你将")) + membersPart(nicknames) + mlxTr(QStringLiteral("移出本群"));
}
QString NotifMessageFormat::addMemberNotifMsg(const QStringList& nicknames) {
    return mlxTr(QStringLiteral("你邀请")) + membersPart(nicknames) + mlxTr(QStringLiteral("加入了群聊"));
}
QString NotifMessageFormat::transferMsg(const QString& name) {
    return mlxTr(QStringLiteral("你以将群主权限转让给")) + quoted(name);
}
