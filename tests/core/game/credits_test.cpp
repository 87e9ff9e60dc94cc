// The credits roll, its file and drawing, and the menus' officer notice.
#include "DrawnQuads.h"
#include "InputDriver.h"
#include "tests/core/game/MenuFixture.h"

#include "core/game/credits.h"
#include "core/game/officerRoster.h"
#include "engine/2d.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int64_t kTicksPerCreditsFrame = 1179648 / 32;  // 1/32 s: one pixel of scroll a frame
constexpr uint32_t kHeadingRgb = 0x123456u;
constexpr uint32_t kTextRgb = 0x654321u;
constexpr int32_t kLineStep = 8;  // the test font's "X": 7 high, one row below the pen

int64_t gCreditsNow = 0;
int64_t creditsClock() {
    gCreditsNow += kTicksPerCreditsFrame;
    return gCreditsNow;
}

std::vector<std::string> readLines(const std::string& bytes) {
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    std::vector<std::string> lines;
    readCreditsLines(in, lines);
    return lines;
}

// One drawn text row: its glyph count and colour.
struct SRow {
    int32_t glyphs = 0;
    uint32_t rgb = 0;
    bool operator==(const SRow& other) const { return glyphs == other.glyphs && rgb == other.rgb; }
};

// The glyphs drawn in the two credits colours, by the pen row they were drawn at (the test font's
// glyphs start one row below the pen, their quads half a pixel above that).
std::map<int32_t, SRow> drawnRows() {
    std::map<int32_t, SRow> rows;
    for (const SDrawnQuad& quad : drawnQuads()) {
        if (quad.rgb() != kHeadingRgb && quad.rgb() != kTextRgb) {
            continue;
        }
        SRow& row = rows[static_cast<int32_t>(std::floor(quad.top() + 0.5f)) - 1];
        ++row.glyphs;
        row.rgb = quad.rgb();
    }
    return rows;
}

class CreditsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        std::memcpy(savedPalette, vgaPalette, sizeof savedPalette);
        const uint32_t colours[2][2] = {{kCreditsHeadingColour, kHeadingRgb}, {kCreditsTextColour, kTextRgb}};
        for (const auto& c : colours) {
            vgaPalette[c[0] * 3] = static_cast<uint8_t>(c[1] >> 16);
            vgaPalette[c[0] * 3 + 1] = static_cast<uint8_t>(c[1] >> 8);
            vgaPalette[c[0] * 3 + 2] = static_cast<uint8_t>(c[1]);
        }
        gCreditsNow = 0;
        setGameClock(creditsClock);
        quitRequested = 0;
    }
    void TearDown() override {
        setGameClock(nullptr);
        quitRequested = 0;
        std::memcpy(vgaPalette, savedPalette, sizeof savedPalette);
        MenuTest::TearDown();
    }

    void writeCredits(const std::string& text) { folder.write("data/credits.txt", text); }

    // Rolls the credits with the input steps; the frames presented.
    int32_t roll(std::vector<InputDriver::Step> steps = {}) {
        InputDriver driver(std::move(steps), 100000);
        driver.onFrame(observer);
        const int32_t before = vyxnull::frameCount();
        gGame->rollCredits();
        EXPECT_FALSE(driver.quitSent());
        return vyxnull::frameCount() - before;
    }

    std::function<void(int32_t)> observer = [](int32_t) {};
    uint8_t savedPalette[256 * 3] = {};
};

TEST_F(CreditsTest, TheRollLastsUntilTheLastRowHasPassedTheTop) {
    // Row y after the last line is 480 - frame + lines x step: it falls below 0 on frame
    // 481 + lines x step, which ends the roll without presenting it.
    const int32_t counts[] = {0, 1, 3, 40};
    for (const int32_t count : counts) {
        std::string text;
        for (int32_t i = 0; i < count; ++i) {
            text += "Line" + std::to_string(i) + "\n";
        }
        writeCredits(text);
        const int32_t frames = roll();
        EXPECT_EQ(frames, 481 + count * kLineStep) << count << " lines";
        EXPECT_EQ(getMenuInputMode(), 0) << "menu input mode switched off again";
    }
}

TEST_F(CreditsTest, AMissingFileShowsNothing) {
    EXPECT_EQ(roll(), 0);
}

TEST_F(CreditsTest, AKeyDownAfterTheFlushEndsTheRollOnTheFirstFrame) {
    plat::events::Event middle = InputDriver::button(true, 10, 10);
    middle.code = plat::events::kButtonMiddle;
    const struct {
        int32_t key;
        plat::events::Event event;
    } cases[] = {
        {kKeyEscape, InputDriver::key(kKeyEscape, true)},
        {kKeyEnter, InputDriver::key(kKeyEnter, true)},
        {kKeyMouseMiddle, middle},
    };
    writeCredits("/bHeading\nText\n");
    for (const auto& c : cases) {
        // Queued before the roll, it arrives with the first frame's messages, after the flush.
        ASSERT_TRUE(plat::events::inject(c.event)) << c.key;
        EXPECT_EQ(roll(), 1) << c.key;
        EXPECT_EQ(keyDownTable[c.key], 0) << "flushed at the end";
        pumpMessages();
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
    }
    // Down before the roll starts: the flush drops it and the credits run on until a new press
    // arrives with the fourth frame's messages.
    keyDownTable[kKeyEscape] = 1;
    EXPECT_EQ(roll({{}, {}, {InputDriver::key(kKeyEscape, true)}}), 4);
}

TEST_F(CreditsTest, RowsShowTheirStyleAndColourFromRow480Up) {
    writeCredits("/bHead\n/iName\nPlain\n/\n\n/b\n%s%n%d\n/xy\nEnd");
    std::map<int32_t, SRow> seen;
    int32_t firstVisible = -1;
    observer = [&](const int32_t frame) {
        const std::map<int32_t, SRow> rows = drawnRows();
        if (firstVisible < 0 && !rows.empty()) {
            firstVisible = frame;
        }
        if (frame == 400) {
            seen = rows;
        }
        vyxnull::clearCalls();
    };
    EXPECT_EQ(roll(), 481 + 9 * kLineStep);
    // Rows are drawn from one line step below the screen (240) up: the first shows on the frame
    // where row 480 - frame is below 248.
    EXPECT_EQ(firstVisible, 480 - (kH + kLineStep) + 1);
    // Frame 400: the first row at 80.
    const int32_t top = 480 - 400;
    const std::map<int32_t, SRow> expected = {
        {top, {4, kHeadingRgb}},
        {top + kLineStep, {4, kTextRgb}},
        {top + 2 * kLineStep, {5, kTextRgb}},
        {top + 6 * kLineStep, {6, kTextRgb}},
        {top + 7 * kLineStep, {1, kTextRgb}},
        {top + 8 * kLineStep, {3, kTextRgb}},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(CreditsTest, OnlyRowsNearTheScreenAreDrawn) {
    std::string text;
    for (int32_t i = 0; i < 200; ++i) {
        text += "Row\n";
    }
    writeCredits(text);
    bool allNear = true;
    size_t most = 0;
    observer = [&](int32_t) {
        for (const auto& [top, row] : drawnRows()) {
            allNear = allNear && top >= -kLineStep && top < kH + kLineStep;
        }
        most = std::max(most, drawnRows().size());
        vyxnull::clearCalls();
    };
    roll({{}, {}});
    EXPECT_TRUE(allNear);
    EXPECT_LE(most, static_cast<size_t>((kH + 2 * kLineStep) / kLineStep + 1));
    EXPECT_GT(most, 0u);
}

TEST(CreditsReaderTest, BadFilesGiveBoundedLines) {
    struct SCase {
        const char* name;
        std::string bytes;
        std::vector<std::string> first;
        size_t count;
    };
    std::string many;
    for (int32_t i = 0; i < 1500; ++i) {
        many += std::to_string(i) + "\n";
    }
    const SCase cases[] = {
        {"empty", "", {}, 0},
        {"over-long line cut at 255", std::string(300, 'a') + "\nnext\n", {std::string(255, 'a'), "next"}, 2},
        {"over 1024 lines", many, {"0", "1"}, 1024},
        {"NUL ends the line's text", std::string("ab\0cd\nef\n", 9), {"ab", "ef"}, 2},
        {"high bytes kept", "\xe9\xff\x80\n", {"\xe9\xff\x80"}, 1},
        {"CR alone is dropped", "a\rb\r\nc\r", {"ab", "c"}, 2},
        {"printf conversions kept", "%s%n%99999d\n", {"%s%n%99999d"}, 1},
        {"no final line feed", "x\ny", {"x", "y"}, 2},
    };
    for (const SCase& c : cases) {
        const std::vector<std::string> lines = readLines(c.bytes);
        EXPECT_EQ(lines.size(), c.count) << c.name;
        for (size_t i = 0; i < c.first.size() && i < lines.size(); ++i) {
            EXPECT_EQ(lines[i], c.first[i]) << c.name;
        }
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), 255u) << c.name;
        }
    }
    EXPECT_EQ(readLines(many).back(), "1023");
}

TEST(CreditsReaderTest, StylesPickTheColourAndSkipOnlyCharactersThatExist) {
    struct SCase {
        const char* line;
        const char* shown;
        int32_t colour;
    };
    const SCase cases[] = {
        {"/bName", "Name", kCreditsHeadingColour},
        {"/iName", "Name", kCreditsTextColour},
        {"/BName", "Name", kCreditsTextColour},
        {"Name", "Name", kCreditsTextColour},
        {"/b", "", kCreditsHeadingColour},
        {"/", "", kCreditsTextColour},
        {"", "", kCreditsTextColour},
        {"b/Name", "b/Name", kCreditsTextColour},
    };
    for (const SCase& c : cases) {
        // The line alone in its block: the shown text must lie within it.
        const std::string line = c.line;
        const SCreditsRow row = creditsRowStyle(line.c_str());
        EXPECT_STREQ(row.text, c.shown) << c.line;
        EXPECT_EQ(row.colour, c.colour) << c.line;
        EXPECT_GE(row.text, line.c_str());
        EXPECT_LE(row.text, line.c_str() + line.size());
    }
}

// The menu notices: the eliminated officer, the save offer and the pulse.
class MenuNoticeTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        initOfficerRoster();
        savedPhase = menuPulsePhase;
    }
    void TearDown() override {
        menuPulsePhase = savedPhase;
        MenuTest::TearDown();
    }
    static int32_t firstOfAct(const int32_t act) {
        for (int32_t i = 0; i < kOfficerRosterSize; ++i) {
            if (gOfficerRoster[i].act == act) {
                return i;
            }
        }
        return -1;
    }
    float savedPhase = 0.0f;
};

TEST_F(MenuNoticeTest, AnEliminatedOfficerOpensHisActsListForThreeSeconds) {
    struct SCase {
        int32_t index;
        int32_t page;
    };
    const SCase cases[] = {
        {firstOfAct(2), kPageTargets2},
        {firstOfAct(3), kPageTargets3},
    };
    for (const SCase& c : cases) {
        ASSERT_GE(c.index, 0);
        setMenuPage(kPagePause);
        showEliminatedOfficer(c.index);
        EXPECT_EQ(menuPage, c.page) << c.index;
        EXPECT_EQ(menuPageStack[menuStackDepth - 1], kPagePause) << "pushed, so the game comes back";
        EXPECT_EQ(eliminatedOfficerIndex, c.index);
        EXPECT_FLOAT_EQ(targetScreenTimer, 3.0f);
        targetScreenTimer = 0.0f;
        eliminatedOfficerIndex = -1;
        setMenuPage(0);
    }
}

TEST_F(MenuNoticeTest, AnOfficerOutsideTheRosterIsRefused) {
    for (const int32_t index : {-1, kOfficerRosterSize, 1 << 30}) {
        showEliminatedOfficer(index);
        EXPECT_EQ(menuPage, 0) << index;
        EXPECT_EQ(eliminatedOfficerIndex, -1) << index;
        EXPECT_EQ(targetScreenTimer, 0.0f) << index;
    }
}

TEST_F(MenuNoticeTest, TheSaveOfferNeedsARecordedPlayTime) {
    struct SCase {
        float playTime;
        bool offered;
    };
    const SCase cases[] = {{0.0f, false}, {-5.0f, false}, {0.01f, true}, {3600.0f, true}};
    for (const SCase& c : cases) {
        setMenuPage(0);
        gGame->saveRecord.gameplayTime = c.playTime;
        offerSaveGame();
        EXPECT_EQ(menuPage, c.offered ? kPageSavePrompt : 0) << c.playTime;
        EXPECT_EQ(missionEndSave, c.offered ? 1 : 0) << c.playTime;
        EXPECT_EQ(menuStackDepth, c.offered ? 1 : 0) << c.playTime;
    }
    // After saving, the "Game saved." page of a mission-end save leads back to no page.
    setMenuPage(10);
    EXPECT_EQ(menuStackDepth, 1);
    EXPECT_EQ(menuPageStack[0], 0);
}

TEST_F(MenuNoticeTest, ThePulseRunsFromZeroToTwoInHalfASecond) {
    struct SCase {
        float phase;
        float step;
        float expected;
    };
    const SCase cases[] = {
        {0.0f, 0.125f, 0.5f},  {1.5f, 0.125f, 0.0f},   {1.9f, 0.05f, 0.1f}, {0.0f, 0.5f, 0.0f},
        {0.25f, 1.0f, 0.25f}, {1.0f, 0.0f, 1.0f},
    };
    for (const SCase& c : cases) {
        menuPulsePhase = c.phase;
        gGame->realFrameStep = c.step;
        advanceMenuPulse();
        EXPECT_NEAR(menuPulsePhase, c.expected, 1e-5f) << c.phase << " + " << c.step;
    }
    // A broken frame step leaves the pulse where it was, within its range.
    for (const float step : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        menuPulsePhase = 0.75f;
        gGame->realFrameStep = step;
        advanceMenuPulse();
        EXPECT_EQ(menuPulsePhase, 0.75f) << step;
    }
}

}  // namespace
