/*
 * Runs the server executable as a child process and learns its addresses from the line it prints
 * when ready. Standard output gathers in one buffer, which both the start-up wait and later waits
 * for a text search. Stopping kills the process and then hands its database file to the recorder
 * of sent texts. The suite-wide server wraps one such object in a test environment that ends it
 * after the tests, and the upload helper posts a file using the keys and token from the client
 * configuration the server wrote.
 */
#include "support/DevServer.h"

#include "support/SentTexts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QDir>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QRegularExpression>

namespace testsupport {

DevServer::DevServer() : DevServer(Options{}) {}

DevServer::DevServer(Options options) : options_(std::move(options)) {}

DevServer::~DevServer() { stop(); }

// Without the build-time definition the path is empty, and start() fails with an error text.
QString DevServer::executablePath() {
#ifdef DEVSERVER_PATH
    return QStringLiteral(DEVSERVER_PATH);
#else
    return QString();
#endif
}

QString DevServer::clientDir() const { return QDir(clientDir_.path()).filePath(QStringLiteral("client")); }

QString DevServer::clientConfigPath() const {
    return options_.writeClientConfig ? QDir(clientDir()).filePath(QStringLiteral("imclient.conf")) : QString();
}

// Can be called again on the same object: a running process is stopped first, and the data folder,
// being a member, keeps its content for the next one.
bool DevServer::start() {
    stop();
    error_.clear();
    output_.clear();
    if (!dataDir_.isValid() || !clientDir_.isValid()) {
        error_ = QStringLiteral("cannot create temporary folders");
        return false;
    }
    // Port 0 lets the system choose free ports, so servers can run side by side; the real ones are
    // read from the ready line.
    QStringList args{QStringLiteral("--data"), dataDir_.path(), QStringLiteral("--http-port"), QStringLiteral("0"),
                     QStringLiteral("--im-port"), QStringLiteral("0")};
    if (options_.seedDemo) args << QStringLiteral("--seed-demo");
    if (options_.seedDemo && !options_.demoHistory) args << QStringLiteral("--no-demo-history");
    if (!options_.smsCode.isEmpty()) args << QStringLiteral("--sms-code") << options_.smsCode;
    if (options_.writeClientConfig) args << QStringLiteral("--write-client-config") << clientConfigPath();
    if (options_.testEndpoints) args << QStringLiteral("--test-endpoints");
    args << options_.extraArgs;

    process_ = std::make_unique<QProcess>();
    // Keeps error output out of the text that is searched for the ready line.
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->start(executablePath(), args);
    if (!process_->waitForStarted(options_.readyTimeoutMs)) {
        error_ = QStringLiteral("devserver did not start (%1): %2").arg(executablePath(), process_->errorString());
        process_.reset();
        return false;
    }
    static const QRegularExpression ready(QStringLiteral("^devserver ready http=(\\S+) im=(\\S+)(?: time=(\\S+))?$"),
                                          QRegularExpression::MultilineOption);
    QDeadlineTimer deadline(options_.readyTimeoutMs);
    while (true) {
        // Read before the state is checked, so that the last output of a process that has just
        // exited still counts.
        readOutput();
        const auto m = ready.match(output_);
        if (m.hasMatch()) {
            httpBase_ = m.captured(1);
            imAddress_ = m.captured(2);
            timeAddress_ = m.captured(3);
            return true;
        }
        if (process_->state() == QProcess::NotRunning || deadline.hasExpired()) break;
        // The deadline may pass after the check above; the lower bound keeps the wait at 1 ms or
        // more.
        process_->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
    // Built before stop(), which discards the process and its unread error output.
    error_ = QStringLiteral("devserver not ready: %1 %2")
                 .arg(output_, QString::fromUtf8(process_->readAllStandardError()));
    stop();
    return false;
}

void DevServer::readOutput() {
    if (process_) output_ += QString::fromUtf8(process_->readAllStandardOutput());
}

// Searches everything printed since start(), so a text that came before the call succeeds at once.
// It also gives up early when the process has ended.
bool DevServer::waitForOutput(const QString& text, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        readOutput();
        if (output_.contains(text)) return true;
        if (!process_ || process_->state() == QProcess::NotRunning || deadline.hasExpired()) return false;
        process_->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
}

// Does nothing without a process, so the destructor does not record the texts a second time after
// an explicit stop().
void DevServer::stop() {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
    process_.reset();
    // Comes after the process has been killed and waited for, so that the server is no longer
    // writing to the database.
    recordSentTexts(QDir(dataDir_.path()).filePath(QStringLiteral("devserver.db")));
}

bool DevServer::isRunning() const { return process_ && process_->state() == QProcess::Running; }

qint64 DevServer::processId() const { return isRunning() ? process_->processId() : 0; }

namespace {

// Ends the server in TearDown, which GoogleTest runs after the last test, rather than leaving it
// to static destruction.
class SuiteServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { server.reset(); }
    std::unique_ptr<DevServer> server;
    DevServer::Options options;
    bool started = false;
};

SuiteServerEnvironment* suiteEnvironment() {
    // GoogleTest takes ownership of the environment, so it is not deleted here. The static
    // registers it once, on first use.
    static auto* env = static_cast<SuiteServerEnvironment*>(
        ::testing::AddGlobalTestEnvironment(new SuiteServerEnvironment));
    return env;
}

}  // namespace

DevServer& suiteDevServer(const DevServer::Options& options) {
    SuiteServerEnvironment* env = suiteEnvironment();
    if (!env->server) {
        env->server = std::make_unique<DevServer>(options);
        env->options = options;
        env->started = env->server->start();
    }
    // The first use decides the server: a later use that needs another one would pass or fail
    // with the order the tests run in.
    EXPECT_TRUE(env->options.seedDemo == options.seedDemo && env->options.smsCode == options.smsCode &&
                env->options.testEndpoints == options.testEndpoints && env->options.extraArgs == options.extraArgs &&
                env->options.demoHistory == options.demoHistory)
        << "the suite's shared server was started with other options";
    // Not fatal: the caller still gets the object when the start failed, and the failure is
    // reported again at each use.
    EXPECT_TRUE(env->started) << env->server->errorText().toStdString();
    return *env->server;
}

QJsonObject uploadChatFile(DevServer& server, const QString& uid, const QByteArray& content, const QString& name) {
    // The path is empty without a written client configuration, and the keys and token would then
    // be missing.
    QSettings conf(server.clientConfigPath(), QSettings::IniFormat);
    conf.beginGroup(QStringLiteral("estate"));
    const QString url = QStringLiteral("%1/api/files/fileUpload/%2/%3")
                            .arg(server.httpBase(), conf.value("uploadPathKey1").toString(),
                                 conf.value("uploadPathKey2").toString());
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto field = [form](const char* key, const QString& value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(key)));
        part.setBody(value.toUtf8());
        form->append(part);
    };
    field("user_uid", uid);
    field("file_name", name);
    field("token", conf.value("uploadToken").toString() + QStringLiteral("_token"));
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(name));
    file.setBody(content);
    form->append(file);
    QNetworkAccessManager network;
    QNetworkReply* reply = network.post(QNetworkRequest(QUrl(url)), form);
    // The form must live as long as the request that reads from it; as the reply's child it is
    // deleted with it.
    form->setParent(reply);
    if (!waitUntil([reply] { return reply->isFinished(); }, 20000)) return {};
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    // The status is a field of the JSON body, not the HTTP code. An answer that is not JSON gives
    // 0 here and so an empty result.
    return answer.value(QStringLiteral("status")).toInt() == 200 ? answer.value(QStringLiteral("data")).toObject()
                                                                  : QJsonObject();
}

}  // namespace testsupport
