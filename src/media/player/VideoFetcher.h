#pragma once
// Fetches a remote video for saving: a plain GET into a new file of a generated name in a
// temporary folder of its own, never into the documents folder. Only "http://" and "https://"
// addresses are fetched.

#include <QString>
#include <functional>
#include <memory>

class VideoFetcher {
public:
    // The fetched file's path, or empty on failure; runs on the main thread. The file is the
    // caller's to remove (with its folder: removeFetched).
    using Done = std::function<void(const QString& path)>;
    virtual ~VideoFetcher() = default;
    virtual void fetch(const QString& url, Done done) = 0;

    static void removeFetched(const QString& path);
    static std::shared_ptr<VideoFetcher> createDefault();
};
