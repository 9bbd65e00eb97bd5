#pragma once
// Application notifications the transport posts (on the main thread).

#include <QObject>
#include <QString>
#include <QVariant>

class IMNotifications : public QObject {
    Q_OBJECT
public:
    // Posted, without object, each time the IM sign-in succeeds after a (re)connection.
    static inline const QString CONNECT_IM_SUCCEED = QStringLiteral("CONNECT_IM_SUCCEED");
    // Posted with the server's text when the session was taken over by another sign-in.
    static inline const QString OTHERDEVICELOGINOUT = QStringLiteral("OTHERDEVICELOGINOUT");

    static IMNotifications& instance();
    void post(const QString& name, const QVariant& object = QVariant()) { emit posted(name, object); }

signals:
    void posted(const QString& name, const QVariant& object);
};
