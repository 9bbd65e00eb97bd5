/*
 * Opens a local media file with FFmpeg and reads either its duration or the first decodable
 * picture of its video stream. The library functions are reached through a table of pointers
 * filled once per process, and openInput() tests that table before the other helpers use it. Both
 * public calls start with openInput() and own what they allocate through smart pointers, so an
 * early return releases it. Apart from the table no state is kept between calls.
 */
#include "storage/FfmpegMediaProbe.h"

#include "foundation/Log.h"

#include <QFile>
#include <QTransform>
#include <cmath>
#include <dlfcn.h>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// The FFmpeg libraries are loaded on the first probe, not with the program: most starts never
// look into a video. The headers give the types; the functions come from the libraries of the
// major versions built against.
#define IMCLIENT_FFMPEG_FUNCTIONS(X)                                                                      \
    X(avformat, avformat_open_input) X(avformat, avformat_find_stream_info) X(avformat, avformat_close_input) \
    X(avformat, av_find_best_stream) X(avformat, av_read_frame) X(avformat, av_stream_get_side_data)        \
    X(avcodec, avcodec_alloc_context3) X(avcodec, avcodec_free_context)                                   \
    X(avcodec, avcodec_parameters_to_context) X(avcodec, avcodec_open2) X(avcodec, av_packet_alloc)        \
    X(avcodec, av_packet_free) X(avcodec, av_packet_unref) X(avcodec, avcodec_send_packet)                \
    X(avcodec, avcodec_receive_frame) X(avutil, av_dict_set) X(avutil, av_dict_free)                       \
    X(avutil, av_frame_alloc) X(avutil, av_frame_free) X(avutil, av_rescale_q)                             \
    X(avutil, av_display_rotation_get) X(swscale, sws_getContext) X(swscale, sws_scale)                    \
    X(swscale, sws_freeContext)

// Two steps are needed because # does not expand its argument: the outer macro first turns a
// version macro into its number, and the inner one then makes text of it. With a single step the
// library name would contain the macro's name.
#define IMCLIENT_STR2(x) #x
#define IMCLIENT_STR(x) IMCLIENT_STR2(x)

// One pointer for each listed function, typed from its header declaration. decltype does not
// evaluate its operand, so the program gets the types without being linked to the libraries. The
// pointers may be used only when loaded is true, since a failed load can leave part of them null.
struct Ffmpeg {
#define X(lib, fn) decltype(&::fn) fn = nullptr;
    IMCLIENT_FFMPEG_FUNCTIONS(X)
#undef X
    bool loaded = false;
};

const Ffmpeg& ffmpeg() {
    static Ffmpeg api;
    static std::once_flag once;
    // Threads that arrive during the load wait for it to end. A failed load is final as well: the
    // flag is then set and later calls do not try again.
    std::call_once(once, [] {
        // The four handle variables must keep these names, because the function list passes them
        // as its first argument to dlsym(). RTLD_NOW makes unresolved symbols fail here instead of
        // in the middle of a probe.
        void* avformat = dlopen("libavformat.so." IMCLIENT_STR(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        void* avcodec = dlopen("libavcodec.so." IMCLIENT_STR(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        void* avutil = dlopen("libavutil.so." IMCLIENT_STR(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        void* swscale = dlopen("libswscale.so." IMCLIENT_STR(LIBSWSCALE_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        bool ok = avformat && avcodec && avutil && swscale;
// After the first missing function ok stays false and the remaining lookups are skipped.
#define X(lib, fn)                                                             \
    if (ok) {                                                                  \
        api.fn = reinterpret_cast<decltype(&::fn)>(dlsym(lib, IMCLIENT_STR(fn))); \
        ok = api.fn != nullptr;                                                \
    }
        IMCLIENT_FFMPEG_FUNCTIONS(X)
#undef X
        api.loaded = ok;
        // The libraries stay loaded for the rest of the process.
        if (!ok) IMLOG(QStringLiteral("[媒体] FFmpeg 库无法载入：%1").arg(QString::fromLocal8Bit(dlerror())));
    });
    return api;
}

// FFmpeg's close and free functions take the address of the pointer so that they can null it; here
// that is the local copy. unique_ptr does not call a deleter for a null pointer, so these run only
// after a successful allocation.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { ffmpeg().avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { ffmpeg().avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { ffmpeg().av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { ffmpeg().av_packet_free(&p); }
};
struct SwsFreer {
    void operator()(SwsContext* s) const { ffmpeg().sws_freeContext(s); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;

FormatPtr openInput(const QString& path) {
    // The library test comes last, so an empty or missing path does not trigger the load.
    if (path.isEmpty() || !QFile::exists(path) || !ffmpeg().loaded) return nullptr;
    AVFormatContext* raw = nullptr;
    // Local files only: a playlist inside a media file must not make FFmpeg open other addresses.
    AVDictionary* options = nullptr;
    ffmpeg().av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = ffmpeg().avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, &options);
    // Opening leaves unused entries in the dictionary, so it is freed on success and failure
    // alike. After a failed open raw is null and there is no context to close.
    ffmpeg().av_dict_free(&options);
    if (opened < 0) return nullptr;
    FormatPtr ctx(raw);
    // Reads some packets to fill in what the header lacks, such as stream parameters and
    // durations.
    if (ffmpeg().avformat_find_stream_info(ctx.get(), nullptr) < 0) return nullptr;
    return ctx;
}

// Rotation in degrees (clockwise) that the video asks for on display.
double displayRotation(const AVStream* stream) {
    const uint8_t* matrix = ffmpeg().av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix) return 0;
    // FFmpeg gives the angle counterclockwise, hence the change of sign: -90 becomes 90, a quarter
    // turn clockwise. A matrix that cannot be evaluated yields NaN and counts as no rotation.
    const double angle = ffmpeg().av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    return std::isnan(angle) ? 0 : -angle;
}

}  // namespace

std::optional<MediaTime> FfmpegMediaProbe::duration(const QString& path) {
    const FormatPtr ctx = openInput(path);
    if (!ctx) return std::nullopt;
    // The container's duration is in units of 1/AV_TIME_BASE second, that is microseconds: 2500000
    // means 2.5 s. The streams are asked only when the container gives none, and the first one
    // with a usable value wins.
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration >= 0) return MediaTime{ctx->duration, AV_TIME_BASE};
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* s = ctx->streams[i];
        if (s->duration != AV_NOPTS_VALUE && s->duration >= 0 && s->time_base.num > 0 && s->time_base.den > 0) {
            // value * num / den seconds: keep it exact when num is 1, else scale to microseconds.
            if (s->time_base.num == 1) return MediaTime{s->duration, s->time_base.den};
            // With a time base of 1001/30000, a duration of 300 is 10.01 s and becomes 10010000.
            return MediaTime{ffmpeg().av_rescale_q(s->duration, s->time_base, AVRational{1, AV_TIME_BASE}), AV_TIME_BASE};
        }
    }
    return std::nullopt;
}

QImage FfmpegMediaProbe::firstFrame(const QString& path) {
    const FormatPtr ctx = openInput(path);
    if (!ctx) return QImage();
    const AVCodec* codec = nullptr;
    // Picks the stream FFmpeg rates best, not simply the first, and fills codec with a decoder for
    // it.
    const int index = ffmpeg().av_find_best_stream(ctx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return QImage();
    AVStream* stream = ctx->streams[index];

    std::unique_ptr<AVCodecContext, CodecFreer> dec(ffmpeg().avcodec_alloc_context3(codec));
    if (!dec || ffmpeg().avcodec_parameters_to_context(dec.get(), stream->codecpar) < 0 ||
        ffmpeg().avcodec_open2(dec.get(), codec, nullptr) < 0)
        return QImage();

    std::unique_ptr<AVPacket, PacketFreer> packet(ffmpeg().av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(ffmpeg().av_frame_alloc());
    if (!packet || !frame) return QImage();

    bool got = false;
    bool flushing = false;
    // Decoders may need several packets before the first picture comes out, so reading goes on
    // while they answer EAGAIN. A read error is treated like the end of the file.
    while (!got) {
        if (!flushing) {
            const int r = ffmpeg().av_read_frame(ctx.get(), packet.get());
            if (r < 0) {
                flushing = true;
                // A null packet puts the decoder into draining, which releases pictures it still
                // holds back; a very short video may give its picture only now. While draining,
                // anything but a picture ends the search.
                ffmpeg().avcodec_send_packet(dec.get(), nullptr);
            } else {
                const bool ours = packet->stream_index == index;
                const int sent = ours ? ffmpeg().avcodec_send_packet(dec.get(), packet.get()) : 0;
                // Each packet read holds a reference to its data and must be released before the
                // next read, also when it belongs to another stream.
                ffmpeg().av_packet_unref(packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN)) return QImage();
                if (!ours) continue;
            }
        }
        const int r = ffmpeg().avcodec_receive_frame(dec.get(), frame.get());
        if (r == 0) got = true;
        else if (r == AVERROR(EAGAIN) && !flushing) continue;
        else return QImage();
    }
    if (frame->width <= 0 || frame->height <= 0) return QImage();

    QImage image(frame->width, frame->height, QImage::Format_RGB888);
    std::unique_ptr<SwsContext, SwsFreer> sws(ffmpeg().sws_getContext(frame->width, frame->height,
                                                             static_cast<AVPixelFormat>(frame->format), frame->width,
                                                             frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr,
                                                             nullptr, nullptr));
    if (!sws || image.isNull()) return QImage();
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    // QImage pads rows to 4 bytes, so the stride must come from the image: a width of 101 needs
    // 303 bytes but occupies 304. Using width * 3 would skew the picture.
    int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (ffmpeg().sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0) return QImage();

    const double rotation = displayRotation(stream);
    // Half a degree or less is taken as rounding noise. A 1920 x 1080 picture turned by 90 comes
    // out as 1080 x 1920.
    if (std::fmod(std::fabs(rotation), 360.0) > 0.5) {
        IMLOG(QStringLiteral("[视频首帧] 视频显示方向旋转 %1 度").arg(rotation));
        image = image.transformed(QTransform().rotate(rotation));
    }
    return image;
}
