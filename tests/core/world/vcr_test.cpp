// Recorded controls: playback, the cache, button states and damaged recordings.
#include "TestFolder.h"
#include "core/characters/character.h"
#include "core/world/vcr.h"
#include "support/CInStreamMemory.h"
#include "support/fatal.h"
#include "tools/vcr/vcrwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using vcrwriter::SFrameDesc;

namespace {

// The path is relative, so the file lands in whatever folder is current; VcrTest makes that its
// own test folder. Binary mode and the explicit length keep zero bytes and line ends in a
// recording as they are.
void writeData(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories("data");
    std::ofstream out("data/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Feeds a recording to gVcr.load from memory under a name the caller picks, so damaged bytes can
// be tried without a file on disk.
int32_t loadBytes(const std::string& name, const std::string& bytes) {
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    return gVcr.load(name.c_str(), &in);
}

class VcrTest : public ::testing::Test {
protected:
    // gVcr outlives each test, so its cache is emptied on both sides; otherwise counts such as
    // vcrCacheCount() == 1 would include earlier recordings.
    void SetUp() override { gVcr.resetCache(); }
    void TearDown() override {
        gVcr.resetCache();
        // TearDown runs before the fixture's members are destroyed, so logging ends while the test
        // folder still exists.
        setDebugLogFile(nullptr);
    }
    TestFolder folder;
    // Declared after folder because it needs its path; members are destroyed in reverse, so this
    // one goes first.
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(VcrTest, PlaybackDrivesTheControlsAndStopsBeforeTheLastFrame) {
    // Frame i lasts 0.1 s with forward i; button 3 is pressed in frame 1 only.
    std::vector<SFrameDesc> frames;
    for (int32_t i = 0; i < 4; ++i) {
        SFrameDesc f;
        f.forward = static_cast<float>(i);
        f.turn = 10.0f + static_cast<float>(i);
        f.look = -1.5f;
        f.strafe = 0.25f;
        f.buttons = i == 1 ? 1u << 3 : 0u;
        frames.push_back(f);
    }
    writeData("walk.vcr", vcrwriter::vcrBinary(frames));
    gVcr.cache("walk.vcr");
    gVcr.play("WALK.VCR");  // cached names match in any case
    EXPECT_EQ(vcrCacheCount(), 1);

    struct Step {
        float dt;
        bool result;
        float forward;   // when result
        int32_t button3; // state after the step
        int32_t frameIndex;
    };
    // Time carries over: 0.05 + 0.07 passes frame 0 by 0.02; 0.25 skips frame 2 and reaches
    // the last frame, which never plays.
    const Step steps[] = {
        {0.05f, true, 0.0f, 0, 0},
        {0.07f, true, 1.0f, 1, 1},
        {0.05f, true, 1.0f, 1, 1},
        {0.05f, true, 2.0f, 2, 2},
        {0.25f, false, 0.0f, 2, 3},
        {0.01f, false, 0.0f, 2, 3},
    };
    // One controls object serves all steps because a button's state builds on the previous one:
    // pressed in frame 1 gives 1, released in frame 2 gives 2, and the updates that return false
    // leave that 2 in place.
    SCharacterControls controls;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.frameIndex);
        EXPECT_EQ(gVcr.update(&controls, step.dt), step.result);
        if (step.result) {
            // Exact equality holds because frames are not blended: 0.02 s into frame 1 forward is
            // 1, not 1.2.
            EXPECT_EQ(controls.forward, step.forward);
            EXPECT_EQ(controls.turn, 10.0f + step.forward);
            EXPECT_EQ(controls.look, -1.5f);
            EXPECT_EQ(controls.strafe, 0.25f);
        }
        EXPECT_EQ(controls.buttons[3].state, step.button3);
        EXPECT_EQ(gVcr.frameIndex, step.frameIndex);
    }
    EXPECT_EQ(gVcr.state, CVcr::kFinished);
    gVcr.stop();
    EXPECT_EQ(gVcr.state, CVcr::kIdle);
    EXPECT_FALSE(gVcr.update(&controls, 0.1f));
    // Stopping leaves the cached recording alone.
    EXPECT_EQ(vcrCacheCount(), 1);
    EXPECT_EQ(vcrCacheEntry(0).frameCount, 4);
}

TEST_F(VcrTest, CacheMissLoadsWithWarningsAndCachingTwiceLoadsOnce) {
    setDebugLogFile("debug.log");
    writeData("a.vcr", vcrwriter::vcrBinary({{}, {}, {}}));
    // Nothing was cached, so play loads the file itself and logs the warning. The cache call after
    // it finds that entry despite the different case, which keeps the count at 1.
    gVcr.play("a.vcr");
    gVcr.cache("A.VCR");
    gVcr.rewind();
    EXPECT_EQ(vcrCacheCount(), 1);
    EXPECT_EQ(gVcr.findInCache("a.VCR"), 0);
    EXPECT_EQ(gVcr.findInCache("b.vcr"), -1);
    // This reset must come before logging is turned off: the fixture's own reset ran before the
    // log was set, so the "VCR: resetCache" line can only come from here.
    gVcr.resetCache();
    EXPECT_EQ(vcrCacheCount(), 0);
    setDebugLogFile(nullptr);
    const std::string log = readFile("debug.log");
    EXPECT_THAT(log, HasSubstr("VCR: prepareing to play 'a.vcr'"));
    EXPECT_THAT(log, HasSubstr("VCR: **WARNING** cache miss on VCR file 'a.vcr'."));
    EXPECT_THAT(log, HasSubstr("VCR:             Please call cacheVcrFile(a.vcr) in the initSection of the script"));
    EXPECT_THAT(log, HasSubstr("VCR: resetCache"));
    EXPECT_THAT(log, ::testing::Not(HasSubstr("VCR: cache(A.VCR)")));
}

TEST_F(VcrTest, EmptyRecordingFinishesAtOnce) {
    // Loading from memory puts the entry in the cache under this name, so play needs no file.
    loadBytes("none", vcrwriter::vcrBinary({}));
    gVcr.play("none");
    SCharacterControls controls;
    EXPECT_FALSE(gVcr.update(&controls, 0.1f));
    EXPECT_EQ(gVcr.state, CVcr::kFinished);
}

TEST(ButtonStateTest, PressHoldAndRelease) {
    struct Step {
        bool pressed;
        bool wasPressed;
        int32_t state;
        float held;
    };
    // State 1 means down and 2 means released after a press. Held time grows by 0.5 only while the
    // state is 1; a release keeps it, and a fresh press returns it to 0. The fifth row shows that
    // pressed with wasPressed set does not revive a released button.
    const Step steps[] = {
        {false, false, 0, 0.0f}, {true, false, 1, 0.0f}, {true, true, 1, 0.5f},
        {false, true, 2, 0.5f},  {true, true, 2, 0.5f},  {true, false, 1, 0.0f},
    };
    SButtonState button;
    for (const Step& step : steps) {
        buttonStateUpdate(button, step.pressed, step.wasPressed, 0.5f);
        EXPECT_EQ(button.state, step.state);
        EXPECT_EQ(button.heldTime, step.held);
    }
}

TEST(VcrDeathTest, DamagedRecordingsAreRefused) {
    const std::string good = vcrwriter::vcrBinary({{}, {}});
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The first three cut the good bytes short at different places. The counted ones write a frame
    // count that disagrees with the frames present. The last has good bytes, so only its name can
    // be refused.
    const std::vector<Case> cases = {
        {"no-version", good.substr(0, 3), "no-version is corrupt"},
        {"no-count", good.substr(0, 7), "no-count is corrupt"},
        {"cut-frame", good.substr(0, good.size() - 1), "cut-frame is corrupt"},
        {"version2", vcrwriter::vcrBinary({}, 2), "version2 is version 2 - must be version 1"},
        {"negative", vcrwriter::vcrBinaryCounted({}, 1, -1), "negative is corrupt"},
        {"oversized", vcrwriter::vcrBinaryCounted({{}}, 1, 89478486), "oversized is corrupt"},
        {"long", good, "name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) == "long" ? std::string(64, 'n') : c.name;
        // The load runs in a child process that must exit with code 1, so nothing it does reaches
        // this process's cache.
        EXPECT_EXIT(loadBytes(name, c.bytes), ExitedWithCode(1), HasSubstr(c.message));
    }
    const DeathTestFolder inFolder;
    EXPECT_EXIT(gVcr.cache("missing.vcr"), ExitedWithCode(1), HasSubstr("Can't open missing.vcr"));
    // The loop belongs to the statement so that all loads share one child process. It makes
    // kVcrCacheSize + 1 loads under different names, so no load can reuse an entry and the last
    // one finds the cache full.
    EXPECT_EXIT(
        {
            for (int32_t i = 0; i <= kVcrCacheSize; ++i) {
                loadBytes("r" + std::to_string(i), good);
            }
        },
        ExitedWithCode(1), HasSubstr("CVcr::load - cache full"));
}

}  // namespace
