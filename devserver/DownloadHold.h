#pragma once
// For tests (--test-endpoints): a download of a stored file can be held after a given byte of
// the file until a test releases it, so that a client's progress, pause, resume and a second
// download can be driven while one is running.
//
//   GET /dev/holdDownload?md5=<md5>&after=<n>   answers of that file that run past byte n stop
//                                               after it (their head and first bytes are sent)
//   GET /dev/releaseDownload?md5=<md5>          sends the rest of every held answer and ends
//                                               the hold; {"released": k}
//   GET /dev/heldDownloads?md5=<md5>            {"held": k}: answers now waiting
//
// An answer that starts at or after byte n, or ends before it, is not held.

#include <QString>

class QHttpServerResponse;
class QHttpServerResponder;

namespace devserver {

class RestServer;

namespace DownloadHold {
// Writes the answer itself and keeps its rest when a hold of the file covers it; false otherwise
// (the caller writes the answer as usual).
bool tryHold(const QString& md5, const QHttpServerResponse& response, QHttpServerResponder& responder);
}  // namespace DownloadHold

void registerDownloadHoldEndpoints(RestServer& server);

}  // namespace devserver
