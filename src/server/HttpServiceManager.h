#pragma once
// The process-wide entry to the REST interface: holds the operation that names the signed-in
// user and makes one HttpService per request.

#include "server/HttpService.h"

class HttpServiceManager {
public:
    explicit HttpServiceManager(HttpService::UserHandle handle = HttpService::UserHandle());

    const HttpService::UserHandle& handle() const { return handle_; }
    // The signed-in user now, or none.
    IMLoginUserPtr currentUser() const { return handle_ ? handle_() : nullptr; }

    std::shared_ptr<HttpService> requestWithUrl(const QString& url, int method, const QVariantMap& params,
                                                const HttpService::ProgressBlock& progress,
                                                const HttpService::SuccessBlock& success,
                                                const HttpService::FailureBlock& failure) const;

    // Legacy sends through a new service for the address with this manager's user.
    void sendObjToServer(const QString& url, int processorId, int dispatchId, int actionId, const QVariant& newData,
                         const HttpService::LegacyComplete& complete, ToastWindow* hudParentView) const;
    void sendObjToServer(const QString& url, int processorId, int dispatchId, int actionId, const QVariant& newData,
                         const HttpService::ProgressBlock& progress, const HttpService::LegacyComplete& complete,
                         ToastWindow* hudParentView) const;
    void sendObjToServer(const QString& url, int processorId, int dispatchId, int actionId, const QVariant& newData,
                         const QVariant& oldData, const HttpService::ProgressBlock& progress,
                         const HttpService::LegacyComplete& complete, ToastWindow* hudParentView,
                         bool showLocalErrorAlert) const;

private:
    HttpService::UserHandle handle_;
};
