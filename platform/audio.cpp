// Sound output: the byte ring and the SDL player that reads it.
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace plat::audio {

namespace {

// Plays sound from a byte ring, through an SDL device or, for NullOutput, into a buffer the caller
// can read back. The program fills the ring with write(), while SDL's audio thread runs
// callback(), which copies from the cursor onwards and moves it on. Writes to an open device hold
// the SDL device lock, which keeps the callback out. start() and stop() count users under
// gStartLock, so the audio subsystem comes up with the first and goes down with the last; an open
// device holds one count until close().
std::mutex gStartLock;
int32_t gStarts = 0;
std::string gError;

// Unsigned 8-bit samples rest at the midpoint 0x80, while signed 16-bit samples rest at zero in
// both bytes.
uint8_t silenceByte(const Format& format) {
    return format.bits == 8 ? 0x80 : 0x00;
}

// Copies from a ring into out, wrapping; returns the new offset.
int32_t readRing(const std::vector<uint8_t>& ring, int32_t offset, uint8_t* out, int32_t bytes) {
    const int32_t size = static_cast<int32_t>(ring.size());
    while (bytes > 0 && size > 0) {
        // Each pass stops at the ring's end: with size 8, offset 6 and 5 bytes, it copies 2, then
        // 3 from the start, and returns 3. A request longer than the ring repeats its content.
        const int32_t n = std::min(bytes, size - offset);
        std::memcpy(out, ring.data() + offset, n);
        out += n;
        bytes -= n;
        offset = (offset + n) % size;
    }
    return offset;
}

// Unlike readRing, this takes offsets past the end, but it drops negative ones and copies at most
// one ring's worth from the front of data.
void writeRing(std::vector<uint8_t>& ring, int32_t offset, const uint8_t* data, int32_t bytes) {
    const int32_t size = static_cast<int32_t>(ring.size());
    if (size == 0 || offset < 0) {
        return;
    }
    offset %= size;
    bytes = std::min(bytes, size);
    while (bytes > 0) {
        const int32_t n = std::min(bytes, size - offset);
        std::memcpy(ring.data() + offset, data, n);
        data += n;
        bytes -= n;
        offset = (offset + n) % size;
    }
}

class SdlOutput : public Output {
public:
    ~SdlOutput() override { close(); }

    bool open(const int32_t index, const Format& wanted, const int32_t ringBytes) override {
        close();
        if ((wanted.bits != 8 && wanted.bits != 16) || wanted.channels < 1 || wanted.channels > 8 ||
            wanted.rate <= 0 || ringBytes <= 0) {
            gError = "unsupported format";
            return false;
        }
        if (!start()) {
            return false;
        }
        mStarted = true;
        SDL_AudioSpec want{};
        want.freq = wanted.rate;
        want.format = wanted.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(wanted.channels);
        // The player takes at most an eighth of the ring at a time, so the writer keeps ahead of it.
        const int32_t ringFrames = ringBytes / (wanted.bits / 8 * wanted.channels);
        // Doubles while the next size still fits in an eighth of the ring, from a floor of 64 up
        // to 4096 frames. A 32768-byte ring of 16-bit stereo has 8192 frames, an eighth is 1024,
        // so samples ends at 1024.
        Uint16 samples = 64;
        while (samples < 4096 && samples * 2 <= ringFrames / 8) {
            samples = static_cast<Uint16>(samples * 2);
        }
        want.samples = samples;
        want.callback = &SdlOutput::callback;
        want.userdata = this;
        mFormat = wanted;
        // Format, ring and cursor are set before the device opens, because the callback uses them
        // from its own thread.
        mRing.assign(ringBytes, silenceByte(wanted));
        mCursor.store(0);
        // Index 0, or an index with no name, leaves this empty and so opens the system default.
        const std::string name = index > 0 ? outputName(index) : std::string();
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts for the hardware, so the ring holds what was asked for.
        mDevice = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &have, 0);
        if (mDevice == 0) {
            gError = SDL_GetError();
            mRing.clear();
            stop();
            mStarted = false;
            return false;
        }
        return true;
    }

    void close() override {
        // The device goes first: once it is closed no callback can run, so the ring can be
        // cleared.
        if (mDevice != 0) {
            SDL_CloseAudioDevice(mDevice);
            mDevice = 0;
        }
        if (mStarted) {
            stop();
            mStarted = false;
        }
        mRing.clear();
    }

    bool isOpen() const override { return mDevice != 0; }
    Format format() const override { return mFormat; }

    void write(const int32_t offset, const uint8_t* data, const int32_t bytes) override {
        if (mDevice == 0) {
            return;
        }
        SDL_LockAudioDevice(mDevice);
        writeRing(mRing, offset, data, bytes);
        SDL_UnlockAudioDevice(mDevice);
    }

    int32_t cursor() const override { return mCursor.load(); }

    void setCursor(const int32_t offset) override {
        if (mDevice == 0 || mRing.empty()) {
            return;
        }
        SDL_LockAudioDevice(mDevice);
        // Adding the size makes negative offsets wrap: -4 in a ring of 16 becomes 12.
        mCursor.store(((offset % static_cast<int32_t>(mRing.size())) + static_cast<int32_t>(mRing.size())) %
                      static_cast<int32_t>(mRing.size()));
        SDL_UnlockAudioDevice(mDevice);
    }

    void pause(const bool paused) override {
        if (mDevice != 0) {
            SDL_PauseAudioDevice(mDevice, paused ? 1 : 0);
        }
    }

    void setSilent(const bool silent) override { mSilent.store(silent); }

private:
    static void callback(void* user, Uint8* stream, int length) {
        SdlOutput* const self = static_cast<SdlOutput*>(user);
        // The ring is read even when silent, so the cursor keeps its pace and sound resumes where
        // it would have been.
        const int32_t next = readRing(self->mRing, self->mCursor.load(), stream, length);
        if (self->mSilent.load()) {
            std::memset(stream, silenceByte(self->mFormat), length);
        }
        self->mCursor.store(next);
    }

    SDL_AudioDeviceID mDevice = 0;
    bool mStarted = false;
    Format mFormat;
    std::vector<uint8_t> mRing;
    std::atomic<int32_t> mCursor{0};
    // Neither open() nor close() resets this, so the setting carries over to the next device.
    std::atomic<bool> mSilent{false};
};

}  // namespace

bool start() {
    std::lock_guard<std::mutex> hold(gStartLock);
    if (gStarts == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        gError = SDL_GetError();
        return false;
    }
    ++gStarts;
    return true;
}

void stop() {
    std::lock_guard<std::mutex> hold(gStartLock);
    if (gStarts > 0 && --gStarts == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int32_t outputCount() {
    if (!start()) {
        return 0;
    }
    const int32_t named = SDL_GetNumAudioDevices(0);
    stop();
    return 1 + (named > 0 ? named : 0);
}

std::string outputName(const int32_t index) {
    if (index <= 0 || !start()) {
        return std::string();
    }
    const char* const name = SDL_GetAudioDeviceName(index - 1, 0);
    // Copied before stop(), which may shut the subsystem down and free SDL's string.
    std::string text = name != nullptr ? name : "";
    stop();
    return text;
}

std::string lastError() {
    return gError;
}

std::unique_ptr<Output> makeSdlOutput() {
    return std::make_unique<SdlOutput>();
}

bool NullOutput::open(const int32_t, const Format& wanted, const int32_t ringBytes) {
    close();
    if (failOpen || ringBytes <= 0) {
        gError = "the output refused to open";
        return false;
    }
    mFormat = wanted;
    mRing.assign(ringBytes, silenceByte(wanted));
    mCursor = 0;
    mPaused = true;
    mOpen = true;
    return true;
}

void NullOutput::close() {
    mOpen = false;
    mRing.clear();
    mCursor = 0;
}

void NullOutput::write(const int32_t offset, const uint8_t* data, const int32_t bytes) {
    writeRing(mRing, offset, data, bytes);
}

void NullOutput::setCursor(const int32_t offset) {
    if (!mRing.empty()) {
        const int32_t size = static_cast<int32_t>(mRing.size());
        mCursor = ((offset % size) + size) % size;
    }
}

void NullOutput::advance(const int32_t bytes) {
    if (!mOpen || mPaused || bytes <= 0) {
        return;
    }
    // New output is appended after what was played before, and the cursor moves even when the
    // bytes are then overwritten with silence.
    const size_t at = mPlayed.size();
    mPlayed.resize(at + bytes);
    mCursor = readRing(mRing, mCursor, mPlayed.data() + at, bytes);
    if (mSilent) {
        std::memset(mPlayed.data() + at, silenceByte(mFormat), bytes);
    }
}

}  // namespace plat::audio
