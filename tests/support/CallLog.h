#pragma once
// The calls a recording fake saw, each {"op": name, argument name: value, ...}, oldest first.
// Fakes of several areas may share one log, which then keeps their calls in order:
//
//     auto log = std::make_shared<testsupport::CallLog>();
//     conversations->log = log;
//     groups->log = log;
//     ...
//     EXPECT_EQ(log->ops(), (QStringList{"submitMuteInfo", "updateGroupUnnotify", "loadUnReadCount"}));

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace testsupport {

struct CallLog {
    QList<QVariantMap> calls;

    void record(const QString& op, QVariantMap args = {}) {
        args.insert(QStringLiteral("op"), op);
        calls << args;
    }
    QStringList ops() const {
        QStringList out;
        for (const QVariantMap& c : calls) out << c.value(QStringLiteral("op")).toString();
        return out;
    }
    QList<QVariantMap> callsOf(const QString& op) const {
        QList<QVariantMap> out;
        for (const QVariantMap& c : calls)
            if (c.value(QStringLiteral("op")) == op) out << c;
        return out;
    }
    bool isEmpty() const { return calls.isEmpty(); }
    void clear() { calls.clear(); }
};

}  // namespace testsupport
