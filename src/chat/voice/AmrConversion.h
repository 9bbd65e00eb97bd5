#pragma once
// AMR-NB voice files: a recording (CAF with 16-bit mono PCM at 8000 Hz) to a voice file
// "<ms>_<md5>.amr" ("#!AMR\n" and mode-7 frames), and a voice file (or an Android 3GP
// container) to an in-memory WAV that the player plays. No state between calls.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace chat::amr {

inline constexpr char kMagic[] = "#!AMR\n";
inline constexpr int kMagicSize = 6;
inline constexpr int kSamplesPerFrame = 160;
inline constexpr int kWavHeaderSize = 48;

// The frame size (header byte included) of a mode 0 to 7; 0 for any other mode.
int frameSizeOfMode(int mode);

// The offset of the first PCM sample of a CAF recording, found by walking its chunks to "data";
// -1 when the data is not a CAF file or has no whole "data" chunk header (it is then refused).
qsizetype cafDataOffset(const QByteArray& caf);

// Fills 160 mono samples from one 20 ms input frame; returns the input bytes that frame uses
// (channels × bits / 8 × 160). Layouts other than 1 or 2 channels of 8 or 16 bits write nothing.
int pcmFrameToMono16(int16_t out[kSamplesPerFrame], const unsigned char* in, int channels, int bits);

struct EncodedVoice {
    QByteArray amr;      // magic and frames
    int durationMs = 0;  // 20 per frame
};
// Encodes whole frames of PCM (a partial last frame is dropped) in mode 7.
EncodedVoice encodePcm(const QByteArray& pcm, int channels, int bits);
// "<durationMs>_<md5 of the content>.amr"
QString voiceFileName(const EncodedVoice& voice);

// Encodes the PCM into directory/name (the directory is made when missing); the path written,
// or empty when the file could not be written.
QString encodePcmToAmrFile(const QByteArray& pcm, int channels, int bits, const QString& directory);
// The recording's PCM into a voice file; empty for no data, no PCM or a failed write.
QString encodeCafToAmrFile(const QByteArray& caf, int channels, int bits, const QString& directory);

// Reads the frame at the position into `frame` (at least 32 bytes); its size, or 0 when the
// position holds no whole frame of mode 0 to 7.
int readFirstAmrFrame(const QByteArray& data, qsizetype position, unsigned char* frame, uint8_t& header);
// Finds the next frame with that header byte from the position (other bytes are skipped); the
// bytes consumed (skipped plus frame), or 0 when none is left.
qsizetype readNextAmrFrame(const QByteArray& data, qsizetype position, unsigned char* frame, int frameSize,
                           uint8_t header);

// Android's 3GP container to "#!AMR\n" and the payload of the box after "ftyp"; the data unchanged
// when it is not such a container or the box does not lie within the data.
QByteArray amrFromAndroid3gp(const QByteArray& data);

// Appends the 48-byte WAV header for that many decoded frames.
void appendWavHeader(QByteArray& out, int frames);

// A voice file to a WAV: null for empty data or data that is neither AMR nor 3GP; the AMR data
// itself when not even its first frame can be read.
QByteArray decodeAmrToWav(const QByteArray& voice);

// The PCM of a WAV (the bytes of its "data" chunk); empty when there is none.
QByteArray pcmOfWav(const QByteArray& wav);

uint64_t readBigEndian64(const unsigned char* bytes);

}  // namespace chat::amr
