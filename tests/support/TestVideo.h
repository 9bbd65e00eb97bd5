#pragma once
// A small video written with FFmpeg for the tests that read videos back.

#include "devserver/SolidVideo.h"

namespace testsupport {

using devserver::kBlue;
using devserver::kRed;
using devserver::Yuv;

// Writes a tiny MPEG-4 video of one solid colour (YUV, BT.601), shown turned by `rotation` degrees;
// false (with the reason) when this FFmpeg cannot write one.
inline bool writeTestVideo(const QString& path, int w, int h, int frames, int rotation, QString& why,
                           Yuv colour = kRed) {
    return devserver::writeSolidVideo(path, w, h, frames, rotation, why, colour);
}

}  // namespace testsupport
