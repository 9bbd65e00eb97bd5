#pragma once
// A bare IM peer for integration tests: a WebSocket to devserver that signs in, sends packets as
// given, receipts what it receives, and drives the server's test switches (route "99").

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QUrl>
#include <QWebSocket>
#include <memory>

class RawImClient {
public:
    // Runs the event loop until the condition holds; false when the time-out passes first.
    static bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        }
        return true;
    }

    explicit RawImClient(bool receiptIncoming = true) : receipt_(receiptIncoming) {
        QObject::connect(&socket_, &QWebSocket::binaryMessageReceived, [this](const QByteArray& bytes) {
            const QJsonObject p = QJsonDocument::fromJson(bytes).object();
            received.append(p);
            const qint64 type = p.value("msgType").toInteger();
            if (receipt_ && type != 0 && type != 3 && type != 4 && type != 1000 && p.contains("fp"))
                send({{"route", "4"}, {"tid", p.value("tid")}, {"ack", p.value("fp")}, {"type", p.value("type")}});
        });
    }

    bool open(const QString& address) {
        socket_.open(QUrl(address));
        return spinUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState; });
    }
    bool isOpen() const { return socket_.state() == QAbstractSocket::ConnectedState; }

    void send(const QJsonObject& packet) { socket_.sendBinaryMessage(QJsonDocument(packet).toJson()); }

    // The first received packet matching, waiting for it.
    std::optional<QJsonObject> waitFor(const std::function<bool(const QJsonObject&)>& match, int timeoutMs = 5000) {
        std::optional<QJsonObject> found;
        spinUntil(
            [&] {
                for (const auto& p : received)
                    if (match(p)) {
                        found = p;
                        return true;
                    }
                return false;
            },
            timeoutMs);
        return found;
    }

    // Signs in; the reply's code (0 on time-out).
    int signIn(const QString& uid, const QString& token) {
        const qsizetype before = received.size();
        send({{"route", "0"}, {"fid", uid}, {"tid", "0"}, {"token", token}, {"device", "iOS"}, {"lang", "en-US"}});
        const auto reply = waitFor([before, this](const QJsonObject& p) {
            return p.value("msgType").toInteger() == 0 && received.indexOf(p) >= before;
        });
        return reply ? int(reply->value("signIn").toInteger()) : 0;
    }

    // A test-switch packet; waits for its answer.
    QJsonObject control(QJsonObject packet) {
        const QString fp = QStringLiteral("ctl-%1").arg(++controlCounter_);
        packet.insert("route", "99");
        packet.insert("fp", fp);
        send(packet);
        return waitFor([&fp](const QJsonObject& p) { return p.value("ack").toString() == fp; }).value_or(QJsonObject());
    }

    int countFp(const QString& fp) const {
        int n = 0;
        for (const auto& p : received)
            if (p.value("fp").toString() == fp) ++n;
        return n;
    }

    QList<QJsonObject> received;

private:
    QWebSocket socket_;
    bool receipt_;
    int controlCounter_ = 0;
};
