#pragma once
// The older request form: an envelope that addresses a server-side processor by three ids and
// carries its data as JSON text, its reply envelope, and a registry of named services.

#include "foundation/Json.h"
#include "server/HttpService.h"

#include <QHash>
#include <QString>
#include <memory>

struct DataFromClient {
    bool doInput = true;
    qint32 processorId = -9999999;
    qint32 jobDispatchId = -9999999;
    qint32 actionId = -9999999;
    qint32 device = -1;
    QString data;
    QString oldData;
    QString token;

    static const FieldTable<DataFromClient>& fieldTable();
};

struct DataFromServer {
    bool success = true;
    QString returnValue;

    static const FieldTable<DataFromServer>& fieldTable();
};

class HttpServiceFactory {
public:
    static QString defaultServiceName() { return QStringLiteral("default_service"); }

    static void addServices(const QString& url);
    static void addServices(const QString& name, const QString& url);
    static void addServices(const QString& name, const QString& url, bool overWriteIfExists);
    // The registered service, or null (with a warning in the log).
    static std::shared_ptr<HttpService> getService(const QString& name);
    static std::shared_ptr<HttpService> getDefaultService();
    static QHash<QString, std::shared_ptr<HttpService>> getServices();
    // Empties the registry (tests).
    static void reset();
};
