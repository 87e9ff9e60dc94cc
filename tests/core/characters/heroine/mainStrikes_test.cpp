// The heroine's melee strikes on the generated heroine rig: attack-kind values, blade sweeps,
// knee strikes and kicks against small test victims in a one-room level, bloodlust, slice and
// impact sounds, contact debris, rumble and the blade's sweep against the world.
#include "tests/core/characters/heroine/HeroineRigFixture.h"
#include "TestActors.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/anim/bonesim.h"
#include "core/anim/motion.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/props/breakable.h"
#include "core/props/curtain.h"
#include "core/props/door.h"
#include "core/props/trigger.h"
#include "core/world/groundType.h"
#include "core/world/portal.h"
#include "tools/heroine/heroinerig.h"
#include "tools/level/levelwriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Holds the first two arguments of a rumble call; recordRumble drops the two floats, so no test
// here can check them.
struct SRumble {
    int32_t type;
    int32_t selection;
};
// A global rather than a fixture member because gHeroineRumble is a plain function pointer and
// recordRumble has no object to write to. It outlives each test, so SetUp empties it.
std::vector<SRumble> gRumbles;

void recordRumble(const int32_t type, const int32_t selection, float, float) {
    gRumbles.push_back({type, selection});
}

// Logs each sound string as it was passed, including the "@" suffix, so the tests can compare file
// pattern and suffix in one string. Handles count up from 101, so they are distinct and nonzero.
// That matters because the tests write 0 into the heroine's sound handles to mean that nothing is
// playing.
class StrikeSounds : public CSoundCallListener {
public:
    int32_t play(const void*, const char* sound, const CVector&, const CVector*, float) override {
        plays.emplace_back(sound);
        return ++lastHandle;
    }
    int32_t playWithoutPosition(const void*, const char* sound) override {
        plays.emplace_back(sound);
        return ++lastHandle;
    }
    void stopOwnerSounds(const void*) override {}
    void killSfx(const int32_t handle) override { killed.push_back(handle); }
    // Answers yes for each position, so a missing sound in a test can't be put down to the
    // listener's distance.
    bool isNearListener(const CVector&, float) override { return true; }
    void lock() override {}
    void unlock() override {}
    std::vector<std::string> plays;
    std::vector<int32_t> killed;
    int32_t lastHandle = 100;
};

struct SDebris {
    CVector position;
    CVector velocity;
    int32_t type;
    float size;
};

class DebrisRecorder : public CFire {
public:
    void createDebris(const CVector* position, const CVector* velocity, const int32_t type, const float size,
                      int32_t, float, uint32_t, float, int32_t) override {
        // Copies the vectors behind the pointers, since the caller's own may be gone by the time a
        // test reads the list.
        debris.push_back({*position, *velocity, type, size});
    }
    std::vector<SDebris> debris;
};

// A victim with a box hit test that reports a chosen surface and part, and takes the hit as told.
template <class Base>
class TestVictim : public Base {
public:
    TestVictim() {
        // The box is 1.5 wide and 2 high with its origin at the centre of the base. Placed at
        // kBladeVictimAt it spans x 32.75 to 34.25, y 8 to 10 and z 32.25 to 33.75.
        this->box = {{-0.75f, 0.0f, -0.75f}, {0.75f, 2.0f, 0.75f}};
    }
    // Victims are locals that die before the level does, and several tests make new ones in a
    // loop. Unlinking here keeps a dead victim out of the next case's sweep. It also runs for
    // victims that were made but not placed.
    ~TestVictim() override { this->unlinkFromWorld(); }
    void placeAt(const CVector& at) {
        // The position must be set before the bounds are updated, and both before linking, so that
        // the world receives the victim at its new place.
        this->position = at;
        this->updateBounds();
        this->linkIntoWorld();
    }
    bool hitTest(CCollisionInfo& query) override {
        if (!this->hitTestBox(query)) {
            return false;
        }
        query.hitGroundType = material;
        // A fixed part number with nothing else behind it: finding 3 in SDamageInfo::hitPart shows
        // that the strike passed on what this hit test reported.
        query.hitModelPart = 3;
        return true;
    }
    void takeDamage(SDamageInfo& damage) override {
        // The copy is taken before the answers below are written, so hits shows what the striker
        // sent and not dealtAmount, struck or severed. PropVictim copies in the opposite order.
        hits.push_back(damage);
        // A refusing victim still logs the hit but reports 0 dealt, which lets a test tell a blow
        // that landed from one that did damage.
        damage.dealtAmount = refuses ? 0.0f : damage.amount;
        damage.struck = stops;
        damage.severed = severs;
    }
    int32_t material = GROUND_FLESH;
    bool refuses = false;
    uint8_t stops = 0;
    uint8_t severs = 0;
    std::vector<SDamageInfo> hits;
};

class CharacterVictim : public TestVictim<CCharacter> {
public:
    // The tests use 0 for a living victim and 2 for a corpse.
    int32_t deathState() override { return death; }
    int32_t death = 0;
};

// Gives BreakableVictim an actor type of its own, made with CBraskActor's record. The other two
// victim kinds keep the type of the class they derive from.
const SActorType breakableType = unregisteredTypeRecord("TestBreakable", &CBraskActor::actorType);
class BreakableVictim : public TestVictim<CBraskActor> {
public:
    const SActorType* getActorType() const override { return &breakableType; }
};
class HeroVictim : public TestVictim<CMainCharacter> {};

// A box in the world that answers a blow as the prop it holds does.
class PropVictim : public TestVictim<CBraskActor> {
public:
    explicit PropVictim(CBraskActor& held) : prop(held) {}
    // Type and damage go to the held prop, while the hit test stays the box from TestVictim. The
    // prop itself therefore needs no model or place in the world, but it must outlive this
    // wrapper, which holds only a reference.
    const SActorType* getActorType() const override { return prop.getActorType(); }
    void takeDamage(SDamageInfo& damage) override {
        prop.takeDamage(damage);
        // Copied after the prop has answered, so struck in the record is the prop's own reply.
        hits.push_back(damage);
    }
    CBraskActor& prop;
};

// Counts the move logic's strike requests.
class CountingHeroine : public CMainCharacter {
public:
    // Counts instead of striking, so a test of bladeWorldSweep sees the request itself and no hits
    // or sounds that the strikes would add.
    void requestStrikes() override { ++strikeRequests; }
    int32_t strikeRequests = 0;
};

CVector add(const CVector& a, const CVector& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

class StrikeTest : public HeroineRigFixture {
protected:
    // The base fixture is set up first. Each global is then saved before it is replaced, so
    // TearDown can put it back. Difficulty 1 is the "normal" row of the bloodlust table, and the
    // expected gains in tests that don't set a difficulty depend on it.
    void SetUp() override {
        HeroineRigFixture::SetUp();
        setSoundCallListener(&sounds);
        savedFire = gFire;
        gFire = &debris;
        savedRumble = gHeroineRumble;
        gHeroineRumble = recordRumble;
        gRumbles.clear();
        savedDifficulty = gGame->difficulty;
        gGame->difficulty = 1;
        savedPlayer = gGame->playerControl.character;
    }
    // Restores the globals before the fixture dies, because gFire and the sound listener point at
    // its members debris and sounds. The portal set is freed while the base fixture is still up.
    void TearDown() override {
        gGame->playerControl.character = savedPlayer;
        gGame->difficulty = savedDifficulty;
        gHeroineRumble = savedRumble;
        gFire = savedFire;
        setSoundCallListener(nullptr);
        gPortalSet.free();
        HeroineRigFixture::TearDown();
    }

    // One room with, when given, a concrete wall through the point across the direction.
    void loadRoom(const CVector* wallAt = nullptr, const CVector* wallNormal = nullptr) {
        levelwriter::SGridOptions grid;
        grid.rooms = 1;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(grid);
        if (wallAt != nullptr) {
            // Two axes across the normal span the wall.
            const CVector n = *wallNormal;
            // The vector (-n.z, 0, n.x) is perpendicular to n but shrinks to zero as n nears the
            // vertical, where dividing by its length would fail. Steep normals therefore start
            // from the x axis instead.
            CVector u = std::fabs(n.y) < 0.9f ? CVector{-n.z, 0.0f, n.x} : CVector{1.0f, 0.0f, 0.0f};
            const float ul = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
            u = {u.x / ul, u.y / ul, u.z / ul};
            // The cross product of n and u, perpendicular to both. For n = (0, 0, 1), u is (-1, 0,
            // 0) and v is (0, -1, 0).
            const CVector v = {n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x};
            std::array<float, 12> quad{};
            // Wound so that its front faces back against the normal, toward the coming blade.
            const float corners[4][2] = {{-3, -3}, {-3, 3}, {3, 3}, {3, -3}};
            // Offsets of 3 either way make a 6 by 6 wall centred on wallAt. With n = (0, 0, 1) the
            // first edge runs along -y and the second along -x, so their cross product points
            // along -z, against n.
            for (int32_t i = 0; i < 4; ++i) {
                quad[i * 3 + 0] = wallAt->x + corners[i][0] * u.x + corners[i][1] * v.x;
                quad[i * 3 + 1] = wallAt->y + corners[i][0] * u.y + corners[i][1] * v.y;
                quad[i * 3 + 2] = wallAt->z + corners[i][0] * u.z + corners[i][1] * v.z;
            }
            level.rooms[0].collisionParts.push_back(levelwriter::quadCollisionPart("wall", {quad}, GROUND_CONCRETE));
        }
        loadHeroLevel(level);
    }

    void setUpHero(CMainCharacter& hero, const heroinerig::SHeroRigOptions& options = {}) {
        // The rig has to be written, and the type and position chosen, before setup() runs.
        // Options passed here decide which bones the heroine will have.
        writeHeroes(options);
        hero.heroType = kHeroHeroine;
        hero.position = kHeroAt;
        hero.setup();
    }

    // The left blade swings across +x at waist height; the triangle it sweeps passes through
    // kBladeVictimAt.
    static void swingLeftBlade(CMainCharacter& hero) {
        // Writes the sweep straight into the hero, so no animation has to run. In world terms the
        // hilt is at (32, 9, 32) and the tip moves from (34, 9, 33) to (34, 9, 32). At x = 33.5
        // the triangle covers z 32 to 32.75 and so enters the victim's box, which starts at z
        // 32.25.
        hero.bladeSweeps[0].hilt = add(kHeroAt, {0.0f, 1.0f, 0.0f});
        hero.bladeSweeps[0].tip = add(kHeroAt, {2.0f, 1.0f, 0.0f});
        hero.bladeSweeps[0].tipPrev = add(kHeroAt, {2.0f, 1.0f, 1.0f});
        // Points towards -z, as the tip's move does. The damage direction is expected to be 0.15
        // times this, (1.5, 0, -3).
        hero.bladeTipVelocity[0] = {10.0f, 0.0f, -20.0f};
    }

    static CVector boneWorld(CMainCharacter& hero, const int32_t bone) {
        CVector local;
        // The motion gives the bone in the model's frame, so the hero's place has to be applied on
        // top. The result is returned by value and doesn't depend on the local world.
        hero.motion.getBoneAbsolutePosition(local, bone);
        CVector world;
        return hero.localToWorld(world, local);
    }

    // Sets the state number of the heroine's current motion.
    static void setMotionState(CMainCharacter& hero, const int32_t state) {
        SMotion* const current = hero.motion.getCurrentMotion();
        // A fatal assertion leaves only this helper. The calling test is marked as failed but
        // carries on with its next line.
        ASSERT_NE(current, nullptr);
        current->state = state;
    }

    static inline const CVector kHeroAt = {32.0f, 8.0f, 32.0f};
    static inline const CVector kBladeVictimAt = {33.5f, 8.0f, 33.0f};

    StrikeSounds sounds;
    DebrisRecorder debris;
    CFire* savedFire = nullptr;
    void (*savedRumble)(int32_t, int32_t, float, float) = nullptr;
    int32_t savedDifficulty = 1;
    CBraskActor* savedPlayer = nullptr;
};

}  // namespace

// Kind 69 has the same 600 base damage as kind 0 but severs with chance 1 and doubles the blood
// factor to 3. The kinds 6 and -1 lie outside the known ones and get the values of kind 1.
TEST_F(StrikeTest, AttackKindsGiveDamageSeverChanceAndBloodFactor) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    setMotionState(hero, 0);
    struct SCase {
        int32_t kind;
        float damage;
        float sever;
        float blood;
    };
    const SCase cases[] = {
        {0, 600.0f, 0.1f, 1.5f},  {1, 45.0f, 0.1f, 1.5f},  {2, 65.0f, 0.1f, 1.5f}, {3, 85.0f, 0.6f, 1.5f},
        {4, 105.0f, 0.1f, 1.5f},  {5, 125.0f, 0.6f, 1.5f}, {69, 600.0f, 1.0f, 3.0f}, {6, 45.0f, 0.1f, 1.5f},
        {-1, 45.0f, 0.1f, 1.5f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // The previous case left the request at 5, so it has to be cleared before the plain values
        // are checked.
        hero.controls.viewModeRequest = 0;
        EXPECT_FALSE(hero.isBloodRageOn());
        EXPECT_FLOAT_EQ(hero.attackDamage(c.kind), c.damage);
        EXPECT_FLOAT_EQ(hero.severChance(c.kind), c.sever);
        EXPECT_FLOAT_EQ(hero.bloodFactor(c.kind), c.blood);
        // Dorid Ored: 1.3 times the damage, a drawn sever chance, blood factor 2.
        hero.controls.viewModeRequest = 5;
        EXPECT_TRUE(hero.isBloodRageOn());
        EXPECT_FLOAT_EQ(hero.attackDamage(c.kind), c.damage * 1.3f);
        // The chance is drawn, so one result is kept and both bounds are tested on that same draw.
        const float sever = hero.severChance(c.kind);
        EXPECT_GE(sever, 0.7f);
        EXPECT_LE(sever, 1.0f);
        // The factor is replaced, not scaled: 1.5 rises to 2, but kind 69 drops from 3 to 2.
        EXPECT_FLOAT_EQ(hero.bloodFactor(c.kind), 2.0f);
    }
    // Without this reset the factor 1.3 would still apply to the divided damages below.
    hero.controls.viewModeRequest = 0;
    // The multi-hit power moves spread the damage over their hits.
    const int32_t divisors[][2] = {{14, 5}, {15, 10}, {18, 8}, {20, 11}, {21, 14}, {23, 12}, {26, 15}, {16, 1}, {84, 1}};
    for (const auto& [state, divisor] : divisors) {
        SCOPED_TRACE(state);
        setMotionState(hero, state);
        EXPECT_FLOAT_EQ(hero.attackDamage(69), 600.0f / static_cast<float>(divisor));
    }
}

TEST_F(StrikeTest, DoridOredByViewModeOrTheMentorsRageFlag) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    gEventList->setGameFlag("mentorRage", true);
    EXPECT_FALSE(hero.isBloodRageOn()) << "the flag only counts for the mentor";
    hero.heroType = kHeroMentor;
    EXPECT_TRUE(hero.isBloodRageOn());
    // The flag is cleared before the view mode is tried, so the last check shows that the view
    // mode is enough by itself.
    gEventList->setGameFlag("mentorRage", false);
    EXPECT_FALSE(hero.isBloodRageOn());
    hero.controls.viewModeRequest = 5;
    EXPECT_TRUE(hero.isBloodRageOn());
}

TEST_F(StrikeTest, BloodlustClampsAndSkipsPowerMovesAndDoridOred) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    setMotionState(hero, 0);
    hero.addBloodlust(12.0f);
    EXPECT_FLOAT_EQ(hero.bloodlustMeter, 12.0f);
    // 12 + 25 = 37 is over the cap. The meter stops at 30, as the next step confirms: 30 - 40 =
    // -10.
    hero.addBloodlust(25.0f);
    EXPECT_FLOAT_EQ(hero.bloodlustMeter, kMaxBloodlust);
    hero.addBloodlust(-40.0f);
    EXPECT_FLOAT_EQ(hero.bloodlustMeter, -10.0f) << "no lower clamp";
    // Each of these states must leave the meter at -10; a gain that counted would show as -5. The
    // list differs from the divisor table: 106 to 108 are excluded here without a divisor there,
    // and 16 has a table entry but isn't excluded.
    for (const int32_t state : {14, 15, 18, 20, 21, 23, 26, 84, 106, 107, 108}) {
        setMotionState(hero, state);
        hero.addBloodlust(5.0f);
        EXPECT_FLOAT_EQ(hero.bloodlustMeter, -10.0f) << state;
    }
    setMotionState(hero, 0);
    hero.controls.viewModeRequest = 5;
    hero.addBloodlust(5.0f);
    EXPECT_FLOAT_EQ(hero.bloodlustMeter, -10.0f);
}

TEST_F(StrikeTest, BladeSweepDamagesTheActorsItCrosses) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    setMotionState(hero, 0);
    swingLeftBlade(hero);

    CharacterVictim living;
    living.placeAt(kBladeVictimAt);
    CharacterVictim far;
    // Stands at (52, 8, 52), well outside the triangle, to show that the sweep picks out what it
    // crosses and doesn't hit every linked actor.
    far.placeAt(add(kHeroAt, {20.0f, 0.0f, 20.0f}));
    // The arguments are the blade's index, the attack kind and the serial that must reach the
    // victim. The result is false because this victim leaves struck at 0.
    const bool stopped = hero.bladeStrike(0, 2, 77);
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(far.hits.empty());
    ASSERT_EQ(living.hits.size(), 1u);
    const SDamageInfo& hit = living.hits[0];
    EXPECT_EQ(hit.damageType, kDamageBlade);
    EXPECT_EQ(hit.serial, 77u);
    EXPECT_FLOAT_EQ(hit.amount, 65.0f);
    EXPECT_EQ(hit.hitStyle, 3);
    EXPECT_EQ(hit.source, &hero);
    EXPECT_EQ(hit.hitPart, 3);
    EXPECT_EQ(hit.hitMaterial, GROUND_FLESH);
    EXPECT_FLOAT_EQ(hit.bloodFactor, 1.5f);
    EXPECT_FLOAT_EQ(hit.severChance, 0.1f);
    EXPECT_FLOAT_EQ(hit.direction.x, 1.5f);
    EXPECT_FLOAT_EQ(hit.direction.z, -3.0f);
    // The raised tip (34, 2, 32) in the victim's frame.
    EXPECT_FLOAT_EQ(hit.hitPoint.x, 0.5f);
    // The tip (34, 9, 32) less the victim's position (33.5, 8, 33) is (0.5, 1, -1). The expected
    // height of 2 shows that the hit point is one unit above the tip.
    EXPECT_FLOAT_EQ(hit.hitPoint.y, 2.0f);
    EXPECT_FLOAT_EQ(hit.hitPoint.z, -1.0f);
    EXPECT_EQ(hero.strikeLanded, 1);
    EXPECT_FLOAT_EQ(hero.strikeLandedTimer, 2.0f);
    // The gain is the attack kind plus 3, times 0.25 on normal difficulty: (2 + 3) * 0.25 = 1.25.
    EXPECT_FLOAT_EQ(hero.bloodlustMeter, (2 + 3) * 0.25f);
    // Flesh: the cut sound, no debris.
    ASSERT_EQ(sounds.plays.size(), 1u);
    EXPECT_EQ(sounds.plays[0], "blade-cut??.wav @ 1.000000");
    EXPECT_TRUE(debris.debris.empty());
    EXPECT_TRUE(gRumbles.empty()) << "not the player's actor";
}

// The gain is (kind + 3) times a factor set by difficulty. For kind 1 that is 4 * 0.375 = 1.5 on
// easy, 4 * 0.25 = 1 on normal and 4 * 0.125 = 0.5 on hard. Halving the damage to another hero
// doesn't halve the gain: kind 4 deals 52.5 instead of 105 but still fills 7 * 0.25 = 1.75.
TEST_F(StrikeTest, BladeSweepVictimsAndBloodlustByDifficulty) {
    loadRoom();
    struct SCase {
        const char* name;
        int32_t victimKind;  // 0 living, 1 dead, 2 another hero, 3 breakable
        int32_t difficulty;
        int32_t attackKind;
        uint8_t stops;
        float amount;
        float bloodlust;
    };
    const SCase cases[] = {
        {"light stroke, easy", 0, 0, 1, 0, 45.0f, 1.5f},
        {"light stroke, normal", 0, 1, 1, 0, 45.0f, 1.0f},
        {"light stroke, hard", 0, 2, 1, 0, 45.0f, 0.5f},
        {"the dead still take blade sweeps", 1, 1, 1, 0, 45.0f, 0.0f},
        {"another hero takes half", 2, 1, 4, 0, 52.5f, 1.75f},
        {"breakables fill no bloodlust", 3, 1, 3, 0, 85.0f, 0.0f},
        {"a stopped blow is reported", 0, 1, 5, 1, 125.0f, 2.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMainCharacter hero;
        setUpHero(hero);
        setMotionState(hero, 0);
        swingLeftBlade(hero);
        gGame->difficulty = c.difficulty;
        // All three victims are built for each case but only one is placed, so only that one can
        // be hit. The pointer hits follows the one chosen.
        CharacterVictim character;
        HeroVictim otherHero;
        BreakableVictim breakable;
        std::vector<SDamageInfo>* hits = &character.hits;
        if (c.victimKind <= 1) {
            character.death = c.victimKind == 1 ? 2 : 0;
            character.stops = c.stops;
            character.placeAt(kBladeVictimAt);
        } else if (c.victimKind == 2) {
            otherHero.placeAt(kBladeVictimAt);
            hits = &otherHero.hits;
        } else {
            breakable.placeAt(kBladeVictimAt);
            hits = &breakable.hits;
        }
        EXPECT_EQ(hero.bladeStrike(0, c.attackKind, 5), c.stops != 0);
        ASSERT_EQ(hits->size(), 1u);
        EXPECT_FLOAT_EQ((*hits)[0].amount, c.amount);
        EXPECT_FLOAT_EQ(hero.bloodlustMeter, c.bloodlust);
    }
}

// Doors and whole breakables stop the blade; curtains and triggers let it through.
TEST_F(StrikeTest, TheBladeStopsOnThePropsThatSayTheyWereStruck) {
    loadRoom();
    CDoor door;
    CBreakable crate;
    CBreakable pieces;
    // The breakable is left as constructed, so the reported part 3 matches no piece of it and the
    // blade isn't stopped, unlike with the whole crate.
    pieces.breakByPiece = 1;
    CCurtain curtain;
    CTrigger trigger;
    struct SCase {
        const char* name;
        CBraskActor* prop;
        bool stops;
    } cases[] = {
        {"door", &door, true},
        {"breakable", &crate, true},
        {"breakable by piece, no piece hit", &pieces, false},
        {"curtain", &curtain, false},
        {"trigger", &trigger, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMainCharacter hero;
        setUpHero(hero);
        setMotionState(hero, 0);
        swingLeftBlade(hero);
        // The prop isn't placed in the world itself. The wrapper gives it a box in the blade's
        // path, and both the strike's result and the recorded struck must then carry the prop's
        // answer.
        PropVictim victim(*c.prop);
        victim.placeAt(kBladeVictimAt);
        EXPECT_EQ(hero.bladeStrike(0, 1, 9), c.stops);
        ASSERT_EQ(victim.hits.size(), 1u);
        EXPECT_EQ(victim.hits[0].struck, c.stops ? 1 : 0);
    }
}

TEST_F(StrikeTest, BladeSweepsAddNoBloodlustInExcludedStatesAndNeverPassTheCap) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    swingLeftBlade(hero);
    CharacterVictim victim;
    victim.placeAt(kBladeVictimAt);
    // State 15 does two things at once: it divides the 600 damage by 10 and it keeps the blow from
    // filling the meter.
    setMotionState(hero, 15);
    hero.bladeStrike(0, 69, 1);
    ASSERT_EQ(victim.hits.size(), 1u);
    EXPECT_FLOAT_EQ(victim.hits[0].amount, 60.0f);
    EXPECT_FLOAT_EQ(hero.bloodlustMeter, 0.0f);
    setMotionState(hero, 0);
    // Kind 69 would add (69 + 3) * 0.25 = 18, which takes 29 far past the cap.
    hero.bloodlustMeter = 29.0f;
    hero.bladeStrike(0, 69, 2);
    EXPECT_FLOAT_EQ(hero.bloodlustMeter, kMaxBloodlust);
    // A victim that takes nothing fills nothing.
    hero.bloodlustMeter = 0.0f;
    victim.refuses = true;
    hero.bladeStrike(0, 69, 3);
    EXPECT_FLOAT_EQ(hero.bloodlustMeter, 0.0f);
    EXPECT_EQ(hero.strikeLanded, 1);
}

TEST_F(StrikeTest, BladesWithoutTheirBonesStrikeNothing) {
    loadRoom();
    CountingHeroine hero;
    heroinerig::SHeroRigOptions options;
    options.optionalBones = false;
    setUpHero(hero, options);
    // A sweep that would otherwise hit the victim, so the missing bones are the one thing that can
    // keep the blades from striking.
    swingLeftBlade(hero);
    CharacterVictim victim;
    victim.placeAt(kBladeVictimAt);
    EXPECT_FALSE(hero.bladeStrike(0, 1, 1));
    EXPECT_FALSE(hero.bladeStrike(1, 1, 1));
    EXPECT_TRUE(victim.hits.empty());
    // With the bones missing the sweep gives up before it asks for strikes. That differs from a
    // sweep that merely misses the world, which still asks for them.
    hero.bladeWorldSweep(hero.bodyBones[kBodyFirstBlade], hero.bodyBones[kBodyFirstBlade + 1], 1);
    EXPECT_EQ(hero.strikeRequests, 0);
    EXPECT_TRUE(sounds.plays.empty());
}

TEST_F(StrikeTest, KneeAndKickDifferAsTheirTableSays) {
    loadRoom();
    struct SCase {
        const char* name;
        bool kick;
        int32_t bodyBone;
        int32_t legSpeed;  // 0 left, 1 right
        int32_t damageType;
        float forceScale;
        float gainAtKind2;
    };
    const SCase cases[] = {
        {"knee", false, kBodyRightCalf, 1, kDamageBlade, 0.25f, 1.0f},
        {"left kick", true, kBodyLeftFoot, 0, 115, 0.1f, 1.25f},
        {"right kick", true, kBodyRightFoot, 1, 115, 0.1f, 1.25f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMainCharacter hero;
        setUpHero(hero);
        setMotionState(hero, 0);
        // The two legs move along different axes, so using the wrong leg's velocity would show in
        // the direction. The knee expects 8 * 0.25 = 2 along z, the left kick 4 * 0.1 = 0.4 along
        // x and the right kick 8 * 0.1 = 0.8 along z.
        hero.legVelocity[0] = {4.0f, 0.0f, 0.0f};
        hero.legVelocity[1] = {0.0f, 0.0f, 8.0f};
        const int32_t bone = hero.bodyBones[c.bodyBone];
        ASSERT_GE(bone, 0);
        CVector strikeAt = boneWorld(hero, bone);
        // A knee strikes from the bone's origin, a kick from half a unit along the foot bone's own
        // y axis. That offset goes through the bone's matrix into the model's frame and then into
        // the world.
        if (c.kick) {
            CVector model;
            transformPoint(model, CVector{0.0f, 0.5f, 0.0f}, *hero.motion.getBoneMatrix(bone));
            hero.localToWorld(strikeAt, model);
        }
        CharacterVictim victim;
        victim.material = GROUND_CARPET;
        // Lowering the victim by 1 puts the strike point at the middle of its 2 unit height, which
        // is where the hit point's y of 1 comes from.
        victim.placeAt(add(strikeAt, {0.0f, -1.0f, 0.0f}));
        // Rumble is given only for the player's actor, so this hero has to be made the player for
        // the check below.
        gGame->playerControl.character = &hero;
        gRumbles.clear();
        sounds.plays.clear();
        if (c.kick) {
            hero.kickStrike(bone, 2, 9);
        } else {
            hero.kneeStrike(bone, 2, 9);
        }
        ASSERT_EQ(victim.hits.size(), 1u);
        const SDamageInfo& hit = victim.hits[0];
        EXPECT_EQ(hit.damageType, c.damageType);
        EXPECT_EQ(hit.serial, 9u);
        EXPECT_FLOAT_EQ(hit.amount, 65.0f);
        EXPECT_EQ(hit.hitStyle, 0);
        EXPECT_EQ(hit.hitPart, 3) << "the part the victim's hit test found";
        EXPECT_FLOAT_EQ(hit.bloodFactor, 1.0f);
        const CVector& legSpeed = hero.legVelocity[c.legSpeed];
        EXPECT_FLOAT_EQ(hit.direction.x, legSpeed.x * c.forceScale);
        EXPECT_FLOAT_EQ(hit.direction.z, legSpeed.z * c.forceScale);
        if (!c.kick) {
            EXPECT_NEAR(hit.hitPoint.y, 1.0f, 1e-4f) << "the strike point in the victim's frame";
        }
        EXPECT_FLOAT_EQ(hero.bloodlustMeter, c.gainAtKind2);
        EXPECT_EQ(hero.strikeLanded, 1);
        ASSERT_EQ(sounds.plays.size(), 1u);
        EXPECT_EQ(sounds.plays[0], "hit-cloth??.wav @ 3.5");
        ASSERT_EQ(gRumbles.size(), 1u);
        EXPECT_EQ(gRumbles[0].type, 14);
        // The impact sound still plays: the second strike starts none.
        hero.kneeStrike(hero.bodyBones[kBodyRightCalf], 2, 9);
        hero.kickStrike(hero.bodyBones[kBodyRightFoot], 2, 9);
        EXPECT_EQ(sounds.plays.size(), 1u);
        // The hero dies at the end of this pass, so the game must not keep a pointer to it.
        gGame->playerControl.character = savedPlayer;
    }
}

TEST_F(StrikeTest, LimbStrikesReachCorpsesOnlyWithKillMovesAndSoundByMaterial) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    setMotionState(hero, 0);
    const int32_t knee = hero.bodyBones[kBodyRightCalf];
    const CVector kneeAt = boneWorld(hero, knee);
    CharacterVictim corpse;
    corpse.death = 2;
    corpse.placeAt(add(kneeAt, {0.0f, -1.0f, 0.0f}));
    // Kind 3 passes over the corpse while kind 69 reaches it. Blade sweeps have no such rule and
    // hit the dead with kind 1 as well.
    hero.kneeStrike(knee, 3, 1);
    EXPECT_TRUE(corpse.hits.empty());
    EXPECT_EQ(hero.strikeLanded, 0);
    hero.kneeStrike(knee, 69, 2);
    ASSERT_EQ(corpse.hits.size(), 1u);
    EXPECT_FLOAT_EQ(hero.bloodlustMeter, 0.0f) << "the dead fill no bloodlust";

    struct SCase {
        int32_t material;
        const char* sound;
    };
    const SCase cases[] = {
        {GROUND_CONCRETE, "blade-hit?.wav @ 3.5"}, {GROUND_METAL, "blade-hit?.wav @ 3.5"},
        {GROUND_WOOD, "blade-hit?.wav @ 3.5"},     {GROUND_MARBLE, "blade-hit?.wav @ 3.5"},
        {GROUND_BRICK, "blade-hit?.wav @ 3.5"},    {GROUND_CARPET, "hit-cloth??.wav @ 3.5"},
        {GROUND_FLESH, "bodyhit-boot?.wav @ 3.5"}, {GROUND_DIRT, nullptr},
        {GROUND_NONE, nullptr},                    {kGroundTypeCount + 5, nullptr},
    };
    // The victim has to live again, since kind 1 in the loop below wouldn't reach a corpse.
    corpse.death = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.material);
        corpse.material = c.material;
        sounds.plays.clear();
        // A handle left from the previous case would count as a sound still playing and silence
        // this one.
        hero.limbHitSoundHandle = 0;
        hero.kneeStrike(knee, 1, 3);
        if (c.sound == nullptr) {
            EXPECT_TRUE(sounds.plays.empty());
        } else {
            ASSERT_EQ(sounds.plays.size(), 1u);
            EXPECT_EQ(sounds.plays[0], c.sound);
        }
    }
    // A bone the model lacks strikes nothing.
    const size_t hits = corpse.hits.size();
    hero.kneeStrike(-1, 1, 4);
    hero.kickStrike(-1, 1, 4);
    EXPECT_EQ(corpse.hits.size(), hits);
}

// The material picks the sound and, of these surfaces, only flesh has a different one for a
// severed hit. The severed flag still picks the handle: brick with severed set plays the ordinary
// blade hit but stores it in dismemberSoundHandle.
TEST_F(StrikeTest, SliceSoundsByMaterialAndTheCutAndDismemberRules) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    struct SCase {
        int32_t material;
        bool severed;
        const char* sound;
    };
    const SCase cases[] = {
        {GROUND_CONCRETE, false, "blade-hit?.wav @ 1.000000"},
        {GROUND_BRICK, true, "blade-hit?.wav @ 1.000000"},
        {GROUND_CARPET, false, "hit-cloth??.wav @ 4.000000"},
        {GROUND_FLESH, false, "blade-cut??.wav @ 1.000000"},
        {GROUND_FLESH, true, "blade-dismember??.wav @ 1.300000"},
        {GROUND_GRASS, false, nullptr},
        {GROUND_NONE, true, nullptr},
        {-3, false, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.material);
        hero.cutSoundHandle = 0;
        hero.dismemberSoundHandle = 0;
        sounds.plays.clear();
        hero.playSliceSound(c.material, c.severed, 0);
        if (c.sound == nullptr) {
            EXPECT_TRUE(sounds.plays.empty());
        } else {
            ASSERT_EQ(sounds.plays.size(), 1u);
            EXPECT_EQ(sounds.plays[0], c.sound);
            EXPECT_NE(c.severed ? hero.dismemberSoundHandle : hero.cutSoundHandle, 0);
        }
    }

    // A severed hit stops the running cut and starts the dismember sound.
    hero.cutSoundHandle = 0;
    hero.dismemberSoundHandle = 0;
    sounds.plays.clear();
    sounds.killed.clear();
    hero.playSliceSound(GROUND_FLESH, false, 0);
    const int32_t cut = hero.cutSoundHandle;
    hero.playSliceSound(GROUND_FLESH, false, 0);
    EXPECT_EQ(sounds.plays.size(), 1u) << "the cut still plays";
    hero.playSliceSound(GROUND_FLESH, true, 0);
    ASSERT_EQ(sounds.killed.size(), 1u);
    EXPECT_EQ(sounds.killed[0], cut);
    ASSERT_EQ(sounds.plays.size(), 2u);
    EXPECT_EQ(sounds.plays[1], "blade-dismember??.wav @ 1.300000");
    // While the dismember sound plays, neither a cut nor another dismember starts.
    hero.cutSoundHandle = 0;
    hero.playSliceSound(GROUND_FLESH, false, 0);
    hero.playSliceSound(GROUND_FLESH, true, 0);
    EXPECT_EQ(sounds.plays.size(), 2u);
}

// In the table a kind of 0 means that no debris is expected. Rumble is a separate rule: carpet and
// no surface at all give none, while flesh, snow and the out-of-range value 99 rumble without
// debris.
TEST_F(StrikeTest, ContactDebrisBySurfaceWithRumbleOnTheBladesMotor) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    gGame->playerControl.character = &hero;
    struct SCase {
        int32_t material;
        int32_t kind;
        bool rumble;
    };
    const SCase cases[] = {
        {GROUND_CONCRETE, 13, true}, {GROUND_MARBLE, 13, true}, {GROUND_GRAVEL, 13, true}, {GROUND_BRICK, 13, true},
        {GROUND_METAL, 13, true},    {GROUND_DIRT, 1, true},    {GROUND_GRASS, 1, true},   {GROUND_WOOD, 1, true},
        {GROUND_MUD, 1, true},       {GROUND_LEAVES, 1, true},  {GROUND_WATER, 17, true},  {GROUND_GLASS, 5, true},
        {GROUND_BLOOD, 0, true},     {GROUND_FLESH, 0, true},   {GROUND_SNOW, 0, true},    {GROUND_CARPET, 0, false},
        {GROUND_NONE, 0, false},     {99, 0, true},
    };
    for (const bool firstBlade : {true, false}) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::to_string(c.material) + (firstBlade ? " blade 0" : " blade 1"));
            CCollisionInfo query;
            query.hitGroundType = c.material;
            query.hitPoint = {30.0f, 1.0f, 30.0f};
            query.hitNormal = {0.0f, 0.0f, 1.0f};
            debris.debris.clear();
            gRumbles.clear();
            hero.spawnContactDebris(query, firstBlade);
            if (c.rumble) {
                ASSERT_EQ(gRumbles.size(), 1u);
                EXPECT_EQ(gRumbles[0].type, 1);
                // The first blade selects motor 1 and the second motor 2.
                EXPECT_EQ(gRumbles[0].selection, firstBlade ? 1 : 2);
            } else {
                EXPECT_TRUE(gRumbles.empty());
            }
            if (c.kind == 0) {
                EXPECT_TRUE(debris.debris.empty());
                continue;
            }
            // The number of pieces varies from call to call, so only its range of 6 to 12 is
            // checked.
            ASSERT_GE(debris.debris.size(), 6u);
            ASSERT_LE(debris.debris.size(), 12u);
            for (const SDebris& d : debris.debris) {
                EXPECT_EQ(d.type, c.kind);
                // Debris starts 0.2 off the surface along the hit normal: 30 + 0.2 * 1 = 30.2.
                EXPECT_FLOAT_EQ(d.position.z, 30.2f);
                EXPECT_GE(d.size, 0.02f);
                EXPECT_LT(d.size, 0.1f);
                // The heroine faces along her own axes: x keeps the blade's side.
                EXPECT_GE(d.velocity.x * (firstBlade ? 1.0f : -1.0f), 8.0f);
                EXPECT_GE(d.velocity.y, 8.0f);
            }
        }
    }
    // Not the player's actor: debris but no rumble.
    gGame->playerControl.character = nullptr;
    gRumbles.clear();
    CCollisionInfo query;
    query.hitGroundType = GROUND_METAL;
    hero.spawnContactDebris(query, true);
    EXPECT_TRUE(gRumbles.empty());
}

// The blade marks a sweep leaves on the world.
class SplatRecorder : public CGore {
public:
    // Installs itself as gGore for as long as it lives and puts the earlier one back when it dies,
    // so a test must declare it before the sweep it wants recorded.
    SplatRecorder() : saved(gGore) { gGore = this; }
    ~SplatRecorder() override { gGore = saved; }
    void addSplat(const CVector& position, const CVector& normal, const int32_t type) override {
        positions.push_back(position);
        normals.push_back(normal);
        types.push_back(type);
    }
    CGore* saved;
    std::vector<CVector> positions;
    std::vector<CVector> normals;
    std::vector<int32_t> types;
};

TEST_F(StrikeTest, BladeWorldSweepHitsAWallThenRequestsTheStrikes) {
    SplatRecorder splats;
    CountingHeroine hero;
    // The hero is set up before the room is loaded, because the wall's place is worked out from
    // where her blade is.
    setUpHero(hero);
    // The left blade's edge points in the world, as the trail draws them.
    CVector ends[2];
    for (int32_t i = 0; i < 2; ++i) {
        const STrailEdgePoint& edge = hero.trailEdgePoints[i];
        ASSERT_EQ(edge.enabled, 1);
        CVector model;
        transformPoint(model, edge.offset, *hero.motion.getBoneMatrix(edge.bone));
        hero.localToWorld(ends[i], model);
    }
    CVector d = {ends[1].x - ends[0].x, ends[1].y - ends[0].y, ends[1].z - ends[0].z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    ASSERT_GT(length, 0.0f);
    d = {d.x / length, d.y / length, d.z / length};
    // A wall across the segment, half a unit beyond the blade's far point (the segment runs on
    // one unit further).
    const CVector wallAt = {ends[1].x + 0.5f * d.x, ends[1].y + 0.5f * d.y, ends[1].z + 0.5f * d.z};
    loadRoom(&wallAt, &d);
    // The wall lies beyond the blade's end but within the extra unit, so this hit depends on the
    // segment being lengthened.
    hero.bladeWorldSweep(hero.bodyBones[kBodyFirstBlade], hero.bodyBones[kBodyFirstBlade + 1], 1);
    ASSERT_EQ(sounds.plays.size(), 1u);
    EXPECT_EQ(sounds.plays[0], "blade-hit?.wav @ 1.000000");
    EXPECT_GE(debris.debris.size(), 6u);
    EXPECT_EQ(hero.strikeRequests, 1);
    // The left blade's mark, 0.2 off the wall along its normal (the hit point lies within the
    // collision's skin of the wall).
    ASSERT_EQ(splats.types.size(), 1u);
    EXPECT_EQ(splats.types[0], 5);
    const CVector& n = splats.normals[0];
    // The absolute value accepts a normal on either side: the wall faces back against d, so the
    // plain product may be -1.
    EXPECT_NEAR(std::fabs(n.x * d.x + n.y * d.y + n.z * d.z), 1.0f, 1e-4f);
    const CVector off = {splats.positions[0].x - wallAt.x, splats.positions[0].y - wallAt.y,
                         splats.positions[0].z - wallAt.z};
    // Projecting the offset onto the normal measures the distance from the wall alone and ignores
    // where along the wall the mark lies.
    EXPECT_NEAR(off.x * n.x + off.y * n.y + off.z * n.z, 0.2f, 5e-3f);

    // Turned away from the wall: no hit, the strikes are still asked for.
    sounds.plays.clear();
    debris.debris.clear();
    // The first hit left a handle here that would hold back a new sound, so without the reset
    // silence wouldn't prove that nothing was hit.
    hero.cutSoundHandle = 0;
    // The hero moves about 31 units across the floor, from (32, 8, 32), which takes her blade
    // clear of the 6 by 6 wall.
    hero.position = {10.0f, 8.0f, 10.0f};
    hero.bladeWorldSweep(hero.bodyBones[kBodyFirstBlade], hero.bodyBones[kBodyFirstBlade + 1], 1);
    EXPECT_TRUE(sounds.plays.empty());
    EXPECT_TRUE(debris.debris.empty());
    EXPECT_EQ(splats.types.size(), 1u);
    EXPECT_EQ(hero.strikeRequests, 2);
}

// Runs without the fixture and without setup(), so there is no motion to read. The state is then
// -1, which matches no divisor and no excluded state: kind 2 keeps its 65 and the meter takes the
// full 3.
TEST(MainStrikes, AHeroWithoutMotionsHasNoStateAndPlainDamage) {
    CMainCharacter hero;
    EXPECT_EQ(hero.currentMotionState(), -1);
    EXPECT_FLOAT_EQ(hero.attackDamage(2), 65.0f);
    hero.addBloodlust(3.0f);
    EXPECT_FLOAT_EQ(hero.bloodlustMeter, 3.0f);
}
