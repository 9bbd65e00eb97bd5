/*
 * Turns the first decoded picture of a video into an upright RGB image, and an image into JPEG
 * bytes. Video held in memory is first written to a temporary file, because the shared decoding
 * routine opens its input by path. A failure on the way gives a null image, which the JPEG step
 * turns into empty bytes, so the calls can be chained without a check between them.
 */
#include "devserver/VideoThumbnail.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTransform>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

namespace devserver {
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

// The limit is on the product, 8,294,400 pixels, so an upright 2160 x 3840 video passes as well.
constexpr qint64 kMaxPixels = 3840LL * 2160;

QImage firstFrameOfFile(const QString& path) {
    AVFormatContext* raw = nullptr;
    // Local files only: a playlist inside an upload must not make the server open other addresses.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // On failure this call frees the context itself, so raw gets an owner only after success.
    const int opened = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return QImage();
    std::unique_ptr<AVFormatContext, FormatCloser> ctx(raw);
    if (avformat_find_stream_info(ctx.get(), nullptr) < 0) return QImage();

    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return QImage();
    AVStream* stream = ctx->streams[index];
    // Checked before a decoder is set up for the size; the 64-bit product cannot overflow as two
    // ints could.
    if (qint64(stream->codecpar->width) * stream->codecpar->height > kMaxPixels) return QImage();
    std::unique_ptr<AVCodecContext, CodecFreer> dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), stream->codecpar) < 0 ||
        avcodec_open2(dec.get(), codec, nullptr) < 0)
        return QImage();
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame) return QImage();

    bool flushing = false;
    // Each round feeds at most one packet and then asks for a frame. EAGAIN means the decoder
    // needs more input, so the loop reads on. At the end of the file a null packet starts
    // draining, which brings out frames the decoder held back; if none comes then, the video has
    // no picture to give.
    for (;;) {
        if (!flushing) {
            if (av_read_frame(ctx.get(), packet.get()) < 0) {
                flushing = true;
                avcodec_send_packet(dec.get(), nullptr);
            } else {
                const bool ours = packet->stream_index == index;
                const int sent = ours ? avcodec_send_packet(dec.get(), packet.get()) : 0;
                // The packet is reused for the next read, so its data is released here for other
                // streams' packets too.
                av_packet_unref(packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN)) return QImage();
                if (!ours) continue;
            }
        }
        const int r = avcodec_receive_frame(dec.get(), frame.get());
        if (r == 0) break;
        if (r == AVERROR(EAGAIN) && !flushing) continue;
        return QImage();
    }
    // The decoded size can differ from the one in the stream's parameters, so it is checked again
    // before the image is allocated.
    if (frame->width <= 0 || frame->height <= 0 || qint64(frame->width) * frame->height > kMaxPixels) return QImage();

    QImage image(frame->width, frame->height, QImage::Format_RGB888);
    std::unique_ptr<SwsContext, SwsFreer> sws(sws_getContext(frame->width, frame->height,
                                                             static_cast<AVPixelFormat>(frame->format), frame->width,
                                                             frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr,
                                                             nullptr, nullptr));
    if (!sws || image.isNull()) return QImage();
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    // QImage pads its rows to 4 bytes: a width of 101 has 303 bytes of pixels but a stride of 304.
    int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0) return QImage();

    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix) {
        const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
        // FFmpeg gives the angle counterclockwise while QTransform turns clockwise on screen,
        // hence the minus: -90 becomes a clockwise quarter turn. NaN marks an unusable matrix.
        if (!std::isnan(angle) && std::fmod(std::fabs(angle), 360.0) > 0.5) image = image.transformed(QTransform().rotate(-angle));
    }
    return image;
}

}  // namespace

bool looksLikeVideoName(const QString& name) {
    static const QStringList kinds{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                   QStringLiteral("3gp"), QStringLiteral("avi"), QStringLiteral("mkv"),
                                   QStringLiteral("webm")};
    // Goes by the last suffix alone, in either case: "a.b.MP4" matches.
    return kinds.contains(QFileInfo(name).suffix().toLower());
}

QImage videoFirstFrame(const QByteArray& video) {
    if (video.isEmpty()) return QImage();
    QTemporaryDir dir;
    if (!dir.isValid()) return QImage();
    const QString path = dir.filePath(QStringLiteral("upload"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(video) != video.size()) return QImage();
    // Flushes what QFile still buffers before FFmpeg opens the file by its path.
    f.close();
    return firstFrameOfFile(path);
}

QImage videoFirstFrameOfFile(const QString& path) { return firstFrameOfFile(path); }

QByteArray jpegOf(const QImage& image) {
    if (image.isNull()) return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return out;
}

}  // namespace devserver
