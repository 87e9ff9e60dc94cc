// Audio output: the ring, the dummy driver and SDL's disk driver.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

using plat::audio::Format;

Format format(int32_t rate, int32_t bits, int32_t channels) {
    Format f;
    f.rate = rate;
    f.bits = bits;
    f.channels = channels;
    return f;
}

TEST(AudioNull, RingWrapsCursorMovesOnlyWhenToldAndSilenceKeepsPace) {
    plat::audio::NullOutput out;
    ASSERT_TRUE(out.open(0, format(8000, 8, 1), 8));
    EXPECT_TRUE(out.paused());
    // Time passing while paused must leave the cursor at 0 too, or the sequence expected below
    // would start elsewhere.
    out.advance(4);
    EXPECT_TRUE(out.played().empty()) << "paused plays nothing";
    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    out.write(6, data, 6);  // wraps: 6, 7, then 0 .. 3
    out.pause(false);
    out.advance(10);
    // The write left 3, 4, 5, 6 at 0 to 3 and 1, 2 at 6 and 7; positions 4 and 5 still hold 8-bit
    // silence, 0x80. Ten bytes from 0 go once round the ring and two further, so the cursor ends
    // at 10 - 8 = 2.
    EXPECT_EQ(out.played(), (std::vector<uint8_t>{3, 4, 5, 6, 0x80, 0x80, 1, 2, 3, 4}));
    EXPECT_EQ(out.cursor(), 2);
    out.setSilent(true);
    out.clearPlayed();
    out.advance(3);
    // Silence replaces what is heard, not the pace: the cursor still goes from 2 to 5.
    EXPECT_EQ(out.played(), (std::vector<uint8_t>(3, 0x80)));
    EXPECT_EQ(out.cursor(), 5);
    out.setCursor(-1);
    // A negative position wraps from the end of the 8-byte ring: -1 becomes 7.
    EXPECT_EQ(out.cursor(), 7);
    out.failOpen = true;
    EXPECT_FALSE(out.open(0, format(8000, 16, 2), 8));
    // The output was open before this call, so a failed open must also drop the earlier state.
    EXPECT_FALSE(out.isOpen());
}

TEST(AudioSdl, DummyDriverListsOpensAtTheAskedFormatAndPlays) {
    ASSERT_GE(plat::audio::outputCount(), 1);
    EXPECT_EQ(plat::audio::outputName(0), "");
    auto out = plat::audio::makeSdlOutput();
    EXPECT_FALSE(out->open(0, format(22050, 24, 2), 6000)) << "only 8 or 16 bits";
    ASSERT_TRUE(out->open(0, format(22050, 16, 2), 6000)) << plat::audio::lastError();
    EXPECT_EQ(out->format().rate, 22050);
    EXPECT_EQ(out->format().bits, 16);
    EXPECT_EQ(out->format().channels, 2);
    EXPECT_EQ(out->cursor(), 0);
    out->pause(false);
    // The cursor is moved by playback in real time, so poll for up to 500 * 10 ms, five seconds,
    // instead of expecting it at once.
    for (int32_t i = 0; i < 500 && out->cursor() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(out->cursor(), 0) << "the player moves the cursor";
    out->pause(true);
    out->close();
    EXPECT_FALSE(out->isOpen());
}

// SDL's disk driver writes what the player reads: the ring's pattern, over and over.
TEST(AudioSdl, DiskDriverWritesTheRing) {
    const std::string file = "/tmp/vyx_disk_audio_" + std::to_string(getpid()) + ".raw";
    const char* const previous = std::getenv("SDL_AUDIODRIVER");
    // Copied now, because the setenv below may invalidate the pointer getenv returned.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        auto out = plat::audio::makeSdlOutput();
        ASSERT_TRUE(out->open(0, format(8000, 8, 1), 256)) << plat::audio::lastError();
        std::vector<uint8_t> ring(256);
        for (int32_t i = 0; i < 256; ++i) {
            // Each byte equals its ring position, so any skipped or repeated stretch shows in the
            // file.
            ring[i] = static_cast<uint8_t>(i);
        }
        out->write(0, ring.data(), 256);
        out->pause(false);
        for (int32_t i = 0; i < 500; ++i) {
            std::ifstream in(file, std::ios::binary | std::ios::ate);
            // 4096 bytes are sixteen rounds of the ring, less whatever silence came first.
            if (in && in.tellg() >= 4096) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        out->close();
    }
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(file.c_str());
    // SDL's device thread writes silence while the output is still paused; the ring follows it.
    size_t start = 0;
    // The ring starts with 0 and reaches 0x80 only at position 128, so this stops at its first
    // byte and cannot eat into the pattern.
    while (start < bytes.size() && bytes[start] == 0x80) {
        ++start;
    }
    // At least four full rounds must remain, which also proves that playback wraps.
    ASSERT_GE(bytes.size() - start, 1024u) << start << " bytes of silence first";
    for (size_t i = start; i < bytes.size(); ++i) {
        ASSERT_EQ(bytes[i], static_cast<uint8_t>((i - start) % 256)) << i;
    }
}

}  // namespace
