#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Sound output: a ring of bytes that the program fills and a player that reads it from a cursor.
namespace plat::audio {

struct Format {
    int32_t rate = 0;
    int32_t bits = 0;
    int32_t channels = 0;
};

// The audio subsystem, counted: each start needs a stop.
bool start();
void stop();
// The outputs: 0 is the system's default, then the named outputs. 0 when audio cannot start.
int32_t outputCount();
std::string outputName(int32_t index);
// The last failure's text.
std::string lastError();

class Output {
public:
    virtual ~Output() = default;
    // Opens output index at exactly the wanted format (converted for the hardware as needed), with
    // a ring of ringBytes bytes of silence, paused, the cursor at 0.
    virtual bool open(int32_t index, const Format& wanted, int32_t ringBytes) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual Format format() const = 0;
    // Copies bytes into the ring at offset (wrapping), safe against the player.
    virtual void write(int32_t offset, const uint8_t* data, int32_t bytes) = 0;
    // The ring offset the player reads next.
    virtual int32_t cursor() const = 0;
    virtual void setCursor(int32_t offset) = 0;
    virtual void pause(bool paused) = 0;
    // While set, the player plays silence and still moves on.
    virtual void setSilent(bool silent) = 0;
};

std::unique_ptr<Output> makeSdlOutput();

// Plays nothing: its cursor moves only when told, and it keeps what it played.
class NullOutput : public Output {
public:
    bool open(int32_t index, const Format& wanted, int32_t ringBytes) override;
    void close() override;
    bool isOpen() const override { return mOpen; }
    Format format() const override { return mFormat; }
    void write(int32_t offset, const uint8_t* data, int32_t bytes) override;
    int32_t cursor() const override { return mCursor; }
    void setCursor(int32_t offset) override;
    void pause(bool paused) override { mPaused = paused; }
    void setSilent(bool silent) override { mSilent = silent; }

    // Plays bytes from the cursor (nothing while paused).
    void advance(int32_t bytes);
    const std::vector<uint8_t>& played() const { return mPlayed; }
    void clearPlayed() { mPlayed.clear(); }
    bool paused() const { return mPaused; }
    // The next open fails.
    bool failOpen = false;

private:
    bool mOpen = false;
    bool mPaused = true;
    bool mSilent = false;
    Format mFormat;
    std::vector<uint8_t> mRing;
    int32_t mCursor = 0;
    std::vector<uint8_t> mPlayed;
};

}  // namespace plat::audio
