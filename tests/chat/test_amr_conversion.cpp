// AMR-NB voice files: sizes and names of encoded recordings, decoded WAVs, the frame walk, the
// Android 3GP container, and recordings whose chunks do not lead to PCM.
#include "chat/voice/AmrConversion.h"
#include "chat/voice/AudioDevices.h"
#include "foundation/QX_DES3.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace chat;

namespace {

QByteArray be32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian<quint32>(v, b.data());
    return b;
}
QByteArray be64(quint64 v) {
    QByteArray b(8, '\0');
    qToBigEndian<quint64>(v, b.data());
    return b;
}
// The chunk header is 12 bytes: four of type, then the body's length as a 64-bit big-endian
// number. A 32-byte "desc" body therefore makes a 44-byte chunk.
QByteArray chunk(const char* type, const QByteArray& body) { return QByteArray(type, 4) + be64(body.size()) + body; }

// A recording as the platform recorder lays it out: desc, free, data (edit count, then PCM).
QByteArray caf(const QByteArray& pcm, const char* second = "free") {
    // The explicit length 8 keeps the zero bytes of the file header, since a plain C string would
    // end after "caff\x00\x01" is reached at its first zero. The PCM starts at byte 92: 8 for the
    // file header, 44 for desc, 24 for the second chunk, 12 for the data header and 4 for the edit
    // count.
    return QByteArray("caff\x00\x01\x00\x00", 8) + chunk("desc", QByteArray(32, 'd')) + chunk(second, QByteArray(12, '\0')) +
           chunk("data", QByteArray(4, '\0') + pcm);
}

// A file that cannot be opened reads as empty bytes, so the size checks of the callers fail on it.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray amrOf(int frames) {
    QByteArray voice(amr::kMagic, amr::kMagicSize);
    // Bits 3 to 6 of 0x3C hold mode 7, whose frames are 32 bytes: this header byte and 31 of body.
    // The body bytes differ from frame to frame, and `frames` of them give 6 + 32 * frames bytes
    // with the magic.
    for (int i = 0; i < frames; ++i) voice += QByteArray(1, '\x3C') + QByteArray(31, char(i + 1));
    return voice;
}

TEST(AmrEncoding, SizesAndNamesFollowTheFrames) {
    struct Case {
        int pcmBytes;
        int frames;
    };
    // One frame takes 20 ms at 8000 Hz, which is 160 samples or 320 bytes of mono 16-bit PCM.
    // Leftover bytes are dropped: 650 bytes make 2 frames and leave 10. With 319 bytes, or none, a
    // file holding only the 6-byte magic is still written.
    const Case cases[] = {{40000, 125}, {319, 0}, {320, 1}, {650, 2}, {0, 0}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        // One second of tone is shorter than the 40000-byte case, so the rest of that case is
        // filled with zeros, while the others are cut from the tone.
        const QByteArray pcm = audio::FakeAudio::tone(8000, 1000).left(c.pcmBytes).leftJustified(c.pcmBytes, '\0');
        const QString path = amr::encodePcmToAmrFile(pcm, 1, 16, dir.filePath(QStringLiteral("voice")));
        ASSERT_FALSE(path.isEmpty()) << c.pcmBytes;
        const QByteArray file = readAll(path);
        EXPECT_EQ(file.size(), 6 + 32 * c.frames) << c.pcmBytes;
        EXPECT_TRUE(file.startsWith("#!AMR\n"));
        // The name holds the length in milliseconds and the MD5 of the whole file, magic included.
        // For 650 bytes it starts with "40_".
        EXPECT_EQ(QFileInfo(path).fileName(),
                  QStringLiteral("%1_%2.amr").arg(20 * c.frames).arg(md5::md5HashOfData(file)))
            << c.pcmBytes;
        for (int i = 0; i < c.frames; ++i) EXPECT_EQ(quint8(file[6 + 32 * i]), 0x3C) << "frame " << i;
    }
}

TEST(AmrEncoding, TwoAndAHalfSecondsOfRecording) {
    QTemporaryDir dir;
    // 2500 ms are 125 frames, hence the 2500 in the name and the size 6 + 32 * 125 = 4006.
    const QString path = amr::encodeCafToAmrFile(caf(audio::FakeAudio::tone(8000, 2500)), 1, 16, dir.path());
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("2500_")));
    EXPECT_EQ(readAll(path).size(), 4006);
}

TEST(AmrEncoding, RecordingsWithoutPcmAreRefused) {
    QTemporaryDir dir;
    const QByteArray pcm = audio::FakeAudio::tone(8000, 100);
    QByteArray noData = QByteArray("caff\x00\x01\x00\x00", 8) + chunk("desc", QByteArray(32, 'd'));
    QByteArray torn = caf(pcm);
    torn.truncate(8 + 12 + 32 + 5);  // the next chunk's header is cut
    // The chunk claims 2^40 bytes while the recording ends right after its header, so the size has
    // to be checked against what is there before it is used to step forward.
    QByteArray oversized = QByteArray("caff\x00\x01\x00\x00", 8) + QByteArray("desc", 4) + be64(1ull << 40);
    // The last case has a data chunk with an edit count and no PCM after it. That is refused here,
    // although encodePcmToAmrFile accepts empty PCM and writes a bare magic.
    const QByteArray cases[] = {QByteArray(), QByteArray("RIFF....WAVE"), noData, torn, oversized, caf(QByteArray())};
    for (const QByteArray& c : cases) {
        EXPECT_TRUE(amr::encodeCafToAmrFile(c, 1, 16, dir.path()).isEmpty()) << c.size();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());  // nothing written, no header encoded
}

TEST(AmrEncoding, TheDataChunkIsFoundWhateverComesBeforeIt) {
    const QByteArray pcm = audio::FakeAudio::tone(8000, 60);
    // Another chunk where "free" stood: found all the same, never encoded from offset 0.
    const QByteArray recording = caf(pcm, "info");
    // The PCM is the last thing in the recording, so its offset is the total size less its own.
    // Both second chunks have 12-byte bodies, so both recordings give 92; without a data chunk the
    // answer is -1.
    EXPECT_EQ(amr::cafDataOffset(recording), recording.size() - pcm.size());
    EXPECT_EQ(amr::cafDataOffset(caf(pcm)), caf(pcm).size() - pcm.size());
    EXPECT_EQ(amr::cafDataOffset(QByteArray("caff")), -1);
}

TEST(AmrEncoding, AFailedWriteIsAFailure) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The directory cannot be made: a plain file stands in its way.
    EXPECT_TRUE(amr::encodePcmToAmrFile(QByteArray(640, '\0'), 1, 16, dir.filePath(QStringLiteral("file/voice"))).isEmpty());
}

TEST(AmrInputFrames, LayoutsBecomeMonoSamples) {
    unsigned char in[640];
    for (int i = 0; i < 640; ++i) in[i] = static_cast<unsigned char>(i * 7);
    int16_t out[160];
    struct Case {
        // `used` is the number of input bytes that 160 output samples take: 160 * channels * bits
        // / 8, so stereo at 16 bits takes 640.
        int channels, bits, used;
    };
    const Case cases[] = {{1, 8, 160}, {2, 8, 320}, {1, 16, 320}, {2, 16, 640}, {3, 16, 960}};
    for (const Case& c : cases) EXPECT_EQ(amr::pcmFrameToMono16(out, in, c.channels, c.bits), c.used);
    amr::pcmFrameToMono16(out, in, 2, 8);
    // The second stereo pair of 8-bit samples starts at in[2], and the expected value comes from
    // that left sample alone: 14 << 7 = 1792.
    EXPECT_EQ(out[1], int16_t(in[2] << 7));
    amr::pcmFrameToMono16(out, in, 2, 16);
    int16_t l, r;
    // At 16 bits the second pair lies in bytes 4 to 7. memcpy reads it without needing the byte
    // array to be aligned for int16_t.
    std::memcpy(&l, in + 4, 2);
    std::memcpy(&r, in + 6, 2);
    EXPECT_EQ(out[1], int16_t(int16_t(l + r) >> 1));
}

TEST(AmrDecoding, FramesBecomeAWav) {
    for (int n : {1, 2, 25}) {
        const QByteArray wav = amr::decodeAmrToWav(amrOf(n));
        // The header is 48 bytes: 12 for RIFF and WAVE, 8 + 20 for the fmt chunk and 8 for the
        // data chunk's header. Each frame adds 160 samples of 2 bytes. For two frames the file is
        // 688 bytes, the RIFF size 680 and the data size 640.
        ASSERT_EQ(wav.size(), 48 + 320 * n) << n;
        EXPECT_TRUE(wav.startsWith("RIFF"));
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(40 + 320 * n));
        EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 16), 20u);
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 8000u);
        EXPECT_EQ(wav.mid(40, 4), QByteArray("data"));
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 44), quint32(320 * n));
    }
}

TEST(AmrDecoding, OddStreams) {
    struct Case {
        const char* name;
        QByteArray voice;
        int wavSize;  // -1: the input comes back unchanged; 0: nothing
    };
    // mid(6) takes the magic off the second piece, so one unusable byte lies between two good
    // frames. The walk has to step over it and still decode both.
    QByteArray stray = amrOf(1) + QByteArray(1, '\x07') + amrOf(1).mid(6);
    QByteArray cut = amrOf(2);
    // The second frame is left with 31 of its 32 bytes, so only the first is decoded.
    cut.chop(1);
    // 0x44 and 0x7C carry modes 8 and 15 in bits 3 to 6, and those modes have a frame size of 0. A
    // stream that has the magic but no usable frame comes back as it was; input without the magic
    // gives a null array.
    const Case cases[] = {
        {"empty", QByteArray(), 0},
        {"magic only", QByteArray("#!AMR\n"), -1},
        {"mode 8", QByteArray("#!AMR\n") + QByteArray(1, '\x44') + QByteArray(40, '\0'), -1},
        {"mode 15", QByteArray("#!AMR\n") + QByteArray(1, '\x7C') + QByteArray(40, '\0'), -1},
        {"a stray byte", stray, 48 + 640},
        {"a torn last frame", cut, 48 + 320},
        {"neither AMR nor 3GP", QByteArray(100, 'x'), 0},
        {"short", QByteArray("#!AM"), 0},
    };
    for (const Case& c : cases) {
        const QByteArray wav = amr::decodeAmrToWav(c.voice);
        if (c.wavSize == -1) EXPECT_EQ(wav, c.voice) << c.name;
        else if (c.wavSize == 0) EXPECT_TRUE(wav.isNull()) << c.name;
        else EXPECT_EQ(wav.size(), c.wavSize) << c.name;
    }
}

// An Android 3GP file: an ftyp box of `ftyp` bytes, then a box of `box` bytes (its size field) with
// `payload` after its header.
QByteArray threeGp(quint32 ftyp, quint32 box, const QByteArray& payload) {
    // The size field and "ftyp3gp4" already take 12 bytes, so `ftyp` must be at least 12. `box` is
    // written as given and need not match the payload, which lets the malformed cases lie about
    // it.
    QByteArray data = be32(ftyp) + QByteArray("ftyp3gp4") + QByteArray(ftyp - 12, '\0');
    return data + be32(box) + QByteArray("mdat") + payload;
}

TEST(AmrDecoding, Android3gp) {
    const QByteArray frames = amrOf(3).mid(6);
    // The box size counts its own 8-byte header: three frames are 96 bytes, so the field says 104.
    const QByteArray good = threeGp(28, 8 + frames.size(), frames);
    const QByteArray converted = amr::amrFromAndroid3gp(good);
    EXPECT_EQ(converted, QByteArray("#!AMR\n") + frames);
    EXPECT_EQ(amr::decodeAmrToWav(good).size(), 48 + 3 * 320);

    struct Case {
        const char* name;
        QByteArray data;
    };
    // The huge sizes catch arithmetic that wraps: 28 + 0xFFFFFFF0 in 32 bits is 12, which would
    // look like a place inside the file.
    const Case malformed[] = {
        {"a box under 8 bytes", threeGp(28, 4, frames)},
        {"a box of 0 bytes", threeGp(28, 0, frames)},
        {"a box past the end", threeGp(28, 8 + frames.size() + 1, frames)},
        {"a huge box", threeGp(28, 0xFFFFFFF0u, frames)},
        {"an ftyp past the end", be32(0x7FFFFFF0u) + QByteArray("ftyp") + QByteArray(60, '\0')},
        {"no ftyp", QByteArray(60, 'a')},
        {"49 bytes", good.left(49)},
    };
    for (const Case& c : malformed) {
        // What cannot be converted is handed back unchanged. It still has no AMR magic, so the
        // decoder then gives a null array.
        EXPECT_EQ(amr::amrFromAndroid3gp(c.data), c.data) << c.name;
        EXPECT_TRUE(amr::decodeAmrToWav(c.data).isNull()) << c.name;
    }
}

TEST(AmrRoundTrip, EncodedSpeechDecodesToAsManyFrames) {
    const QByteArray pcm = audio::FakeAudio::tone(12000, 400);
    const amr::EncodedVoice voice = amr::encodePcm(pcm, 1, 16);
    // 400 ms are 20 frames of 20 ms, so the encoded voice is 646 bytes.
    ASSERT_EQ(voice.amr.size(), 6 + 20 * 32);
    const QByteArray wav = amr::decodeAmrToWav(voice.amr);
    ASSERT_EQ(wav.size(), 48 + 20 * 320);
    // The decoded tone is not silence.
    const audio::WavInfo info = audio::readWav(wav);
    EXPECT_EQ(info.rate, 8000);
    EXPECT_EQ(info.pcm.size(), 20 * 320);
    // The sum of absolute samples divided by their number is the mean level, which has to pass
    // 1000 on a scale that ends at 32767.
    qint64 energy = 0;
    for (int i = 0; i < info.pcm.size() / 2; ++i) energy += qAbs(qFromLittleEndian<qint16>(info.pcm.constData() + 2 * i));
    EXPECT_GT(energy / (info.pcm.size() / 2), 1000);
}

TEST(AmrFrames, SizesOfTheModes) {
    // The sizes include the frame's header byte, so mode 7 is 1 + 31. A size of 0 marks a mode
    // that the decoder cannot use.
    const int sizes[] = {13, 14, 16, 18, 20, 21, 27, 32, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int mode = 0; mode < 16; ++mode) EXPECT_EQ(amr::frameSizeOfMode(mode), sizes[mode]) << mode;
    // Both 32-bit halves are set, so a reader that drops or swaps one of them gives another
    // number.
    const unsigned char be[8] = {0, 0, 0, 1, 0, 0, 0, 2};
    EXPECT_EQ(amr::readBigEndian64(be), (1ull << 32) + 2);
}

}  // namespace
