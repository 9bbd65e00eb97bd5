#pragma once
// A small MPEG-4 video of one solid colour, written with FFmpeg: the local server's demo video,
// and the tests' clips that are read back. Header only (FFmpeg's libraries are linked by the
// user).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace devserver {

struct Yuv {
    int y, u, v;
};
inline constexpr Yuv kRed{81, 90, 240};
inline constexpr Yuv kBlue{41, 240, 110};

// Writes a small MPEG-4 video of one solid colour (YUV, BT.601), shown turned by `rotation` degrees;
// false (with the reason) when this FFmpeg cannot write one.
inline bool writeSolidVideo(const QString& path, int w, int h, int frames, int rotation, QString& why,
                            Yuv colour = kRed) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) {
        why = "no MPEG-4 encoder in this FFmpeg";
        return false;
    }
    AVFormatContext* fmt = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (avformat_alloc_output_context2(&fmt, nullptr, "mp4", file.constData()) < 0 || !fmt) {
        why = "no mp4 muxer";
        return false;
    }
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = w;
    enc->height = h;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, 10};
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(enc, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, enc) >= 0;
    st->time_base = enc->time_base;
    if (ok && rotation != 0) {
        auto* matrix = reinterpret_cast<int32_t*>(av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        if (matrix) av_display_rotation_set(matrix, rotation);
    }
    ok = ok && avio_open(&fmt->pb, file.constData(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(fmt, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    frame->format = enc->pix_fmt;
    frame->width = w;
    frame->height = h;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    auto drain = [&] {
        while (avcodec_receive_packet(enc, pkt) == 0) {
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(fmt, pkt);
        }
    };
    for (int i = 0; ok && i < frames; ++i) {
        av_frame_make_writable(frame);
        for (int y = 0; y < h; ++y) memset(frame->data[0] + y * frame->linesize[0], colour.y, w);
        for (int y = 0; y < h / 2; ++y) {
            memset(frame->data[1] + y * frame->linesize[1], colour.u, w / 2);
            memset(frame->data[2] + y * frame->linesize[2], colour.v, w / 2);
        }
        frame->pts = i;
        ok = avcodec_send_frame(enc, frame) >= 0;
        drain();
    }
    avcodec_send_frame(enc, nullptr);
    drain();
    if (ok) ok = av_write_trailer(fmt) >= 0;
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    if (fmt->pb) avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    if (!ok) why = "could not encode the video";
    return ok;
}

}  // namespace devserver
