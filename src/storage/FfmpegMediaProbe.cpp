#include "storage/FfmpegMediaProbe.h"

#include "foundation/Log.h"

#include <QFile>
#include <QTransform>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;

FormatPtr openInput(const QString& path) {
    if (path.isEmpty() || !QFile::exists(path)) return nullptr;
    AVFormatContext* raw = nullptr;
    // Local files only: a playlist inside a media file must not make FFmpeg open other addresses.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return nullptr;
    FormatPtr ctx(raw);
    if (avformat_find_stream_info(ctx.get(), nullptr) < 0) return nullptr;
    return ctx;
}

// Rotation in degrees (clockwise) that the video asks for on display.
double displayRotation(const AVStream* stream) {
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix) return 0;
    const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    return std::isnan(angle) ? 0 : -angle;
}

}  // namespace

std::optional<MediaTime> FfmpegMediaProbe::duration(const QString& path) {
    const FormatPtr ctx = openInput(path);
    if (!ctx) return std::nullopt;
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration >= 0) return MediaTime{ctx->duration, AV_TIME_BASE};
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* s = ctx->streams[i];
        if (s->duration != AV_NOPTS_VALUE && s->duration >= 0 && s->time_base.num > 0 && s->time_base.den > 0) {
            // value * num / den seconds: keep it exact when num is 1, else scale to microseconds.
            if (s->time_base.num == 1) return MediaTime{s->duration, s->time_base.den};
            return MediaTime{av_rescale_q(s->duration, s->time_base, AVRational{1, AV_TIME_BASE}), AV_TIME_BASE};
        }
    }
    return std::nullopt;
}

QImage FfmpegMediaProbe::firstFrame(const QString& path) {
    const FormatPtr ctx = openInput(path);
    if (!ctx) return QImage();
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return QImage();
    AVStream* stream = ctx->streams[index];

    std::unique_ptr<AVCodecContext, CodecFreer> dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), stream->codecpar) < 0 || avcodec_open2(dec.get(), codec, nullptr) < 0)
        return QImage();

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame) return QImage();

    bool got = false;
    bool flushing = false;
    while (!got) {
        if (!flushing) {
            const int r = av_read_frame(ctx.get(), packet.get());
            if (r < 0) {
                flushing = true;
                avcodec_send_packet(dec.get(), nullptr);
            } else {
                const bool ours = packet->stream_index == index;
                const int sent = ours ? avcodec_send_packet(dec.get(), packet.get()) : 0;
                av_packet_unref(packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN)) return QImage();
                if (!ours) continue;
            }
        }
        const int r = avcodec_receive_frame(dec.get(), frame.get());
        if (r == 0) got = true;
        else if (r == AVERROR(EAGAIN) && !flushing) continue;
        else return QImage();
    }
    if (frame->width <= 0 || frame->height <= 0) return QImage();

    QImage image(frame->width, frame->height, QImage::Format_RGB888);
    std::unique_ptr<SwsContext, SwsFreer> sws(sws_getContext(frame->width, frame->height,
                                                             static_cast<AVPixelFormat>(frame->format), frame->width,
                                                             frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr,
                                                             nullptr, nullptr));
    if (!sws || image.isNull()) return QImage();
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0) return QImage();

    const double rotation = displayRotation(stream);
    if (std::fmod(std::fabs(rotation), 360.0) > 0.5) {
        IMLOG(QStringLiteral("[视频首帧] 视频显示方向旋转 %1 度").arg(rotation));
        image = image.transformed(QTransform().rotate(rotation));
    }
    return image;
}
