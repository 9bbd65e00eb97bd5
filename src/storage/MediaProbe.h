#pragma once
// Reads the duration of a media file (video or voice). The storage layer only defines the
// interface; a back end that opens media files is installed by the application.

#include <QString>
#include <optional>

struct MediaTime {
    qint64 value = 0;      // duration in units of 1/timescale seconds
    qint32 timescale = 1;  // units per second, greater than 0
};

class MediaProbe {
public:
    virtual ~MediaProbe() = default;
    // The file's duration; nullopt when the file cannot be opened as media.
    virtual std::optional<MediaTime> duration(const QString& path) = 0;
};
