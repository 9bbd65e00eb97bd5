#pragma once
// With --seed-demo: demo2 has sent demo1 one message of each kind the client forwards (a text, a
// picture, a voice, a video and a file) and a red packet of 1.00, their media kept in the file
// store. They wait as demo1's offline messages and arrive at its first sign-in. The media
// addresses carry the server's address, so the history is written once the server listens, and
// a later start on other ports rewrites them.

#include "devserver/Store.h"

#include <QString>
#include <functional>

namespace devserver {

class RestServer;

// The fingerprints of the seeded messages start with this.
inline constexpr char kDemoHistoryFp[] = "demo-history-";

// Seeds the history once (rewriting the addresses of an earlier seed); false on a storage failure.
// `nextSeq` numbers a conversation's next message (ImServer::nextSeq).
bool seedDemoChatHistory(Store& store, const QString& dataDir, const QString& httpBase,
                         const std::function<qint64(const QString& conversation)>& nextSeq);

// "api/dev/uploads" (test endpoints): how many chat files the signed-in user has uploaded.
void registerUploadCountEndpoint(RestServer& server);

}  // namespace devserver
