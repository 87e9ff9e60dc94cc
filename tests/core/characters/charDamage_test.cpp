// Character damage, death and severed parts on a biped whose parts form a tree: the death state,
// hit tests by purpose and shape, the reaction to a hit, severing, bursts, stump blood, bone
// positions, hit sounds and the damage under water, observed through recording doubles of the
// sound front end, the gore, the projectile pool, the heads-up display and the body-part pool.
#include "tests/core/anim/RigFixture.h"
#include "tests/core/characters/OverlayLog.h"
#include "TestActors.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/actors/script.h"
#include "core/characters/character.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/collision.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "support/angles.h"
#include "support/random.h"
#include "tools/deformable/deformablewriter.h"
#include "tools/level/levelwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// Comparisons with NaN are false, so a guard that only asks whether a value is zero or less would
// let it pass. The damage, blood, spread and depth tests feed it in for that reason.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const SActorType victimType = unregisteredTypeRecord("TestDamageVictim", &CCharacter::actorType);

// A character of a class of its own; the hands it lets go are recorded.
class Victim : public CCharacter {
public:
    const SActorType* getActorType() const override { return &victimType; }
    // The base is not called, so a hand let go leaves a record here and has no further effect.
    void releaseHand(const int32_t hand, const CVector*) override { released.push_back(hand); }
    std::vector<int32_t> released;
};

// Keeps the records its own damage handling receives.
class WaterVictim : public Victim {
public:
    // Stores a copy and does not call the base, so water damage can be read off without the blood,
    // sounds and flashes that a normal hit brings.
    void takeDamage(SDamageInfo& damage) override { taken.push_back(damage); }
    std::vector<SDamageInfo> taken;
};

// Plays by sound string; a handle plays until it is killed or stopped here. Handles go on counting
// from recorder to recorder, as the sound system's generations do: the hit-sound handles all
// characters share may still hold an earlier test's handle, which must count as stale.
class SoundRecorder : public CSoundCallListener {
public:
    // Being built makes this the listener, and destruction leaves none rather than the previous
    // one, so two recorders must not overlap in lifetime.
    SoundRecorder() { setSoundCallListener(this); }
    ~SoundRecorder() override { setSoundCallListener(nullptr); }
    // Each call gets a fresh handle that counts as playing at once. Volume is not a field of its
    // own here; where the sound string carries one, it shows up in the recorded text.
    int32_t play(const void*, const char* const sound, const CVector&, const CVector* const follow, float) override {
        played.emplace_back(sound);
        followed.push_back(follow != nullptr);
        lastHandle = ++issuedHandles();
        live.insert(lastHandle);
        return lastHandle;
    }
    void stopOwnerSounds(const void*) override {}
    // A killed handle stops counting as playing, just as one erased from live by a test does, but
    // only this way leaves an entry in killed.
    void killSfx(const int32_t handle) override {
        killed.push_back(handle);
        live.erase(handle);
    }
    bool isPlaying(const int32_t handle) override { return live.count(handle) != 0; }
    void setSfxVol(const int32_t handle, const float volume) override { volumes.push_back({handle, volume}); }
    // Distance never silences a sound in these tests, so a missing entry in played means that the
    // character itself held it back.
    bool isNearListener(const CVector&, float) override { return true; }
    void lock() override {}
    void unlock() override {}
    std::vector<std::string> played;
    std::vector<bool> followed;
    std::vector<int32_t> killed;
    std::vector<std::pair<int32_t, float>> volumes;
    std::set<int32_t> live;
    // A function-local static outlives each recorder, so the first handle of the process is 1001
    // and no number is given out twice.
    static int32_t& issuedHandles() {
        static int32_t count = 1000;
        return count;
    }
    int32_t lastHandle = issuedHandles();
};

// One shape serves three calls: a mist leaves the direction zero and the count 0, and a single
// particle has count 1.
struct SSpray {
    CVector at;
    CVector along;
    int32_t count;
    int32_t bloodType;
};

class GoreRecorder : public CGore {
public:
    // Takes the place of the current gore object and remembers it, so the destructor can put it
    // back.
    GoreRecorder() : saved(gGore) { gGore = this; }
    ~GoreRecorder() override { gGore = saved; }
    void sprayBlood(const CVector& at, const CVector& along, const int32_t count, const int32_t bloodType) override {
        sprays.push_back({at, along, count, bloodType});
    }
    void spawnBloodMist(const CVector& at, const int32_t bloodType) override { mists.push_back({at, {}, 0, bloodType}); }
    // A null velocity is stored as 99 on each axis, far outside the limit of 1 that the stump test
    // sets, so it cannot pass for a real one there.
    void spawnBloodParticle(const CVector& at, const CVector* const velocity, const int32_t bloodType) override {
        particles.push_back({at, velocity != nullptr ? *velocity : CVector{99.0f, 99.0f, 99.0f}, 1, bloodType});
    }
    CGore* saved;
    std::vector<SSpray> sprays;
    std::vector<SSpray> mists;
    std::vector<SSpray> particles;
};

// Also holds explosions, whose size and magnitude travel in velocity.x and velocity.y while type
// and size stay 0.
struct SDebris {
    CVector at;
    CVector velocity;
    int32_t type;
    float size;
};

// Swaps itself in for gFire and back out again like the gore recorder. Debris is read through both
// pointers without a check, so callers have to pass a position and a velocity.
class FireRecorder : public CFire {
public:
    FireRecorder() : saved(gFire) { gFire = this; }
    ~FireRecorder() override { gFire = saved; }
    void createExplosion(const CVector& at, const float size, const float magnitude, float, int32_t,
                         const CVector&) override {
        explosions.push_back({at, {size, magnitude, 0.0f}, 0, 0.0f});
    }
    void createDebris(const CVector* const at, const CVector* const velocity, const int32_t type, const float size,
                      int32_t, float, uint32_t, float, int32_t) override {
        debris.push_back({*at, *velocity, type, size});
    }
    CFire* saved;
    std::vector<SDebris> explosions;
    std::vector<SDebris> debris;
};


// The flag keeps a null velocity apart from a zero one, since both leave the same vector here.
struct SSpawn {
    bool hasVelocity;
    CVector velocity;
    CBraskActor* owner;
    int32_t bloodType;
};
// The spawner is a free function with no object to write to, so its record is global and SetUp has
// to empty it for each test.
std::vector<SSpawn> gSpawns;
CBodyPart gBodyParts[8];

CBodyPart* recordSpawn(const CVector&, const CVector&, const CVector* const velocity, CBraskActor* const owner,
                       const int32_t bloodType) {
    gSpawns.push_back({velocity != nullptr, velocity != nullptr ? *velocity : CVector{}, owner, bloodType});
    // The record has already grown when the index is taken, so the first spawn gets piece 1 and
    // the eighth piece 0. A burst of six parts therefore gets six different pieces.
    return &gBodyParts[gSpawns.size() % 8];
}

// The biped's part tree: the arms and the head hang from the torso, each hand from its arm.
constexpr int32_t kTorso = 0;
constexpr int32_t kLeftArm = 1;
constexpr int32_t kLeftHand = 2;
constexpr int32_t kRightArm = 3;
constexpr int32_t kRightHand = 4;
constexpr int32_t kHead = 5;
// Valid parts run from 0 to 5, so this value doubles as the first index past the model.
constexpr int32_t kPartCount = 6;

float distance(const CVector& a, const CVector& b) {
    return (a - b).length();
}

// The recorders are members, so they are in place before SetUp and leave after TearDown; clearing
// the pieces at either end still reaches the doubles. Characters are locals of the test bodies and
// are gone before TearDown runs.
class CharDamageTest : public RigFixture {
protected:
    void SetUp() override {
        RigFixture::SetUp();
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(deformablewriter::bipedSkeleton());
        folder.write("data/biped.skb", std::string(skb.begin(), skb.end()));
        folder.write("models/biped.bfm", deformablewriter::deformableFile(deformablewriter::bipedModel("biped.skl")));
        // A model with a single part, for the burst that has nothing to throw off.
        const std::vector<uint8_t> blank = skeletonwriter::skeletonFile(deformablewriter::characterSkeleton(false, true));
        folder.write("data/blank.skb", std::string(blank.begin(), blank.end()));
        folder.write("models/blank.bfm",
                     deformablewriter::deformableFile(deformablewriter::characterModel("blank.skl", true)));
        *gEventList = CEventList();
        // From here on severed parts draw from the eight local pieces. Tests may set the spawner
        // to null to act out an empty pool, and TearDown does so for good.
        setBodyPartSpawner(recordSpawn);
        gSpawns.clear();
        // The pieces must not keep a model of an earlier test's rig.
        for (CBodyPart& piece : gBodyParts) {
            piece.clear();
        }
        savedGodMode = gGame->godMode;
        savedPlayer = gGame->playerControl.character;
        // The hit test looks at this pointer to learn who is moving, so a leftover from another
        // test would change its answer.
        gProcessingActor = nullptr;
        // A fixed seed makes the random directions, chances and timers the same on each run.
        seedRandom(7);
    }
    void TearDown() override {
        gProcessingActor = nullptr;
        // RefusedHitsLeaveNoMark ends with the player pointer on a local character that no longer
        // exists, so it has to be put back here.
        gGame->playerControl.character = savedPlayer;
        gGame->godMode = savedGodMode;
        setBodyPartSpawner(nullptr);
        for (CBodyPart& piece : gBodyParts) {
            piece.clear();
        }
        *gEventList = CEventList();
        gScript->whoIsSpeaking = nullptr;
        // The water test loads a level into this shared set; freeing it keeps that level out of
        // later tests.
        gPortalSet.free();
        RigFixture::TearDown();
    }

    // The biped at the position, standing, with its part tree and its head.
    static void dress(Victim& v, const CVector& at = {0.0f, 0.0f, 0.0f}, const char* const model = "biped") {
        // The model is named before setup, and the box is taken after the standing motion is
        // chosen. Tests compare their results with v.box, so the box has to match that pose.
        v.position = at;
        v.motion.setModelName(model);
        v.setup();
        v.motion.setMotionByName("stand", 0.0f);
        v.updateBoundingBox();
        // The part numbers below belong to the biped alone. The blank model has one part and gets
        // neither a tree nor a head.
        if (std::strcmp(model, "biped") == 0) {
            v.setPartParent(kLeftArm, kTorso);
            v.setPartParent(kLeftHand, kLeftArm);
            v.setPartParent(kRightArm, kTorso);
            v.setPartParent(kRightHand, kRightArm);
            v.setPartParent(kHead, kTorso);
            v.headPart = kHead;
        }
    }

    // Lists the parts still present in rising order, so results compare directly with a literal
    // list; an empty list means that all are gone or that there is no model.
    static std::vector<int32_t> shownParts(Victim& v) {
        std::vector<int32_t> shown;
        for (int32_t part = 0; part < v.partCount(); ++part) {
            if (v.motion.getPartStatus(part)) {
                shown.push_back(part);
            }
        }
        return shown;
    }

    SoundRecorder sounds;
    GoreRecorder gore;
    FireRecorder fire;
    OverlayLog overlay;
    int32_t savedGodMode = 0;
    CBraskActor* savedPlayer = nullptr;
};

// The answers are 0 for alive, 1 for dying and 2 for dead. A dormant or destroyed status outweighs
// the motion: a character still standing then counts as dead.
TEST_F(CharDamageTest, DeathStateByStateNameAndCreateStatus) {
    struct SCase {
        const char* motion;
        int32_t status;
        int32_t expected;
    };
    const SCase cases[] = {
        {"stand", CREATE_LIVE, 0},          {"die_front", CREATE_LIVE, 1}, {"die_back", CREATE_LIVE, 1},
        {"dead", CREATE_LIVE, 2},           {"dead_possum", CREATE_LIVE, 2},
        // "DI" is too short to say "DIE", "" says nothing, "Dying" is no "DIE".
        {"short", CREATE_LIVE, 0},          {"unnamed", CREATE_LIVE, 0},   {"dying", CREATE_LIVE, 0},
        {"stand", CREATE_DORMANT, 2},       {"stand", CREATE_DESTROYED, 2},
    };
    for (const SCase& c : cases) {
        Victim v;
        dress(v);
        // The rows name motions, whereas the state name each motion carries decides the result,
        // which is why "short" and "unnamed" can stand for odd state names.
        v.motion.setMotionByName(c.motion, 0.0f);
        v.createStatus = c.status;
        EXPECT_EQ(v.deathState(), c.expected) << c.motion << " " << c.status;
        v.createStatus = CREATE_LIVE;
    }
}

// A living character offers one target point, relative to itself, and a centre in the world. For
// the position (10, 2, -4) the point ignores the position and is the box centre raised by 1, while
// the centre is the position raised by height less 1.
TEST_F(CharDamageTest, TargetPointAndCentreOnlyWhileAlive) {
    struct SCase {
        const char* motion;
        int32_t points;
    };
    for (const SCase& c : {SCase{"stand", 1}, SCase{"die_front", 0}, SCase{"dead", 0}}) {
        Victim v;
        dress(v, {10.0f, 2.0f, -4.0f});
        v.motion.setMotionByName(c.motion, 0.0f);
        // Set to values that differ from the position, so the z of 3 shows which of the two
        // getCenter used.
        v.worldCenter = {1.0f, 2.0f, 3.0f};
        CVector points[kMaxTargetPoints];
        // Must stop the test on a mismatch, since points[0] is read below and is filled only when
        // a point was given.
        ASSERT_EQ(v.getTargetPoints(points), c.points) << c.motion;
        CVector centre;
        v.getCenter(centre);
        if (c.points == 1) {
            EXPECT_FLOAT_EQ(points[0].x, 0.5f * (v.box.min.x + v.box.max.x));
            EXPECT_FLOAT_EQ(points[0].y, 0.5f * (v.box.min.y + v.box.max.y) + 1.0f) << "in its own frame, raised";
            EXPECT_FLOAT_EQ(centre.x, 10.0f);
            EXPECT_FLOAT_EQ(centre.y, 2.0f + v.height - 1.0f);
            EXPECT_FLOAT_EQ(centre.z, -4.0f);
        } else {
            EXPECT_FLOAT_EQ(centre.z, 3.0f) << "the actor's own centre once dying";
        }
    }
}

// The query kinds of the hit-test table, all aimed through the torso unless "box only".
enum EQueryKind { kSegment, kSphere, kTriangle, kMovingSphere, kMovingCapsule, kArc, kSegmentBoxOnly, kArcBoxOnly };

// The main shapes meet at x 0 and height 2, inside the torso. The two box-only shapes keep the
// same path but shift to x 2. The arc starts where the segment does and heads the same way, so a
// different answer comes from the shape and not from the aim.
CCollisionInfo makeQuery(const EQueryKind kind, const int32_t purpose) {
    CCollisionInfo q;
    q.purpose = purpose;
    switch (kind) {
    case kSegment: q.setSegment({0.0f, 2.0f, -10.0f}, {0.0f, 2.0f, 10.0f}); break;
    case kSphere: q.setSphere({0.0f, 2.0f, 0.0f}, 0.5f); break;
    case kTriangle: q.setTriangle({-3.0f, 2.0f, -3.0f}, {0.0f, 2.0f, 3.0f}, {3.0f, 2.0f, -3.0f}); break;
    case kMovingSphere: q.setMovingSphere({-10.0f, 2.0f, 0.0f}, 0.5f, {20.0f, 0.0f, 0.0f}); break;
    case kMovingCapsule: q.setMovingCapsule({-10.0f, 1.5f, 0.0f}, {-10.0f, 2.5f, 0.0f}, 0.5f, {20.0f, 0.0f, 0.0f}); break;
    case kArc: q.setArc({0.0f, 2.0f, -10.0f}, {0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 0.0f}, 1.0f); break;
    // Between the torso and the arms: inside the box, outside every part.
    case kSegmentBoxOnly: q.setSegment({2.0f, 2.0f, -10.0f}, {2.0f, 2.0f, 10.0f}); break;
    case kArcBoxOnly: q.setArc({2.0f, 2.0f, -10.0f}, {0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 0.0f}, 1.0f); break;
    }
    return q;
}

// Line of sight and camera queries pass through even a living character. Movement and lighting
// stop meeting it once it is dying or dead, while damage and projectiles go on doing so.
// Invulnerability turns away damage but not projectiles; the spectral flag turns away both.
TEST_F(CharDamageTest, HitTestByPurposeAndShape) {
    struct SCase {
        EQueryKind kind;
        int32_t purpose;
        const char* motion;
        int32_t spectral;
        int32_t invulnerable;
        bool hit;
    };
    const SCase cases[] = {
        // The shapes on a living character.
        {kSegment, kPurposeMovement, "stand", 0, 0, true},
        {kSphere, kPurposeMovement, "stand", 0, 0, true},
        {kTriangle, kPurposeDamage, "stand", 0, 0, true},
        {kMovingSphere, kPurposeMovement, "stand", 0, 0, true},
        {kMovingCapsule, kPurposeMovement, "stand", 0, 0, true},
        {kArc, kPurposeProjectile, "stand", 0, 0, true},
        // Segments meet the model's parts, arcs the box.
        {kSegmentBoxOnly, kPurposeDamage, "stand", 0, 0, false},
        {kArcBoxOnly, kPurposeDamage, "stand", 0, 0, true},
        // Purposes.
        {kSegment, kPurposeLineOfSight, "stand", 0, 0, false},
        {kSegment, kPurposeCamera, "stand", 0, 0, false},
        {kSegment, kPurposeBlood, "stand", 0, 0, true},
        {kSegment, kPurposeDamage, "die_front", 0, 0, true},
        {kSegment, kPurposeProjectile, "dead", 0, 0, true},
        {kSegment, kPurposeMovement, "die_front", 0, 0, false},
        {kSegment, kPurposeLighting, "dead", 0, 0, false},
        {kSegment, kPurposeDamage, "stand", 0, 1, false},
        {kSegment, kPurposeProjectile, "stand", 0, 1, true},
        {kSegment, kPurposeDamage, "stand", 1, 0, false},
        {kArc, kPurposeProjectile, "dead", 1, 0, false},
    };
    for (const SCase& c : cases) {
        Victim v;
        dress(v);
        v.motion.setMotionByName(c.motion, 0.0f);
        v.spectralFlag = c.spectral;
        v.invulnerableFlag = c.invulnerable;
        // Built anew for each row because the hit test writes its result into the query.
        CCollisionInfo q = makeQuery(c.kind, c.purpose);
        const bool hit = v.hitTest(q);
        EXPECT_EQ(hit, c.hit) << "kind " << c.kind << " purpose " << c.purpose << " " << c.motion << " spectral "
                              << c.spectral << " invulnerable " << c.invulnerable;
        // A hit leaves kind 16 in the query. A miss must leave it at 0, or a caller reading the
        // query afterwards would take it for a hit.
        EXPECT_EQ(q.hitKind, c.hit ? 16 : 0) << "kind " << c.kind << " purpose " << c.purpose;
    }
}

// With no parts to test, a segment falls back on the box, which a dressed character keeps for
// arcs. The box is set by hand and spans x from -1 to 1, so the segment at x 2 passes beside it.
TEST_F(CharDamageTest, WithoutAModelTheBoxIsHit) {
    Victim bare;
    bare.box = {{-1.0f, 0.0f, -1.0f}, {1.0f, 4.0f, 1.0f}};
    for (const EQueryKind kind : {kSegment, kSphere, kArc}) {
        CCollisionInfo q = makeQuery(kind, kPurposeDamage);
        EXPECT_TRUE(bare.hitTest(q)) << kind;
        EXPECT_EQ(q.hitKind, 16);
    }
    CCollisionInfo wide = makeQuery(kSegmentBoxOnly, kPurposeDamage);
    EXPECT_FALSE(bare.hitTest(wide));
}

// A ghost flag or an ignore entry on either side is enough to let two characters pass through each
// other. None of this applies when the mover is no character: the last row has a ghost victim that
// still stops a door.
TEST_F(CharDamageTest, SweepsOfCharactersHonourGhostsAndIgnoreLists) {
    struct SCase {
        const char* what;
        bool moverIsCharacter;
        uint8_t selfGhost;
        uint8_t moverGhost;
        bool selfListsMover;
        bool moverListsSelf;
        bool hit;
    };
    const SCase cases[] = {
        {"plain", true, 0, 0, false, false, true},
        {"ghost victim", true, 1, 0, false, false, false},
        {"ghost mover", true, 0, 1, false, false, false},
        {"victim ignores mover", true, 0, 0, true, false, false},
        {"mover ignores victim", true, 0, 0, false, true, false},
        {"no character moves", false, 1, 0, false, false, true},
    };
    for (const SCase& c : cases) {
        for (const EQueryKind kind : {kMovingSphere, kMovingCapsule}) {
            Victim v;
            dress(v);
            Victim mover;
            TestDoor door;
            mover.ghostCollision = c.moverGhost;
            v.ghostCollision = c.selfGhost;
            if (c.selfListsMover) {
                // Using the count as index and raising it in one step keeps the entries packed
                // from 0 to ignoreCount.
                v.ignoreList[v.ignoreCount++] = &mover;
            }
            if (c.moverListsSelf) {
                mover.ignoreList[mover.ignoreCount++] = &v;
            }
            // The query does not name its mover, so the actor being processed stands for it. The
            // cast gives both branches of the choice a common type.
            gProcessingActor = c.moverIsCharacter ? static_cast<CBraskActor*>(&mover) : &door;
            CCollisionInfo q = makeQuery(kind, kPurposeMovement);
            EXPECT_EQ(v.hitTest(q), c.hit) << c.what << " kind " << kind;
            // Mover and door go out of scope at the end of this pass, so the pointer must not
            // outlive them.
            gProcessingActor = nullptr;
        }
    }
}

// The character stands at (5, 0, 5). One segment runs through its middle, one passes 4 to the
// side, and one clears the top by 1, which bounds the hull in width and height.
TEST_F(CharDamageTest, HitTestCapsuleMeetsTheHull) {
    Victim v;
    dress(v, {5.0f, 0.0f, 5.0f});
    CCollisionInfo through;
    through.setSegment({5.0f, 2.0f, -5.0f}, {5.0f, 2.0f, 15.0f});
    EXPECT_TRUE(v.hitTestCapsule(through));
    CCollisionInfo beside;
    beside.setSegment({9.0f, 2.0f, -5.0f}, {9.0f, 2.0f, 15.0f});
    EXPECT_FALSE(v.hitTestCapsule(beside));
    CCollisionInfo above;
    above.setSegment({5.0f, v.height + 1.0f, -5.0f}, {5.0f, v.height + 1.0f, 15.0f});
    EXPECT_FALSE(v.hitTestCapsule(above));
}

// Types 4 and 7 burst the body as an explosion does but set off none, and type 5 breaks like
// glass: the character goes dormant with its parts still shown. Whatever the type, the hit bleeds
// once and flashes once.
TEST_F(CharDamageTest, ReactionByDamageType) {
    struct SCase {
        int32_t type;
        bool explosion;
        bool burst;
        std::vector<std::string> played;
        int32_t status;
    };
    const SCase cases[] = {
        {kDamageExplode, true, true, {"bodyhit-mangler?.wav"}, CREATE_LIVE},
        {4, false, true, {"bodyhit-mangler?.wav"}, CREATE_LIVE},
        {7, false, true, {"bodyhit-mangler?.wav"}, CREATE_LIVE},
        {5, false, false, {"glass-1.wav@2.0"}, CREATE_DORMANT},
        {kDamageBullet, false, false, {"bodyhit-bullet?.wav"}, CREATE_LIVE},
        {kDamageGeneric, false, false, {}, CREATE_LIVE},
        {kDamageBlade, false, false, {}, CREATE_LIVE},
    };
    for (const SCase& c : cases) {
        // The recorders last for the whole test, so each row empties them before it counts.
        sounds.played.clear();
        fire.explosions.clear();
        gore.sprays.clear();
        gore.mists.clear();
        overlay.flashes.clear();
        Victim v;
        dress(v, {10.0f, 0.0f, 0.0f});
        v.hitPoints = 40.0f;
        v.bloodType = 3;
        SDamageInfo hit;
        hit.damageType = c.type;
        hit.amount = 10.0f;
        hit.dealtAmount = 10.0f;
        // The hit point is in the character's own frame. The character stands unturned at x 10, so
        // (0, 2, 1) becomes x 10 and z 1 in the world.
        hit.hitPoint = {0.0f, 2.0f, 1.0f};
        hit.direction = {0.0f, 0.0f, 5.0f};
        v.takeDamage(hit);

        EXPECT_EQ(v.hitPoints, 40.0f) << c.type << ": the subclasses lower the hit points";
        // Taking a hit notes its serial number, which the refusal test uses as the sign that a hit
        // was accepted.
        EXPECT_EQ(v.lastDamageSerialSeen, hit.serial) << c.type;
        EXPECT_EQ(sounds.played, c.played) << c.type;
        EXPECT_EQ(fire.explosions.size(), c.explosion ? 1u : 0u) << c.type;
        if (c.explosion) {
            // The blast starts at the middle of the box carried into the world. The next two
            // checks read the size 2 and magnitude 500 from where FireRecorder puts them.
            EXPECT_NEAR(fire.explosions[0].at.x, 10.0f + 0.5f * (v.box.min.x + v.box.max.x), 1e-4f);
            EXPECT_EQ(fire.explosions[0].velocity.x, 2.0f);
            EXPECT_EQ(fire.explosions[0].velocity.y, 500.0f);
        }
        EXPECT_EQ(shownParts(v).empty(), c.burst) << c.type;
        EXPECT_EQ(v.createStatus, c.status) << c.type;
        // The hit's blood first, after a burst's spray of 100.
        ASSERT_FALSE(gore.sprays.empty()) << c.type;
        const SSpray& blood = gore.sprays.back();
        EXPECT_EQ(blood.count, 11) << c.type << ": blood factor 1 x amount 10, + 1";
        EXPECT_EQ(blood.bloodType, 3);
        EXPECT_FLOAT_EQ(blood.at.x, 10.0f) << "the hit point carried into the world";
        EXPECT_FLOAT_EQ(blood.at.z, 1.0f);
        EXPECT_FLOAT_EQ(blood.along.z, 5.0f);
        // One mist comes from the hit itself; the burst adds a spray but no mist.
        EXPECT_EQ(gore.mists.size(), 1u);
        if (c.burst) {
            ASSERT_EQ(gore.sprays.size(), 2u);
            EXPECT_EQ(gore.sprays[0].count, 100);
        }
        ASSERT_EQ(overlay.flashes.size(), 1u);
        EXPECT_EQ(overlay.flashes[0].first, &v);
        EXPECT_EQ(overlay.flashes[0].second, 10.0f);
    }
}

// God mode covers the player's character and no other. It and invulnerability also wipe the hit's
// amounts, so whoever dealt it sees that nothing landed, while zero, negative and NaN amounts are
// dropped with the record left as it was.
TEST_F(CharDamageTest, RefusedHitsLeaveNoMark) {
    struct SCase {
        const char* what;
        bool player;
        int32_t godMode;
        int32_t invulnerable;
        float amount;
        bool zeroed;
        bool shotInvulnerable;
        bool taken;
    };
    const SCase cases[] = {
        {"god mode, the player", true, 1, 0, 10.0f, true, false, false},
        {"god mode, someone else", false, 1, 0, 10.0f, false, false, true},
        {"invulnerable", false, 0, 1, 10.0f, true, true, false},
        {"zero", false, 0, 0, 0.0f, false, false, false},
        {"negative", false, 0, 0, -5.0f, false, false, false},
        {"NaN", false, 0, 0, kNaN, false, false, false},
        {"plain", true, 0, 0, 10.0f, false, false, true},
    };
    for (const SCase& c : cases) {
        *gEventList = CEventList();
        gore.sprays.clear();
        overlay.flashes.clear();
        Victim v;
        dress(v);
        v.invulnerableFlag = c.invulnerable;
        gGame->godMode = c.godMode;
        gGame->playerControl.character = c.player ? &v : nullptr;
        SDamageInfo hit;
        hit.amount = c.amount;
        // Differs from the other amounts, so the check below proves that both fields are wiped and
        // not just one.
        hit.dealtAmount = 7.0f;
        v.takeDamage(hit);
        if (c.zeroed) {
            EXPECT_EQ(hit.amount, 0.0f) << c.what;
            EXPECT_EQ(hit.dealtAmount, 0.0f) << c.what;
        }
        // Raised this frame, current from the next.
        gEventList->update();
        EXPECT_EQ(gEventList->isSet("ShotInvulnerable"), c.shotInvulnerable) << c.what;
        EXPECT_EQ(gore.sprays.size(), c.taken ? 1u : 0u) << c.what;
        EXPECT_EQ(overlay.flashes.size(), c.taken ? 1u : 0u) << c.what;
        // A refused hit leaves the serial at its starting value of 0.
        EXPECT_EQ(v.lastDamageSerialSeen, c.taken ? hit.serial : 0u) << c.what;
    }
}

// The count is the factor times the amount, cut to a whole number, plus 1: 0.4 x 10 gives 5 and 2
// x 0.25 gives 1. A factor of zero, below zero or NaN gives no blood. The product is held to
// 1000000 before the 1 is added, because converting infinity to an integer has no defined result
// in C++.
TEST_F(CharDamageTest, BloodFollowsTheBloodFactor) {
    struct SCase {
        float factor;
        float amount;
        int32_t count;
    };
    const SCase cases[] = {
        {0.0f, 10.0f, 0},   {-1.0f, 10.0f, 0},          {kNaN, 10.0f, 0},
        {0.4f, 10.0f, 5},   {2.0f, 0.25f, 1},           {1e30f, 1e30f, 1000001},
        {1.0f, std::numeric_limits<float>::infinity(), 1000001},
    };
    for (const SCase& c : cases) {
        gore.sprays.clear();
        gore.mists.clear();
        Victim v;
        dress(v, {0.0f, 0.0f, 0.0f});
        // A quarter turn: the hit point's +z is the world's +x.
        v.setPositionAndOrientation({4.0f, 0.0f, 0.0f}, {0.0f, 0.5f * kPi, 0.0f});
        SDamageInfo hit;
        hit.bloodFactor = c.factor;
        hit.amount = c.amount;
        hit.hitPoint = {0.0f, 1.0f, 2.0f};
        v.takeDamage(hit);
        if (c.count == 0) {
            EXPECT_TRUE(gore.sprays.empty()) << c.factor;
            EXPECT_TRUE(gore.mists.empty()) << c.factor;
            continue;
        }
        ASSERT_EQ(gore.sprays.size(), 1u) << c.factor;
        EXPECT_EQ(gore.sprays[0].count, c.count) << c.factor << " x " << c.amount;
        // The 2 along the character's +z lands on the world's +x after the turn, so x is 4 + 2 and
        // z is 0.
        EXPECT_NEAR(gore.sprays[0].at.x, 6.0f, 1e-4f);
        EXPECT_NEAR(gore.sprays[0].at.z, 0.0f, 1e-4f);
        EXPECT_EQ(gore.mists.size(), 1u);
    }
}

// takeDamage in the base leaves the hit points alone, so the test sets them by hand. Exactly 0
// already counts as out of hit points, and the hands go in order from 0.
TEST_F(CharDamageTest, HandsLetGoOnlyAtZeroHitPoints) {
    for (const float hitPoints : {5.0f, 0.0f, -3.0f}) {
        Victim v;
        dress(v);
        v.setCarryHandCount(2);
        v.hitPoints = hitPoints;
        SDamageInfo hit;
        hit.amount = 1.0f;
        v.takeDamage(hit);
        const std::vector<int32_t> expected = hitPoints > 0.0f ? std::vector<int32_t>{} : std::vector<int32_t>{0, 1};
        EXPECT_EQ(v.released, expected) << hitPoints;
    }
}

// The limit is on sounds alone: the fourth bullet is silent, but its blood is still sprayed.
TEST_F(CharDamageTest, AtMostThreeBulletSoundsAtOnceButEveryHitBleeds) {
    Victim v;
    dress(v);
    for (int32_t i = 0; i < 4; ++i) {
        SDamageInfo hit;
        hit.damageType = kDamageBullet;
        hit.amount = 5.0f;
        v.takeDamage(hit);
    }
    EXPECT_EQ(sounds.played.size(), 3u);
    EXPECT_EQ(gore.sprays.size(), 4u);
    EXPECT_TRUE(sounds.followed[0]) << "the bullet sound follows the character";
    // One ends: the next bullet takes its handle.
    sounds.live.erase(sounds.lastHandle - 1);
    // The sound ended above was the second of the three, so a slot has to be found again after use
    // and not just filled from the start.
    SDamageInfo hit;
    hit.damageType = kDamageBullet;
    hit.amount = 5.0f;
    v.takeDamage(hit);
    EXPECT_EQ(sounds.played.size(), 4u);
}

// A part goes together with whatever still hangs from it, and the result says whether anything was
// severed. A part that went along with its parent counts as gone, so asking for it again gives
// false.
TEST_F(CharDamageTest, SeveringATreeTakesItsDependants) {
    Victim v;
    dress(v);
    CBodyPart piece;
    EXPECT_TRUE(v.severPartTree(&piece, kLeftArm));
    EXPECT_EQ(shownParts(v), (std::vector<int32_t>{kTorso, kRightArm, kRightHand, kHead}));
    gEventList->update();
    EXPECT_TRUE(gEventList->isSet("StartShowoff"));
    EXPECT_FALSE(v.severPartTree(&piece, kLeftArm)) << "already gone";
    EXPECT_FALSE(v.severPartTree(&piece, kLeftHand)) << "gone with its arm";

    // Without recursion only the part goes; the hand hanging from it is no longer under the torso.
    EXPECT_TRUE(v.severPart(&piece, kRightArm, 1, 0));
    EXPECT_EQ(shownParts(v), (std::vector<int32_t>{kTorso, kRightHand, kHead}));
    EXPECT_TRUE(v.severPartTree(&piece, kTorso));
    EXPECT_EQ(shownParts(v), std::vector<int32_t>{kRightHand});

    Victim other;
    dress(other);
    // Covers both sides of each limit: below zero, the first index past the model, the last entry
    // of the parent table at 99, and the first past it at 100.
    for (const int32_t bad : {-1, -50, kPartCount, 99, 100, 5000}) {
        EXPECT_FALSE(other.severPartTree(&piece, bad)) << bad;
    }
    EXPECT_EQ(shownParts(other).size(), static_cast<size_t>(kPartCount));
    Victim bare;
    EXPECT_FALSE(bare.severPartTree(&piece, 0)) << "no model";
    EXPECT_FALSE(bare.severPartFlying(0, nullptr, 0, 1));
}

// Links with an index outside the table are ignored, which the untouched first and last entries
// show. A loop in the links must not keep the walk going for ever.
TEST_F(CharDamageTest, PartTreesWithCyclesAndPartsOutsideTheTableEnd) {
    Victim v;
    dress(v);
    for (const int32_t bad : {-1, 100, 1000, -7}) {
        v.setPartParent(bad, kTorso);
    }
    EXPECT_EQ(v.partParent[0], -1);
    EXPECT_EQ(v.partParent[99], -1);
    // The torso hangs from the head, which hangs from the torso; a hand hangs from itself.
    v.setPartParent(kTorso, kHead);
    v.setPartParent(kRightHand, kRightHand);
    // From the head the walk reaches the torso, then both arms and the left hand. The right hand
    // now hangs from itself and so belongs to no other tree. A null piece is accepted: the parts
    // go without being handed to anyone.
    EXPECT_TRUE(v.severPartTree(nullptr, kHead));
    EXPECT_EQ(shownParts(v), std::vector<int32_t>{kRightHand});
    EXPECT_TRUE(v.severPartTree(nullptr, kRightHand));
    EXPECT_TRUE(shownParts(v).empty());
}

// The voice passes to the severed piece when the head goes, directly or with the torso, and the
// line is positioned at the head and still playing. If one of these fails, the character keeps its
// voice and its speech state.
TEST_F(CharDamageTest, SeveringTheHeadTakesThePlayingVoiceAlong) {
    struct SCase {
        const char* what;
        int32_t part;
        uint8_t followsHead;
        bool playing;
        bool handedOver;
    };
    const SCase cases[] = {
        {"the head, speaking", kHead, 1, true, true},
        {"the torso takes the head along", kTorso, 1, true, true},
        {"a voice without position", kHead, 0, true, false},
        {"a voice that ended", kHead, 1, false, false},
        {"an arm", kLeftArm, 1, true, false},
    };
    for (const SCase& c : cases) {
        Victim v;
        dress(v);
        v.voiceFollowsHead = c.followsHead;
        // Played through the recorder, so the handle counts as live until the row erases it, which
        // acts out a line that has ended.
        v.voiceHandle = v.playSound("line.wav");
        if (!c.playing) {
            sounds.live.erase(v.voiceHandle);
        }
        const int32_t voice = v.voiceHandle;
        v.speechTimer = 3.0f;
        v.speechPollTimer = 1.0f;
        v.lipSyncTime = 0.5f;
        // Raised far above the 150.9 expected after the hand-over, so the check shows that the
        // radius is really reset.
        v.activeRadius = 1e37f;
        gScript->whoIsSpeaking = &v;
        CBodyPart piece;
        EXPECT_TRUE(v.severPartTree(&piece, c.part)) << c.what;
        if (c.handedOver) {
            // The character forgets the handle without killing the sound. If it kept the handle,
            // it would go on steering a line that now belongs to the piece.
            EXPECT_EQ(v.voiceHandle, 0) << c.what;
            EXPECT_EQ(v.speechTimer, -1.0f) << c.what;
            EXPECT_EQ(v.speechPollTimer, -1.0f) << c.what;
            EXPECT_EQ(v.lipSyncTime, -1.0f) << c.what;
            EXPECT_FLOAT_EQ(v.activeRadius, 150.9f) << c.what;
            EXPECT_EQ(gScript->whoIsSpeaking, nullptr) << c.what;
            EXPECT_TRUE(sounds.isPlaying(voice)) << c.what << ": the line goes on from the head";
        } else {
            EXPECT_EQ(v.voiceHandle, voice) << c.what;
            EXPECT_EQ(v.speechTimer, 3.0f) << c.what;
            EXPECT_EQ(gScript->whoIsSpeaking, &v) << c.what;
        }
        // The character ends with this pass, so the script must not keep pointing to it.
        gScript->whoIsSpeaking = nullptr;
    }
}

// The arm and its hand leave as one piece that carries the velocity, the owner and the blood type.
// The presence check comes before the spawn, so a part already gone takes nothing from the pool.
TEST_F(CharDamageTest, SeverPartFlyingSpawnsOnePieceForTheTree) {
    Victim v;
    dress(v);
    v.bloodType = 2;
    const CVector velocity = {1.0f, 2.0f, 3.0f};
    EXPECT_TRUE(v.severPartFlying(kRightArm, &velocity, 0, 1));
    ASSERT_EQ(gSpawns.size(), 1u);
    EXPECT_TRUE(gSpawns[0].hasVelocity);
    EXPECT_EQ(gSpawns[0].velocity.z, 3.0f);
    EXPECT_EQ(gSpawns[0].owner, &v);
    EXPECT_EQ(gSpawns[0].bloodType, 2);
    EXPECT_EQ(shownParts(v), (std::vector<int32_t>{kTorso, kLeftArm, kLeftHand, kHead}));
    EXPECT_FALSE(v.severPartFlying(kRightHand, nullptr, 0, 1)) << "already gone";
    EXPECT_EQ(gSpawns.size(), 1u) << "nothing spawned for a part already gone";
    // Without a piece from the pool the part still goes.
    setBodyPartSpawner(nullptr);
    EXPECT_TRUE(v.severPartFlying(kHead, nullptr, 0, 1));
    EXPECT_FALSE(v.motion.getPartStatus(kHead));
}

// Each part with no parent left flies by itself, so six loose parts give six spawns, while the
// biped's tree gives one at the torso. A velocity needs a direction and a spread that is neither 0
// nor NaN; a negative or infinite spread opens the cone to all directions.
TEST_F(CharDamageTest, BurstOnManyParts) {
    const CVector direction = {0.0f, 0.0f, 10.0f};
    struct SCase {
        const char* what;
        bool tree;
        const CVector* direction;
        float spread;
        size_t spawns;
        bool velocities;
        float maxAngle;
    };
    // The limit of 0.45 for a spread of 0.3 leaves room above the spread itself, and kPi allows
    // any angle, so those rows check the length and not the direction.
    const SCase cases[] = {
        {"free parts", false, &direction, 0.3f, kPartCount, true, 0.45f},
        {"a tree goes with its root", true, &direction, 0.3f, 1, true, 0.45f},
        {"no direction", false, nullptr, 0.3f, kPartCount, false, 0.0f},
        {"no spread", false, &direction, 0.0f, kPartCount, false, 0.0f},
        {"NaN spread", false, &direction, kNaN, kPartCount, false, 0.0f},
        {"a negative spread is wide", false, &direction, -1.0f, kPartCount, true, kPi},
        {"an infinite spread is wide", false, &direction, std::numeric_limits<float>::infinity(), kPartCount, true, kPi},
    };
    for (const SCase& c : cases) {
        sounds.played.clear();
        sounds.followed.clear();
        gore.sprays.clear();
        gSpawns.clear();
        Victim v;
        dress(v, {0.0f, 0.0f, 20.0f});
        if (!c.tree) {
            // Clears the links that dress made, which turns each part into a root of its own.
            std::fill(std::begin(v.partParent), std::end(v.partParent), -1);
        }
        v.burstIntoParts(c.direction, c.spread, 0);
        EXPECT_TRUE(shownParts(v).empty()) << c.what;
        ASSERT_EQ(gSpawns.size(), c.spawns) << c.what;
        for (const SSpawn& spawn : gSpawns) {
            ASSERT_EQ(spawn.hasVelocity, c.velocities) << c.what;
            if (c.velocities) {
                EXPECT_NEAR(spawn.velocity.length(), 10.0f, 1e-3f) << c.what << ": the length is kept";
                // The burst points along +z, so z over length is the cosine of the turn. Rounding
                // can push it just above 1, where acos would return NaN, hence the cap.
                const float angle = std::acos(std::fmin(spawn.velocity.z / spawn.velocity.length(), 1.0f));
                EXPECT_LE(angle, c.maxAngle) << c.what;
            }
        }
        EXPECT_EQ(sounds.played, std::vector<std::string>{"bodyhit-mangler?.wav"}) << c.what;
        EXPECT_TRUE(sounds.followed[0]);
        ASSERT_EQ(gore.sprays.size(), 1u) << c.what;
        EXPECT_EQ(gore.sprays[0].count, 100);
        // Without a direction the spray still comes, with a zero vector in its place.
        EXPECT_FLOAT_EQ(gore.sprays[0].along.z, c.direction != nullptr ? 10.0f : 0.0f) << c.what;
        EXPECT_NEAR(gore.sprays[0].at.z, 20.0f + 0.5f * (v.box.min.z + v.box.max.z), 1e-4f);
    }
}

// A lone part stays on the body, since there is nothing to come apart. The sound and the spray of
// 100 do not depend on the parts, and the sound comes even with no model at all.
TEST_F(CharDamageTest, BurstOnOnePartOnlySoundsAndSprays) {
    Victim v;
    dress(v, {0.0f, 0.0f, 0.0f}, "blank");
    ASSERT_EQ(v.partCount(), 1);
    const CVector direction = {5.0f, 0.0f, 0.0f};
    v.burstIntoParts(&direction, 0.5f, 0);
    EXPECT_TRUE(gSpawns.empty());
    EXPECT_TRUE(v.motion.getPartStatus(0));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"bodyhit-mangler?.wav"});
    ASSERT_EQ(gore.sprays.size(), 1u);
    EXPECT_EQ(gore.sprays[0].count, 100);
    Victim bare;
    bare.burstIntoParts(&direction, 0.5f, 0);
    EXPECT_EQ(sounds.played.size(), 2u) << "even without a model";
}

// Blood needs a stump: the part gone, its parent still there, and a chance that comes up. Part 50
// fits the parent table but not the model, while 100 and -1 fit neither and have to be turned away
// before the table is read.
TEST_F(CharDamageTest, StumpBloodOnlyFromAGonePartUnderAPresentParent) {
    struct SCase {
        const char* what;
        int32_t part;
        int32_t parent;
        bool partGone;
        bool parentGone;
        float chance;
        bool bleeds;
    };
    const SCase cases[] = {
        {"an open stump", kLeftHand, kLeftArm, true, false, 1.0f, true},
        {"the part still there", kLeftHand, kLeftArm, false, false, 1.0f, false},
        {"the parent gone too", kLeftHand, kLeftArm, true, true, 1.0f, false},
        {"no parent", kLeftHand, -1, true, false, 1.0f, false},
        {"no chance", kLeftHand, kLeftArm, true, false, 0.0f, false},
        {"a part past the model", 50, kLeftArm, true, false, 1.0f, false},
        {"a part past the table", 100, kLeftArm, true, false, 1.0f, false},
        {"a negative part", -1, kLeftArm, true, false, 1.0f, false},
    };
    // Bones and parts are numbered apart: the left hand is part 2 but bleeds here from bone 3.
    const int32_t handBone = 3;
    for (const SCase& c : cases) {
        // Both ways of bleeding follow the same conditions, so each row runs through
        // sprayFromStump and bleedFromStump in turn.
        for (const bool spray : {false, true}) {
            gore.sprays.clear();
            gore.mists.clear();
            gore.particles.clear();
            Victim v;
            dress(v, {3.0f, 0.0f, 0.0f});
            v.bloodType = 4;
            if (c.part >= 0 && c.part < kMaxCharacterParts) {
                v.setPartParent(c.part, c.parent);
            }
            // Hides a part only where the model has one; the rows with 50, 100 and -1 rely on the
            // functions' own range checks.
            if (c.partGone && c.part >= 0 && c.part < kPartCount) {
                v.motion.setPartStatus(c.part, 0);
            }
            if (c.parentGone) {
                v.motion.setPartStatus(c.parent, 0);
            }
            if (spray) {
                v.sprayFromStump(c.part, handBone, c.chance);
            } else {
                v.bleedFromStump(c.part, handBone, c.chance);
            }
            const std::vector<SSpray>& out = spray ? gore.sprays : gore.particles;
            ASSERT_EQ(out.size(), c.bleeds ? 1u : 0u) << c.what << (spray ? " spray" : " bleed");
            if (!c.bleeds) {
                continue;
            }
            const CVector bone = v.getBoneWorldPos(handBone);
            // The blood has to start at the bone's place in the world, so the character stands at
            // x 3 to tell that from its own frame.
            EXPECT_NEAR(distance(out[0].at, bone), 0.0f, 1e-4f) << c.what;
            EXPECT_EQ(out[0].bloodType, 4);
            if (spray) {
                EXPECT_EQ(out[0].count, 5);
                // The upward part of the spray is random, so its range is checked: it may fall by
                // 1 at most but rise by up to 15.
                EXPECT_GE(out[0].along.y, -1.0f);
                EXPECT_LE(out[0].along.y, 15.0f);
                EXPECT_EQ(gore.mists.size(), 1u);
            } else {
                for (const float component : {out[0].along.x, out[0].along.y, out[0].along.z}) {
                    EXPECT_LE(std::fabs(component), 1.0f) << c.what;
                }
            }
        }
    }
}

// An index with no bone, such as -1, 7 or 1000, gives the zero vector. For a real one the offset
// is turned and then moved: bone 6 sits 5 above the feet, and the position adds 1 to make 6.
TEST_F(CharDamageTest, BoneWorldPositions) {
    Victim v;
    dress(v, {0.0f, 0.0f, 0.0f});
    v.setPositionAndOrientation({10.0f, 1.0f, 0.0f}, {0.0f, 0.5f * kPi, 0.0f});
    struct SCase {
        int32_t bone;
        CVector expected;
    };
    const SCase cases[] = {
        {-1, {0.0f, 0.0f, 0.0f}},
        // The root is where the character stands, not the world's origin.
        {0, {10.0f, 1.0f, 0.0f}},
        {6, {10.0f, 6.0f, 0.0f}},
        // The left arm's bone lies 1.5 to the character's -x: the world's +z after the quarter turn.
        {2, {10.0f, 5.0f, 1.5f}},
        {7, {0.0f, 0.0f, 0.0f}},
        {1000, {0.0f, 0.0f, 0.0f}},
    };
    for (const SCase& c : cases) {
        const CVector at = v.getBoneWorldPos(c.bone);
        EXPECT_NEAR(distance(at, c.expected), 0.0f, 1e-4f)
            << "bone " << c.bone << ": " << at.x << " " << at.y << " " << at.z;
    }
    // With no model even bone 0 gives zero, not the character's position.
    Victim bare;
    EXPECT_EQ(bare.getBoneWorldPos(0).length(), 0.0f);
}

// Two limits work together: four handles shared by all characters, and a timer of 0.1 on each. The
// fifth character gets no sound, yet its timer is set all the same.
TEST_F(CharDamageTest, HitSoundsFourAtOnceAndOnePerTenthPerCharacter) {
    Victim crowd[5];
    for (Victim& v : crowd) {
        v.playHitSound("hit.wav");
    }
    EXPECT_EQ(sounds.played.size(), 4u) << "all four shared handles play";
    for (const Victim& v : crowd) {
        EXPECT_FLOAT_EQ(v.hitSoundTimer, 0.1f);
    }
    // A handle frees up, but the character's own tenth of a second still runs.
    sounds.live.erase(sounds.lastHandle);
    // A handle is free now, so it is the timer alone that keeps this call silent.
    crowd[0].playHitSound("hit.wav");
    EXPECT_EQ(sounds.played.size(), 4u);
    crowd[0].hitSoundTimer = 0.0f;
    crowd[0].playHitSound("hit.wav");
    EXPECT_EQ(sounds.played.size(), 5u);
    // The reverse case: the timer has run out, but the sound just played took the last free
    // handle.
    crowd[1].hitSoundTimer = 0.0f;
    crowd[1].playHitSound("hit.wav");
    EXPECT_EQ(sounds.played.size(), 5u) << "all four play again";
}

// The steps share one character and run in order. The sizzle starts at the first depth, is
// adjusted at the next two and is killed on leaving the water, so moving a row changes what the
// later ones expect.
TEST_F(CharDamageTest, WaterDamageGrowsWithDepthAndStopsOutOfIt) {
    levelwriter::SGridOptions grid;
    grid.rooms = 1;
    const std::string bytes = levelwriter::levelBinary(levelwriter::generateGridLevel(grid));
    std::filesystem::create_directories("models");
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete before load reads it.
    std::ofstream("models/grid.bst", std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    gPortalSet.load("grid");
    gPortalSet.wantedRoomCount = 1;
    gPortalSet.wantedRooms[0] = 0;

    WaterVictim v;
    v.position = {32.0f, 8.0f, 32.0f};
    struct SStep {
        float depth;
        float damage;
        float volume;
        bool sizzle;
    };
    // For a frame of 0.1 the damage is 1.5 times the depth. The intensity is depth / 6 + 0.1, held
    // at 1.5, and the volume is 2.5 times that: depth 3 gives 0.6 and depth 60 reaches the limit,
    // while its damage of 90 goes on growing.
    const SStep steps[] = {
        {1.0f, 1.5f, (1.0f / 6.0f + 0.1f) * 2.5f, true},
        {3.0f, 4.5f, 0.6f * 2.5f, true},
        {60.0f, 90.0f, 1.5f * 2.5f, true},
        {0.0f, 0.0f, 0.0f, false},
        {-2.0f, 0.0f, 0.0f, false},
        {kNaN, 0.0f, 0.0f, false},
    };
    // Holds the handle started by an earlier step, and 0 while no sizzle should be playing.
    int32_t sizzle = 0;
    for (const SStep& s : steps) {
        v.taken.clear();
        fire.debris.clear();
        sounds.volumes.clear();
        gDynamicLightCount = 0;
        const size_t playedBefore = sounds.played.size();
        v.waterHeight = v.position.y + s.depth;
        // A timer at 0 makes the bubbles due in this very call.
        v.bubbleTimer = 0.0f;
        v.applyWaterDamage(0.1f);
        if (!s.sizzle) {
            EXPECT_TRUE(v.taken.empty()) << s.depth;
            EXPECT_TRUE(fire.debris.empty()) << s.depth;
            EXPECT_EQ(v.sizzleHandle, 0) << s.depth;
            if (sizzle != 0) {
                EXPECT_EQ(sounds.killed, std::vector<int32_t>{sizzle}) << "killed once out of the water";
                sizzle = 0;
            }
            continue;
        }
        ASSERT_EQ(v.taken.size(), 1u) << s.depth;
        EXPECT_EQ(v.taken[0].damageType, 112);
        EXPECT_FLOAT_EQ(v.taken[0].amount, s.damage) << s.depth;
        if (sizzle == 0) {
            ASSERT_EQ(sounds.played.size(), playedBefore + 1);
            char expected[64];
            // The starting volume is part of the sound string, so the text is compared. Later
            // steps change the volume through the handle instead.
            std::snprintf(expected, sizeof expected, "sizzle5.wav @ %g", static_cast<double>(s.volume));
            EXPECT_EQ(sounds.played.back(), expected);
            sizzle = v.sizzleHandle;
        } else {
            EXPECT_EQ(sounds.played.size(), playedBefore) << "the sizzle goes on";
            ASSERT_EQ(sounds.volumes.size(), 1u);
            EXPECT_EQ(sounds.volumes[0].first, sizzle);
            EXPECT_FLOAT_EQ(sounds.volumes[0].second, s.volume) << s.depth;
        }
        const float intensity = s.volume / 2.5f;
        // The conversion cuts off the fraction: intensity 0.6 gives 3.8 and so 3 bubbles, and the
        // limit of 1.5 gives 6.5 and so 6.
        const size_t bubbles = static_cast<size_t>(intensity * 3.0f + 2.0f);
        // The debris at the water's surface comes first and the bubbles follow, so the loop below
        // starts at 1.
        ASSERT_EQ(fire.debris.size(), 1 + bubbles) << s.depth;
        EXPECT_EQ(fire.debris[0].type, 12);
        EXPECT_FLOAT_EQ(fire.debris[0].size, s.depth);
        EXPECT_FLOAT_EQ(fire.debris[0].velocity.y, 2.0f * s.depth);
        EXPECT_FLOAT_EQ(fire.debris[0].at.y, v.waterHeight);
        for (size_t i = 1; i < fire.debris.size(); ++i) {
            EXPECT_EQ(fire.debris[i].type, 17);
            // The direction is random but the speed is twice the depth. The tolerance grows with
            // the depth because the rounding does too.
            EXPECT_NEAR(fire.debris[i].velocity.length(), 2.0f * s.depth, 1e-3f * s.depth);
        }
        // The wait for the next bubbles is drawn anew, between 0.05 and 0.1.
        EXPECT_GE(v.bubbleTimer, 0.05f);
        EXPECT_LE(v.bubbleTimer, 0.1f);
        ASSERT_EQ(gDynamicLightCount, 1) << s.depth;
        EXPECT_EQ(gDynamicLights[0].colour, 0x804020u);
        EXPECT_FLOAT_EQ(gDynamicLights[0].position.y, v.position.y + 2.0f);
        EXPECT_GE(gDynamicLights[0].range, 6.0f);
        EXPECT_LE(gDynamicLights[0].range, 12.0f);
    }
    // The light list is global, so the last step's light is dropped here for the tests that
    // follow.
    gDynamicLightCount = 0;
}

// Depth 6 gives an intensity of 6 / 6 + 0.1 = 1.1, so the timer falls by 0.55 to 0.45. That is
// still above 0, so neither the bubbles nor the debris at the surface appear.
TEST_F(CharDamageTest, BubblesWaitForTheirTimer) {
    WaterVictim v;
    v.waterHeight = 6.0f;
    v.bubbleTimer = 1.0f;
    v.applyWaterDamage(0.5f);
    EXPECT_TRUE(fire.debris.empty());
    EXPECT_FLOAT_EQ(v.bubbleTimer, 1.0f - 0.5f * 1.1f) << "counted down by the frame time x the intensity";
}

}  // namespace
