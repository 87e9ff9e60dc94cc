// Breakables: their rows by version, parts, hit sounds, wear, breaking and pieces.
#include "tests/core/props/PropFixture.h"
#include "tests/core/props/PropModels.h"
#include "TestSounds.h"
#include "core/actors/event.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/props/breakable.h"
#include "core/world/collision.h"
#include "platform/ui.h"
#include "support/random.h"
#include "tools/mission/breakablewriter.h"
#include "tools/models/modelwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using propmodels::movedBox;

// Gathers the text sent to the debug sink. It is a global because the sink is a lambda without
// captures, and tests clear it before a step whose warnings they check.
std::string gBreakDebug;

// These two damage types are the ones that still hurt a prop with requiresKick set. The plain hits
// made by hit() use 101, which such a prop refuses.
constexpr int32_t kBlast = 111;
constexpr int32_t kCloseCombat = 116;
// Default place of a loaded prop. The intact crate reaches 2 units each way from its centre, so at
// height 2 its underside is at floor level 0.
const CVector kAt = {32.0f, 2.0f, 40.0f};

// The three looks and two loose pieces at either side.
modelwriter::SModelDesc crateModel() {
    modelwriter::SModelDesc model;
    // The mixed case shows that the looks are found whatever the case of their names. Order
    // matters too: the tests expect the looks at parts 0, 1 and 2 and the planks at 3 and 4.
    model.parts.push_back({"Crate_Intact", 1, movedBox(2.0f, {0.0f, 0.0f, 0.0f})});
    model.parts.push_back({"crate_damaged", 1, movedBox(1.9f, {0.0f, 0.0f, 0.0f})});
    model.parts.push_back({"crate_BROKEN", 1, movedBox(1.0f, {0.0f, -1.0f, 0.0f})});
    model.parts.push_back({"plank_left", 1, movedBox(0.5f, {-1.5f, 0.0f, 0.0f})});
    model.parts.push_back({"plank_right", 1, movedBox(0.5f, {1.5f, 0.0f, 0.0f})});
    return model;
}

// Four bricks in a row along x and a hull part kept with its mesh lists.
modelwriter::SModelDesc wallModel(const bool withHull) {
    modelwriter::SModelDesc model;
    // The centres come out at x = -3, -1, 1 and 3. Each brick reaches 0.5 to either side, which
    // leaves gaps 1 unit wide, such as the one from -0.5 to 0.5 that a segment is later sent
    // through.
    for (int32_t i = 0; i < 4; ++i) {
        model.parts.push_back({"brick" + std::to_string(i), 1, movedBox(0.5f, {-3.0f + 2.0f * i, 0.0f, 0.0f})});
    }
    if (withHull) {
        // The hull spans x from -1 to 1 and so fills the middle gap. Its collision mark makes it
        // part 4, the collision part, and keeps it out of the count of pieces.
        modelwriter::SMeshDesc hull = movedBox(1.0f, {0.0f, 0.0f, 0.0f});
        hull.isCollision = 1;
        model.parts.push_back({"hull", 1, hull});
    }
    return model;
}

struct SChunkCall {
    CVector position;
    CVector velocity;
    CSimpleModel* part;
    float size;
    int32_t type;
    int32_t flag;
    uint32_t colour;
};
struct SDebrisCall {
    CVector position;
    CVector velocity;
    int32_t type;
    float size;
    uint32_t colour;
};
struct SBlastCall {
    CVector position;
    float radius;
    float strength;
    float third;
    int32_t noDebris;
};

// Watches the effect pools' create calls.
class BreakFire : public CFire {
public:
    // Puts itself in gFire for its own lifetime and puts the old pool back at the end. A test must
    // therefore create it before the action it watches. Copying is disabled because a copy would
    // restore the pool a second time.
    BreakFire() : saved(gFire) { gFire = this; }
    ~BreakFire() override { gFire = saved; }
    BreakFire(const BreakFire&) = delete;
    BreakFire& operator=(const BreakFire&) = delete;

    // The overrides only record and don't call the base class, so a blast seen here harms nothing
    // and no real effect is made.
    void createExplosion(const CVector& position, const float radius, const float strength, const float third,
                         const int32_t noDebris, const CVector&) override {
        blasts.push_back({position, radius, strength, third, noDebris});
    }
    void createDebris(const CVector* position, const CVector* velocity, const int32_t type, const float size,
                      int32_t, float, const uint32_t colour, float, int32_t) override {
        // The values behind the pointers are copied, since the caller's vectors may not outlive
        // the call. A null velocity is recorded as zero.
        debris.push_back({*position, velocity != nullptr ? *velocity : CVector{0.0f, 0.0f, 0.0f}, type, size, colour});
    }
    void createChunk(const CVector& position, const CVector&, CSimpleModel* part, const CVector& velocity,
                     const float size, const int32_t type, const int32_t flag, const uint32_t colour) override {
        chunks.push_back({position, velocity, part, size, type, flag, colour});
    }
    int32_t countDebris(const int32_t type) const {
        int32_t n = 0;
        for (const SDebrisCall& d : debris) {
            n += d.type == type ? 1 : 0;
        }
        return n;
    }

    CFire* saved;
    std::vector<SChunkCall> chunks;
    std::vector<SDebrisCall> debris;
    std::vector<SBlastCall> blasts;
};

// Swaps itself into gGore in the same way as BreakFire does with gFire, and keeps just the counts
// and blood types of the calls.
class OilGore : public CGore {
public:
    OilGore() : saved(gGore) { gGore = this; }
    ~OilGore() override { gGore = saved; }
    OilGore(const OilGore&) = delete;
    OilGore& operator=(const OilGore&) = delete;
    void sprayBlood(const CVector&, const CVector&, const int32_t count, const int32_t bloodType) override {
        sprays.push_back({count, bloodType});
    }
    void spawnBloodMist(const CVector&, const int32_t bloodType) override { mists.push_back(bloodType); }
    CGore* saved;
    std::vector<std::pair<int32_t, int32_t>> sprays;
    std::vector<int32_t> mists;
};

// Whether a command raised the event: it holds for the update interval after the next update.
bool raised(const char* const event) {
    // The update is what makes a newly raised event visible, so each call also moves the event
    // list on. Asking twice for one event would not give the same answer.
    gEventList->update();
    return gEventList->testCondition(event);
}

class BreakableTest : public PropFixture {
protected:
    void SetUp() override {
        PropFixture::SetUp();
        gEventList->clearMissionState();
        folder.write("models/brk_crate.smb", modelwriter::smbBinary(crateModel()));
        folder.write("models/brk_wall.smb", modelwriter::smbBinary(wallModel(false)));
        folder.write("models/brk_hullwall.smb", modelwriter::smbBinary(wallModel(true)));
        // The only part is named as a broken look, to show that a single part is taken as intact
        // regardless of its name.
        modelwriter::SModelDesc pillar;
        pillar.parts.push_back({"column_broken", 1, movedBox(1.0f, {0.0f, 0.0f, 0.0f})});
        folder.write("models/brk_pillar.smb", modelwriter::smbBinary(pillar));
        modelwriter::SModelDesc heap;
        // The stones fill parts 0 to 100, one more than can be flagged as pieces. The intact part
        // comes after them at index 101, where the scan no longer reaches it, so the prop ends up
        // without an intact look.
        for (int32_t i = 0; i < 101; ++i) {
            heap.parts.push_back({"stone" + std::to_string(i), 1, movedBox(0.25f, {0.0f, 0.0f, 0.0f})});
        }
        heap.parts.push_back({"heap_intact", 1, movedBox(1.0f, {0.0f, 0.0f, 0.0f})});
        folder.write("models/brk_heap.smb", modelwriter::smbBinary(heap));
        // The ring is shared by all breakables, so sounds left from an earlier test would change
        // which ones get stopped in this one.
        breakSoundRing = SBreakSoundRing{};
        gProcessingActor = nullptr;
        // A fixed seed makes random results, such as the delay after a regrowth, the same on every
        // run.
        seedRandom(7);
        gBreakDebug.clear();
        plat::ui::setDebugSink([](const char* const text) { gBreakDebug += text; });
    }
    void TearDown() override {
        plat::ui::setDebugSink(nullptr);
        breakSoundRing = SBreakSoundRing{};
        gEventList->clearMissionState();
        PropFixture::TearDown();
    }

    // Base properties that tests then alter. Hit points are left at the writer's default, which is
    // 10; many of the sums below depend on that.
    static missionwriter::SBreakableProps crateProps() {
        missionwriter::SBreakableProps p;
        p.modelName = "brk_crate.smf";
        p.groundType = GROUND_WOOD;
        p.canBreak = 1;
        return p;
    }
    // Sends the properties through the writer and the loader instead of setting fields, then calls
    // setup, so a test starts from a prop in the state a mission would give it. Several props may
    // be loaded in one test.
    CBreakable& breakable(const missionwriter::SBreakableProps& props, const int32_t version = CBreakable::kVersion,
                          const CVector& at = kAt) {
        missionwriter::CBlock block = propBaseLines(at.x, at.y, at.z);
        missionwriter::breakableProps(block, version, props);
        CBreakable& b = loadProp<CBreakable>("CBreakable", block, version);
        b.setup();
        return b;
    }
    // Makes a fresh hit each time. A prop ignores a hit it has already taken, so repeated damage
    // needs a new SDamageInfo for each blow. Part -1 names no piece, and the direction of 10 along
    // z is the source of the velocities checked later.
    static SDamageInfo hit(const float amount, const int32_t part = -1, const CVector& at = {0.0f, 0.0f, 0.0f}) {
        SDamageInfo d;
        d.damageType = 101;
        d.amount = amount;
        d.hitPart = part;
        d.hitPoint = at;
        d.direction = {0.0f, 0.0f, 10.0f};
        return d;
    }
};

// ---- properties ----

TEST_F(BreakableTest, EveryVersionReadsItsRowsAndSavesTheSameTextAgain) {
    for (int32_t version = 1; version <= CBreakable::kVersion; ++version) {
        // Each property gets a value different from its default, so a row that was not read shows
        // up as the default.
        missionwriter::SBreakableProps p = crateProps();
        p.weightInPounds = 40.0f;
        p.hitSound = "thud.wav";
        p.hitPoints = 25.0f;
        p.anchored = 2;
        p.debrisColor[1] = 10;
        p.aimAtMe = 1;
        p.blockLineOfSight = 1;
        p.myVelocity[1] = 3.0f;
        p.breakByPiece = 1;
        p.transparentFlag = 1;
        p.requiresKick = 1;
        p.containsOil = 1;
        p.shatterFromCollision = 0;
        p.breakAnimation = 4;
        CBreakable& b = breakable(p, version);
        // Each entry tells whether this version already has the row checked in the same position
        // below. Version 6, for example, has the first three rows but not breakByPiece, which
        // begins at version 7.
        const bool from[] = {version >= 2, version >= 4, version >= 5, version >= 7,
                             version >= 8, version >= 9, version >= 10, version >= 11};
        EXPECT_EQ(b.aimAtMe, from[0] ? 1 : 0) << version;
        EXPECT_EQ(b.blockLineOfSight, from[1] ? 1 : 0) << version;
        EXPECT_EQ(b.myVelocity.y, from[2] ? 3.0f : 0.0f) << version;
        EXPECT_EQ(b.breakByPiece, from[3] ? 1 : 0) << version;
        EXPECT_EQ(b.transparentFlag, from[4] ? 1 : 0) << version;
        EXPECT_EQ(b.requiresKick, from[5] ? 1 : 0) << version;
        EXPECT_EQ(b.containsOil, from[6] ? 1 : 0) << version;
        // The default here is 1, so the written value is 0 and the expectation is the other way
        // round from its neighbours.
        EXPECT_EQ(b.shatterFromCollision, from[7] ? 0 : 1) << version;
        EXPECT_EQ(b.breakAnimation, version >= 12 ? 4 : 0) << version;
        EXPECT_EQ(b.anchored, 2) << version;
        EXPECT_EQ(b.weightInPounds, 40.0f);
        EXPECT_STREQ(b.hitSound, "thud.wav");
        // Index 0 is the highest byte of the packed colour. Setting index 1 to 10 gives 0x0A in
        // the second byte, while the others stay at 0xFF.
        EXPECT_EQ(b.debrisColor, 0xFF0AFFFFu);
        EXPECT_EQ(b.initialHitPoints, 25.0f);

        const std::string first = savedBlock(b);
        CInStreamMemory in(first.data(), static_cast<int32_t>(first.size()));
        resetLoadedVersions();
        // The saved text is loaded into a second prop and saved once more. Any row that is written
        // but not read back, or read in another order, makes the two texts differ.
        auto again = std::make_unique<CBreakable>();
        CBraskActor::load(again.get(), in);
        EXPECT_EQ(savedBlock(*again), first) << version;
    }
}

TEST_F(BreakableTest, TheSecondAnchoredRowOfVersionsThreeToFiveWins) {
    // The versions lie on both sides of each limit: 2 and 6 just outside the range, 3 and 5 at its
    // ends. The two rows hold 0 and 2, so the result tells which one was used.
    for (const int32_t version : {2, 3, 5, 6}) {
        missionwriter::SBreakableProps p = crateProps();
        p.anchored = 0;
        p.anchoredAgain = 2;
        CBreakable& b = breakable(p, version);
        EXPECT_EQ(b.anchored, version >= 3 && version <= 5 ? 2 : 0) << version;
    }
}

TEST_F(BreakableTest, LongTextsAreRefusedWithThePropertyError) {
    const struct {
        const char* description;
        void (*spoil)(missionwriter::SBreakableProps&);
    } rows[] = {
        {"loopWavName", [](missionwriter::SBreakableProps& p) { p.loopWavName = std::string(40, 'l'); }},
        {"hitSound", [](missionwriter::SBreakableProps& p) { p.hitSound = std::string(64, 'h'); }},
        {"breakEvent", [](missionwriter::SBreakableProps& p) { p.breakEvent = std::string(150, 'e'); }},
    };
    for (const auto& row : rows) {
        missionwriter::SBreakableProps p = crateProps();
        row.spoil(p);
        // The refused load ends the process with code 1, so it has to run inside EXPECT_EXIT,
        // which keeps the exit away from the test run itself.
        EXPECT_EXIT(breakable(p), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("Actor type: CBreakable\nProperty description: ") + row.description + "\nProperty type: String"))
            << row.description;
    }
}

// ---- parts ----

TEST_F(BreakableTest, PartsAreSortedByName) {
    // An index of -1 means that the model has no such part. The last column counts the loose
    // pieces only, so the looks and the hull are not in it.
    struct SCase {
        const char* model;
        int32_t intact;
        int32_t damaged;
        int32_t broken;
        int32_t collision;
        int32_t pieces;
    };
    const SCase cases[] = {
        {"brk_crate.smf", 0, 1, 2, -1, 2},
        {"brk_wall.smf", -1, -1, -1, -1, 4},
        {"brk_hullwall.smf", -1, -1, -1, 4, 4},
        // One part is the intact look whatever its name says.
        {"brk_pillar.smf", 0, -1, -1, -1, 0},
        // Piece flags end at part 99: the scan stops at the 101st stone.
        {"brk_heap.smf", -1, -1, -1, -1, 100},
    };
    for (const SCase& c : cases) {
        gBreakDebug.clear();
        missionwriter::SBreakableProps p = crateProps();
        p.modelName = c.model;
        CBreakable& b = breakable(p);
        EXPECT_EQ(b.intactPart, c.intact) << c.model;
        EXPECT_EQ(b.damagedPart, c.damaged) << c.model;
        EXPECT_EQ(b.brokenPart, c.broken) << c.model;
        EXPECT_EQ(b.collisionPart, c.collision) << c.model;
        EXPECT_EQ(b.pieceCount, c.pieces) << c.model;
        const bool warned = gBreakDebug.find("Too many chunks in brk_heap.smf") != std::string::npos;
        EXPECT_EQ(warned, std::strcmp(c.model, "brk_heap.smf") == 0) << gBreakDebug;
    }
}

TEST_F(BreakableTest, TheShownPartFollowsTheHitPoints) {
    CBreakable& crate = breakable(crateProps());
    EXPECT_EQ(crate.currentPart(), 0);
    // The look is worked out from the current hit points at each call, so setting the field is
    // enough. 4.9 of the initial 10 is low enough for the damaged part.
    crate.hitPoints = 4.9f;
    EXPECT_EQ(crate.currentPart(), 1);
    crate.hitPoints = 0.0f;
    EXPECT_EQ(crate.currentPart(), 2);
    // The box follows the part: the broken part is the small one.
    crate.updateBoundingBox();
    EXPECT_FLOAT_EQ(crate.box.max.x, 1.0f);

    missionwriter::SBreakableProps p = crateProps();
    p.modelName = "brk_wall.smf";
    CBreakable& wall = breakable(p);
    EXPECT_EQ(wall.currentPart(), 0) << "no intact part: part 0";
    wall.hitPoints = 0.0f;
    // With its pieces gone there is nothing left to draw, so the index is -1 and render must cope
    // with that and return 0.
    EXPECT_EQ(wall.currentPart(), -1) << "broken with pieces and no broken part shows nothing";
    EXPECT_EQ(wall.render(), 0);

    p.modelName = "brk_pillar.smf";
    CBreakable& pillar = breakable(p);
    pillar.hitPoints = 0.0f;
    EXPECT_EQ(pillar.currentPart(), 0) << "broken without pieces still shows part 0";
}

// ---- sounds ----

TEST_F(BreakableTest, SoundNamesComeFromTheGroundType) {
    struct SCase {
        int32_t ground;
        const char* hit;
        const char* shatter;
        bool warns;
    };
    const SCase cases[] = {
        {GROUND_DEFAULT, "", "", true},          {GROUND_RAIL, "", "", true},
        {-3, "", "", true},                      {GROUND_NONE, "", "", false},
        {GROUND_WATER, "", "", false},           {GROUND_SNOW, "", "", false},
        {GROUND_CONCRETE, "hit-metal??.wav", "shat_wood?.wav", false},
        {GROUND_MARBLE, "hit-metal??.wav", "shat_wood?.wav", false},
        {GROUND_GLASS, "hit-metal??.wav", "shat_glass??.wav", false},
        {GROUND_BRICK, "hit-wood?.wav", "shat_wood?.wav", false},
        {GROUND_LEAVES, "hit-wood?.wav", "shat_wood?.wav", false},
        {GROUND_CARPET, "hit-cloth??.wav", "", false},
    };
    CBreakable& b = breakable(crateProps());
    // The warning quotes the prop's name, so the name is set to a known text for the search below.
    std::strcpy(b.name, "barrel7");
    for (const SCase& c : cases) {
        b.groundType = c.ground;
        gBreakDebug.clear();
        // The buffers start with "x" so that an empty result proves the call cleared the buffer,
        // and did not just return false and leave it alone.
        char hitName[kBreakableSoundSize] = "x";
        char breakName[kBreakableSoundSize] = "x";
        EXPECT_EQ(b.getHitSoundName(hitName, sizeof(hitName)), c.hit[0] != '\0') << c.ground;
        EXPECT_EQ(b.getBreakSoundName(breakName, sizeof(breakName)), c.shatter[0] != '\0') << c.ground;
        EXPECT_STREQ(hitName, c.hit) << c.ground;
        EXPECT_STREQ(breakName, c.shatter) << c.ground;
        const bool warned = gBreakDebug.find("**WARNING** 'barrel7' is not ground typed\n") != std::string::npos;
        EXPECT_EQ(warned, c.warns) << c.ground;
    }
    // Set names win over the ground type.
    b.groundType = GROUND_DEFAULT;
    std::strcpy(b.hitSound, "bonk.wav");
    std::strcpy(b.breakWavName, "crash.wav");
    char name[kBreakableSoundSize];
    ASSERT_TRUE(b.getHitSoundName(name, sizeof(name)));
    EXPECT_STREQ(name, "bonk.wav");
    ASSERT_TRUE(b.getBreakSoundName(name, sizeof(name)));
    EXPECT_STREQ(name, "crash.wav");
    // A small buffer is never overrun.
    char tiny[4] = "abc";
    // Four bytes hold three characters and the terminator, too few for "bonk.wav". The call then
    // fails with an empty string instead of a shortened name.
    EXPECT_FALSE(b.getHitSoundName(tiny, sizeof(tiny)));
    EXPECT_STREQ(tiny, "");
}

TEST_F(BreakableTest, HitSoundsCarryTheirVolumeAndTheRingStopsTheFifth) {
    CSoundCallLog sounds;
    missionwriter::SBreakableProps p = crateProps();
    // 63 characters is the longest hit sound that loads; 64 are refused in the test above. With
    // the volume added, the text must still come out whole.
    p.hitSound = std::string(63, 'k');
    CBreakable& b = breakable(p);
    b.playHitSound(1.0f);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0], std::string(63, 'k') + " @1.000000") << "the whole name and its volume";
    // Written with six decimals, this volume takes 38 characters after a name of 63. The sound is
    // dropped altogether, and it must not take a place in the ring either.
    b.playHitSound(1e30f);
    EXPECT_EQ(sounds.played.size(), 1u) << "a volume that does not fit leaves the hit silent";
    for (int32_t i = 0; i < 3; ++i) {
        b.playBreakSound();
        b.playHitSound(0.5f);
    }
    // Wood breaks with "shat_wood?.wav": seven ring sounds in all, the oldest three stopped.
    EXPECT_EQ(sounds.played.size(), 7u);
    EXPECT_EQ(sounds.played[1], "shat_wood?.wav");
    // The ring holds four sounds. The fifth, sixth and seventh each stop the oldest one still
    // held, which gives 1, 2 and 3 in that order.
    EXPECT_EQ(sounds.killed, (std::vector<int32_t>{1, 2, 3}));
}

// ---- damage ----

TEST_F(BreakableTest, HitsWearTheCrateDownAndTheBreakThrowsChunksAndDebris) {
    BreakFire fire;
    CSoundCallLog sounds;
    missionwriter::SBreakableProps p = crateProps();
    p.brokeEvent = "crateBroken";
    // Index 0 keeps its default of 0xFF, so these three bytes give the colour 0xFF123456 expected
    // on the chunks.
    p.debrisColor[1] = 0x12;
    p.debrisColor[2] = 0x34;
    p.debrisColor[3] = 0x56;
    p.ignoreDamageThreshold = 2.0f;
    CBreakable& crate = breakable(p);

    SDamageInfo weak = hit(1.5f);
    crate.takeDamage(weak);
    EXPECT_EQ(crate.hitPoints, 10.0f) << "below the threshold";
    EXPECT_EQ(weak.struck, 1) << "struck all the same";
    SDamageInfo first = hit(2.0f);
    crate.takeDamage(first);
    EXPECT_EQ(crate.hitPoints, 8.0f) << "an amount equal to the threshold is applied";
    crate.takeDamage(first);
    EXPECT_EQ(crate.hitPoints, 8.0f) << "the same serial again is ignored";
    EXPECT_EQ(sounds.played.back(), "hit-wood?.wav @1.000000");
    // Three hits were sent but just one burst appears: neither the hit below the threshold nor the
    // repeated one throws debris.
    EXPECT_EQ(fire.countDebris(1), 10) << "wood throws a burst of ten";
    EXPECT_TRUE(fire.chunks.empty());

    // 20 damage against the 8 hit points left would give -12, but the result is held at 0.
    SDamageInfo hard = hit(20.0f);
    crate.takeDamage(hard);
    EXPECT_EQ(crate.hitPoints, 0.0f);
    // Breaking clears canBreak, and a prop with canBreak 0 ignores hits. That is why the last hit
    // in this test does nothing.
    EXPECT_EQ(crate.canBreak, 0);
    EXPECT_EQ(crate.currentPart(), crate.brokenPart);
    ASSERT_EQ(fire.chunks.size(), 2u) << "both planks fly";
    for (const SChunkCall& c : fire.chunks) {
        EXPECT_EQ(c.colour, 0xFF123456u);
        EXPECT_EQ(c.type, 1);
        EXPECT_EQ(c.flag, 0);
    }
    EXPECT_EQ(fire.countDebris(11), 2) << "dust per plank";
    EXPECT_TRUE(fire.blasts.empty());
    EXPECT_TRUE(raised("CRATEBROKEN"));
    // The order is part of the check: the break sound starts before the sound of the hit that
    // caused it.
    const std::vector<std::string> tail(sounds.played.end() - 2, sounds.played.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"shat_wood?.wav", "hit-wood?.wav @1.000000"}));

    // Broken once: nothing more happens.
    const size_t played = sounds.played.size();
    SDamageInfo after = hit(5.0f);
    crate.takeDamage(after);
    EXPECT_EQ(sounds.played.size(), played);
    EXPECT_EQ(fire.chunks.size(), 2u);
}

TEST_F(BreakableTest, CanBreakZeroIgnoresEveryHit) {
    BreakFire fire;
    CSoundCallLog sounds;
    missionwriter::SBreakableProps p = crateProps();
    p.canBreak = 0;
    p.brokeEvent = "never";
    CBreakable& crate = breakable(p);
    SDamageInfo d = hit(50.0f);
    crate.takeDamage(d);
    // applyDamage is also called directly, so the refusal must hold there and not just in
    // takeDamage.
    crate.applyDamage(d);
    EXPECT_EQ(crate.hitPoints, 10.0f);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_TRUE(fire.debris.empty());
    EXPECT_FALSE(raised("NEVER"));
}

TEST_F(BreakableTest, AnExplosiveBarrelBlastsFromItsCentre) {
    BreakFire fire;
    missionwriter::SBreakableProps p = crateProps();
    p.explosiveForce = 20.0f;
    p.groundType = GROUND_METAL;
    CBreakable& barrel = breakable(p);
    // Damage equal to the hit points brings them to exactly 0, which already counts as broken.
    SDamageInfo d = hit(10.0f);
    barrel.takeDamage(d);
    ASSERT_EQ(fire.blasts.size(), 1u);
    const SBlastCall& blast = fire.blasts[0];
    EXPECT_NEAR(blast.position.x, kAt.x, 1e-4f);
    EXPECT_NEAR(blast.position.y, kAt.y, 1e-4f);
    EXPECT_NEAR(blast.position.z, kAt.z, 1e-4f);
    // All three values follow from the force of 20: the radius is the force itself, the strength
    // four times it (80) and the third value half of it (10).
    EXPECT_EQ(blast.radius, 20.0f);
    EXPECT_EQ(blast.strength, 80.0f);
    EXPECT_EQ(blast.third, 10.0f);
    EXPECT_EQ(blast.noDebris, 0);
    ASSERT_EQ(fire.chunks.size(), 2u);
    EXPECT_EQ(fire.chunks[0].flag, 1) << "an explosive's chunks always get the flag";
    EXPECT_EQ(fire.countDebris(4), 0) << "metal throws no burst";
}

TEST_F(BreakableTest, OilSpraysDarkBloodInsteadOfDebris) {
    BreakFire fire;
    OilGore gore;
    missionwriter::SBreakableProps p = crateProps();
    p.containsOil = 1;
    CBreakable& drum = breakable(p);
    SDamageInfo d = hit(1.0f);
    drum.takeDamage(d);
    EXPECT_EQ(gore.sprays, (std::vector<std::pair<int32_t, int32_t>>(10, {5, 4})));
    // The round brackets matter: they make ten entries of 4, while braces would make a list of the
    // two numbers 10 and 4. One mist goes with each of the ten sprays.
    EXPECT_EQ(gore.mists, std::vector<int32_t>(10, 4));
    EXPECT_EQ(fire.countDebris(1), 0);
}

TEST_F(BreakableTest, BrickThrowsNoBurstAndQuartersTheVelocity) {
    BreakFire fire;
    missionwriter::SBreakableProps p = crateProps();
    p.groundType = GROUND_BRICK;
    CBreakable& b = breakable(p);
    SDamageInfo d = hit(1.0f);
    b.takeDamage(d);
    EXPECT_TRUE(fire.debris.empty());
    // The hit's direction of 10 along z becomes -10 and then a quarter of that, -2.5. The hit of 1
    // leaves the prop at 9 hit points, so it is still intact when the sign is turned.
    EXPECT_FLOAT_EQ(b.myVelocity.z, -2.5f) << "negated while intact, then a quarter";
}

TEST_F(BreakableTest, CanBreakTwoRegrowsAfterEachBreak) {
    BreakFire fire;
    missionwriter::SBreakableProps p = crateProps();
    // With the value 2 a break does not use the prop up: the 15 damage breaks it, then the hit
    // points return to 10 and canBreak stays as it was. The random delay is checked just by its
    // range.
    p.canBreak = 2;
    CBreakable& b = breakable(p);
    for (int32_t round = 0; round < 2; ++round) {
        SDamageInfo d = hit(15.0f);
        b.takeDamage(d);
        EXPECT_EQ(b.hitPoints, 10.0f) << round;
        EXPECT_EQ(b.canBreak, 2);
        EXPECT_GE(b.impactDamageDelay, 1.0f);
        EXPECT_LE(b.impactDamageDelay, 2.0f);
    }
    EXPECT_EQ(fire.chunks.size(), 4u) << "both planks at each break";
}

TEST_F(BreakableTest, BreakByPieceKnocksOffOnePiecePerHit) {
    BreakFire fire;
    missionwriter::SBreakableProps p = crateProps();
    p.modelName = "brk_wall.smf";
    p.breakByPiece = 1;
    p.collisionFlag = 2;
    // 100 hit points are far more than these hits of 1 can use up, so the wall can reach 0 only by
    // losing its last piece.
    p.hitPoints = 100.0f;
    CBreakable& wall = breakable(p);
    ASSERT_EQ(wall.pieceCount, 4);
    EXPECT_FLOAT_EQ(wall.box.min.x, -3.5f) << "the box of the whole model";

    SDamageInfo named = hit(1.0f, 2);
    wall.takeDamage(named);
    EXPECT_FALSE(wall.isPieceIndex(2));
    EXPECT_EQ(named.struck, 1);
    ASSERT_EQ(fire.chunks.size(), 1u);
    // The caller's damage record is changed in place, here from 10 to 2.4. Code that reuses a
    // record after takeDamage sees the altered direction and hitPart.
    EXPECT_FLOAT_EQ(named.direction.z, 2.4f) << "the impulse is scaled for the piece";

    // A part index that names no present piece falls back on the nearest piece to the hit point;
    // a hit far from every remaining piece takes none.
    struct SStray {
        int32_t part;
        CVector at;
        int32_t taken;
    };
    // Hit points are in the model's own space, not the world's. Part 2 is already gone, so the hit
    // at x = -3 takes brick 0. 5000 names no part and its point is 90 units away, so nothing is
    // taken and hitPart becomes -1. The point at 3.2 lies nearest brick 3.
    const SStray strays[] = {
        {2, {-3.0f, 0.0f, 0.0f}, 0},
        {5000, {0.0f, 90.0f, 0.0f}, -1},
        {100, {3.2f, 0.0f, 0.0f}, 3},
    };
    for (const SStray& stray : strays) {
        SDamageInfo d = hit(1.0f, stray.part, stray.at);
        wall.takeDamage(d);
        EXPECT_EQ(d.hitPart, stray.taken) << stray.part;
        if (stray.taken >= 0) {
            EXPECT_FALSE(wall.isPieceIndex(stray.taken));
        }
    }
    // Bricks 2, 0 and 3 are gone, while the far hit took none. Brick 1, centred at x = -1, is what
    // the last hit aims at.
    EXPECT_EQ(wall.brokenPieceCount, 3);
    EXPECT_GT(wall.hitPoints, 0.0f);
    EXPECT_EQ(wall.collisionFlag, 2);
    SDamageInfo last = hit(1.0f, -7, CVector{-1.0f, 0.0f, 0.0f});
    wall.takeDamage(last);
    EXPECT_EQ(last.hitPart, 1);
    EXPECT_EQ(wall.hitPoints, 0.0f) << "the last piece leaves it broken";
    // An empty wall must stop blocking the way, so losing the last piece also clears the collision
    // flag.
    EXPECT_EQ(wall.collisionFlag, 0);
    EXPECT_EQ(fire.chunks.size(), 4u);
    EXPECT_EQ(wall.render(), 0);
}

TEST_F(BreakableTest, RequiresKickTakesOnlyBlastsAndCloseCombat) {
    CSoundCallLog sounds;
    TestWalker& heroine = prey(CVector{30.0f, 0.0f, 30.0f});
    TestWalker& enemy = prey(CVector{34.0f, 0.0f, 30.0f});
    // The prop tells the player's hits from others, so the heroine has to be registered as a hero
    // before the first shot.
    gHeroes[0] = &heroine;
    gNumHeroes = 1;
    missionwriter::SBreakableProps p = crateProps();
    p.requiresKick = 1;
    CBreakable& b = breakable(p);

    SDamageInfo herShot = hit(3.0f);
    herShot.owner = &heroine;
    b.takeDamage(herShot);
    EXPECT_TRUE(raised("MUSTKICK"));
    EXPECT_EQ(b.hitPoints, 10.0f);
    EXPECT_TRUE(sounds.played.empty());

    // Moves the event list past the MUSTKICK raised by the heroine's shot. Without this the next
    // check could find the old event and blame the enemy's shot for it.
    gEventList->update();
    SDamageInfo theirShot = hit(3.0f);
    theirShot.source = &enemy;
    b.takeDamage(theirShot);
    EXPECT_FALSE(raised("MUSTKICK"));
    EXPECT_EQ(b.hitPoints, 10.0f);

    for (const int32_t type : {kBlast, kCloseCombat}) {
        SDamageInfo d = hit(3.0f);
        d.damageType = type;
        d.source = &heroine;
        b.takeDamage(d);
    }
    // Both blows of 3 count, so 10 falls to 4; the two refused shots took nothing.
    EXPECT_EQ(b.hitPoints, 4.0f);
}

TEST_F(BreakableTest, ABreakEventShattersThePropInProcess) {
    BreakFire fire;
    missionwriter::SBreakableProps p = crateProps();
    // The condition text "true" holds at once, so the first process call breaks the prop without
    // any damage being dealt.
    p.breakEvent = "true";
    p.brokeEvent = "smashed";
    p.myVelocity[0] = 4.0f;
    CBreakable& b = breakable(p);
    b.process(1.0f / 30.0f);
    EXPECT_EQ(b.hitPoints, 0.0f);
    ASSERT_EQ(fire.chunks.size(), 2u);
    EXPECT_TRUE(raised("SMASHED"));
}

// ---- collision ----

TEST_F(BreakableTest, HitTestAnswersByPurpose) {
    struct SCase {
        int32_t collisionFlag;
        int32_t blockLineOfSight;
        float hitPoints;
        int32_t purpose;
        bool hits;
    };
    // A collision flag of 1 still stops movement after the break, while 2 stops it only as long as
    // the prop is whole. blockLineOfSight works alike for the camera: 1 still blocks once broken,
    // 2 does not. Projectiles pass through a broken prop.
    const SCase cases[] = {
        {1, 0, 10.0f, kPurposeMovement, true},      {0, 1, 10.0f, kPurposeMovement, false},
        {2, 0, 0.0f, kPurposeMovement, false},      {1, 0, 0.0f, kPurposeMovement, true},
        {1, 0, 10.0f, kPurposeLineOfSight, false},  {1, 1, 10.0f, kPurposeLineOfSight, true},
        {1, 2, 0.0f, kPurposeCamera, false},        {1, 1, 0.0f, kPurposeCamera, true},
        // No collision lets every line of sight through.
        {0, 1, 10.0f, kPurposeLineOfSight, false},  {1, 0, 10.0f, kPurposeProjectile, true},
        {1, 0, 0.0f, kPurposeProjectile, false},    {1, 0, -1.0f, kPurposeDamage, false},
        {1, 0, 10.0f, kPurposeLighting, true},
    };
    CBreakable& b = breakable(crateProps());
    for (const SCase& c : cases) {
        b.collisionFlag = c.collisionFlag;
        b.blockLineOfSight = c.blockLineOfSight;
        b.hitPoints = c.hitPoints;
        CCollisionInfo query;
        query.purpose = c.purpose;
        query.setSegment(kAt + CVector{0.0f, 0.0f, -10.0f}, kAt + CVector{0.0f, 0.0f, 10.0f});
        // Results are reset before each query so that a hit left from an earlier one can't limit
        // or imitate the new answer.
        query.resetResults(kNoHitFraction);
        EXPECT_EQ(b.hitTest(query), c.hits) << c.collisionFlag << c.blockLineOfSight << c.hitPoints << c.purpose;
        if (c.hits) {
            EXPECT_EQ(query.hitGroundType, GROUND_WOOD);
        }
    }
}

TEST_F(BreakableTest, SegmentsFindThePieceTheyMeetAndHullsTheirMeshLists) {
    missionwriter::SBreakableProps p = crateProps();
    p.modelName = "brk_wall.smf";
    p.breakByPiece = 1;
    CBreakable& wall = breakable(p);
    CCollisionInfo query;
    // At x = 1 the segment runs through the centre of brick 2. It comes from the low z side and so
    // meets the face 0.5 before the centre.
    query.setSegment(kAt + CVector{1.0f, 0.0f, -10.0f}, kAt + CVector{1.0f, 0.0f, 10.0f});
    query.resetResults(kNoHitFraction);
    ASSERT_TRUE(wall.hitTest(query));
    EXPECT_EQ(query.hitPart, 2);
    EXPECT_NEAR(query.hitPoint.z, kAt.z - 0.5f, 1e-3f);
    // Between the bricks the segment meets nothing.
    query.setSegment(kAt + CVector{0.0f, 0.0f, -10.0f}, kAt + CVector{0.0f, 0.0f, 10.0f});
    query.resetResults(kNoHitFraction);
    EXPECT_FALSE(wall.hitTest(query));

    p.modelName = "brk_hullwall.smf";
    CBreakable& hulled = breakable(p);
    query.setSegment(kAt + CVector{0.0f, 0.0f, -10.0f}, kAt + CVector{0.0f, 0.0f, 10.0f});
    query.resetResults(kNoHitFraction);
    ASSERT_TRUE(hulled.hitTest(query)) << "the hull sits between the bricks";
    // The hull reaches 1 unit from its centre, against 0.5 for a brick, so this depth shows that
    // the hull was met.
    EXPECT_NEAR(query.hitPoint.z, kAt.z - 1.0f, 1e-3f);
}

TEST_F(BreakableTest, AnEnemyWalkingIntoItShattersIt) {
    BreakFire fire;
    CBreakable& b = breakable(crateProps());
    TestStalker& enemy = stalker(CVector{20.0f, 0.0f, 20.0f});
    TestWalker& walker = prey(CVector{10.0f, 0.0f, 10.0f});
    struct SCase {
        CBraskActor* processing;
        int32_t purpose;
        bool shatters;
    };
    // The shattering case must stay last, since the same prop is used throughout and can break
    // only once. The first two each change one thing, the actor or the purpose, and must leave it
    // whole.
    const SCase cases[] = {
        {&walker, kPurposeMovement, false},
        {&enemy, kPurposeLineOfSight, false},
        {&enemy, kPurposeMovement, true},
    };
    // Makes the line of sight query hit the prop. Otherwise its case would pass merely because
    // nothing was met.
    b.blockLineOfSight = 1;
    for (const SCase& c : cases) {
        gProcessingActor = c.processing;
        CCollisionInfo query;
        query.purpose = c.purpose;
        query.setSegment(kAt + CVector{0.0f, 0.0f, -10.0f}, kAt + CVector{0.0f, 0.0f, 10.0f});
        query.resetResults(kNoHitFraction);
        // The query that shatters the prop still reports a hit, so the enemy is stopped by it in
        // that same test.
        EXPECT_TRUE(b.hitTest(query));
        EXPECT_EQ(b.hitPoints <= 0.0f, c.shatters) << c.purpose;
    }
    gProcessingActor = nullptr;
    EXPECT_EQ(fire.chunks.size(), 2u);
}

// ---- holding, carrying and the box ----

TEST_F(BreakableTest, GrabTakesOnlyFreeOrBrokenProps) {
    missionwriter::SBreakableProps p = crateProps();
    CBreakable& fixed = breakable(p);
    const CVector pull = {0.0f, 0.0f, 3.0f};
    EXPECT_EQ(fixed.grabAt(pull, 1), 0) << "anchored 1 is never held";

    p.anchored = 2;
    p.hitPoints = 3.0f;
    CBreakable& loose = breakable(p);
    // Grabbing first deals 5 damage. The prop has 3 hit points, so it breaks, and a broken prop
    // anchored with 2 may be held.
    EXPECT_NE(loose.grabAt(pull, 7), 0) << "the 5 damage breaks it first";
    EXPECT_EQ(loose.hitPoints, 0.0f);
    EXPECT_EQ(loose.grabValue, 7);
    EXPECT_EQ(loose.grabVelocity.z, 3.0f);
    const float z = loose.position.z;
    loose.process(0.5f);
    // Half a second at the grab velocity of 3 moves it 1.5 units along z.
    EXPECT_FLOAT_EQ(loose.position.z, z + 1.5f) << "held props drift with the grab";
    loose.releaseGrab();
    EXPECT_EQ(loose.grabValue, 0);

    p.hitPoints = 30.0f;
    CBreakable& tough = breakable(p);
    EXPECT_EQ(tough.grabAt(pull, 1), 0);
    // 30 hit points outlast the 5 damage, so the grab fails, and a failed grab must leave the hit
    // points as they were.
    EXPECT_EQ(tough.hitPoints, 30.0f);

    p.anchored = 0;
    CBreakable& unanchored = breakable(p);
    EXPECT_NE(unanchored.grabAt(pull, 2), 0);
    unanchored.onPickedUp(nullptr);
    // The simulation is off while the prop is carried and comes back on when it is dropped. Both
    // calls accept a null actor.
    EXPECT_EQ(unanchored.simActive, 0);
    unanchored.onDropped(nullptr);
    EXPECT_EQ(unanchored.simActive, 1);
}

TEST_F(BreakableTest, AWeightedCrateFallsToRestWithAnImpact) {
    BreakFire fire;
    CSoundCallLog sounds;
    missionwriter::SBreakableProps p = crateProps();
    p.weightInPounds = 30.0f;
    p.anchored = 0;
    p.canBreak = 2;
    // The landing has to hurt the crate without breaking it, so it gets far more hit points than
    // the fall can take. canBreak must not be 0, or the impact would be ignored and make no sound.
    p.hitPoints = 100000.0f;
    CBreakable& crate = breakable(p, CBreakable::kVersion, CVector{32.0f, 12.0f, 40.0f});
    EXPECT_EQ(crate.simBox.awake, 1) << "set up by setup";
    // 150 steps of a thirtieth of a second give 5 seconds, enough to drop the 10 units from its
    // underside to the floor and settle.
    for (int32_t i = 0; i < 150; ++i) {
        crate.process(1.0f / 30.0f);
    }
    EXPECT_NEAR(crate.position.y + crate.box.min.y, 0.0f, 0.3f) << "resting on the floor";
    ASSERT_GE(fire.countDebris(11), 1) << "the landing raises dust";
    float largest = 0.0f;
    for (const SDebrisCall& d : fire.debris) {
        largest = d.type == 11 ? std::max(largest, d.size) : largest;
        // A puff has either no size at all or one from 0.5 to 2. Slow contacts give the zero
        // sizes, so the largest one is looked for separately.
        EXPECT_TRUE(d.size == 0.0f || (d.size >= 0.5f && d.size <= 2.0f)) << d.size;
    }
    EXPECT_GE(largest, 0.5f) << "the first landing is fast enough for a puff";
    EXPECT_FALSE(sounds.played.empty()) << "the landing hurts it and makes it sound";
}

TEST_F(BreakableTest, WithoutCollisionItLetsGoOfWhatItCarries) {
    CBreakable& b = breakable(crateProps());
    TestWalker& rider = prey(kAt + CVector{0.0f, 2.0f, 0.0f});
    // Setting the carrier links the rider into the crate's list of carried actors, which
    // firstCarried heads.
    rider.setCarrier(&b);
    ASSERT_EQ(b.firstCarried, &rider);
    b.process(1.0f / 30.0f);
    EXPECT_EQ(b.firstCarried, &rider);
    // Clearing the flag does not free the rider at once; the next process call does.
    b.collisionFlag = 0;
    b.process(1.0f / 30.0f);
    EXPECT_EQ(b.firstCarried, nullptr);
}

TEST_F(BreakableTest, AimTargetsAreLiveOnlyWhileIntact) {
    missionwriter::SBreakableProps p = crateProps();
    p.aimAtMe = 1;
    CBreakable& b = breakable(p);
    EXPECT_TRUE(b.isAimTarget());
    EXPECT_TRUE(b.isLiveAimTarget());
    b.hitPoints = 0.0f;
    EXPECT_TRUE(b.isAimTarget());
    EXPECT_FALSE(b.isLiveAimTarget());
    b.aimAtMe = 0;
    // Having hit points again is not enough: a live target needs both aimAtMe and hit points above
    // 0.
    b.hitPoints = 5.0f;
    EXPECT_FALSE(b.isLiveAimTarget());
    EXPECT_EQ(b.isStatic(), 0);
}

TEST(NormalizeVector, ScalesToUnitLengthOrZero) {
    struct SCase {
        CVector in;
        CVector out;
    };
    // The zero vector has no direction and must stay zero instead of being divided by its length.
    // In the second row the length is 5, so 3 and 4 become 0.6 and 0.8.
    const SCase cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}},
        {{0.0f, -2.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    };
    for (const SCase& c : cases) {
        CVector v = c.in;
        normalizeVector(v);
        EXPECT_FLOAT_EQ(v.x, c.out.x);
        EXPECT_FLOAT_EQ(v.y, c.out.y);
        EXPECT_FLOAT_EQ(v.z, c.out.z);
    }
}

}  // namespace
