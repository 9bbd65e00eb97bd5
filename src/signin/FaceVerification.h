#pragma once
// The face-verification kit as the real-name gate uses it: the device's meta information, a
// verification run for a certify id from the server, and its result code (1000 passed, 1001
// system error, 1003 interrupted, 2002 network error, 2003 device time wrong, 2006 failed).
// There is no such kit on this platform: the stand-in answers every run with one chosen code. A
// service of the stack (signin::install() provides the stand-in); the gate is given it.

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class FaceVerificationService {
public:
    struct Response {
        int code = 0;
        int retCode = 0;
    };
    using Completion = std::function<void(const Response&)>;

    virtual ~FaceVerificationService() = default;
    virtual QVariantMap getMetaInfo() = 0;
    // The completion may run on any thread.
    virtual void verifyWith(const QString& certifyId, const QVariantMap& extParams, Completion onCompletion) = 0;
};

// Answers each run at once with the chosen code and remembers what it was asked.
class ChosenCodeFaceVerification : public FaceVerificationService {
public:
    explicit ChosenCodeFaceVerification(int code = 1001, int retCode = 0) : response_{code, retCode} {}
    void setResponse(int code, int retCode = 0) { response_ = {code, retCode}; }

    QVariantMap getMetaInfo() override;
    void verifyWith(const QString& certifyId, const QVariantMap& extParams, Completion onCompletion) override;

    QStringList certifyIds;  // every certify id it was run with

private:
    Response response_;
};
