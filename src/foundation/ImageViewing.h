#pragma once
// The picture-viewing operations every layer may call: one picture by address, by file path or
// in memory, shown full window by the media tools' image browser (which installs itself at
// start). Until it is installed a request is only logged. Main thread only.

#include <QImage>
#include <QString>
#include <functional>

class ImageViewing {
public:
    struct Viewer {
        std::function<void(const QString& url)> showImageWithURL;
        std::function<void(const QString& path)> showImageWithPath;
        std::function<void(const QImage& image)> showImage;
    };
    static void install(Viewer viewer);

    static void showImageWithURL(const QString& url);
    static void showImageWithPath(const QString& path);
    static void showImage(const QImage& image);
};
