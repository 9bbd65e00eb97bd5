#pragma once
// The SMS and image codes the server issues. With a fixed code (--sms-code) every code is that
// one; otherwise codes are six random digits, printed on standard output so that a person trying
// the client can read them.

#include <QHash>
#include <QString>

namespace devserver {

class CodeIssuer {
public:
    explicit CodeIssuer(QString fixedCode = QString()) : fixed_(std::move(fixedCode)) {}

    // Issues a code for the purpose ("sms:13800000001", "image:<uuid>", ...) and remembers it.
    QString issue(const QString& purpose);
    // True when the code is the one last issued for the purpose; a code is used once.
    bool consume(const QString& purpose, const QString& code);

private:
    QString fixed_;
    QHash<QString, QString> issued_;
};

}  // namespace devserver
