#pragma once
// The entry functions of the fuzz targets. Each takes arbitrary bytes and runs them through one
// family of readers of untrusted data. The libFuzzer programs (fuzz_<target>) call them, and so
// does the replay test of the inputs kept in tests/fuzz-regressions/<target>/, which CI runs
// without clang.

#include "storage/IMLoginUser.h"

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

// The transport's handling of received frames: the bytes, cut at NUL bytes into at most
// kMaxFrames frames, each handed to LocalUDPSocketProvider::handleFrame as a binary frame
// (receipts, duplicate filter, sign-in replies, dispatch), then the daemons' timers that are due
// fired once. A fresh transport on a manual clock for every input; no socket is ever opened.
void imFrame(const QByteArray& data);
inline constexpr int kMaxFrames = 32;

// The signed-in user archive "archive.da" and the secret file. The first byte picks which file
// the rest becomes (the other one is written by the client as it would be); both are read back,
// and the user read is written again and must read back the same. Files go to a folder in the
// data folder.
void userArchive(const QByteArray& data);

// A received packet as the engine files it: the first byte chooses the device's records (which
// users have conversations, which group's members are known, what the server names for a new
// peer), the rest is the packet as it comes off the link. Checks that a packet changes only the
// conversation its sender may write to (its own with the user, or a group it is a member of).
void imFiling(const QByteArray& data);

// A fuzz check that failed: the message on standard error, then abort(), which the fuzzer
// reports as a crash with its reproducer.
[[noreturn]] void checkFailed(const char* what);

// The targets by name, as used for the fuzz programs and the regression folders.
struct Target {
    const char* name;
    void (*run)(const QByteArray&);
};
const Target* targets();  // ends with {nullptr, nullptr}

// A signed-in user whose archive reads back the same (the archive target and its seeds).
IMLoginUser soundUser();

// The fixed client configuration (cipher key and IV) the REST reply target deciphers with.
void installFixedClientConfig();

}  // namespace fuzzentry
