/*
 * Swaps process-wide state for an object's life: the data folder, with user defaults reloaded
 * after each switch, and the log sink. Neither destructor restores an earlier value, so objects of
 * one kind must not overlap. Apart from these, helpers run a child program and reopen the
 * settings.
 */
#include "support/TestSupport.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"

#include <QFile>
#include <QProcess>

namespace testsupport {

ScopedDataDir::ScopedDataDir() {
    AppPaths::setDataDir(dir_.path());
    UserDefaults::reload();
}

ScopedDataDir::~ScopedDataDir() {
    AppPaths::setDataDir(QString());
    UserDefaults::reload();
}

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
    // The sink shares ownership of the state instead of holding `this`, so a late entry still
    // finds a live mutex and list.
    auto state = state_;
    Log::setSink([state](const QString& entry) {
        std::lock_guard<std::mutex> l(state->mutex);
        state->entries << entry;
    });
}

LogCapture::~LogCapture() { Log::setSink(nullptr); }

QStringList LogCapture::entries() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->entries;
}

QByteArray runProgram(const QString& program, const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) return {};
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) {
        p.kill();
        return {};
    }
    return p.readAllStandardOutput();
}

void rereadUserDefaultsFromDisk() {
    QFile file(AppPaths::userDefaultsFile());
    if (file.open(QIODevice::Append)) file.write("\n");
    file.close();
    UserDefaults::reload();
}

}  // namespace testsupport
