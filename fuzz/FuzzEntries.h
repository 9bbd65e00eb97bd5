#pragma once
// The entry functions of the fuzz targets. Each takes arbitrary bytes and runs them through one
// family of readers of untrusted data. The libFuzzer programs (fuzz_<target>) call them, and so
// does the replay test of the inputs kept in tests/fuzz-regressions/<target>/, which CI runs
// without clang.

#include <QByteArray>

namespace fuzzentry {

// The IM packet parser: MessageFactory::initWithReceiveData, then the packet written again in
// every wire form and cloned; the frame as the sender logs it.
void imPacket(const QByteArray& data);

// The JSON field codecs: the bytes as JSON, read into every record of the client (the signed-in
// user, roster and group entries, members, chat messages, server lines, ...) and written back.
void records(const QByteArray& data);

// The REST reply reader: the envelope and the deciphering of its "data". The first byte picks
// how the rest is used: as the reply itself, as a payload enciphered into a success envelope,
// or as the cipher text of a success envelope.
void restReply(const QByteArray& data);

// The server-line list (route file, archive, default list), the app config (keep-alive, flags,
// addresses), the update notice and the client's configuration file.
void serverConfig(const QByteArray& data);

// The log masker and the excerpts of long texts.
void logMask(const QByteArray& data);

// The targets by name, as used for the fuzz programs and the regression folders.
struct Target {
    const char* name;
    void (*run)(const QByteArray&);
};
const Target* targets();  // ends with {nullptr, nullptr}

// The fixed client configuration (cipher key and IV) the REST reply target deciphers with.
void installFixedClientConfig();

}  // namespace fuzzentry
