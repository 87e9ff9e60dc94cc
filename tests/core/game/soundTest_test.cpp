// The sound debug list and the sound test frame with its environments and buttons.
#include "Mini3DDefaults.h"
#include "PlayableSamples.h"
#include "TestFolder.h"
#include "TestFonts.h"
#include "TestRenderers.h"
#include "TestSounds.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/game/soundTest.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"
#include "sound/SfxOptions.h"
#include "sound/sndmain.h"
#include "wincore/rendererBinding.h"
#include "wincore/winstick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// One line of text as the back end received it: the pen's top-left, the colour and the text.
struct SDrawnLine {
    int32_t x;
    int32_t y;
    // Without the alpha byte, which drawnLines() masks off, so lines that differ only in opacity
    // compare equal.
    uint32_t rgb;
    std::string text;
};

// Gives for example "51,38 FF0000 N 0.25 boom". The debug list tests search for the colour between
// its blanks, so a change of this format must be carried over to them.
std::string describe(const SDrawnLine& line) {
    char text[160];
    std::snprintf(text, sizeof text, "%d,%d %06X %s", line.x, line.y, line.rgb, line.text.c_str());
    return text;
}

// Reads the glyph quads of the test font back into lines: the character from the quad's
// texture corner, a new line wherever the pen jumps back or to another row; blanks from the gaps.
std::vector<std::string> drawnLines(const CBitFont& font) {
    std::vector<SDrawnLine> lines;
    int32_t nextPenX = 0;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        // Each glyph is a quad of four vertices. The bound on q + 3 keeps the loop from reading
        // past a list that does not end on a full quad.
        for (int32_t q = 0; q + 3 < list.count; q += 4) {
            const SVertexD3DTL corner = list.vertex<SVertexD3DTL>(q);
            // The font page is a grid of 16 by 16 characters, so the corner gives row and column.
            // 'N' is 78 = 4 * 16 + 14 and is found at v 0.25 and u 0.875. Rounding absorbs small
            // float errors.
            const int32_t c = static_cast<int32_t>(std::lround(corner.v * 16.0f)) * 16 +
                              static_cast<int32_t>(std::lround(corner.u * 16.0f));
            const SFontGlyph& glyph = font.glyphs[c];
            // Adding 0.5 undoes the half pixel shift of the quad's position, so 49.5 becomes 50.
            // Taking off the glyph's own offset gives the pen's row: a glyph drawn at 53 with an
            // offset of 3 belongs to the line at 50.
            const int32_t penX = static_cast<int32_t>(std::lround(corner.sx + 0.5f));
            const int32_t penY = static_cast<int32_t>(std::lround(corner.sy + 0.5f)) - glyph.offset;
            const uint32_t rgb = corner.color & 0xFFFFFFu;
            // The colour test separates a line from its shadow. A pen left of where the last glyph
            // ended means that other text has begun, even on the same row.
            if (lines.empty() || penY != lines.back().y || rgb != lines.back().rgb || penX < nextPenX) {
                lines.push_back({penX, penY, rgb, ""});
            } else {
                // Blanks leave no quads, so their number is the gap divided by one blank's
                // advance. Blanks at the end of a line leave no gap to measure and are not
                // reported.
                const int32_t blank = font.glyphs[static_cast<uint8_t>(' ')].width + font.spacing;
                lines.back().text.append(static_cast<size_t>((penX - nextPenX) / blank), ' ');
            }
            lines.back().text += static_cast<char>(c);
            nextPenX = penX + glyph.width + font.spacing;
        }
    }
    std::vector<std::string> out;
    for (const SDrawnLine& line : lines) {
        out.push_back(describe(line));
    }
    return out;
}

// Goes through the same formatter as the drawn lines, so expected and actual text can differ only
// in their values.
std::string lineAt(const int32_t x, const int32_t y, const uint32_t rgb, const std::string& text) {
    return describe({x, y, rgb, text});
}

// The reverbs the device was given, as "environment mix decay".
std::vector<std::string> reverbsOf(const CRecordingSoundDevice& device) {
    std::vector<std::string> out;
    for (const CRecordingSoundDevice::SReverb& r : device.reverbs) {
        char text[48];
        // The mix is rounded to one decimal, so the comparison does not depend on how a float
        // prints. An environment 0 at full mix reads "0 1.0 0".
        std::snprintf(text, sizeof text, "%d %.1f %d", r.environment, static_cast<double>(r.mix), r.decay);
        out.emplace_back(text);
    }
    return out;
}

// The palette entry's colour as the quads carry it: red i, no green or blue.
uint32_t rgbOf(const int32_t index) {
    return static_cast<uint32_t>(index) << 16;
}

// A 640 x 480 frame on the null back end with the test font as medium font and as
// "fnte_pfd.fnt", and the test sounds' samples.
class SoundDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        restoreLayerDefaults();
        // Both names get the same descriptor and page, so the medium font and the font that the
        // sound test screen loads have the same glyph sizes, and one set of expected positions
        // fits both.
        for (const char* name : {"known", "fnte_pfd"}) {
            mFolder.write(std::string("data/") + name + ".fnt", knownDescriptor());
            mFolder.write(std::string("art/") + name + ".tif", blockPage());
        }
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(kWidth, kHeight, 32, nullptr), 1);
        initScratchMemory();
        initTextureCache(16);
        // The drawing layer may already be up from elsewhere in the process. The flag makes
        // TearDown() shut it down only if this fixture started it.
        if (CMini3D::vertexBuffer == nullptr) {
            CMini3D::init();
            mOwnsLayer = true;
        }
        mSavedWidth = screenWidth;
        mSavedHeight = screenHeight;
        screenWidth = kWidth;
        screenHeight = kHeight;
        // Every palette entry gets its own shade of red, so the colour of a quad tells which index
        // the text was drawn with: 251 arrives as FB0000 and 255 as FF0000.
        for (int32_t i = 0; i < 256; ++i) {
            vgaPalette[i * 3] = static_cast<uint8_t>(i);
            vgaPalette[i * 3 + 1] = 0;
            vgaPalette[i * 3 + 2] = 0;
        }
        mFont.load("known.fnt");
        // The global pointer is borrowed for the test. TearDown() has to put it back, because
        // mFont dies with the fixture.
        mSavedFont = gMediumFont;
        gMediumFont = &mFont;
        loadPlayableSamples(mFolder, {"45", "boom", "explode1", "explode2", "grease-end", "mp34-end", "rocket1",
                                      "sg44-end", "shotgun-x3"});
        mDevice.level = 0;
        setSoundDevice(&mDevice);
        gControllers[0] = SControllerState{};
        // Comes last, so that calls made while the renderer and fonts were set up do not count as
        // drawing. The test that expects no lists at all depends on it.
        vyxnull::clearCalls();
    }
    void TearDown() override {
        gControllers[0] = SControllerState{};
        // Detaches the device while it still exists, as it is a member of this fixture.
        setSoundDevice(nullptr);
        unloadPlayableSamples();
        gMediumFont = mSavedFont;
        screenWidth = mSavedWidth;
        screenHeight = mSavedHeight;
        freeScratchMemory();
        killTextureCache();
        if (mOwnsLayer) {
            CMini3D::kill();
        }
        resetRendererBinding();
        restoreLayerDefaults();
    }

    // Starts the sample with its position a share of its length; its cache control is then set
    // as the sample cache keeps it (a streamed sample needs its file, which a user sample lacks).
    static int32_t playWith(const char* const name, const int32_t cacheControl, const float share) {
        pushSfxOptions();
        // Chosen between push and pop, so the start position applies to this sound alone and the
        // next one starts at 0 again.
        setNextSfxPlaybackPos(share, SFX_POS_FRACTION);
        const int32_t handle = gSound.play(nullptr, name);
        popSfxOptions();
        EXPECT_NE(handle, 0) << name;
        // Looks through the whole sample table by name, since the handle leads to the playing
        // sound and not to the cached sample whose field has to change.
        for (int32_t i = 0; i < kNumSampleEntries; ++i) {
            SfxSample* const sample = sampleEntry(i);
            if (std::string(sample->info.name) == name) {
                sample->info.cacheControl = cacheControl;
            }
        }
        return handle;
    }

    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 480;
    TestFolder mFolder;
    ScopedCurrentDir mDir{mFolder.path()};
    CBitFont mFont;
    CRecordingSoundDevice mDevice;
    CBitFont* mSavedFont = nullptr;
    int32_t mSavedWidth = 0;
    int32_t mSavedHeight = 0;
    bool mOwnsLayer = false;
};

TEST_F(SoundDrawTest, DebugListDrawsNothingWithoutSounds) {
    gSound.drawDebugList();
    // Text may still be waiting in the font's batch, so it is flushed before the test concludes
    // that nothing was drawn.
    CBitFont::flushAll();
    EXPECT_TRUE(vyxnull::lists().empty());
}

TEST_F(SoundDrawTest, DebugListShowsKindPositionAndNameInsideTheSafeMargins) {
    // Cache control 0, 1 and 2 show up in the list as N, F and S, and the share of the length as
    // the number behind the letter.
    playWith("boom", 0, 0.25f);
    playWith("explode1", 1, 0.5f);
    playWith("rocket1", 2, 0.0f);
    gSound.drawDebugList();
    CBitFont::flushAll();
    // Top margin 8 % of 480; left margin (640 - 537) / 2; the font's line height 10.
    const int32_t top = 38;
    // Both margins are cut to whole pixels: 8 % of 480 is 38.4, which gives 38, and 103 / 2 is
    // 51.5, which gives 51.
    const int32_t left = 51;
    ASSERT_EQ(gGame->getSafeAreaMargin(), top);
    ASSERT_EQ(gGame->getLeftMargin(), left);
    std::vector<std::string> text;
    for (const std::string& line : drawnLines(mFont)) {
        // Keeps the lines in colour 255 and drops their shadows, which are drawn in colour 0.
        if (line.find(" FF0000 ") != std::string::npos) {
            text.push_back(line);
        }
    }
    EXPECT_EQ(text, (std::vector<std::string>{lineAt(left, top, rgbOf(255), "N 0.25 boom"),
                                              lineAt(left, top + 10, rgbOf(255), "F 0.50 explode1"),
                                              lineAt(left, top + 20, rgbOf(255), "S 0.00 rocket1")}));
    // The very first line is a shadow, so the shadow is drawn before its text and the text lies on
    // top.
    EXPECT_EQ(drawnLines(mFont).front(), lineAt(left + mFont.shadowDx, top + mFont.shadowDy, rgbOf(0), "N 0.25 boom"))
        << "each line has its shadow in colour 0, offset by the font's shadow offset";
}

TEST_F(SoundDrawTest, DebugListStartsANewColumnBelowTheBottomMargin) {
    // 200 x 70: margins 5 and 16; lines start at 5, 15, ... 65, which is not below 70 - 5; 75 is.
    screenWidth = 200;
    screenHeight = 70;
    // Nine sounds, two more than the seven rows that fit, so the list has to wrap.
    for (int32_t i = 0; i < 9; ++i) {
        ASSERT_NE(gSound.play(nullptr, "boom"), 0);
    }
    gSound.drawDebugList();
    CBitFont::flushAll();
    std::vector<std::string> expected;
    for (int32_t i = 0; i < 9; ++i) {
        // Sounds 0 to 6 fill the column at 16 from y 5 to 65. Sounds 7 and 8 go to the column at
        // 116, 100 further right, and start again at y 5 and 15.
        expected.push_back(lineAt(i < 7 ? 16 : 116, 5 + 10 * (i % 7), rgbOf(255), "N 0.00 boom"));
    }
    std::vector<std::string> text;
    for (const std::string& line : drawnLines(mFont)) {
        if (line.find(" FF0000 ") != std::string::npos) {
            text.push_back(line);
        }
    }
    EXPECT_EQ(text, expected);
}

TEST_F(SoundDrawTest, SoundTestFrameDrawsTheEnvironmentsInThreeColumns) {
    // Moves the listener away first, so that the zeros checked below can only come from begin(),
    // which puts it at the origin with unturned axes.
    setSfxListenerPos(5.0f, 6.0f, 7.0f);
    CSoundTestScreen screen;
    screen.begin();
    EXPECT_EQ(screen.font.getSpaceWidth(), 13);
    EXPECT_EQ(screen.font.getCharOffset('A'), 3) << "glyphs 32 to 126 three rows lower";
    EXPECT_EQ(screen.font.getCharOffset(127), 0);
    EXPECT_EQ(screen.font.shadowDx, 2);
    EXPECT_EQ(screen.font.shadowDy, 1);
    EXPECT_EQ(screen.rowHeight, 7 + 3) << "the height of 'j' with its offset";
    EXPECT_EQ(isSoundActive(), 1);
    sendSfxListener(mDevice);
    EXPECT_EQ(std::vector<float>(mDevice.listenerPos, mDevice.listenerPos + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(std::vector<float>(mDevice.listenerAxes, mDevice.listenerAxes + 9),
              (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

    // Drops what begin() drew and sent, so the checks see the work of a single frame.
    vyxnull::clearCalls();
    mDevice.reverbs.clear();
    screen.frame();
    std::vector<std::string> expected;
    for (int32_t i = 0; i < CSoundTestScreen::kRows; ++i) {
        // Ten rows to a column: entry 12 is drawn at 50 + 200 = 250 and 50 + 20 = 70, and the last
        // one, 26, at 450 and 110. Entry 0 is the selected one after begin().
        expected.push_back(lineAt(50 + 200 * (i / 10), 50 + 10 * (i % 10), rgbOf(i == 0 ? 251 : 255), "???"));
    }
    EXPECT_EQ(drawnLines(screen.font), expected) << "no shadows; the selected row in colour 251";
    std::vector<std::string> frameCalls;
    for (const std::string& call : vyxnull::calls()) {
        for (const char* name : {"beginScene", "clear", "endScene", "toggle"}) {
            // A match at position 0 means that the call starts with the name. Keeping the calls in
            // their order shows that clearing falls inside the scene and the toggle comes after
            // its end.
            if (call.rfind(name, 0) == 0) {
                frameCalls.push_back(call.substr(0, call.find(' ')));
            }
        }
    }
    EXPECT_EQ(frameCalls, (std::vector<std::string>{"beginScene", "clear", "endScene", "toggle"}));
    EXPECT_EQ(reverbsOf(mDevice), (std::vector<std::string>{"0 1.0 0"})) << "the first frame applies row 0";
    screen.frame();
    EXPECT_EQ(mDevice.reverbs.size(), 1u) << "an unchanged selection is not applied again";
}

TEST_F(SoundDrawTest, DpadMovesTheSelectionAndAppliesTheReverb) {
    struct SCase {
        int32_t from;
        int32_t dx;
        int32_t dy;
        int32_t to;
    };
    // Up and down wrap at the ends: 0 goes to 26 and 26 to 0. Left and right move by a column of
    // ten and stop at the ends instead: 5 - 10 gives 0 and 20 + 10 gives 26.
    const SCase cases[] = {
        {0, 0, -1, 26}, {26, 0, 1, 0}, {3, 0, 1, 4},   {4, 0, -1, 3},  {5, -1, 0, 0},
        {15, -1, 0, 5}, {20, 1, 0, 26}, {12, 1, 0, 22}, {7, 0, 0, 7},
    };
    CSoundTestScreen screen;
    screen.begin();
    for (const SCase& c : cases) {
        // Both are set, so that the starting row counts as already applied. Otherwise the last
        // case, which does not move, would send a reverb too.
        screen.selection = c.from;
        screen.applied = c.from;
        gControllers[0].dpadXChange = c.dx;
        gControllers[0].dpadYChange = c.dy;
        mDevice.reverbs.clear();
        screen.frame();
        EXPECT_EQ(screen.selection, c.to) << c.from << " by " << c.dx << "," << c.dy;
        EXPECT_EQ(gControllers[0].dpadXChange, 0) << "events are cleared once read";
        EXPECT_EQ(gControllers[0].dpadYChange, 0);
        const std::vector<std::string> reverb =
            c.to == c.from ? std::vector<std::string>{} : std::vector<std::string>{std::to_string(c.to) + " 1.0 0"};
        EXPECT_EQ(reverbsOf(mDevice), reverb) << c.from << " to " << c.to;
        EXPECT_EQ(screen.applied, c.to);
    }
}

TEST_F(SoundDrawTest, ButtonsOneToSevenPlayTheirSoundsOncePerPress) {
    CSoundTestScreen screen;
    screen.begin();
    // Eight presses in one frame, although seven are read, so the same frame also shows that the
    // eighth event is left standing.
    for (int32_t button = 0; button < 8; ++button) {
        gControllers[0].buttonChanges[button] = 1;
    }
    screen.frame();
    // A multiset keeps duplicates, so a sample that was started twice shows a count of 2 instead
    // of going unnoticed.
    std::multiset<std::string> played;
    for (uint32_t handle = firstActiveSfx(); handle != 0; handle = nextActiveSfx(handle)) {
        played.insert(playingSampleName(static_cast<int32_t>(handle)));
        SfxOptions options;
        ASSERT_EQ(getSfxOptions(handle, &options), 1);
        EXPECT_EQ(options.flags & SFX_NON_SPATIALIZED, 0u) << "spatialised";
        EXPECT_EQ(options.pos[0], 0.0f);
        EXPECT_EQ(options.pos[1], 0.0f);
        EXPECT_EQ(options.pos[2], 10.0f) << "ten units along the listener's third axis";
        EXPECT_EQ(options.userData[0], nullptr) << "no owner";
    }
    EXPECT_EQ(played.size(), 7u);
    for (const char* name : {"grease-end", "45", "mp34-end", "sg44-end", "shotgun-x3", "rocket1"}) {
        EXPECT_EQ(played.count(name), 1u) << name;
    }
    // One button picks between two explosions, so either may play but not both. With the six fixed
    // names this makes the seven sounds.
    EXPECT_EQ(played.count("explode1") + played.count("explode2"), 1u);
    for (int32_t button = 0; button < 7; ++button) {
        EXPECT_EQ(gControllers[0].buttonChanges[button], 0) << "button " << button + 1 << " read and cleared";
    }
    EXPECT_EQ(gControllers[0].buttonChanges[7], 1) << "button 8 is not read";
    // A held button has no new press event: nothing more plays.
    screen.frame();
    EXPECT_EQ(getNumActiveSfx(), 7);
    // Index 1 is the second button. The earlier sounds are still active, so one new press raises
    // the count from 7 to 8.
    gControllers[0].buttonChanges[1] = 1;
    screen.frame();
    EXPECT_EQ(getNumActiveSfx(), 8) << "the next press plays again";
}

}  // namespace
