/*
 * Records, plays and fakes voice audio behind one replaceable back end. Microphone PCM arrives
 * through a callback in VoiceRecorder::take(), which trims it to the limit, appends it to a CAF
 * file and measures its level; the data size goes into the header when the recording ends.
 * readWav() finds the PCM in a WAV for the players. The null back end refuses to record or play,
 * while the fake one shares a State with its inputs and players, so a test can drive them.
 * AudioBackend::current() keeps the chosen back end until install() replaces it.
 */
#include "chat/voice/AudioDevices.h"

#include "foundation/Log.h"

#include <QFile>
#include <QPointer>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace chat::audio {

// ---- the recorder ----

namespace {

void putBE32(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian<quint32>(v, b);
    out.append(b, 4);
}
void putBE64(QByteArray& out, quint64 v) {
    char b[8];
    qToBigEndian<quint64>(v, b);
    out.append(b, 8);
}

// Builds the 68 bytes that precede the samples. The header fields are big-endian, though the
// samples themselves are little-endian.
QByteArray cafHeader() {
    QByteArray h("caff", 4);
    h.append('\0').append('\1').append('\0').append('\0');  // version 1, no flags
    h.append("desc", 4);
    // The desc body: 8 bytes of rate, then six 4-byte fields.
    putBE64(h, 32);
    double rate = kSampleRate;
    quint64 rateBits;
    std::memcpy(&rateBits, &rate, 8);
    putBE64(h, rateBits);
    h.append("lpcm", 4);
    putBE32(h, 2);   // little-endian integers
    putBE32(h, 2);   // bytes per packet
    putBE32(h, 1);   // frames per packet
    putBE32(h, 1);   // channels
    putBE32(h, 16);  // bits per channel
    h.append("data", 4);
    putBE64(h, ~quint64(0));  // unknown until the recording ends
    putBE32(h, 0);             // edit count
    return h;
}
// Offset of the data chunk's size: file header 8, desc chunk header 12, desc body 32 and the id
// "data" 4 make 56. It must change together with cafHeader(), or finishFile() overwrites other
// bytes.
constexpr qint64 kDataSizeAt = 8 + 12 + 32 + 4;

// RMS of the chunk relative to full scale, in decibels: a steady 16384 is 0.5, about -6 dB. Empty
// or all-zero PCM returns the floor without taking log10(0).
double levelOf(const QByteArray& pcm) {
    const qsizetype n = pcm.size() / 2;
    if (n == 0) return -160.0;
    double sum = 0;
    const auto* p = reinterpret_cast<const uchar*>(pcm.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const double s = qFromLittleEndian<qint16>(p + 2 * i) / 32768.0;
        sum += s * s;
    }
    const double rms = std::sqrt(sum / double(n));
    if (rms <= 0) return -160.0;
    return std::clamp(20.0 * std::log10(rms), -160.0, 0.0);
}

}  // namespace

VoiceRecorder::VoiceRecorder(std::unique_ptr<PcmInput> input, QObject* parent)
    : QObject(parent), input_(std::move(input)) {}

// Stopping here writes the data size into a file still being recorded.
VoiceRecorder::~VoiceRecorder() { stop(); }

bool VoiceRecorder::record(const QString& path, double maxSeconds) {
    if (recording_ || !input_) return false;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray header = cafHeader();
    if (file->write(header) != header.size()) return false;
    file_ = std::move(file);
    path_ = path;
    samples_ = 0;
    // 0 stands for no limit; 1.5 seconds become 12000 samples.
    maxSamples_ = maxSeconds > 0 ? qint64(std::llround(maxSeconds * kSampleRate)) : 0;
    power_ = -160.0;
    // Set before start(), because take() drops PCM while this is false.
    recording_ = true;
    // The guarded pointer turns a callback that outlives the recorder into a no-op.
    QPointer<VoiceRecorder> self(this);
    if (!input_->start([self](const QByteArray& pcm) {
            if (self) self->take(pcm);
        })) {
        recording_ = false;
        file_->close();
        file_.reset();
        QFile::remove(path);
        return false;
    }
    return true;
}

void VoiceRecorder::take(const QByteArray& pcm) {
    if (!recording_) return;
    // Whole 16-bit samples only, so samples_ stays in step with the bytes written.
    QByteArray chunk = pcm.left(pcm.size() & ~qsizetype(1));
    bool atLimit = false;
    if (maxSamples_ > 0 && samples_ + chunk.size() / 2 >= maxSamples_) {
        // With a limit of 8000 and 7900 already written, a chunk of 200 samples is cut to 100,
        // which is 200 bytes.
        chunk.truncate((maxSamples_ - samples_) * 2);
        atLimit = true;
    }
    if (!chunk.isEmpty()) {
        if (file_->write(chunk) != chunk.size()) {
            // samples_ does not count the failed chunk, so finishFile() writes the size of the
            // chunks before it.
            input_->stop();
            recording_ = false;
            finishFile();
            emit finished(false);
            return;
        }
        samples_ += chunk.size() / 2;
        power_ = levelOf(chunk);
    }
    if (atLimit) {
        input_->stop();
        // Cleared, and the file closed, before the signal, so a slot finds the recorder idle.
        recording_ = false;
        const bool ok = finishFile();
        emit finished(ok);
    }
}

// Replaces the unknown size in the header; false when there is no file or the seek or write fails.
// An open file is closed in either case.
bool VoiceRecorder::finishFile() {
    if (!file_) return false;
    bool ok = file_->seek(kDataSizeAt);
    if (ok) {
        QByteArray size;
        // The data chunk counts its 4-byte edit count too: one second is 4 + 16000 = 16004.
        putBE64(size, quint64(4 + samples_ * 2));
        ok = file_->write(size) == size.size();
    }
    file_->close();
    file_.reset();
    return ok;
}

void VoiceRecorder::stop() {
    if (!recording_) return;
    input_->stop();
    recording_ = false;
    finishFile();
}

// ---- WAV ----

WavInfo readWav(const QByteArray& wav) {
    // Stays at rate 0 and is what the failures return; found is filled separately, so a half-read
    // format never gets out.
    WavInfo info;
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") return info;
    const auto* p = reinterpret_cast<const uchar*>(wav.constData());
    qsizetype at = 12;
    WavInfo found;
    bool haveFormat = false;
    // Walks the chunks from offset 12, each with a 4-byte id and a little-endian size, and skips
    // unknown ones.
    while (at + 8 <= wav.size()) {
        const quint32 size = qFromLittleEndian<quint32>(p + at + 4);
        const QByteArray id = wav.mid(at, 4);
        if (id == "fmt " && size >= 16 && at + 8 + 16 <= wav.size()) {
            if (qFromLittleEndian<quint16>(p + at + 8) != 1) return info;
            found.channels = qFromLittleEndian<quint16>(p + at + 10);
            found.rate = int(qFromLittleEndian<quint32>(p + at + 12));
            found.bits = qFromLittleEndian<quint16>(p + at + 22);
            haveFormat = true;
        } else if (id == "data") {
            // The format has to come first, because the walk ends at the first data chunk.
            if (!haveFormat) return info;
            // A size larger than what is left, as in a cut-off file, is reduced to the bytes
            // present.
            found.pcm = wav.mid(at + 8, qMin<qsizetype>(size, wav.size() - at - 8));
            if (found.rate <= 0 || found.channels < 1 || (found.bits != 8 && found.bits != 16)) return info;
            return found;
        }
        // RIFF pads odd chunks to an even length: size 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return info;
}

// ---- the null back end ----

namespace {

class NullInput : public PcmInput {
public:
    // Refusing here makes record() return false and remove the file it had just made.
    bool start(std::function<void(const QByteArray&)>) override { return false; }
    void stop() override {}
};

class NullPlayer : public VoicePlayer {
public:
    bool play(const QByteArray&) override {
        failNoOutputDevice();
        return false;
    }
    void stop() override {}
    bool isPlaying() const override { return false; }
};

class NullAudio : public AudioBackend {
public:
    Kind kind() const override { return Kind::Null; }
    std::unique_ptr<PcmInput> makeInput() override { return std::make_unique<NullInput>(); }
    std::unique_ptr<VoicePlayer> makePlayer() override { return std::make_unique<NullPlayer>(); }
    ShortSoundPlayer& sounds() override { return sounds_; }
    MicrophoneAccess& microphone() override { return microphone_; }

private:
    struct Silent : ShortSoundPlayer {
        void play(const QString&, bool) override {}
    } sounds_;
    struct NoMicrophone : MicrophoneAccess {
        bool granted() const override { return false; }
        bool present() const override { return false; }
    } microphone_;
};

}  // namespace

// ---- the fake back end ----

class FakePlayer;

// Held through a shared pointer by the back end, its inputs and its players, so these may outlive
// FakeAudio. The mutex guards the two collections and next.
struct FakeAudio::State {
    std::mutex mutex;
    std::map<quint64, std::function<void(const QByteArray&)>> inputs;
    // Ids start at 1, which leaves 0 to mean "not started" in FakeInput.
    quint64 next = 1;
    std::set<FakePlayer*> players;
    bool outputPresent = true;  // main thread
};

namespace {

class FakeInput : public PcmInput {
public:
    explicit FakeInput(std::shared_ptr<FakeAudio::State> state) : state_(std::move(state)) {}
    ~FakeInput() override { stop(); }
    bool start(std::function<void(const QByteArray&)> deliver) override {
        std::lock_guard<std::mutex> lock(state_->mutex);
        id_ = state_->next++;
        state_->inputs[id_] = std::move(deliver);
        return true;
    }
    void stop() override {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (id_) state_->inputs.erase(id_);
        id_ = 0;
    }

private:
    std::shared_ptr<FakeAudio::State> state_;
    quint64 id_ = 0;
};

}  // namespace

class FakePlayer : public VoicePlayer {
public:
    FakePlayer(std::shared_ptr<FakeAudio::State> state, std::shared_ptr<QList<QByteArray>> played)
        : state_(std::move(state)), played_(std::move(played)) {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->players.insert(this);
    }
    ~FakePlayer() override {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->players.erase(this);
    }
    bool play(const QByteArray& wav) override {
        // Noted before the checks, so a WAV that fails to play is listed too.
        played_->append(wav);
        if (!state_->outputPresent) {
            failNoOutputDevice();
            return false;
        }
        if (readWav(wav).rate == 0) {
            emit finished(false, QStringLiteral("not a WAV file"));
            return false;
        }
        playing_ = true;
        return true;
    }
    void stop() override { playing_ = false; }
    bool isPlaying() const override { return playing_; }
    void end() {
        if (!playing_) return;
        // Cleared before the signal, so a play() started by a slot is not undone.
        playing_ = false;
        emit finished(true, QString());
    }

private:
    std::shared_ptr<FakeAudio::State> state_;
    std::shared_ptr<QList<QByteArray>> played_;
    bool playing_ = false;
};

FakeAudio::FakeAudio() : state_(std::make_shared<State>()) {}
FakeAudio::~FakeAudio() = default;

std::unique_ptr<PcmInput> FakeAudio::makeInput() { return std::make_unique<FakeInput>(state_); }

std::unique_ptr<VoicePlayer> FakeAudio::makePlayer() { return std::make_unique<FakePlayer>(state_, played_); }

void FakeAudio::setOutputPresent(bool present) { state_->outputPresent = present; }

// The callbacks are copied and called after unlocking: a recorder reaching its limit calls stop()
// on its input, which takes this same mutex and would deadlock.
void FakeAudio::feed(const QByteArray& pcm) {
    std::vector<std::function<void(const QByteArray&)>> targets;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        for (const auto& [id, deliver] : state_->inputs) targets.push_back(deliver);
    }
    for (const auto& deliver : targets) deliver(pcm);
}

// A 440 Hz sine at 8 samples per millisecond: 100 ms give 800 samples, 1600 bytes.
QByteArray FakeAudio::tone(int amplitude, int ms) {
    const int n = kSampleRate * ms / 1000;
    QByteArray pcm(n * 2, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) {
        const auto s = qint16(std::lround(amplitude * std::sin(2.0 * M_PI * 440.0 * i / kSampleRate)));
        qToLittleEndian<qint16>(s, pcm.data() + 2 * i);
    }
    return pcm;
}

int FakeAudio::startedInputs() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return int(state_->inputs.size());
}

// Signals go out after the lock is released, because a slot may create or delete a player, and
// both take the mutex. The guarded pointers skip players deleted along the way.
void FakeAudio::finishPlayback() {
    std::vector<QPointer<FakePlayer>> players;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        for (FakePlayer* p : state_->players) players.emplace_back(p);
    }
    for (const auto& p : players)
        if (p) p->end();
}

// ---- choosing ----

namespace {
std::mutex& backendMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<AudioBackend>& backendSlot() {
    static std::shared_ptr<AudioBackend> b;
    return b;
}
}  // namespace

// Matches exact lower-case names, which is why current() trims and lowers the variable first. An
// unknown name is treated like an empty one.
AudioBackend::Kind AudioBackend::kindFor(const QString& name) {
    if (name == u"fake") return Kind::Fake;
    if (name == u"null") return Kind::Null;
    if (name == u"qt") return Kind::Qt;
    return machineHasAudioDevice() ? Kind::Qt : Kind::Null;
}

std::shared_ptr<AudioBackend> AudioBackend::make(Kind kind) {
    switch (kind) {
    case Kind::Fake: return std::make_shared<FakeAudio>();
    case Kind::Null: return std::make_shared<NullAudio>();
    case Kind::Qt: return makeQtAudio();
    }
    return std::make_shared<NullAudio>();
}

std::shared_ptr<AudioBackend> AudioBackend::current() {
    // Held throughout the choice, so two threads asking first get the same back end.
    std::lock_guard<std::mutex> lock(backendMutex());
    auto& slot = backendSlot();
    if (!slot) {
        const Kind kind = kindFor(qEnvironmentVariable("IMCLIENT_AUDIO").trimmed().toLower());
        slot = make(kind);
        IMLOG(QStringLiteral("audio back end: %1")
                  .arg(kind == Kind::Qt ? QStringLiteral("qt") : kind == Kind::Fake ? QStringLiteral("fake")
                                                                                    : QStringLiteral("null")));
    }
    return slot;
}

// Callers still holding the old back end keep it alive. An empty pointer makes the next current()
// choose again.
void AudioBackend::install(std::shared_ptr<AudioBackend> backend) {
    std::lock_guard<std::mutex> lock(backendMutex());
    backendSlot() = std::move(backend);
}

}  // namespace chat::audio
