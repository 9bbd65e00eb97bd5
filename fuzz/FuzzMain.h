#pragma once
// The libFuzzer side of a fuzz program: one Qt application, a private data folder (the app
// config reader writes user defaults), no log output, the fixed client configuration.

#include "FuzzEntries.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#define IMCLIENT_FUZZ_TARGET(entry)                                                               \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {                                \
        static QCoreApplication app(*argc, *argv);                                                 \
        static QTemporaryDir data(QDir(QFileInfo::exists(QStringLiteral("/dev/shm"))               \
                                           ? QStringLiteral("/dev/shm") : QDir::tempPath())       \
                                      .filePath(QStringLiteral("imclient-fuzz-XXXXXX")));          \
        AppPaths::setDataDir(data.path());                                                         \
        Log::setEnabled(false);                                                                    \
        fuzzentry::installFixedClientConfig();                                                     \
        return 0;                                                                                  \
    }                                                                                              \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {                     \
        fuzzentry::entry(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes),              \
                                                 static_cast<qsizetype>(size)));                   \
        return 0;                                                                                  \
    }
