#pragma once
// Reads the first picture of a video file. The FFmpeg back end (FfmpegMediaProbe) is the one the
// application uses; tests may give their own.

#include <QImage>
#include <QString>

class VideoFrameReader {
public:
    virtual ~VideoFrameReader() = default;
    // The frame at time 0 with the video's display rotation applied; a null image when no frame
    // can be read.
    virtual QImage firstFrame(const QString& path) = 0;
};
