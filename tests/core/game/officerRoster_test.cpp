// The officer roster: each act's cells, eliminating officers, stamps and the target files.
#include "DrawnQuads.h"
#include "tests/core/game/MenuFixture.h"

#include "core/actors/event.h"
#include "core/actors/mission.h"

#include <cmath>
#include <cstring>
#include <map>

namespace {

// Plays officers through elimination and reads the result back from the quads the null renderer
// recorded. The fixture loads a translated message table, builds the roster from it and hooks in a
// listener that logs sounds; a test then sets a page, a mission name or the display timer and
// draws one menu frame. Pieces of a page are told apart by colour and alpha alone, so the tests
// rely on grey pictures, white stamps and exact ink colours. The roster, timer, event flags and
// mission name are globals, which is why set-up and tear-down put them back around each test.
constexpr float kPi = 3.14159265f;
constexpr uint32_t kWhiteRgb = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kMapInk = 0x973227;

// The turn of a stamp whose angle byte is b.
float stampAngle(const int32_t angleByte) {
    // Byte 127 means no turn, and one step is 360 / 4608 degrees, so a byte covers about -9.9 to
    // +10 degrees. Byte 23, for example, gives -104 steps, or -8.125 degrees.
    return static_cast<float>(angleByte - 127) * 2.0f * kPi / 4608.0f;
}

// Holds what the roster tests share: the sound log, the saved globals and the filters that sort
// drawn quads.
class OfficerRosterTest : public MenuTest {
protected:
    // Keeps the base class's log of plays and adds the samples cached and the handles killed, so a
    // test can match the sounds started with those stopped.
    class RosterSound : public RecordingSound {
    public:
        std::vector<std::string> cached;
        std::vector<int32_t> killed;
        int32_t lastHandle = 0;
        int32_t playWithoutPosition(const void* owner, const char* const sound) override {
            RecordingSound::playWithoutPosition(owner, sound);
            // Handles count up from 1, so no play returns 0 and two plays do not share a handle.
            return ++lastHandle;
        }
        void cacheSamples(const char* const sound) override { cached.emplace_back(sound); }
        void killSfx(const int32_t handle) override { killed.push_back(handle); }
    };

    void SetUp() override {
        MenuTest::SetUp();
        // The table needs the officers' titles and the map labels besides the menu's own keys,
        // because the tests compare the translated texts, which carry a leading "~".
        std::vector<SMessageListEntry> entries;
        for (const std::string& key : menuMessageKeys()) {
            entries.push_back({key, translated(key)});
        }
        for (const char* const key : {"Supreme Commander", "High Engineer", "(Name unknown)", "Target eliminated",
                                      "Ghetto", "Town Hall", "The Hill", "The Beauregard House", "Colonial Power"}) {
            entries.push_back({key, translated(key)});
        }
        folder.write("msglist.txt", messageList(entries));
        loadMessages("msglist.txt");
        folder.write("art/ob_ar_heinrich01.tif", blockPage());
        setSoundCallListener(&rosterSound);
        // The global font pointer is lent the fixture's font; it has to be put back before the
        // fixture and its font are gone.
        savedMedium = gMediumFont;
        gMediumFont = &font;
        copyMenuText(savedMission, sizeof savedMission, gMission.rootName);
        // Comes after loadMessages because the roster takes its translated titles at this moment
        // and keeps its own copies.
        initOfficerRoster();
        // At phase 0 the pulse shows its dark colour, which the checks against kPulseDark count
        // on.
        menuPulsePhase = 0.0f;
    }

    void TearDown() override {
        // The display's typing sound is let go before the listener is.
        targetScreenTimer = 0.0f;
        eliminatedOfficerIndex = -1;
        drawTargetList(2);
        // The flags live in the global event list, so one left set would put The Hill on the map
        // of a later test.
        for (const char* const flag : {"tazrelo", "warptograve"}) {
            gEventList->setGameFlag(flag, false);
        }
        copyMenuText(gMission.rootName, sizeof gMission.rootName, savedMission);
        gMediumFont = savedMedium;
        MenuTest::TearDown();
    }

    void draw() {
        // Drops the earlier calls first, so the quads read afterwards come from this one drawing.
        vyxnull::clearCalls();
        drawMenu();
    }

    // Needs an exact match of colour and alpha and keeps the drawing order, which lets a test
    // address stamps by index. White at 255 is text in the elimination display, while white at 80
    // or 250 is a stamp.
    static std::vector<SDrawnQuad> quadsOf(const uint32_t rgb, const uint32_t alpha) {
        std::vector<SDrawnQuad> out;
        for (const SDrawnQuad& quad : drawnQuads()) {
            if (quad.rgb() == rgb && quad.alpha() == alpha) {
                out.push_back(quad);
            }
        }
        return out;
    }

    // Glyphs of a colour by the text line (lineH 10) they stand on, counted from y0.
    static std::map<int32_t, int32_t> glyphsByLine(const uint32_t rgb, const int32_t y0) {
        std::map<int32_t, int32_t> lines;
        for (const SDrawnQuad& quad : quadsOf(rgb, 255)) {
            if (quad.top() >= static_cast<float>(y0)) {
                ++lines[static_cast<int32_t>(quad.top() - static_cast<float>(y0)) / 10];
            }
        }
        return lines;
    }

    // The stamps: white at the picture's alpha (the pictures themselves are grey and opaque).
    static std::vector<SDrawnQuad> stamps(const uint32_t alpha) { return quadsOf(kWhiteRgb, alpha); }

    RosterSound rosterSound;
    CBitFont* savedMedium = nullptr;
    char savedMission[kMissionNameSize] = {};
};

TEST_F(OfficerRosterTest, RosterHoldsEachActsCellsWithTranslatedTitlesAndTags) {
    std::map<int32_t, int32_t> cells;
    for (int32_t i = 0; i < kOfficerRosterSize; ++i) {
        const SOfficer& officer = gOfficerRoster[i];
        // Packs act, row and column into one key: rows and columns run from 0 to 3, so an act's
        // cells take 0 to 15 above its hundred. Act 2, row 3, column 2 becomes 214. A shared cell
        // would merge two keys and bring the map below 31 entries.
        ++cells[officer.act * 100 + officer.row * 4 + officer.column];
        EXPECT_STREQ(gGame->officerTags[i], officer.pictureKey) << "officer " << i;
    }
    EXPECT_EQ(cells.size(), 31u) << "no two officers of an act share a cell";
    EXPECT_EQ(cells.count(200 + 15), 0u) << "act 2 leaves row 3, column 3 empty";
    EXPECT_EQ(cells.count(300 + 15), 1u);

    const SOfficer& heinrich = gOfficerRoster[14];
    EXPECT_EQ(heinrich.act, 2);
    EXPECT_STREQ(heinrich.pictureKey, "heinrich01");
    EXPECT_STREQ(heinrich.germanRank, "Obergruppenfuhrer");
    EXPECT_STREQ(heinrich.name, "Konrad Heinrich") << "known names are not translated";
    EXPECT_STREQ(heinrich.rankTitle, "~Supreme Commander");
    EXPECT_STREQ(gOfficerRoster[10].name, "~(Name unknown)");
    EXPECT_STREQ(gOfficerRoster[29].name, "~(Name unknown)");
    EXPECT_STREQ(gOfficerRoster[30].pictureKey, "heinrich02");

    // The texts are the roster's own: they outlive the message table.
    freeMessages();
    EXPECT_STREQ(gOfficerRoster[15].rankTitle, "~High Engineer");
}

TEST_F(OfficerRosterTest, AnIndexOutsideTheRosterIsFatal) {
    // The roster's last index is 30, so 31 and -1 are the nearest values outside it. A death test
    // runs its statement in a child process, so the fatal exit leaves this process's roster as it
    // was.
    EXPECT_DEATH(gGame->eliminateOfficer(31, false), "CGame::eliminateOfficer - bogus index 31");
    EXPECT_DEATH(gGame->eliminateOfficer(-1, true), "CGame::eliminateOfficer - bogus index -1");
}

TEST_F(OfficerRosterTest, EliminatingWithoutTheScreenOnlyMarksTheOfficer) {
    // Leaves a blend toward 0.5 under way. The target must still be 0.5 afterwards, which shows
    // that the return to normal time belongs to the path with the screen.
    gGame->setTimeFactor(0.5f, 2.0f);
    gGame->eliminateOfficer(20, false);
    EXPECT_EQ(gGame->officerEliminated[20], 1);
    EXPECT_EQ(menuPage, 0);
    EXPECT_EQ(eliminatedOfficerIndex, -1);
    EXPECT_FLOAT_EQ(gGame->timeFactorTarget, 0.5f);
    EXPECT_TRUE(rosterSound.cached.empty());
}

TEST_F(OfficerRosterTest, EliminatingOfficer14TypesHisFileAndSlamsTheStampDown) {
    // The first call sets 0.3 at once and the second starts a blend to 0.6, so the current factor,
    // the target and the blend time all have to be reset for the checks below to pass.
    gGame->setTimeFactor(0.3f, 0.0f);
    gGame->setTimeFactor(0.6f, 2.0f);
    gGame->eliminateOfficer(14, true);
    EXPECT_EQ(gGame->officerEliminated[14], 1);
    EXPECT_FLOAT_EQ(gGame->timeFactor, 1.0f) << "the time factor returns at once";
    EXPECT_FLOAT_EQ(gGame->timeFactorTarget, 1.0f);
    EXPECT_FLOAT_EQ(gGame->timeFactorBlendTime, 0.0f);
    EXPECT_EQ(menuPage, 34);
    EXPECT_EQ(eliminatedOfficerIndex, 14);
    EXPECT_FLOAT_EQ(targetScreenTimer, 3.0f);
    EXPECT_EQ(rosterSound.cached, (std::vector<std::string>{"taget-type.wav", "target-whoosh.wav"}));

    // Cell (3, 2) of a 320 x 240 screen spans x 160..229 and y 151..195; lines of the
    // announcement start at y 80, 90 and 110.
    constexpr float kStampSize = 0.6f * 69.0f;
    // One sampled moment of the display. Glyph counts leave out spaces, which draw no quad:
    // "Konrad Heinrich" has 15 characters but 14 glyphs.
    struct SFrame {
        float timer;
        int32_t name;     // glyphs shown of "Konrad Heinrich"
        int32_t title;    // of "~Supreme Commander"
        int32_t verdict;  // of "~Target eliminated"
        float stampScale;  // 0: no stamp yet
        bool typing;
    };
    // The texts begin at 3.0, 2.25 and 1.5 s and take half a second each to type. At 2.75 half the
    // name is due: 7.5 characters, cut to 7, the last of them the space, so 6 glyphs show. The
    // stamp shrinks evenly from 16 times its size at 1.0 s to its own size at 0.75 s, passing 8.5
    // halfway.
    const SFrame frames[] = {
        {2.875f, 3, 0, 0, 0.0f, true},    {2.75f, 6, 0, 0, 0.0f, true},     {2.625f, 10, 0, 0, 0.0f, true},
        {2.5f, 14, 0, 0, 0.0f, false},    {2.375f, 14, 0, 0, 0.0f, false},  {2.25f, 14, 0, 0, 0.0f, false},
        {2.125f, 14, 4, 0, 0.0f, true},   {2.0f, 14, 8, 0, 0.0f, true},     {1.875f, 14, 12, 0, 0.0f, true},
        {1.75f, 14, 17, 0, 0.0f, false},  {1.625f, 14, 17, 0, 0.0f, false}, {1.5f, 14, 17, 0, 0.0f, false},
        {1.375f, 14, 17, 4, 0.0f, true},  {1.25f, 14, 17, 8, 0.0f, true},   {1.125f, 14, 17, 12, 0.0f, true},
        {1.0f, 14, 17, 17, 16.0f, false}, {0.875f, 14, 17, 17, 8.5f, false}, {0.75f, 14, 17, 17, 1.0f, false},
        {0.5f, 14, 17, 17, 1.0f, false},  {0.125f, 14, 17, 17, 1.0f, false},
    };
    // An eighth of a second is exact in binary, so the timer lands on the table's values without
    // rounding drift.
    gGame->realFrameStep = 0.125f;
    float nameLeft = -1.0f;
    int32_t typingStarts = 0;
    for (const SFrame& frame : frames) {
        // Steps the menus without drawing until the sampled moment; going from 0.5 to 0.125 takes
        // three steps. A result of 0 means the menus stay open.
        while (targetScreenTimer > frame.timer) {
            ASSERT_EQ(handleMenuFrame(), 0);
        }
        ASSERT_FLOAT_EQ(targetScreenTimer, frame.timer);
        // Counted after the timer steps, so only a sound started by the drawing itself is taken
        // for this sample.
        const size_t playsBefore = rosterSound.plays.size();
        menuPulsePhase = 0.0f;
        draw();
        SCOPED_TRACE("timer " + std::to_string(frame.timer));
        EXPECT_EQ(menuSelection, 14);
        std::map<int32_t, int32_t> lines = glyphsByLine(kWhiteRgb, kH / 3);
        EXPECT_EQ(lines[0], frame.name);
        EXPECT_EQ(lines[1], frame.title);
        EXPECT_EQ(lines[3], frame.verdict);
        // Finds the left edge of the first line, which ends above y 90. A name centred anew on its
        // typed part would move left as glyphs were added.
        float left = 1e9f;
        for (const SDrawnQuad& glyph : quadsOf(kWhiteRgb, 255)) {
            if (glyph.top() < static_cast<float>(kH / 3 + 10)) {
                left = std::min(left, glyph.left());
            }
        }
        if (nameLeft < 0.0f) {
            nameLeft = left;
        }
        EXPECT_FLOAT_EQ(left, nameLeft) << "a typed text starts where the whole one does";

        // Brightness is 80 (0x50) until the stamp has reached its own size and 250 (0xFA) from
        // 0.75 s on; the stamp takes the same value as its alpha.
        const bool dim = frame.timer > 0.75f;
        EXPECT_EQ(quadsOf(dim ? 0x505050 : 0xFAFAFA, 255).size(), 1u) << "the file's brightness";
        const std::vector<SDrawnQuad> stamped = stamps(dim ? 80 : 250);
        if (frame.stampScale == 0.0f) {
            EXPECT_TRUE(stamped.empty());
        } else {
            ASSERT_EQ(stamped.size(), 1u);
            // The stamp is a square with sides 0.6 of the cell's 69 pixels, 41.4, so it starts at
            // 662.4 and passes 351.9 on its way down.
            EXPECT_NEAR(stamped[0].width(), kStampSize * frame.stampScale, 0.01f);
            EXPECT_NEAR(stamped[0].height(), kStampSize * frame.stampScale, 0.01f);
            // 23 - 160 - 111 is -248; adding 256 wraps it back into a byte, 8, a turn of about
            // -9.3 degrees.
            EXPECT_NEAR(stamped[0].angle(), stampAngle(23 - 160 - 111 + 256), 1e-4f);
        }
        // The selected cell is outlined three times in the pulse's dark colour.
        EXPECT_EQ(quadsOf(kPulseDark, 255).size(), 12u);
        if (rosterSound.plays.size() > playsBefore) {
            ++typingStarts;
            EXPECT_TRUE(frame.typing);
            // The first 20 characters hold the sound's name and the start of the number after it;
            // the rest of the entry is not compared.
            EXPECT_EQ(rosterSound.plays.back().substr(0, 20), "taget-type.wav @ 5.0");
        }
    }
    EXPECT_EQ(typingStarts, 3) << "the typing sound starts once for each of the three texts";
    EXPECT_EQ(rosterSound.killed.size(), 3u) << "and stops when each is typed";
    // The last sample leaves 0.125 s, so the next step ends the display and is the one that must
    // return 2.
    while (targetScreenTimer > 0.0f) {
        const int32_t result = handleMenuFrame();
        if (targetScreenTimer > 0.0f) {
            ASSERT_EQ(result, 0);
        } else {
            EXPECT_EQ(result, 2) << "the display closes the menus when it ends";
        }
    }
    EXPECT_EQ(eliminatedOfficerIndex, -1);
}

TEST_F(OfficerRosterTest, StampsSitOffCentreTurnedByTheirCellAndEmptyCellsStayEmpty) {
    // Marks all 31 officers, yet the act 2 page may stamp only its own 15.
    for (int32_t i = 0; i < kOfficerRosterSize; ++i) {
        gGame->eliminateOfficer(i, false);
    }
    setMenuPage(kPageTargets2);
    draw();
    const std::vector<SDrawnQuad> stamped = stamps(250);
    ASSERT_EQ(stamped.size(), 15u) << "one stamp per act-2 officer";
    for (const SDrawnQuad& stamp : stamped) {
        EXPECT_FALSE(stamp.centreX() > 229.0f && stamp.centreY() > 151.0f) << "nobody stands in cell (3, 3)";
    }
    // Hand-worked for a 320 x 240 screen: the first cell's and cell (1, 1)'s stamps.
    struct SCase {
        int32_t index;
        float x;
        float y;
        float size;
        int32_t angleByte;
    };
    const SCase cases[] = {
        {0, 56.5f, 44.5667f, 40.8f, 23},
        {5, 135.5f, 91.7667f, 41.4f, 162},
    };
    for (const SCase& c : cases) {
        // Stamps come in cell order, so index 5 is row 1, column 1. The sizes are 0.6 of cells 68
        // and 69 pixels wide, 40.8 and 41.4.
        const SDrawnQuad& stamp = stamped[static_cast<size_t>(c.index)];
        EXPECT_NEAR(stamp.centreX(), c.x, 0.01f) << "cell " << c.index;
        EXPECT_NEAR(stamp.centreY(), c.y, 0.01f) << "cell " << c.index;
        EXPECT_NEAR(stamp.width(), c.size, 0.01f) << "cell " << c.index;
        EXPECT_NEAR(stamp.angle(), stampAngle(c.angleByte), 1e-4f) << "cell " << c.index;
    }
    // The first cell is selected: its officer's caption stands at the bottom left in black.
    const std::map<int32_t, int32_t> caption = glyphsByLine(kBlack, 240 - 19 - 20);
    // The caption's two 10-pixel lines begin at y 201. The rank and name give 14 + 4 + 8 = 26
    // glyphs without the spaces.
    EXPECT_EQ(caption.at(0), 26) << "Oberinspekteur Otto Gottleib";
    EXPECT_EQ(caption.at(1), 13) << "~High Engineer";
}

TEST_F(OfficerRosterTest, OneTargetsFileShowsHisPictureAndCaption) {
    // Chosen before the page is set, because setting the page already picks the picture from this
    // officer's key.
    menuChosenOfficer = 14;
    setMenuPage(kPageTargetFile);
    EXPECT_STREQ(gMenuPictures.targetPicture.name, "ob_ar_heinrich01.tif");
    draw();
    EXPECT_EQ(quadsOf(0xFAFAFA, 255).size(), 1u) << "his picture at brightness 250";
    const std::map<int32_t, int32_t> caption = glyphsByLine(kBlack, 240 - 19 - 20);
    EXPECT_EQ(caption.at(0), 31) << "Obergruppenfuhrer Konrad Heinrich";
    EXPECT_EQ(caption.at(1), 17) << "~Supreme Commander";
    float left = 1e9f;
    for (const SDrawnQuad& glyph : quadsOf(kBlack, 255)) {
        left = std::min(left, glyph.left());
    }
    EXPECT_NEAR(left, static_cast<float>(gGame->getLeftMargin()), 0.5f) << "at the left margin";
}

TEST_F(OfficerRosterTest, TheTownMapStampsTheLevelsDone) {
    struct SCase {
        const char* mission;
        bool tazrelo;
        bool warptograve;
        size_t stamps;
        bool hillShown;
        bool labelPulses;
    };
    // The tazrelo flag brings The Hill onto the map and adds its stamp once the running level lies
    // beyond it: "la_beau" has 3 stamps with the flag and 2 without. "la_graveyard" has 5 stamps
    // only when warptograve is set as well. The upper-case "LA_GHETTO" still makes a label pulse,
    // so the case of the mission name does not matter.
    const SCase cases[] = {
        {"la_beau", true, false, 3, true, true},       {"la_beau", false, false, 2, false, true},
        {"LA_GHETTO", false, false, 0, false, true},   {"la_graveyard", true, false, 0, true, false},
        {"la_graveyard", true, true, 5, true, false},  {"la_swamp", false, false, 4, false, false},
        {"ar_mb_rooftop", true, false, 0, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.mission) + (c.tazrelo ? " tazrelo" : "") + (c.warptograve ? " warptograve" : ""));
        copyMenuText(gMission.rootName, sizeof gMission.rootName, c.mission);
        gEventList->setGameFlag("tazrelo", c.tazrelo);
        gEventList->setGameFlag("warptograve", c.warptograve);
        // The page is entered anew for each case, after the name and flags are in place, and left
        // again at the end of the loop.
        setMenuPage(kPageTownMap);
        menuPulsePhase = 0.0f;
        draw();
        EXPECT_EQ(stamps(255).size(), c.stamps);
        bool hill = false;
        for (const SDrawnQuad& glyph : drawnQuads()) {
            // The running level's label is drawn in the pulse colour instead of the map ink, so
            // either one counts as a label.
            const bool labelInk = glyph.rgb() == kMapInk || glyph.rgb() == kPulseDark;
            // "The Hill" is centred on x 56 at y 64; no other label stands left of x 120 that high.
            hill = hill || (labelInk && glyph.left() < 120.0f && glyph.top() < 100.0f);
        }
        EXPECT_EQ(hill, c.hillShown);
        EXPECT_EQ(!quadsOf(kPulseDark, 255).empty(), c.labelPulses) << "the running level's label pulses";
        EXPECT_FALSE(quadsOf(kMapInk, 255).empty());
        setMenuPage(0);
    }
}

TEST_F(OfficerRosterTest, AMapStampStandsAtItsPlaceTurnedByTheMarker) {
    copyMenuText(gMission.rootName, sizeof gMission.rootName, "la_court");
    setMenuPage(kPageTownMap);
    draw();
    const std::vector<SDrawnQuad> stamped = stamps(255);
    ASSERT_EQ(stamped.size(), 1u);
    // Ghetto: stamp at (151, 375)/512 of 320 x 240; label point (146, 199) raised half a line and
    // then two lines down gives y 214, so the angle byte is (146 x 33 + 214 x 17) mod 256 = 8.
    EXPECT_NEAR(stamped[0].centreX(), 94.0f, 0.01f);
    // The place is cut to whole pixels: 151 x 320 / 512 = 94.4 gives 94, and 375 x 240 / 512 =
    // 175.8 gives 175.
    EXPECT_NEAR(stamped[0].centreY(), 175.0f, 0.01f);
    EXPECT_NEAR(stamped[0].width(), 50.0f, 0.01f) << "100 pixels on a 640-wide screen, scaled";
    EXPECT_NEAR(stamped[0].angle(), stampAngle(8), 1e-4f);
}

}  // namespace
