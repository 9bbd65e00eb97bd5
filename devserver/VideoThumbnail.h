#pragma once
// The first frame of an uploaded video, read with FFmpeg the way the client's media probe reads
// it (display rotation applied), for the "thumbnail" of an upload reply.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace devserver {

// Whether an upload of that name is treated as a video (by its extension, any case).
bool looksLikeVideoName(const QString& name);

// The first picture of the video in the data; a null image when it holds no decodable video.
// The data is read from a private temporary file (FFmpeg opens local files only here).
QImage videoFirstFrame(const QByteArray& video);
// The same of a video kept in a file. Frames above 3840 x 2160 pixels give none (a picture
// that large is no thumbnail, and a made-up size must not take the server's memory).
QImage videoFirstFrameOfFile(const QString& path);

// The picture as JPEG; empty for a null picture.
QByteArray jpegOf(const QImage& image);

}  // namespace devserver
