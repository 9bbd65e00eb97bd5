/*
 * Converts voice between raw PCM, AMR-NB files and WAV data in memory. Recording goes from
 * encodeCafToAmrFile through cafDataOffset and encodePcm to a file named by duration and content
 * hash. Playback goes through decodeAmrToWav, which unwraps a 3GP container when needed, decodes
 * frame by frame and puts a WAV header before the samples. Both directions work in 20 ms frames of
 * 160 samples at 8000 Hz. An encoder or decoder lives within a single call, so nothing carries
 * over between conversions.
 */
#include "chat/voice/AmrConversion.h"

#include "foundation/FileTool.h"
#include "foundation/Log.h"
#include "foundation/QX_DES3.h"

#include <QDir>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

extern "C" {
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
}

namespace chat::amr {
namespace {

// Indexed by AMR mode, with the header byte counted: mode 7 takes 1 + 31 = 32 bytes, which is also
// the largest and sets kMaxFrame.
constexpr int kFrameSizes[8] = {13, 14, 16, 18, 20, 21, 27, 32};
constexpr int kMaxFrame = 32;

// Does no bounds check: the caller must make sure that four bytes exist at the offset.
uint32_t bigEndian32(const QByteArray& data, qsizetype at) {
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(data.constData()) + at);
}

// Passing the size explicitly leaves out the terminating null of kMagic, which a voice file
// doesn't contain.
bool startsWithMagic(const QByteArray& data) { return data.startsWith(QByteArray(kMagic, kMagicSize)); }

}  // namespace

int frameSizeOfMode(int mode) { return mode >= 0 && mode < 8 ? kFrameSizes[mode] : 0; }

uint64_t readBigEndian64(const unsigned char* bytes) { return qFromBigEndian<quint64>(bytes); }

// Chunks start after the 8-byte file header, each with a 4-byte type and an 8-byte size. With a
// 32-byte "desc" chunk first, the walk goes from 8 to 8 + 12 + 32 = 52. A "data" chunk there puts
// the samples at 52 + 12 + 4 = 68, past the edit count.
qsizetype cafDataOffset(const QByteArray& caf) {
    const qsizetype length = caf.size();
    if (length < 8 || !caf.startsWith("caff")) return -1;
    qsizetype at = 8;
    const auto* bytes = reinterpret_cast<const unsigned char*>(caf.constData());
    while (at + 12 <= length) {
        const QByteArray type = caf.mid(at, 4);
        const uint64_t size = readBigEndian64(bytes + at + 4);
        if (type == "data") {
            // The edit count, then the samples (a size of -1, still being written, runs to the end).
            const qsizetype samples = at + 16;
            return samples <= length ? samples : -1;
        }
        // Rejecting sizes beyond the whole input keeps the cast below from turning negative and
        // the offset from overflowing, so the walk always moves forward.
        if (size > uint64_t(length)) return -1;
        at += 12 + qsizetype(size);
    }
    return -1;
}

// The byte count is returned for unsupported layouts too, so the caller still advances through its
// input.
int pcmFrameToMono16(int16_t out[kSamplesPerFrame], const unsigned char* in, int channels, int bits) {
    const int used = channels * (bits / 8) * kSamplesPerFrame;
    if (channels == 1 && bits == 8) {
        for (int i = 0; i < kSamplesPerFrame; ++i) out[i] = int16_t(in[i] << 7);
    } else if (channels == 2 && bits == 8) {
        for (int i = 0; i < kSamplesPerFrame; ++i) out[i] = int16_t(in[2 * i] << 7);
    } else if (channels == 1 && bits == 16) {
        std::memcpy(out, in, kSamplesPerFrame * sizeof(int16_t));
    } else if (channels == 2 && bits == 16) {
        for (int i = 0; i < kSamplesPerFrame; ++i) {
            int16_t left, right;
            // Copying the bytes avoids reading 16-bit values through a pointer that may not be
            // aligned for them.
            std::memcpy(&left, in + 4 * i, 2);
            std::memcpy(&right, in + 4 * i + 2, 2);
            out[i] = int16_t(int16_t(left + right) >> 1);
        }
    }
    return used;
}

// In 16-bit mono a frame is 320 bytes, so 1000 bytes give 3 frames, 60 ms and 6 + 3 × 32 = 102
// bytes of AMR. The last 40 bytes are dropped.
EncodedVoice encodePcm(const QByteArray& pcm, int channels, int bits) {
    EncodedVoice voice;
    voice.amr = QByteArray(kMagic, kMagicSize);
    const int frameBytes = channels * (bits / 8) * kSamplesPerFrame;
    // A sample width under 8 bits or no channels gives 0 here. The loop below would then never use
    // up its input.
    if (frameBytes <= 0) return voice;
    void* encoder = Encoder_Interface_init(0);
    const auto* in = reinterpret_cast<const unsigned char*>(pcm.constData());
    qsizetype left = pcm.size();
    int16_t samples[kSamplesPerFrame];
    unsigned char frame[kMaxFrame * 2];
    while (left >= 320 && left >= frameBytes) {
        // Clearing the buffer makes a layout that pcmFrameToMono16 doesn't fill encode as silence
        // instead of leftover data.
        std::memset(samples, 0, sizeof samples);
        const int used = pcmFrameToMono16(samples, in, channels, bits);
        in += used;
        left -= used;
        // The encoder writes into its input: it gets this frame's own buffer.
        const int n = Encoder_Interface_Encode(encoder, MR122, samples, frame, 0);
        if (n > 0) voice.amr.append(reinterpret_cast<const char*>(frame), n);
        voice.durationMs += 20;
    }
    Encoder_Interface_exit(encoder);
    return voice;
}

// Equal recordings get equal names, and the duration can be read from the name without opening the
// file.
QString voiceFileName(const EncodedVoice& voice) {
    return QStringLiteral("%1_%2.amr").arg(voice.durationMs).arg(md5::md5HashOfData(voice.amr));
}

QString encodePcmToAmrFile(const QByteArray& pcm, int channels, int bits, const QString& directory) {
    const EncodedVoice voice = encodePcm(pcm, channels, bits);
    FileTool::tryCreateDirs(directory);
    const QString path = QDir(directory).filePath(voiceFileName(voice));
    QSaveFile file(path);
    // QSaveFile puts the file at its final path only on commit, so a failed open or short write
    // leaves no partial voice file there.
    if (!file.open(QIODevice::WriteOnly) || file.write(voice.amr) != voice.amr.size() || !file.commit()) {
        IMLOG(QStringLiteral("voice file not written: %1").arg(Log::content(path)));
        return QString();
    }
    return path;
}

QString encodeCafToAmrFile(const QByteArray& caf, int channels, int bits, const QString& directory) {
    if (caf.isEmpty()) return QString();
    const qsizetype offset = cafDataOffset(caf);
    // An offset equal to the size means a "data" chunk without samples, for which no file is made.
    if (offset < 0 || offset >= caf.size()) return QString();
    return encodePcmToAmrFile(caf.mid(offset), channels, bits, directory);
}

// The mode sits in bits 3 to 6 of the header byte: 0x3C gives (0x3C >> 3) & 0x0F = 7, a 32-byte
// frame. The caller needs the header as well, to look for the frames that follow.
int readFirstAmrFrame(const QByteArray& data, qsizetype position, unsigned char* frame, uint8_t& header) {
    std::memset(frame, 0, kMaxFrame);
    const qsizetype length = data.size();
    if (position < 0 || position >= length - 1) return 0;
    header = uint8_t(data[position]);
    const int size = frameSizeOfMode((header >> 3) & 0x0F);
    if (size == 0 || position + size > length) return 0;
    std::memcpy(frame, data.constData() + position, size);
    return size;
}

// The result counts skipped bytes too, so adding it to the position lands just after the frame.
// With 3 stray bytes before a 32-byte frame it is 35. A frame cut off by the end of the data gives
// 0, which ends the caller's loop.
qsizetype readNextAmrFrame(const QByteArray& data, qsizetype position, unsigned char* frame, int frameSize,
                           uint8_t header) {
    const qsizetype length = data.size();
    for (qsizetype at = position; at < length; ++at) {
        if (uint8_t(data[at]) != header) continue;
        if (at + frameSize > length) return 0;
        std::memcpy(frame, data.constData() + at, frameSize);
        return (at - position) + frameSize;
    }
    return 0;
}

QByteArray amrFromAndroid3gp(const QByteArray& data) {
    if (data.size() <= 49 || data.mid(4, 4) != "ftyp") {
        IMLOG(QStringLiteral("not android 3gp"));
        return data;
    }
    const qint64 ftyp = bigEndian32(data, 0);
    // The box after "ftyp" is found from that box's size, rounded down to whole 4-byte entries
    // after the first 16 bytes. A size of 24 gives 16 + 4 × 2 = 24, and sizes below 20 give 16.
    const qsizetype next = ftyp - 16 > 3 ? qsizetype(16 + 4 * ((ftyp - 16) / 4)) : 16;
    if (next + 8 > data.size()) return data;
    const qint64 box = bigEndian32(data, next);
    // A box too small for its own header, or reaching past the data, is not read.
    if (box < 8 || next + box > data.size()) return data;
    return QByteArray(kMagic, kMagicSize) + data.mid(next + 8, box - 8);
}

// RIFF counts everything after its first 8 bytes, hence 48 - 8 = 40 plus the samples. Two frames
// make 640 PCM bytes and a RIFF size of 680.
void appendWavHeader(QByteArray& out, int frames) {
    const quint32 pcmBytes = quint32(frames) * 320u;
    auto le32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        out.append(b, 4);
    };
    auto le16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian<quint16>(v, b);
        out.append(b, 2);
    };
    out.append("RIFF", 4);
    le32(40 + pcmBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    // The format chunk is 20 bytes: the usual 16 for PCM plus the four zero bytes written last.
    // That makes the header 48 bytes rather than 44, and kWavHeaderSize must agree with it.
    le32(20);
    le16(1);
    le16(1);
    le32(8000);
    le32(16000);
    le16(2);
    le16(16);
    le32(0);
    out.append("data", 4);
    le32(pcmBytes);
}

QByteArray decodeAmrToWav(const QByteArray& voice) {
    if (voice.isEmpty()) return QByteArray();
    QByteArray amr = voice;
    if (!startsWithMagic(amr)) {
        amr = amrFromAndroid3gp(amr);
        if (!startsWithMagic(amr)) return QByteArray();
    }
    unsigned char frame[kMaxFrame];
    uint8_t header = 0;
    // The first frame fixes the size and header byte for the whole file. Later bytes that don't
    // match that header are skipped by readNextAmrFrame.
    const int size = readFirstAmrFrame(amr, kMagicSize, frame, header);
    if (size == 0) return amr;
    void* decoder = Decoder_Interface_init();
    QByteArray pcm;
    int frames = 0;
    int16_t samples[kSamplesPerFrame];
    auto decodeOne = [&] {
        Decoder_Interface_Decode(decoder, frame, samples, 0);
        pcm.append(reinterpret_cast<const char*>(samples), sizeof samples);
        ++frames;
    };
    decodeOne();
    qsizetype at = kMagicSize + size;
    // Each hit consumes at least one frame, so the position always advances, and 0 ends the loop.
    while (const qsizetype used = readNextAmrFrame(amr, at, frame, size, header)) {
        decodeOne();
        at += used;
    }
    Decoder_Interface_exit(decoder);
    QByteArray wav;
    wav.reserve(kWavHeaderSize + pcm.size());
    // The header needs the final frame count, so it is written only after decoding, and the
    // samples are collected separately until then.
    appendWavHeader(wav, frames);
    wav.append(pcm);
    return wav;
}

// Walks the chunks instead of assuming a fixed header length. For a WAV built here, the format
// chunk at 12 leads to 12 + 8 + 20 = 40, and the samples start at 48.
QByteArray pcmOfWav(const QByteArray& wav) {
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") return QByteArray();
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const quint32 size = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(wav.constData()) + at + 4);
        // A declared size larger than what is left is cut to the bytes present.
        if (wav.mid(at, 4) == "data") return wav.mid(at + 8, qMin<qsizetype>(size, wav.size() - at - 8));
        // RIFF chunks are padded to an even length, so an odd size moves on by one extra byte.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return QByteArray();
}

}  // namespace chat::amr
