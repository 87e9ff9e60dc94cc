// The game's frame: views, the screen layer, eye shake, captures, movie frames and debug pages.
#include "BoxFilter.h"
#include "tests/core/world/LevelFixture.h"
#include "MathsExpect.h"
#include "Mini3DDefaults.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/characters/character.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/game/gameDraw.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/CImageFile.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "sound/sndmain.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

// The screen is a tenth of 640 x 480 each way, so coordinates given for that size come out as
// whole pixels here: 320, 240 becomes 32, 24.
constexpr int32_t kW = 64;
constexpr int32_t kH = 48;
constexpr int32_t kKeyV = 47;

// A character that notes when the debug page asks it to draw.
class DebugCharacter : public CCharacter {
public:
    // Counts the calls instead of drawing, so a test can tell exactly how often the page asked.
    void drawDebugInfo() override { ++draws; }
    int32_t draws = 0;
};

// The frame's picture before drawing: every pixel different in each channel.
uint32_t patternPixel(const int32_t x, const int32_t y) {
    // Red and green never wrap on a 64 x 48 screen (at most 252 and 235), so no two pixels share a
    // colour. Blue does wrap: pixel (10, 40) has red 40, green 200 and blue 310 & 255 = 54, which
    // gives 0x28C836. The top byte stays 0.
    return static_cast<uint32_t>(x * 4 & 255) << 16 | static_cast<uint32_t>(y * 5 & 255) << 8 |
           static_cast<uint32_t>((x * 3 + y * 7) & 255);
}

// Returns copies of the recorded calls that start with the prefix, in call order. They stay valid
// after the record is cleared.
std::vector<std::string> callsNamed(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& call : vyxnull::calls()) {
        // Searching backwards from position 0 can only match at the start, so a prefix found later
        // in a call does not count.
        if (call.rfind(prefix, 0) == 0) {
            out.push_back(call);
        }
    }
    return out;
}

// Two rooms along x; view 0 stands in room 0 at (32, 16, 32) looking along +x. The null back end
// keeps the picture written into its back buffer, so captures read what the test put there.
class GameFrameTest : public LevelTest {
protected:
    // Saves the globals first, then binds the null renderer and sets its mode before the level is
    // loaded. A fatal assertion here makes googletest skip the test body, while TearDown still
    // runs.
    void SetUp() override {
        LevelTest::SetUp();
        savedGame = *gGame;
        savedViews[0] = gCameraViews[0];
        savedViews[1] = gCameraViews[1];
        savedHero = gHeroes[0];
        savedWidth = screenWidth;
        savedHeight = screenHeight;
        restoreLayerDefaults();
        CMini3D::init();
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(kW, kH, 32, nullptr), 1);
        screenWidth = kW;
        screenHeight = kH;
        initScratchMemory();
        savedBrightness = gameBrightness;
        gameBrightness = 0.0f;
        loadLevel(grid(2));
        // The level's pictures, and the compass's: the hero's display draws it.
        for (const char* name : {"floor.tga", "BBWHITE.RAW", "VOLFOG.TIF", "Hud_compass_64.tif"}) {
            addColourTexture(name, 0xFF808080u);
        }
        gHeroes[0] = &hero;
        gGame->resetPlayState();
        gGame->clearFrames = 0;
        gGame->insetWindowOpen = 0;
        gGame->letterboxMode = 0;
        gGame->messageTime = 0.0f;
        menuPage = 0;
        SGameCameraView& view = gCameraViews[0];
        resetView(&view, nullptr);
        const float eye[3] = {32.0f, 16.0f, 32.0f};
        std::copy_n(eye, 3, view.position);
        std::copy_n(eye, 3, view.listener);
        view.angles[1] = 1.5707964f;
        view.focalLength = 18.0f;
        // View 1 starts as a full copy of view 0, so a test that opens the inset window has a
        // usable camera there.
        gCameraViews[1] = view;
        gCapture = SCaptureState{};
        gMovieRecordFrameRate = 0;
    }
    void TearDown() override {
        // The key source is global. A key still held when a test ends or fails would otherwise
        // reach the next one.
        for (const int32_t key : {kKeyLeftCtrl, kKeyLeftShift, kKeyV}) {
            gKeySource->releaseKey(key);
        }
        gCaptureImage.freeImage();
        gCaptureImage.reset();
        gCapture = SCaptureState{};
        gMovieRecordFrameRate = 0;
        menuPage = 0;
        gameBrightness = savedBrightness;
        // The global points at this fixture's hero, which is destroyed with the fixture.
        gHeroes[0] = savedHero;
        gCameraViews[0] = savedViews[0];
        gCameraViews[1] = savedViews[1];
        *gGame = savedGame;
        gSet->reset();
        freeScratchMemory();
        LevelTest::TearDown();
        resetRendererBinding();
        CMini3D::kill();
        restoreLayerDefaults();
        screenWidth = savedWidth;
        screenHeight = savedHeight;
    }

    // Fills the back buffer with patternPixel. A failed assertion only leaves this function, so
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    static void paintPattern() {
        ASSERT_EQ(CMini3D::begin2D(), 1);
        for (int32_t y = 0; y < kH; ++y) {
            // The rows are written between begin2D and end2D, as 32-bit pixels to match the mode
            // set in SetUp.
            auto* const row = reinterpret_cast<uint32_t*>(frameRows[y]);
            for (int32_t x = 0; x < kW; ++x) {
                row[x] = patternPixel(x, y);
            }
        }
        CMini3D::end2D();
    }

    // Movie mode armed with a capture image of the size and the prefix "shot".
    static void arm(const int32_t width, const int32_t height) {
        // A test may arm several times with different sizes, so the previous image is released
        // before the new one is allocated. framesRecorded is left alone, and file numbers
        // therefore run on from one arming to the next.
        gCaptureImage.freeImage();
        gCaptureImage.reset();
        gCaptureImage.width = width;
        gCaptureImage.height = height;
        gCaptureImage.bitsPerPixel = 32;
        ASSERT_EQ(gCaptureImage.allocate(), 1);
        ASSERT_TRUE(setCapturePrefix("shot"));
        gCapture.movieArmed = 1;
    }

    // Sets the control to 1, a fresh press. A held button is 2 and takes no picture. The state
    // stays as it is until a frame is drawn with movie mode armed.
    void pressScreenShot() { hero.controls.buttons[13].state = 1; }

    CCharacter hero;
    CGame savedGame;
    SGameCameraView savedViews[2];
    CBraskActor* savedHero = nullptr;
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
    float savedBrightness = 0.0f;
};

TEST_F(GameFrameTest, ViewsAreDrawnInTheirRectanglesBeforeTheScreenLayer) {
    gGame->insetWindowCreate(320.0f, 240.0f, 640.0f, 480.0f);
    // Copied before viewMode is set, so view 1 shares the camera but not the zoom mode, and only
    // view 0 can draw a crosshair.
    gCameraViews[1] = gCameraViews[0];
    gCameraViews[0].viewMode = 2;
    gGame->clearFrames = 2;
    vyxnull::clearCalls();
    gGame->drawFrame();

    const std::vector<std::string>& calls = vyxnull::calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "beginScene");
    EXPECT_EQ(calls.back(), "endScene");
    const std::vector<std::string> viewports = callsNamed("setViewport");
    // Gives the index of the first call at or after from that starts with the prefix, or
    // calls.size() when there is none. Each search below starts at the previous result, so a
    // missing call pushes the later ones to the end as well and the comparisons fail.
    auto find = [&](const std::string& prefix, size_t from) {
        for (size_t i = from; i < calls.size(); ++i) {
            if (calls[i].rfind(prefix, 0) == 0) {
                return i;
            }
        }
        return calls.size();
    };
    const size_t view0 = find("setViewport 0 0 64 48", 0);
    // The four numbers are left, top, right and bottom. The inset's 320, 240, 640, 480 scales by
    // 64/640 and 48/480 to 32, 24, 64, 48.
    const size_t view1 = find("setViewport 32 24 64 48", view0);
    const size_t screen = find("setViewport 0 0 64 48", view1);
    const size_t clear = find("clear 3", screen);
    EXPECT_LT(view0, view1) << "view 0 first, then the inset view scaled from 640 x 480";
    EXPECT_LT(view1, screen) << "the whole screen for the 2D layer after the views";
    EXPECT_LT(clear, calls.size()) << "a frame still to be cleared is cleared after the 2D layer";
    // One of the two frames still to be cleared has been used up.
    EXPECT_EQ(gGame->clearFrames, 1);
    EXPECT_EQ(gCurrentView, &gCameraViews[0]);
    EXPECT_GT(gCameraViews[0].visibleRoomCount, 0);
    EXPECT_EQ(gCameraViews[0].visibleRooms[0], 0) << "the camera's own room is visible";
    EXPECT_EQ(gCameraViews[0].viewRect[2], 64.0f);
    EXPECT_EQ(gCameraViews[1].viewRect[0], 32.0f);
    EXPECT_EQ(gCameraViews[1].viewRect[3], 48.0f);

    // The crosshair: two blended bars of 0x64FFFFFF, only in the zoom view (view 0).
    int32_t crosshairBars = 0;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        // A bar is recognised by its four vertices and the colour of the first, so other lists
        // drawn in the frame are not counted.
        if (list.name == "polyListD3DTL" && list.count == 4 && list.vertex<SVertexD3DTL>(0).color == 0x64FFFFFFu) {
            ++crosshairBars;
        }
    }
    EXPECT_EQ(crosshairBars, 2);
}

// With clearEachFrame set, the viewport and clear come before beginScene, so the area outside the
// quarter view is cleared too. The quarter is half the screen each way: 64 x 48 gives 32 x 24.
TEST_F(GameFrameTest, ScriptDebuggingDrawsTheWorldInTheTopLeftQuarterOnAClearedScreen) {
    gGame->clearEachFrame = 1;
    vyxnull::clearCalls();
    gGame->drawFrame();
    const std::vector<std::string>& calls = vyxnull::calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].rfind("setViewport 0 0 64 48", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1].rfind("clear 3", 0), 0u) << "the whole screen cleared before the scene: " << calls[1];
    EXPECT_EQ(calls[2], "beginScene");
    EXPECT_FALSE(callsNamed("setViewport 0 0 32 24").empty()) << "the quarter view";
    EXPECT_EQ(gCameraViews[0].viewRect[2], 32.0f);
    EXPECT_EQ(gCameraViews[0].viewRect[3], 24.0f);
}

TEST_F(GameFrameTest, AMenuPageDrawsNoView) {
    menuPage = 15;
    // Drawing a view overwrites this count, so a -1 that survives the frame proves the view was
    // skipped. The scene itself must still begin and end.
    gCameraViews[0].visibleRoomCount = -1;
    vyxnull::clearCalls();
    gGame->drawFrame();
    EXPECT_EQ(gCameraViews[0].visibleRoomCount, -1);
    EXPECT_EQ(vyxnull::calls().front(), "beginScene");
    EXPECT_EQ(vyxnull::calls().back(), "endScene");
}

// With the portals freed, the visible room count must come out as 0 and not keep an older value.
// Debug page 2 is switched on so that its counters are also drawn without a level.
TEST_F(GameFrameTest, AFrameWithoutALevelStillDrawsTheScreenLayer) {
    gPortalSet.free();
    gGame->debugDisplayMode = 2;
    vyxnull::clearCalls();
    gGame->drawFrame();
    EXPECT_EQ(gCameraViews[0].visibleRoomCount, 0);
    EXPECT_EQ(vyxnull::calls().back(), "endScene");
}

// The expected scales start from 0.25 and 0.4 in play, or 0.4 and 0.6 in a cinematic. An amplitude
// of 1 raises the play values to 1.25 and 0.6. Lenses longer than 24 shrink both by 24 /
// focalLength: 48 halves 1.25 to 0.625, and 96 quarters the cinematic 0.4 to 0.1.
TEST_F(GameFrameTest, TheEyeShakesByTheJitterScaledForCinematicsAndLongLenses) {
    struct SCase {
        const char* name;
        int32_t letterbox;
        float focalLength;
        float amplitude;
        float positionScale;
        float angleScale;
    } const cases[] = {
        {"play", 0, 18.0f, 0.0f, 0.25f, 0.4f},
        {"cinematic", 1, 18.0f, 0.0f, 0.4f, 0.6f},
        {"amplitude", 0, 24.0f, 1.0f, 1.25f, 0.6f},
        {"long lens", 0, 48.0f, 1.0f, 0.625f, 0.3f},
        {"long lens in a cinematic", 2, 96.0f, 0.0f, 0.1f, 0.15f},
    };
    for (const SCase& c : cases) {
        SGameCameraView& view = gCameraViews[0];
        gGame->letterboxMode = c.letterbox;
        view.focalLength = c.focalLength;
        view.jitterAmplitude = c.amplitude;
        // In the play case this jitter moves the eye from (32, 16) to 32 + 0.5 * 0.25 = 32.125 and
        // 16 - 0.25 = 15.75. The angles change by 0.2 and -0.4.
        view.jitter[0] = 0.5f;
        view.jitter[1] = -1.0f;
        view.jitter[2] = 0.0f;
        gGame->drawFrame();
        EXPECT_TRUE(vectorNear(gSet->cameraPosition,
                               CVector{32.0f + 0.5f * c.positionScale, 16.0f - c.positionScale, 32.0f}, 1e-4f))
            << c.name;
        const CMatrix expected = CMatrix().setAngles(CVector{0.5f * c.angleScale, 1.5707964f - c.angleScale, 0.0f});
        EXPECT_TRUE(matrixNear(gSet->cameraOrientation, expected, 1e-4f)) << c.name;
        EXPECT_EQ(gSet->zoom, c.focalLength) << c.name;
        // The shake moves only the eye. The listener keeps its place, so sound does not jitter
        // with the picture.
        EXPECT_TRUE(vectorNear(gSet->listenerPoint, CVector{32.0f, 16.0f, 32.0f})) << c.name;
    }
}

// The sizes cover an exact copy, whole boxes of 2 x 2, boxes of 3.2 pixels that split pixels at
// their edges, an enlargement, and a capture that is wider but much lower than the screen.
TEST_F(GameFrameTest, ACaptureIsTheBoxFilteredScreenReadBackFromItsFile) {
    struct SCase {
        int32_t width;
        int32_t height;
    } const sizes[] = {{64, 48}, {32, 24}, {20, 15}, {128, 96}, {100, 7}};
    int32_t number = 0;
    for (const SCase& c : sizes) {
        ASSERT_NO_FATAL_FAILURE(arm(c.width, c.height));
        // Painted before drawFrame because the capture reads the back buffer during that call.
        // Each size starts from a fresh pattern.
        ASSERT_NO_FATAL_FAILURE(paintPattern());
        pressScreenShot();
        gGame->drawFrame();
        // The press is used up and the request is served within the same frame, so nothing is left
        // to trigger a second picture.
        EXPECT_EQ(hero.controls.buttons[13].state, 0);
        EXPECT_EQ(gCapture.snapshotRequested, 0);
        // Fatal on failure, because the file name built below relies on this numbering.
        ASSERT_EQ(gCapture.framesRecorded, number + 1);

        char name[64];
        std::snprintf(name, sizeof name, "sshot\\shot%05d.tga", number);
        CImageFile saved;
        saved.setFileName(name);
        char message[128] = {};
        ASSERT_EQ(saved.load(message, sizeof message), 1) << name << ": " << message;
        ASSERT_EQ(saved.width, c.width);
        ASSERT_EQ(saved.height, c.height);
        int32_t wrong = 0;
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                if (saved.getPixel(x, y) != boxFilteredPixel(patternPixel, kW, kH, x, y, c.width, c.height)) {
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.width << " x " << c.height;
        ++number;
    }
}

// Unarmed, the frame neither uses up the press nor creates the folder. Armed, it sets any state
// back to 0, but only state 1 takes a picture.
TEST_F(GameFrameTest, TheScreenShotControlOnlyCountsWhileMovieModeIsArmed) {
    pressScreenShot();
    gGame->drawFrame();
    EXPECT_EQ(hero.controls.buttons[13].state, 1) << "not armed: the state stays";
    EXPECT_FALSE(fileExists(folder.file("sshot")));

    ASSERT_NO_FATAL_FAILURE(arm(8, 6));
    hero.controls.buttons[13].state = 2;
    gGame->drawFrame();
    EXPECT_EQ(hero.controls.buttons[13].state, 0) << "armed: the state goes to 0 either way";
    EXPECT_EQ(gCapture.framesRecorded, 0) << "a held button takes no picture";
}

TEST_F(GameFrameTest, CtrlVRecordsNumberedMovieFramesUntilTheCount) {
    ASSERT_NO_FATAL_FAILURE(arm(16, 12));
    gCapture.framesToRecord = 2;
    gCapture.movieFramesPerSecond = 25.0f;
    gKeySource->pressKey(kKeyLeftCtrl);
    gKeySource->pressKey(kKeyV);
    gGame->drawFrame();
    // Only V is released. Ctrl stays down until TearDown, so each later press of V is still
    // Ctrl+V.
    gKeySource->releaseKey(kKeyV);
    EXPECT_EQ(gCapture.recording, 1);
    EXPECT_EQ(gMovieRecordFrameRate, 25) << "the frame timer steps by the movie's frames";
    gGame->drawFrame();
    // The frame that sees Ctrl+V already records, so two draws fill the count of 2. This third
    // draw must not write another file.
    gGame->drawFrame();
    EXPECT_EQ(gCapture.recording, 0) << "stopped once two frames were recorded";
    EXPECT_EQ(gMovieRecordFrameRate, 0);
    EXPECT_TRUE(fileExists(folder.file("movie/shot00000.tga")));
    EXPECT_TRUE(fileExists(folder.file("movie/shot00001.tga")));
    EXPECT_FALSE(fileExists(folder.file("movie/shot00002.tga")));

    // A count of 0 sets no limit: the recording below is still running after its first frame.
    gCapture.framesToRecord = 0;
    gKeySource->pressKey(kKeyV);
    gGame->drawFrame();
    EXPECT_EQ(gCapture.recording, 1) << "a new recording starts from frame 0";
    EXPECT_EQ(gCapture.framesRecorded, 1);
    gKeySource->pressKey(kKeyLeftShift);
    gKeySource->pressKey(kKeyV);
    gGame->drawFrame();
    EXPECT_EQ(gCapture.recording, 0) << "Ctrl+Shift+V stops";
    // The frame that sees the stop keys records nothing, so the count stays at 1.
    EXPECT_EQ(gCapture.framesRecorded, 1);
    gKeySource->pressKey(kKeyV);
    gGame->drawFrame();
    EXPECT_EQ(gCapture.recording, 0) << "Ctrl+Shift+V does not start";
}

// Runs without the fixture, so it saves and restores gCapture itself. The last two rows differ by
// one character, which places the length limit between them.
TEST(CaptureNameTest, OnlyFileNameCharactersMakeAPrefix) {
    const SCaptureState saved = gCapture;
    ASSERT_TRUE(setCapturePrefix("keep"));
    struct SCase {
        const char* prefix;
        bool accepted;
    } const cases[] = {
        {"", true},           {"shot_1-a.b", true}, {"a/b", false},  {"a\\b", false}, {"..", false},
        {"x..y", false},      {"c:x", false},       {"a b", false},  {nullptr, false},
        {"0123456789012345678901234567890123456789012345678901234567890123", true},
        {"01234567890123456789012345678901234567890123456789012345678901234", false},
    };
    for (const SCase& c : cases) {
        // A refused prefix must leave the previous one in place, so "keep" is expected then.
        const std::string expected = c.accepted ? c.prefix : "keep";
        EXPECT_EQ(setCapturePrefix(c.prefix), c.accepted) << (c.prefix != nullptr ? c.prefix : "(null)");
        EXPECT_EQ(gCapture.prefix, expected);
        // Puts "keep" back after an accepted prefix, so the next refusal is checked against a
        // known value.
        setCapturePrefix("keep");
    }
    gCapture = saved;
}

// The number is padded to at least five digits but not cut: 7 gives 00007, and 123456 keeps its
// six digits.
TEST(CaptureNameTest, NamesAreFormattedWithinTheirBuffer) {
    char name[32];
    ASSERT_TRUE(formatCaptureName(name, sizeof name, true, "p", 7));
    EXPECT_STREQ(name, "sshot\\p00007.tga");
    ASSERT_TRUE(formatCaptureName(name, sizeof name, false, "p", 123456));
    EXPECT_STREQ(name, "movie\\p123456.tga");
    char small[16];
    EXPECT_FALSE(formatCaptureName(small, sizeof small, true, "long", 0)) << "17 characters do not fit 16 bytes";
    // On failure the buffer holds an empty string and not a shortened name.
    EXPECT_STREQ(small, "");
    // This name would fit in 32 bytes, so it is refused for its characters and not for its length.
    EXPECT_FALSE(formatCaptureName(name, sizeof name, true, "../up", 0));
}

using GameFrameDeathTest = GameFrameTest;

// A plain file named sshot stands where the folder is needed, so the save fails. EXPECT_EXIT runs
// the frame in a child process, and the exit with code 1 does not end the test program. googletest
// runs suites whose names end in DeathTest before the others.
TEST_F(GameFrameDeathTest, ACaptureThatCannotBeWrittenIsFatal) {
    ASSERT_NO_FATAL_FAILURE(arm(8, 6));
    folder.write("sshot", "a file where the folder should be");
    pressScreenShot();
    EXPECT_EXIT(gGame->drawFrame(), ::testing::ExitedWithCode(1), HasSubstr("Can't save sshot\\shot00000.tga: "));
}

TEST_F(GameFrameDeathTest, APrefixWithASeparatorIsNeverUsed) {
    ASSERT_NO_FATAL_FAILURE(arm(8, 6));
    // Written straight into the field, past the check in setCapturePrefix. The frame must
    // therefore check the prefix again itself, and its message names the prefix instead of a file.
    std::snprintf(gCapture.prefix, sizeof gCapture.prefix, "%s", "../escape");
    pressScreenShot();
    EXPECT_EXIT(gGame->drawFrame(), ::testing::ExitedWithCode(1), HasSubstr("Can't save ../escape: "));
}

// The debug display's text lines; the screen is 64 x 48 and the line height 4.
class DebugDisplayTest : public GameFrameTest {
protected:
    // Sets the values behind kCommonLines: a step of 0.25 s shows as a rate of 1 / 0.25 = 4.000,
    // and 4 frames over 0.5 s as an average of 8.000. Room -1 gives the text for a camera outside
    // all rooms.
    void SetUp() override {
        GameFrameTest::SetUp();
        savedName = std::string(gSet->name);
        std::snprintf(gSet->name, sizeof gSet->name, "%s", "yard");
        gPortalSet.currentRoom = -1;
        hero.position = CVector{1.0f, 2.5f, -3.0f};
        std::snprintf(gGame->debugText, sizeof gGame->debugText, "%s", "note");
        gGame->realFrameStep = 0.25f;
        gFrameRateSum = 0.5;
        gFrameRateCount = 4;
        CMini3D::statTriangles = 11;
        CMini3D::statVertices = 22;
        CMini3D::statCalls = 3;
        // The sound page counts the cached samples: none of an earlier test's.
        resetSampleCache();
    }
    void TearDown() override {
        std::snprintf(gSet->name, sizeof gSet->name, "%s", savedName.c_str());
        // Tests put actors from their own stack into the set. These are gone by now, so the count
        // is cleared before the base TearDown works on the set.
        gSet->actorCount = 0;
        gFrameRateSum = 0.0;
        gFrameRateCount = 0;
        GameFrameTest::TearDown();
    }
    // Collects a page's lines without drawing them, using the line height of 4 on which the
    // expected positions are based.
    std::vector<SDebugLine> lines(const int32_t page) {
        gGame->debugDisplayMode = page;
        std::vector<SDebugLine> out;
        collectDebugLines(*gGame, 4, out);
        return out;
    }
    std::string savedName;
};

// The lines every page shows, from the bottom up.
const std::vector<SDebugLine> kCommonLines = {
    {40, "FR:    4.000, AVG:    8.000, PC: 11, VC: 22, MC: 3"},
    {36, "SetName: yard, CamRoom: (Outside all rooms)"},
    {32, "HeroPos: 1.00,2.50,-3.00"},
    {28, "note"},
};

void expectLines(const std::vector<SDebugLine>& actual, const std::vector<SDebugLine>& expected, const char* page) {
    // Fatal, so the loop below never reads past the end of the shorter list.
    ASSERT_EQ(actual.size(), expected.size()) << page;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].y, expected[i].y) << page << " line " << i;
        EXPECT_EQ(actual[i].text, expected[i].text) << page << " line " << i;
    }
}

// Page 0 means the display is off and gives no lines at all. Without a hero just the position line
// drops out, leaving 3 of the 4.
TEST_F(DebugDisplayTest, PagesWithoutLinesOfTheirOwnShowTheCommonOnes) {
    for (const int32_t page : {1, 5, 6, 8}) {
        expectLines(lines(page), kCommonLines, std::to_string(page).c_str());
    }
    EXPECT_TRUE(lines(0).empty());
    gHeroes[0] = nullptr;
    EXPECT_EQ(lines(1).size(), 3u) << "no hero, no position line";
}

TEST_F(DebugDisplayTest, TheRenderingPageListsTheCountersAndTheCostliestActors) {
    // Clears every counter first, so only the mirror and light halo set below differ from 0 among
    // the set's statistics.
    gSet->clearStatistics();
    gSet->statistics[kStatMirror] = SRenderStatistic{12, 345};
    gSet->statistics[kStatLightHalo] = SRenderStatistic{1, 2};
    gPortalSet.statTriangles = 7;
    gPortalSet.statVertices = 8;
    gFire->polygonCount = 5;
    gFire->vertexCount = 6;
    gGoreStatistic = SRenderStatistic{0, 0};
    CCharacter cheap;
    CCharacter costly;
    CCharacter hidden;
    std::snprintf(cheap.name, sizeof cheap.name, "%s", "cheap");
    std::snprintf(costly.name, sizeof costly.name, "%s", "costly");
    std::snprintf(hidden.name, sizeof hidden.name, "%s", "hidden");
    // The two actors differ in opposite ways: cheap has more in the first count (10 against 1),
    // costly far more in the second (100 against 5). Costly must come first. The hidden actor is
    // given no counts and gets no line.
    cheap.drawStats[0] = 10;
    cheap.drawStats[1] = 5;
    cheap.room = 1;
    cheap.roomCount = 2;
    costly.drawStats[0] = 1;
    costly.drawStats[1] = 100;
    costly.room = -1;
    costly.roomCount = 0;
    gSet->actorCount = 3;
    gSet->actors[0] = &cheap;
    gSet->actors[1] = &hidden;
    gSet->actors[2] = &costly;
    std::vector<SDebugLine> expected = kCommonLines;
    const std::vector<SDebugLine> page = {
        {4, "Mirror: PC=    12 VC=   345"},
        {8, "Portal: PC=     7 VC=     8"},
        {12, "Glow: PC=     0 VC=     0"},
        {16, "Shadows: PC=     0 VC=     0"},
        {20, "Dynamic Lights: PC=     0 VC=     0"},
        {24, "Actors: PC=     0 VC=     0"},
        {28, "Light Halo: PC=     1 VC=     2"},
        {32, "Fire: PC=     5 VC=     6"},
        {36, "Gore: PC=     0 VC=     0"},
        {44, "costly: PC=1, VC=100, rooms=0 ??"},
    };
    // The common lines come first in the list, although the page's own lines sit higher on the
    // screen.
    expected.insert(expected.end(), page.begin(), page.end());
    // The next actor's line would start at the screen's bottom edge, so it is not drawn; a taller
    // screen shows it with its room's name.
    expectLines(lines(2), expected, "rendering");
    screenHeight = 100;
    const std::vector<SDebugLine> tall = lines(2);
    ASSERT_FALSE(tall.empty());
    EXPECT_EQ(tall.back().y, 48);
    EXPECT_EQ(tall.back().text, std::string("cheap: PC=10, VC=5, rooms=2 ") + gPortalSet.rooms[1]->name);
    screenHeight = kH;
}

TEST_F(DebugDisplayTest, TheSoundPageShowsTheSampleCache) {
    // 102400 bytes are 100 * 1024, shown as 100.0k free while the cache is empty.
    setSampleMemoryBudget(0, 102400);
    std::vector<SDebugLine> expected = kCommonLines;
    expected.push_back({16, "SFX: 0 Samples: Active: 0/0.0k Avail: 0/0.0k Total alloc: 0.0k Free: 100.0k"});
    expectLines(lines(3), expected, "sound");
    // The budget is global and the TearDown functions here do not touch it, so the test sets it
    // again itself.
    setSampleMemoryBudget(0, 0x400000);
}

TEST_F(DebugDisplayTest, TheMemoryPageShowsTheRoomAndSkeletonLines) {
    const std::vector<SDebugLine> page = lines(7);
    ASSERT_EQ(page.size(), kCommonLines.size() + 2);
    // The page's two lines lie at 48 - 28 = 20 and 48 - 24 = 24, directly above the topmost common
    // line at 28.
    EXPECT_EQ(page[4].y, 48 - 7 * 4);
    EXPECT_THAT(page[4].text, HasSubstr("2 rooms")) << "the grid level's two rooms";
    EXPECT_EQ(page[5].y, 48 - 6 * 4);
}

// Each shown frame adds realFrameStep to the sum and 1 to the count: 0.5 + 0.25 = 0.75 and 4 + 1 =
// 5. Page 4 moves on to 5 by itself, and page 8 stays only while there is a debug character.
// Drawing with the display off sets both back to 0.
TEST_F(DebugDisplayTest, PagesStepOnAndTheFrameRateSumRestartsWhenHidden) {
    gGame->debugDisplayMode = 4;
    gGame->drawDebugDisplay();
    EXPECT_EQ(gGame->debugDisplayMode, 5) << "the visibility page shows the events";
    EXPECT_EQ(gFrameRateCount, 5);
    EXPECT_DOUBLE_EQ(gFrameRateSum, 0.75);

    gGame->debugDisplayMode = 8;
    gGame->debugCharacter = nullptr;
    gGame->drawDebugDisplay();
    EXPECT_EQ(gGame->debugDisplayMode, 0) << "no debug character: the display goes off";

    DebugCharacter watched;
    gGame->debugDisplayMode = 8;
    gGame->debugCharacter = &watched;
    gGame->drawDebugDisplay();
    EXPECT_EQ(watched.draws, 1);
    EXPECT_EQ(gGame->debugDisplayMode, 8);

    gGame->debugDisplayMode = 0;
    gGame->drawDebugDisplay();
    EXPECT_EQ(gFrameRateCount, 0);
    EXPECT_EQ(gFrameRateSum, 0.0);
}

TEST_F(DebugDisplayTest, TheRenderingPageRestartsEachActorsCounts) {
    CCharacter counted;
    counted.drawStats[0] = 9;
    counted.drawStats[1] = 9;
    gSet->actorCount = 1;
    gSet->actors[0] = &counted;
    gGame->debugDisplayMode = 1;
    // With a menu page open no view is drawn, so a change in the counts comes from the debug page
    // and not from drawing the actor.
    menuPage = 15;
    gGame->drawFrame();
    EXPECT_EQ(counted.drawStats[0], 9) << "other pages leave the actors' counts";
    gGame->debugDisplayMode = 2;
    gGame->drawFrame();
    EXPECT_EQ(counted.drawStats[0], 0);
    EXPECT_EQ(counted.drawStats[1], 0);
}

}  // namespace
