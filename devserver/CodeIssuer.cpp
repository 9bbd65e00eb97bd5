/*
 * Keeps one pending code per purpose in memory: issuing again for a purpose replaces the earlier
 * code, and a successful match removes it.
 */
#include "devserver/CodeIssuer.h"

#include <QRandomGenerator>
#include <cstdio>

namespace devserver {

QString CodeIssuer::issue(const QString& purpose) {
    QString code = fixed_;
    if (code.isEmpty()) {
        code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
        std::printf("devserver code %s %s\n", purpose.toUtf8().constData(), code.toUtf8().constData());
        std::fflush(stdout);
    }
    issued_.insert(purpose, code);
    return code;
}

bool CodeIssuer::consume(const QString& purpose, const QString& code) {
    auto it = issued_.find(purpose);
    // A wrong code leaves the issued one in place, so another attempt can still match.
    if (it == issued_.end() || code.isEmpty() || *it != code) return false;
    issued_.erase(it);
    return true;
}

}  // namespace devserver
