// The loading screen: its picture, the steps it logs and draws, and the framed bar.
#include "core/game/game.h"

#include "HeroineGameFolder.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "core/actors/event.h"
#include "engine/scratch.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"
#include "support/fatal.h"
#include "tools/textures/texwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Widening the first factor makes the whole product 64-bit, so it cannot overflow in 32-bit
// arithmetic.
constexpr int64_t kClockTicksPerFrame = int64_t{kDefaultFrameTicks} * kClockTicksPerFrameTick;
int64_t gTestNow = 0;
// Each read moves the time on by one frame before returning it. The first read gives one frame,
// not zero, and a wait that polls this clock ends without real time passing.
int64_t testClock() {
    gTestNow += kClockTicksPerFrame;
    return gTestNow;
}

class LoadingScreenTest : public ::testing::Test {
protected:
    // The debug log has a relative name and lands in the test folder, because inFolder was
    // constructed before SetUp ran.
    void SetUp() override {
        initScratchMemory();
        savedGame = *gGame;
        *gEventList = CEventList();
        gLoadingBar = SLoadingBar();
        gTestNow = 0;
        setGameClock(testClock);
        setDebugLogFile("debug.log");
        // The untextured drawing's white texture.
        folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    }
    // Runs before the fixture's members are destroyed, so the log is detached and the saved game
    // put back while the test folder still exists.
    void TearDown() override {
        setDebugLogFile(nullptr);
        setGameClock(nullptr);
        *gEventList = CEventList();
        gLoadingBar = SLoadingBar();
        *gGame = savedGame;
        freeScratchMemory();
    }
    // Returns the loading bar's own lines in the order logged; whatever else reached the debug log
    // is dropped.
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::string text = readFile(folder.file("debug.log"));
        // Carriage returns go first, so the line comparisons hold for either kind of line ending.
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end;
            if (text.compare(at, 8, "LOADBAR:") == 0) {
                lines.push_back(text.substr(at, end - at));
            }
            // For a last line without a newline, end is the text size; this then steps past it and
            // the loop stops.
            at = end + 1;
        }
        return lines;
    }
    // The buffer starts zeroed, so a call that writes nothing yields an empty string and not stray
    // bytes.
    static std::string picture(const char* mission) {
        char out[96] = {};
        chooseLoadingPicture(mission, out, sizeof out);
        return out;
    }

    TestFolder folder;
    // Must stay below folder, whose path it takes. Members are destroyed in reverse order, so this
    // one also goes first.
    ScopedCurrentDir inFolder{folder.path()};
    CGame savedGame;
};

TEST_F(LoadingScreenTest, ThePictureIsTheMissionsTifThenTexElseTheMenuBackground) {
    writeArtPicture("loadscreen_alpha.tif");
    const std::string tex = texwriter::texFile(3, 4, 4, 0, 0);
    folder.write("art/loadscreen_alpha.tex", tex);
    folder.write("art/loadscreen_beta.tex", tex);
    // This picture exists but has no bytes. Its case expects the menu background, so a file's
    // presence alone is not enough to choose it.
    folder.write("art/loadscreen_gamma.tif", "");
    // Both rooftop pictures exist, so the raised flag alone decides between them, not a missing
    // file.
    writeArtPicture("loadscreen_ar_mb_rooftop.tif");
    writeArtPicture("loadscreen_ar_mb_rooftophall.tif");
    struct SCase {
        const char* mission;
        const char* flag;  // game flag raised first, or null
        const char* picture;
    } cases[] = {
        {nullptr, nullptr, "menu_background_ingame.tif"},
        {"alpha.msn", nullptr, "loadscreen_alpha.tif"},
        {"beta.msn", nullptr, "loadscreen_beta.tex"},
        {"gamma.msn", nullptr, "menu_background_ingame.tif"},
        {"delta.msn", nullptr, "menu_background_ingame.tif"},
        {"ar_mb_rooftop.msn", nullptr, "loadscreen_ar_mb_rooftophall.tif"},
        {"AR_MB_Rooftop.msn", nullptr, "loadscreen_ar_mb_rooftophall.tif"},
        {"ar_mb_rooftop.msn", "FromBoiler", "loadscreen_ar_mb_rooftop.tif"},
        {"ar_mb_rooftop.msn", "FromElevatorE", "loadscreen_ar_mb_rooftop.tif"},
        {"ar_mb_rooftop.msn", "FromCellar", "loadscreen_ar_mb_rooftophall.tif"},
        {"../art/alpha.msn", nullptr, "menu_background_ingame.tif"},
        {"alpha.txt", nullptr, "menu_background_ingame.tif"},
    };
    // Each case starts from a fresh event list; otherwise FromBoiler would still be raised when
    // the FromCellar case expects the other picture.
    for (const SCase& c : cases) {
        *gEventList = CEventList();
        if (c.flag != nullptr) {
            gEventList->setGameFlag(c.flag, true);
        }
        EXPECT_EQ(picture(c.mission), c.picture) << (c.mission != nullptr ? c.mission : "none") << " "
                                                 << (c.flag != nullptr ? c.flag : "");
    }
}

TEST_F(LoadingScreenTest, StepsLogAndDrawTenFramesWhileActiveAndStopAtTheCount) {
    CNullTestScreen screen;
    ASSERT_TRUE(screen.open(64, 48));
    writeArtPicture("loadscreen_alpha.tif");

    int32_t before = vyxnull::frameCount();
    startLoadingBar(&gLoadingBar, 5, "alpha.msn");
    EXPECT_GE(vyxnull::frameCount() - before, 5) << "the picture shows for at least 5 frames";
    EXPECT_EQ(gLoadingBar.active, 1);
    EXPECT_EQ(gLoadingBar.stepCount, 5);
    EXPECT_EQ(gLoadingBar.stepsDone, 0);

    // Six updates on a five-step bar: each draws its ten frames, but the count goes 1, 2, 3, 4, 5,
    // 5.
    for (int32_t step = 1; step <= 6; ++step) {
        before = vyxnull::frameCount();
        updateLoadingBar(&gLoadingBar, ("stage " + std::to_string(step)).c_str());
        EXPECT_EQ(vyxnull::frameCount() - before, 10) << step;
        EXPECT_EQ(gLoadingBar.stepsDone, std::min(step, 5)) << "the sixth step keeps the bar full";
    }
    finishLoadingBar(&gLoadingBar);
    EXPECT_EQ(gLoadingBar.active, 0);
    // Once finished, an update neither draws nor counts, and the log check below shows that it
    // writes no line either.
    before = vyxnull::frameCount();
    updateLoadingBar(&gLoadingBar, "late");
    EXPECT_EQ(vyxnull::frameCount(), before);
    EXPECT_EQ(gLoadingBar.stepsDone, 5);
    screen.close();

    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "LOADBAR: Started");
    // The times count from the start and never go back.
    double last = -1.0;
    for (int32_t step = 1; step <= 6; ++step) {
        const std::string prefix = "LOADBAR: Updated to 'stage " + std::to_string(step) + "' at ";
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        ASSERT_EQ(lines[step].rfind(prefix, 0), 0u) << lines[step];
        double seconds = 0.0;
        ASSERT_EQ(std::sscanf(lines[step].c_str() + prefix.size(), "%lf seconds", &seconds), 1);
        EXPECT_GE(seconds, last);
        last = seconds;
    }
    // Six updates were made, yet the line reports 5, the capped step count.
    EXPECT_EQ(lines[7].rfind("LOADBAR: Finished, used 5 calls, ", 0), 0u) << lines[7];
}

TEST_F(LoadingScreenTest, TheBarIsFramedInBlackAndFilledByTheStepsDone) {
    CNullTestScreen screen;
    ASSERT_TRUE(screen.open(640, 480));
    // Set up directly as an active bar of four steps with none done, so a single update fills a
    // quarter of it.
    gLoadingBar = SLoadingBar{0, 4, 1};
    // Drops what opening the screen recorded, leaving the lists of this update alone.
    vyxnull::clearCalls();
    updateLoadingBar(&gLoadingBar, "one");
    // The quads of the last frame: the frame, then the fill.
    std::vector<SVertexD3DTL> quads;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        // Both tests are needed: four vertices, and a byte size that fits this vertex format.
        // Quads in another format would be misread by the copy below.
        if (list.count == 4 && list.vertices.size() == 4 * sizeof(SVertexD3DTL)) {
            SVertexD3DTL v[4];
            std::memcpy(v, list.vertices.data(), sizeof v);
            quads.insert(quads.end(), v, v + 4);
        }
    }
    // Closed before the assertions, since a failed ASSERT leaves the test at once. The vertices
    // are already copied.
    screen.close();
    // Guards the indexing below: with fewer than eight vertices the unsigned subtraction would
    // wrap round.
    ASSERT_GE(quads.size(), 8u);
    const SVertexD3DTL* const frame = &quads[quads.size() - 8];
    const SVertexD3DTL* const fill = &quads[quads.size() - 4];
    // 640 x 84 % = 537 wide from x 51; the safe margin is 38, the bar 12 high above it.
    EXPECT_EQ(frame[0].color & 0xFFFFFFu, 0x000000u);
    // The frame lies one pixel outside the full bar on each side: 51 - 1 = 50 and 51 + 537 + 1 =
    // 589 across, 430 - 1 = 429 and 443 + 1 = 444 down.
    EXPECT_EQ(frame[0].sx, 50.0f);
    EXPECT_EQ(frame[0].sy, 429.0f);
    EXPECT_EQ(frame[2].sx, 589.0f);
    EXPECT_EQ(frame[2].sy, 444.0f);
    EXPECT_EQ(fill[0].color & 0xFFFFFFu, 0x6A2121u);
    EXPECT_EQ(fill[0].sx, 51.0f);
    EXPECT_EQ(fill[0].sy, 430.0f);
    // Integer division gives 537 / 4 = 134, so the fill for one step of four ends at x 185.
    EXPECT_EQ(fill[2].sx, 51.0f + 537 / 4);
    EXPECT_EQ(fill[2].sy, 443.0f);
}

}  // namespace
