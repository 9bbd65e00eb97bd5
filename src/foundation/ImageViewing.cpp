/*
 * Passes each picture request to the matching function of one process-wide Viewer. Each operation
 * is tested separately, so one left empty only logs.
 */
#include "foundation/ImageViewing.h"

#include "foundation/Log.h"

namespace {
// Created on first use, so install() works whatever the order of static initialisation.
ImageViewing::Viewer& viewer() {
    static ImageViewing::Viewer v;
    return v;
}
}  // namespace

// Replaces all three functions together.
void ImageViewing::install(Viewer v) { viewer() = std::move(v); }

void ImageViewing::showImageWithURL(const QString& url) {
    if (viewer().showImageWithURL)
        viewer().showImageWithURL(url);
    else
        IMLOG(QStringLiteral("image browser not available: %1").arg(Log::content(url)));
}

void ImageViewing::showImageWithPath(const QString& path) {
    if (viewer().showImageWithPath)
        viewer().showImageWithPath(path);
    else
        IMLOG(QStringLiteral("image browser not available: %1").arg(Log::content(path)));
}

void ImageViewing::showImage(const QImage& image) {
    if (viewer().showImage)
        viewer().showImage(image);
    else
        IMLOG(QStringLiteral("image browser not available"));
}
