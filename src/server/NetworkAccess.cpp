#include "server/NetworkAccess.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

#include <memory>

namespace NetworkAccess {

QNetworkAccessManager& shared() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        // A manager works on the thread that made it: a worker thread gets its own, ended with it.
        thread_local std::unique_ptr<QNetworkAccessManager> perThread;
        if (!perThread) perThread = std::make_unique<QNetworkAccessManager>();
        return *perThread;
    }
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(app);
        // The manager ends first thing as the application ends, while its event dispatcher is still
        // there: ended later with the application's other children, a reply still in flight leaves
        // what Qt's network thread holds for it (connection, socket, proxy settings) undeleted.
        qAddPostRoutine([] { delete manager.data(); });
    }
    return *manager;
}

}  // namespace NetworkAccess
