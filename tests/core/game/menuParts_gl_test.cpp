// The parts of the menu pages that show the play's own state (pad calibration bars, the sound
// page's logo, saved games' dates and play times, the pause page's objectives, the mission's name
// and play time) drawn by the game's frame through the OpenGL back end after the game's start-up,
// with its own fonts and pictures, and read back from the window. Each part is found as the pixels
// that change when only its state changes, so the backdrop does not matter.
#include "tests/core/game/GLScreenFixture.h"
#include "tests/core/game/MenuPageStates.h"

#include "GameStateReset.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CImageFile.h"
#include "support/random.h"
#include "wincore/winstick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kW = 640;
constexpr int32_t kH = 480;
constexpr uint32_t kText = 0xF0E6E6u;      // (240, 230, 230)
constexpr uint32_t kBarFrame = 0x460A0Au;  // (70, 10, 10)
constexpr uint32_t kBarFill = 0x782828u;   // (120, 40, 40)

// The page's margins at 640 x 480.
constexpr int32_t kLeft = (kW - kW * 84 / 100) / 2;
// In whole numbers, 84 % of 640 is 537, and half of the remaining 103 is 51. So kLeft is 51 and
// kRight 589, while kLeft + 537 is 588. That one pixel is why the objectives test measures its
// rule from kLeft and not from kRight.
constexpr int32_t kRight = kW - kLeft;
constexpr int32_t kTop = kH * 8 / 100;
// 8 % of 480 is 38 in whole numbers, so the rows in use run from 38 to 442.
constexpr int32_t kBottom = kH - kTop;

// The bounds of a set of pixels and their number. It starts inside out, with left at 640 and right
// at -1, so the first pixel found sets all four sides through min and max.
struct SBox {
    int32_t left = kW;
    int32_t top = kH;
    int32_t right = -1;  // inclusive
    int32_t bottom = -1;
    int32_t count = 0;

    bool empty() const { return count == 0; }
    // An empty box passes this for any rectangle on the screen, because its bounds start inside
    // out. Check empty() first, as the tests here do.
    bool inside(const int32_t l, const int32_t t, const int32_t r, const int32_t b) const {
        return left >= l && top >= t && right <= r && bottom <= b;
    }
};

std::string describe(const SBox& box) {
    // Large enough for any values: five numbers of up to 11 characters, 20 characters of fixed
    // text and the terminator make 76.
    char text[96];
    std::snprintf(text, sizeof text, "%d pixels in (%d, %d)-(%d, %d)", box.count, box.left, box.top, box.right,
                  box.bottom);
    return text;
}

// Compares the three colour bytes one by one and ignores the top byte. With a tolerance of 2, the
// red 0x46 of kBarFrame accepts 0x48 but not 0x49.
bool near(const uint32_t pixel, const uint32_t rgb, const int32_t tolerance) {
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t a = static_cast<int32_t>((pixel >> shift) & 0xFFu);
        const int32_t b = static_cast<int32_t>((rgb >> shift) & 0xFFu);
        if (std::abs(a - b) > tolerance) {
            return false;
        }
    }
    return true;
}

// The pixels of the rectangle (inclusive) that pass the test (given the pixel's index), with their
// bounds.
SBox pixelsWhere(const int32_t l, const int32_t t, const int32_t r, const int32_t b,
                 const std::function<bool(size_t)>& test) {
    SBox box;
    // Clamped to the screen, so callers may pass a rectangle that reaches a little past an edge
    // without an index outside the picture.
    for (int32_t y = std::max(t, 0); y <= std::min(b, kH - 1); ++y) {
        for (int32_t x = std::max(l, 0); x <= std::min(r, kW - 1); ++x) {
            // Row by row from the top. The pictures tested must therefore be kW * kH pixels, as
            // gameFrame() returns them.
            const size_t i = static_cast<size_t>(y) * kW + static_cast<size_t>(x);
            if (test(i)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
        }
    }
    return box;
}

// Pixels whose colour differs between two frames. The mask drops the top byte, so a difference
// there alone does not count.
SBox changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const int32_t l = 0,
             const int32_t t = 0, const int32_t r = kW - 1, const int32_t bottom = kH - 1) {
    return pixelsWhere(l, t, r, bottom, [&](const size_t i) { return (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu); });
}

SBox coloured(const std::vector<uint32_t>& picture, const uint32_t rgb, const int32_t tolerance, const int32_t l = 0,
              const int32_t t = 0, const int32_t r = kW - 1, const int32_t b = kH - 1) {
    return pixelsWhere(l, t, r, b, [&](const size_t i) { return near(picture[i], rgb, tolerance); });
}

class MenuPartsGLTest : public GLScreenFixture<kW, kH> {
protected:
    void SetUp() override {
        GLScreenFixture::SetUp();
        // A fatal failure inside the helper would end only the helper. The macro makes it end
        // SetUp too, before anything uses the missing files.
        ASSERT_NO_FATAL_FAILURE(frontendwalk::copyGameFolder(folder));
        pictures = std::make_unique<menupages::CMenuPicturesState>();
        program = std::make_unique<frontendwalk::CWalkProgram>();
        // vgaPalette is a global, so its bytes are kept here and put back in TearDown for the
        // tests that follow.
        std::memcpy(savedPalette, vgaPalette, sizeof savedPalette);
        const std::string palette = readFile("art/vga.act");
        // Checked before the copy, which would otherwise read past the end of a short file. Bytes
        // beyond the palette's size are ignored.
        ASSERT_GE(palette.size(), sizeof vgaPalette);
        std::memcpy(vgaPalette, palette.data(), sizeof vgaPalette);
        ASSERT_NE(gTitleFont, nullptr);
        savedClearFrames = gGame->clearFrames;
        gGame->clearFrames = 0;
    }
    void TearDown() override {
        gGame->clearFrames = savedClearFrames;
        clearFilmEffects();
        std::memcpy(vgaPalette, savedPalette, sizeof savedPalette);
        // Released by hand, in the reverse order of their creation and while the base fixture is
        // still up. Left to the destructor of the class, they would outlive
        // GLScreenFixture::TearDown.
        program.reset();
        pictures.reset();
        GLScreenFixture::TearDown();
    }

    // One frame of the game as it draws with a menu open, on the same film dirt and flicker each
    // time: the only changes between two frames are those of the state.
    std::vector<uint32_t> gameFrame() {
        clearFilmEffects();
        // The same seed before each frame gives the same random numbers, provided the film effects
        // start empty as well. Without both, the dirt would differ between two frames and show up
        // in changed().
        seedRandom(11);
        // Holds the page fade at the same value in each frame, so that no difference comes from
        // the fade.
        menuPageFade = 0.0f;
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kW), static_cast<float>(kH));
        CMini3D::setRGB(0);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
        gGame->drawFrame();
        CMini3D::present();
        // Reads the window, so it has to follow present(), which brings the finished frame there.
        return readWindowPixels(kW, kH);
    }

    // Height of one text line in the title font. The tests state vertical places in this unit, so
    // they follow the font and not a fixed number of pixels.
    static int32_t lineH() { return gTitleFont->getCharHeight('j'); }
    static int32_t width(const char* const text) { return gTitleFont->getStringWidth(text); }

    std::unique_ptr<menupages::CMenuPicturesState> pictures;
    std::unique_ptr<frontendwalk::CWalkProgram> program;
    uint8_t savedPalette[sizeof vgaPalette] = {};
    int32_t savedClearFrames = 0;
};

menupages::SPageView viewOf(const int32_t page) {
    return {page, "parts", false, false};
}

TEST_F(MenuPartsGLTest, CalibrationDrawsAFramedBarFilledByEachPresentAxis) {
    // Has to be a named object: a temporary would be destroyed at the end of this line, before the
    // first frame is drawn. The other tests hold their page state the same way.
    const menupages::CPageState state(viewOf(kPageCalibrate1));
    for (int32_t axis = 0; axis < kControllerAxes; ++axis) {
        // With no axis present the page draws no bar, which makes the frame to compare with.
        gControllers[0].axisPresent[axis] = 0;
    }
    const std::vector<uint32_t> none = gameFrame();
    gControllers[0].axisPresent[0] = 1;
    // An axis runs from -1 to 1 and its bar from empty to full, so -0.5 fills (-0.5 + 1) / 2 =
    // 0.25 of it, and 1.0 below fills it all.
    gControllers[0].axes[0] = -0.5f;
    gControllers[0].axisPresent[1] = 1;
    gControllers[0].axes[1] = 1.0f;
    const std::vector<uint32_t> two = gameFrame();

    const SBox bars = changed(none, two);
    ASSERT_FALSE(bars.empty()) << "the bars show";
    EXPECT_TRUE(bars.inside(kLeft - 1, kTop, kRight + 1, kBottom)) << describe(bars);
    // Each bar: its frame from left - 1 to the value edge + 1, its fill from left by the axis.
    std::vector<int32_t> rows;
    for (int32_t y = bars.top; y <= bars.bottom; ++y) {
        // Column 50, just left of the bar. A row belongs to a bar when both this pixel and the one
        // in column 589 have the frame colour, so the bars are found without knowing their
        // heights.
        const uint32_t edge = two[static_cast<size_t>(y) * kW + kLeft - 1];
        if (near(edge, kBarFrame, 2) && near(two[static_cast<size_t>(y) * kW + kRight], kBarFrame, 2)) {
            rows.push_back(y);
        }
    }
    ASSERT_FALSE(rows.empty()) << "no row is framed from left - 1 to the value edge + 1";
    const int32_t span = kRight - kLeft;
    // The span is 589 - 51 = 538 pixels, a quarter of it 134.5, cut to 134. The fill must then end
    // before column 185.
    const int32_t quarter = kLeft + static_cast<int32_t>(0.25f * static_cast<float>(span));
    int32_t quarterRows = 0;
    int32_t fullRows = 0;
    for (const int32_t y : rows) {
        // Searched one pixel beyond the bar on both sides, so a fill that spills over its frame is
        // noticed. The frame colour below is searched only between the sides.
        const SBox fill = coloured(two, kBarFill, 2, kLeft - 1, y, kRight + 1, y);
        const SBox frame = coloured(two, kBarFrame, 2, kLeft, y, kRight - 1, y);
        // Framed rows without any fill, such as the frame's own top or bottom edge, say nothing
        // about the length.
        if (fill.empty()) {
            continue;
        }
        EXPECT_EQ(fill.left, kLeft) << "row " << y;
        // right is inclusive, so a full bar ends at column 588, next to the frame in 589.
        if (fill.right == kRight - 1) {
            ++fullRows;
            EXPECT_TRUE(frame.empty()) << "a full bar leaves no frame colour inside, row " << y;
        } else if (fill.right + 1 == quarter) {
            ++quarterRows;
            EXPECT_EQ(frame.left, quarter) << "the unfilled part shows the frame, row " << y;
        }
    }
    EXPECT_GT(quarterRows, 0) << "the axis at -0.5 fills a quarter of its bar";
    EXPECT_GT(fullRows, 0) << "the axis at 1 fills its bar";
    // The axes' names are written on the bars, centred.
    const SBox names = coloured(two, kText, 8, 0, bars.top, kW - 1, bars.bottom);
    ASSERT_FALSE(names.empty()) << "the axis names";
    // The box spans the names of both bars, so its middle is compared with the screen's centre,
    // column 320, with some room for names of uneven shape.
    EXPECT_NEAR((names.left + names.right) / 2.0, kW / 2.0, 24.0) << describe(names);
}

TEST_F(MenuPartsGLTest, TheSoundPageShowsTheLogoInTheLowerRightCorner) {
    CImageFile image;
    image.setFileName("art\\eax_logo.tif");
    char message[128] = {};
    // load() returns 1 on success. On failure the message buffer is added to the test's output.
    ASSERT_EQ(image.load(message, sizeof message), 1) << message;
    ASSERT_GT(image.width, 0);
    ASSERT_GT(image.height, 0);
    const menupages::CPageState state(viewOf(kPageSound));
    const std::vector<uint32_t> sound = gameFrame();
    // A page without the logo, drawn over the same backdrop, shows which pixels belong to the logo
    // alone.
    setMenuPage(kPageOptions);
    const std::vector<uint32_t> options = gameFrame();

    // The quad: a third of the screen wide, its corner 3 pixels from the right and bottom edges.
    const float w = static_cast<float>(kW / 3);
    // Width 640 / 3 = 213 in whole numbers, and the factor is the picture's height over its width,
    // which gives about 60.2 pixels.
    const float h = w * 0.2826087f;
    const float right = static_cast<float>(kW - 3);
    const float bottom = static_cast<float>(kH - 3);
    // Each pixel inside the quad against the logo's texel at the same place: the picture scaled
    // and filtered differs a little at its sharp edges, the backdrop a lot everywhere.
    int64_t difference = 0;
    int32_t pixels = 0;
    int32_t close = 0;
    // The outermost pixels of the quad are left out, since they may be blended with the backdrop.
    // That leaves rows 417 to 475 and columns 425 to 635, or 59 * 211 = 12449 pixels.
    for (int32_t y = static_cast<int32_t>(bottom - h) + 1; y < static_cast<int32_t>(bottom) - 1; ++y) {
        for (int32_t x = static_cast<int32_t>(right - w) + 1; x < static_cast<int32_t>(right) - 1; ++x) {
            // Taken at the pixel's centre, hence the 0.5. Column 425 gives 1.5 / 213 = 0.007 and
            // column 635 gives 0.993, so u stays below 1 and the texel lies inside the picture.
            const float u = (static_cast<float>(x) + 0.5f - (right - w)) / w;
            const float v = (static_cast<float>(y) + 0.5f - (bottom - h)) / h;
            const uint32_t texel = image.getPixel(static_cast<int32_t>(u * static_cast<float>(image.width)),
                                                  static_cast<int32_t>(v * static_cast<float>(image.height)));
            const uint32_t shown = sound[static_cast<size_t>(y) * kW + static_cast<size_t>(x)];
            int32_t most = 0;
            for (int32_t shift = 0; shift < 24; shift += 8) {
                const int32_t d = std::abs(static_cast<int32_t>((shown >> shift) & 0xFFu) -
                                           static_cast<int32_t>((texel >> shift) & 0xFFu));
                difference += d;
                most = std::max(most, d);
            }
            // A pixel is close when its worst channel is off by at most 40. One wrong channel is
            // enough to reject it, where an average over the three could hide it.
            close += most <= 40 ? 1 : 0;
            ++pixels;
        }
    }
    ASSERT_GT(pixels, 0);
    // Mean difference per colour channel, hence the 3. The mean alone could pass with a small part
    // badly wrong, so the next check also asks that more than 85 % of the pixels are close.
    EXPECT_LT(static_cast<double>(difference) / (3.0 * pixels), 16.0) << "the logo fills its quad";
    EXPECT_GT(close, pixels * 85 / 100) << "the logo fills its quad";
    // On another page the backdrop shows there; the screen's last 3 columns and rows stay free.
    EXPECT_TRUE(changed(sound, options, static_cast<int32_t>(right - w) + 1, static_cast<int32_t>(bottom - h) + 1,
                        kW - 5, kH - 5)
                    .count > static_cast<int32_t>(w * h) / 2)
        << "only the sound page shows the logo";
    // The quad ends before column 637, so columns 638 and 639 must look the same on both pages.
    // The rows 478 and 479 are checked likewise below.
    EXPECT_TRUE(changed(sound, options, kW - 2, static_cast<int32_t>(bottom - h), kW - 1, kH - 1).empty())
        << "3 pixels from the right edge";
    EXPECT_TRUE(changed(sound, options, static_cast<int32_t>(right - w), kH - 2, kW - 1, kH - 1).empty())
        << "3 pixels from the bottom edge";
}

TEST_F(MenuPartsGLTest, ASavedGameShowsItsDateAtTheRightAndItsPlayTimeUnderItsLabel) {
    for (const int32_t page : {kPageLoadList, kPageSaveList}) {
        const menupages::CPageState state(viewOf(page));
        // One slot, not the selected row, with a short label: without and with its date.
        menuItemCount = 0;
        // The rows made by the page state are dropped by the reset above, and these two take the
        // slot commands 197 and 198. The first is there to hold the selection, so that the second
        // is drawn as an ordinary row.
        SMenuItem* const first = addActionItem(197, "Kessa", nullptr);
        SMenuItem* const slot = addActionItem(198, "Vane", nullptr);
        first->saveTime = 0;
        slot->saveTime = 0;
        // Already set for the undated frame, yet the play time appears only in the dated one: a
        // saveTime of 0 hides both texts.
        slot->playSeconds = 3723;
        menuSelection = 0;
        const std::vector<uint32_t> undated = gameFrame();
        slot->saveTime = 1767225600;
        const std::vector<uint32_t> dated = gameFrame();

        const time_t when = 1767225600;
        struct tm local = {};
        // Local time, so the text depends on the time zone of the machine. It serves only to
        // measure how wide the date may be.
        ASSERT_NE(localtime_r(&when, &local), nullptr);
        char date[32];
        std::strftime(date, sizeof date, "%d/%m %H:%M", &local);
        const SBox all = changed(undated, dated);
        ASSERT_FALSE(all.empty()) << page << ": the date and play time show";
        // The label's line: where "Vane" is drawn, found in the undated frame's left column.
        const SBox label = coloured(undated, kText, 8, kLeft - 2, 0, kLeft + width("Vane") + 2, kH - 1);
        ASSERT_FALSE(label.empty()) << page;
        // The date is expected in the right half and the play time in the left one, so each can be
        // measured on its own.
        const SBox shownDate = changed(undated, dated, kW / 2, 0, kW - 1, kH - 1);
        const SBox played = changed(undated, dated, 0, 0, kW / 2 - 1, kH - 1);
        ASSERT_FALSE(shownDate.empty()) << page << ": the date";
        ASSERT_FALSE(played.empty()) << page << ": the play time";
        EXPECT_EQ(shownDate.count + played.count, all.count) << page;
        // The last text column is 588, as right is inclusive. The 3 pixels of slack allow for
        // blank columns at the edge of a glyph.
        EXPECT_LE(std::abs(shownDate.right - (kRight - 1)), 3) << page << " right-aligned: " << describe(shownDate);
        EXPECT_GE(shownDate.left, kRight - width(date) - 3) << page << ": " << describe(shownDate);
        EXPECT_GE(shownDate.top, label.top - 3) << page << " on the label's line";
        EXPECT_LE(shownDate.bottom, label.top + lineH() + 2) << page;
        EXPECT_LE(std::abs(played.left - label.left), 3) << page << " under the label: " << describe(played);
        // 3723 seconds read as 1:02:03, so the text may be no wider than that.
        EXPECT_LE(played.right, kLeft + width("1:02:03") + 3) << page << ": " << describe(played);
        EXPECT_GE(played.top, label.top + lineH() - 3) << page << " on the next line";
        EXPECT_FALSE(coloured(dated, kText, 8, shownDate.left, shownDate.top, shownDate.right, shownDate.bottom)
                         .empty())
            << page << ": the date in the text colour";
        EXPECT_FALSE(coloured(dated, kText, 8, played.left, played.top, played.right, played.bottom).empty())
            << page << ": the play time in the text colour";
    }
}

TEST_F(MenuPartsGLTest, ThePausePageListsTheObjectivesUnderAFullWidthRule) {
    const menupages::CPageState state(viewOf(kPagePause));
    // Two short objectives, both of which fit above the play time.
    SScriptDbRecord records[2] = {};
    std::snprintf(records[0].tag, sizeof records[0].tag, "%s", "gun");
    std::snprintf(records[0].text, sizeof records[0].text, "%s", "Find the gun.");
    std::snprintf(records[1].tag, sizeof records[1].tag, "%s", "gate");
    std::snprintf(records[1].text, sizeof records[1].text, "%s", "Open the gate.");
    gScript->dbRecords = records;
    gScript->dbRecordCount = 2;
    // The objectives hold tags, whose texts are looked up in the records. They are listed in the
    // opposite order to the records, so the lookup has to go by tag and not by position.
    std::snprintf(gScript->objectives[0], sizeof gScript->objectives[0], "%s", "gate");
    std::snprintf(gScript->objectives[1], sizeof gScript->objectives[1], "%s", "gun");
    const int32_t count = 2;
    // Only the count differs between the two frames. With 0 the page leaves out the rule as well
    // as the texts, so both show up in the difference.
    gScript->objectiveCount = 0;
    const std::vector<uint32_t> none = gameFrame();
    gScript->objectiveCount = count;
    const std::vector<uint32_t> listed = gameFrame();

    const SBox all = changed(none, listed);
    ASSERT_FALSE(all.empty()) << "the objectives show";
    EXPECT_TRUE(all.inside(kLeft - 1, kTop, kLeft + kW * 84 / 100 + 1, kBottom)) << describe(all);
    // The rule: the top rows of the change, 84 % of the screen wide in the text colour.
    const SBox rule = coloured(listed, kText, 2, 0, all.top, kW - 1, all.top);
    // From column 51 to 51 + 537 - 1 = 587.
    EXPECT_EQ(rule.left, kLeft);
    EXPECT_EQ(rule.right, kLeft + kW * 84 / 100 - 1);
    // Under it the texts, from the left margin, one block of lines per objective.
    const int32_t below = all.top + kH * 2 / 480 + 1;
    const SBox texts = changed(none, listed, 0, below, kW - 1, kH - 1);
    ASSERT_FALSE(texts.empty());
    EXPECT_LE(std::abs(texts.left - kLeft), 3) << describe(texts);
    EXPECT_FALSE(coloured(listed, kText, 8, texts.left, texts.top, texts.right, texts.bottom).empty())
        << "the objectives in the text colour";
    std::vector<int32_t> starts;
    // Counts the unchanged rows since the last changed one. Starting at a full line makes the
    // first changed row open a block, while a gap of less than 3/8 of a line stays within one. At
    // a line height of 24, that is a gap of 9 rows.
    int32_t blank = lineH();
    for (int32_t y = texts.top; y <= texts.bottom; ++y) {
        const bool lit = !changed(none, listed, 0, y, kW - 1, y).empty();
        // Half a line apart between objectives; the lines of one objective nearly touch.
        if (lit && blank >= lineH() * 3 / 8) {
            starts.push_back(y);
        }
        blank = lit ? 0 : blank + 1;
    }
    ASSERT_EQ(static_cast<int32_t>(starts.size()), count) << "one block of text per objective";
    EXPECT_GT(starts[0], all.top + lineH() / 4) << "the first half a line under the rule";
    // Measured from first lit row to first lit row: at a line height of 24, the second block
    // starts 36 rows below the first.
    EXPECT_EQ(starts[1] - starts[0], 3 * lineH() / 2) << "one line and half a line's gap apart";
}

TEST_F(MenuPartsGLTest, TheSaveAndPausePagesShowTheMissionNameAndThePlayTimeAtTheRight) {
    for (const int32_t page : {kPageSavePrompt, kPagePause}) {
        const menupages::CPageState state(viewOf(page));
        // The objectives' width follows the play time's: without them only the two texts change.
        gScript->objectiveCount = 0;
        // A copy, because the next line empties the buffer. The name is written back for the
        // second frame, so that the three frames differ by one thing at a time: first the name,
        // then the time.
        const std::string name = gMission.rootName;
        gMission.rootName[0] = '\0';
        gGame->gameplayTime = 0.0f;
        const std::vector<uint32_t> before = gameFrame();
        std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", name.c_str());
        const std::vector<uint32_t> named = gameFrame();
        gGame->gameplayTime = 3723.0f;
        const std::vector<uint32_t> timed = gameFrame();

        const SBox shownName = changed(before, named);
        ASSERT_FALSE(shownName.empty()) << page << ": the mission name shows";
        EXPECT_LE(std::abs(shownName.right - (kRight - 1)), 3) << page << ": " << describe(shownName);
        EXPECT_GE(shownName.left, kRight - width(name.c_str()) - 3) << page << ": " << describe(shownName);
        EXPECT_GE(shownName.top, kTop - 3) << page;
        // The name must fit in the single line that starts at row 38, the top margin.
        EXPECT_LE(shownName.bottom, kTop + lineH() + 2) << page << ": on the title's line";
        EXPECT_FALSE(coloured(named, kText, 8, shownName.left, shownName.top, shownName.right, shownName.bottom)
                         .empty())
            << page;

        const SBox shownTime = changed(named, timed);
        ASSERT_FALSE(shownTime.empty()) << page << ": the play time shows";
        EXPECT_LE(std::abs(shownTime.right - (kRight - 1)), 3) << page << ": " << describe(shownTime);
        EXPECT_GE(shownTime.left, kRight - width("1:02:03") - 3) << page << ": " << describe(shownTime);
        // The time fills the line between two and one line heights above row 442. The line below
        // it, down to the margin, stays free of it.
        EXPECT_GE(shownTime.top, kBottom - 2 * lineH() - 3) << page;
        EXPECT_LE(shownTime.bottom, kBottom - lineH() + 2) << page << ": two lines above the foot";
        EXPECT_FALSE(coloured(timed, kText, 8, shownTime.left, shownTime.top, shownTime.right, shownTime.bottom)
                         .empty())
            << page;
    }
}

}  // namespace
