#pragma once
// The libFuzzer side of a fuzz program: one Qt application, a private data folder (the app
// config reader writes user defaults), no log output, the fixed client configuration; after each
// input the events it posted are handled.

#include "FuzzEntries.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace fuzzentry {
// Where the private data folder goes: $IMCLIENT_FUZZ_SCRATCH (scripts/fuzz), else /dev/shm, else
// the temporary folder.
inline QString scratchParent() {
    const QString set = qEnvironmentVariable("IMCLIENT_FUZZ_SCRATCH");
    if (!set.isEmpty()) return set;
    return QFileInfo::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm") : QDir::tempPath();
}
}  // namespace fuzzentry

#define IMCLIENT_FUZZ_TARGET(entry)                                                               \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {                                \
        static QCoreApplication app(*argc, *argv);                                                 \
        static QTemporaryDir data(                                                                 \
            QDir(fuzzentry::scratchParent()).filePath(QStringLiteral("imclient-fuzz-XXXXXX")));     \
        if (!data.isValid()) fuzzentry::checkFailed("no private data folder");                     \
        AppPaths::setDataDir(data.path());                                                         \
        Log::setEnabled(false);                                                                    \
        fuzzentry::installFixedClientConfig();                                                     \
        return 0;                                                                                  \
    }                                                                                              \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {                     \
        fuzzentry::entry(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes),              \
                                                 static_cast<qsizetype>(size)));                   \
        /* No event loop runs: what the input posted (settings updates, deferred deletions) is    \
           handled now, or it piles up from input to input. */                                    \
        QCoreApplication::sendPostedEvents();                                                      \
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);                       \
        return 0;                                                                                  \
    }
