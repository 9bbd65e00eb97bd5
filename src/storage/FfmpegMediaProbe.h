#pragma once
// Media files read with FFmpeg (libavformat, libavcodec, libswscale): the duration of a video or
// voice file and the first picture of a video. Safe to use from any thread; each call opens the
// file on its own. The libraries are loaded on the first call (nothing is found when they
// cannot be).

#include "storage/MediaProbe.h"
#include "storage/VideoFrameReader.h"

class FfmpegMediaProbe final : public MediaProbe, public VideoFrameReader {
public:
    std::optional<MediaTime> duration(const QString& path) override;
    QImage firstFrame(const QString& path) override;
};
