#pragma once
// What the plain download routes add to an answer: a video's content type from its name (so
// that a player, or the client's video cache, sees "video/..."; anything else stays
// "application/octet-stream"), and, for tests, the bytes of stored files they served, per file
// (by MD5), and how many answers carried them. With --test-endpoints,
// "GET /dev/servedBytes?md5=<md5>" answers {"bytes": n, "answers": k} (zeros for a file never
// served).

#include <QByteArray>
#include <QString>

namespace devserver {

class RestServer;

// "video/mp4", "video/quicktime", ... for a video's name; "application/octet-stream" otherwise.
QByteArray downloadTypeOf(const QString& name);

namespace ServedBytes {
// Counts one answer of `bytes` bytes of the file.
void add(const QString& md5, qint64 bytes);
}  // namespace ServedBytes

void registerServedBytesEndpoint(RestServer& server);

}  // namespace devserver
