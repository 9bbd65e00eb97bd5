#pragma once
// An upload host that counts the uploads reaching the network, keeps the last one's form fields
// and file name, and passes everything on to the host it wraps.

#include "storage/FileManager.h"

#include <memory>

namespace testsupport {

class CountingUploadHost final : public MediaUploadHost {
public:
    explicit CountingUploadHost(std::shared_ptr<MediaUploadHost> inner) : inner_(std::move(inner)) {}
    int uploads = 0;
    QVariantMap lastFields;
    QString lastName;
    QString uploadBaseUrl() override { return inner_->uploadBaseUrl(); }
    QString uploadPathKey1() override { return inner_->uploadPathKey1(); }
    QString uploadPathKey2() override { return inner_->uploadPathKey2(); }
    QString uploadToken() override { return inner_->uploadToken(); }
    void showWarningToast(const QString& text) override { inner_->showWarningToast(text); }
    void upload(const QString& localPath, const QString& fileName, const QString& url, const QVariantMap& fields,
                Progress progress, Success success, Failure failure) override {
        ++uploads;
        lastFields = fields;
        lastName = fileName;
        inner_->upload(localPath, fileName, url, fields, std::move(progress), std::move(success), std::move(failure));
    }

private:
    std::shared_ptr<MediaUploadHost> inner_;
};

}  // namespace testsupport
