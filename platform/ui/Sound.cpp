/*
 * Reads RIFF WAVE files into PCM samples and plays them through PulseAudio's simple API. A sound
 * is loaded on the calling thread, then either written out there or left in a one-place slot for a
 * worker thread that starts with the first asynchronous sound. One mutex guards the slot, the quit
 * flag and a generation counter; the worker compares that counter before each piece it writes,
 * which is how a newer sound or the shutdown cuts the current one short.
 */
#include "platform/ui/Sound.h"

#include "platform/core/Streams.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Bytes pass through unsigned char, because a signed char of 0x80 or more would spread its sign
// upwards: 44 AC 00 00 gives 0xAC44, 44100. The caller makes sure that four bytes exist at the
// position.
std::uint32_t Le32(const std::string& b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t Le16(const std::string& b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

[[noreturn]] void Refuse(const std::string& why)
{
    throw ESoundError("Not a playable wave file: " + why);
}

}  // namespace

TWaveSound ReadWave(const std::string& bytes)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        Refuse("no RIFF WAVE header");
    TWaveSound wave;
    bool haveFormat = false;
    std::size_t at = 12;
    // Chunks are walked within the file's own size; a chunk that claims more than is left ends
    // at the end of the file.
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::uint64_t declared = Le32(bytes, at + 4);
        const std::size_t body = at + 8;
        // A cut-off file shortens the chunk: with the body at 44 in a file of 100 bytes, a
        // declared size of 1000 becomes 56. The loop condition keeps body within the file, so the
        // subtraction cannot wrap.
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(declared, bytes.size() - body));
        if (id == "fmt ") {
            // The fields read below end at byte 16 of the chunk.
            if (size < 16) Refuse("format chunk too short");
            const int format = Le16(bytes, body);
            wave.Channels = Le16(bytes, body + 2);
            // Capped so that a larger unsigned rate does not turn negative in the int.
            wave.SampleRate = static_cast<int>(std::min<std::uint32_t>(Le32(bytes, body + 4), 0x7FFFFFFF));
            wave.BitsPerSample = Le16(bytes, body + 14);
            if (format != 1) Refuse("only PCM data is played (format " + std::to_string(format) + ")");
            if (wave.Channels != 1 && wave.Channels != 2)
                Refuse(std::to_string(wave.Channels) + " channels (mono or stereo only)");
            if (wave.BitsPerSample != 8 && wave.BitsPerSample != 16)
                Refuse(std::to_string(wave.BitsPerSample) + " bits per sample (8 or 16 only)");
            if (wave.SampleRate <= 0) Refuse("sample rate 0");
            haveFormat = true;
        } else if (id == "data") {
            // The frame size depends on the format; with the channels still 0 the remainder below
            // would divide by zero.
            if (!haveFormat) Refuse("data before the format chunk");
            const std::size_t frame = static_cast<std::size_t>(wave.Channels * wave.BitsPerSample / 8);
            // A torn last frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes a frame, leave
            // 8.
            const std::size_t whole = size - size % frame;
            wave.Samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                                bytes.begin() + static_cast<std::ptrdiff_t>(body + whole));
            return wave;
        }
        if (declared > bytes.size() - body) break;
        // Chunks start at even offsets, so a body of 17 bytes is followed by one pad byte.
        at = body + size + (size & 1);
    }
    Refuse(haveFormat ? "no data chunk" : "no format chunk");
}

TWaveSound LoadWaveFile(const std::string& fileName)
{
    std::string bytes;
    try {
        bytes = ReadFileWhole(fileName);
    } catch (const EFOpenError& e) {
        throw ESoundError("Cannot open sound file " + fileName + ": " + e.Message());
    }
    try {
        return ReadWave(bytes);
    } catch (const ESoundError& e) {
        throw ESoundError(fileName + ": " + e.Message());
    }
}

namespace {

// One connection to the sound server per sound; none when no server answers.
class TPulseStream {
public:
    explicit TPulseStream(const TWaveSound& wave)
    {
        pa_sample_spec spec{};
        spec.format = wave.BitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
        spec.channels = static_cast<std::uint8_t>(wave.Channels);
        spec.rate = static_cast<std::uint32_t>(wave.SampleRate);
        // ReadWave can let through a rate Pulse does not accept. stream_ then stays null, as when
        // no server answers, and the other methods do nothing.
        if (!pa_sample_spec_valid(&spec)) return;
        int error = 0;
        stream_ = pa_simple_new(nullptr, "Quellbrook", PA_STREAM_PLAYBACK, nullptr, "sound", &spec, nullptr, nullptr, &error);
    }
    ~TPulseStream()
    {
        if (stream_) pa_simple_free(stream_);
    }
    TPulseStream(const TPulseStream&) = delete;
    TPulseStream& operator=(const TPulseStream&) = delete;
    bool Write(const std::uint8_t* data, std::size_t size)
    {
        int error = 0;
        return stream_ && pa_simple_write(stream_, data, size, &error) == 0;
    }
    void Drain()
    {
        int error = 0;
        if (stream_) pa_simple_drain(stream_, &error);
    }
    void Flush()
    {
        int error = 0;
        if (stream_) pa_simple_flush(stream_, &error);
    }

private:
    pa_simple* stream_ = nullptr;
};

// Plays asynchronous sounds one at a time on its own thread; a new one replaces the old.
class TPulseSoundService final : public ISoundService {
public:
    // Raising the generation makes a playing worker stop at its next piece. The join comes after
    // the lock is released, since the worker needs the mutex to see either change.
    ~TPulseSoundService() override
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            ++generation_;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

    bool PlaySound(const std::string& fileName, bool synchronous) override
    {
        TWaveSound wave;
        try {
            wave = LoadWaveFile(fileName);
        } catch (const ESoundError&) {
            return false;
        }
        if (synchronous) {
            TPulseStream stream(wave);
            // Write returns once the data is buffered, so Drain waits for the end of the sound.
            if (stream.Write(wave.Samples.data(), wave.Samples.size())) stream.Drain();
            return true;
        }
        {
            std::lock_guard lock(mutex_);
            pending_ = std::move(wave);
            ++generation_;
            if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
        }
        wake_.notify_all();
        return true;
    }

private:
    void Run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || pending_; });
            if (quit_) return;
            TWaveSound wave = std::move(*pending_);
            pending_.reset();
            // Taken under the same lock as the sound, so a later PlaySound leaves a different
            // number and Superseded notices it.
            const unsigned generation = generation_;
            lock.unlock();
            Play(wave, generation);
            lock.lock();
        }
    }

    // Written in pieces of about 50 ms so that a newer sound cuts this one short.
    void Play(const TWaveSound& wave, unsigned generation)
    {
        TPulseStream stream(wave);
        const std::size_t frame = static_cast<std::size_t>(wave.Channels * wave.BitsPerSample / 8);
        // At 44100 Hz in 16-bit stereo a piece is 2205 frames of 4 bytes, 8820 bytes. Below 20 Hz
        // the division gives 0, and the one-frame minimum keeps the loop moving.
        const std::size_t piece = std::max<std::size_t>(frame, static_cast<std::size_t>(wave.SampleRate) / 20 * frame);
        for (std::size_t at = 0; at < wave.Samples.size(); at += piece) {
            // Flush discards what is still buffered, so the old sound does not run on into the new
            // one.
            if (Superseded(generation)) return stream.Flush();
            if (!stream.Write(wave.Samples.data() + at, std::min(piece, wave.Samples.size() - at))) return;
        }
        stream.Drain();
    }

    bool Superseded(unsigned generation)
    {
        std::lock_guard lock(mutex_);
        return generation != generation_;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<TWaveSound> pending_;
    unsigned generation_ = 0;
    bool quit_ = false;
    std::thread worker_;
};

// Not owned: whoever installs a double keeps it alive until it is replaced.
ISoundService* installed = nullptr;

}  // namespace

ISoundService& SoundService()
{
    static TPulseSoundService service;
    return installed ? *installed : service;
}

void SetSoundService(ISoundService* service)
{
    installed = service;
}
