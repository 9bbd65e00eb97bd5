/*
 * Makes a new HttpService for each call, so the handle is asked for the user, and the time and
 * signature are taken, at the moment of that request. The manager itself stores only the handle,
 * and a user change therefore takes effect with the next call.
 */
#include "server/HttpServiceManager.h"

HttpServiceManager::HttpServiceManager(HttpService::UserHandle handle) : handle_(std::move(handle)) {}

std::shared_ptr<HttpService> HttpServiceManager::requestWithUrl(const QString& url, int method,
                                                                const QVariantMap& params,
                                                                const HttpService::ProgressBlock& progress,
                                                                const HttpService::SuccessBlock& success,
                                                                const HttpService::FailureBlock& failure) const {
    // The handle runs here, on the caller's thread, inside the constructor. An empty handle gives
    // a request without a user.
    auto service = std::make_shared<HttpService>(url, handle_);
    service->requestWithMethod(method, params, progress, success, failure);
    // The caller need not keep the result: the queued request holds its own copies. It shows the
    // user and headers the request was built with.
    return service;
}

void HttpServiceManager::sendObjToServer(const QString& url, int processorId, int dispatchId, int actionId,
                                         const QVariant& newData, const HttpService::LegacyComplete& complete,
                                         ToastWindow* hudParentView) const {
    // The service is a temporary that ends with this statement, so work that outlives the call
    // cannot refer to it.
    HttpService(url, handle_).sendObjToServer(processorId, dispatchId, actionId, newData, complete, hudParentView);
}

void HttpServiceManager::sendObjToServer(const QString& url, int processorId, int dispatchId, int actionId,
                                         const QVariant& newData, const HttpService::ProgressBlock& progress,
                                         const HttpService::LegacyComplete& complete,
                                         ToastWindow* hudParentView) const {
    HttpService(url, handle_).sendObjToServer(processorId, dispatchId, actionId, newData, progress, complete,
                                              hudParentView);
}

void HttpServiceManager::sendObjToServer(const QString& url, int processorId, int dispatchId, int actionId,
                                         const QVariant& newData, const QVariant& oldData,
                                         const HttpService::ProgressBlock& progress,
                                         const HttpService::LegacyComplete& complete, ToastWindow* hudParentView,
                                         bool showLocalErrorAlert) const {
    // Only this form passes old data and the alert choice; the shorter forms leave both to the
    // matching HttpService overloads.
    HttpService(url, handle_).sendObjToServer(processorId, dispatchId, actionId, newData, oldData, progress, complete,
                                              hudParentView, showLocalErrorAlert);
}
