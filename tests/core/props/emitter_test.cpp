// Emitters: keys by version and type, set-up, random points and velocities, bursts and sounds.
#include "tests/core/props/PropFixture.h"
#include "TestSounds.h"
#include "core/actors/mission.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/props/emitter.h"
#include "core/world/set.h"
#include "support/random.h"
#include "tools/mission/emitterwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using missionwriter::SEmitterProps;

// One effect the emitter asked the pools for.
struct SEffect {
    // The logs fill this struct with brace lists by position, so the order of the members is part
    // of its use: a new member belongs at the end, or each brace list has to change with it.
    std::string kind;
    CVector at;
    // Also holds what other calls pass as their second vector: an explosion's or a blood spray's
    // direction and the end point of a lightning bolt.
    CVector velocity;
    int32_t type = 0;
    int32_t flag = 0;
    float size = 0.0f;
    float life = 0.0f;
    float value = 0.0f;
    uint32_t colour = 0;
    // Kept as a bare address and not read through, so a test can check which object the emitter
    // passed.
    const void* extra = nullptr;
    // The damage type of a grenade's hit; for debris the same member carries the reverse flag.
    int32_t damageType = 0;
    const CBraskActor* source = nullptr;
};

// Records the effect pools' and the gore system's create calls instead of running them.
class EffectLog : public CFire {
public:
    // Takes the place of the global pools for as long as the log lives; the destructor puts the
    // earlier pointer back. Logs that overlap therefore have to be destroyed in the reverse order
    // of their creation.
    EffectLog() : savedFire(gFire) { gFire = this; }
    ~EffectLog() override { gFire = savedFire; }
    // A copy would restore the saved pointer a second time, so copying is ruled out.
    EffectLog(const EffectLog&) = delete;
    EffectLog& operator=(const EffectLog&) = delete;

    void createExplosion(const CVector& position, const float radius, const float strength, const float unused,
                         const int32_t noDebris, const CVector& direction) override {
        // The arguments are spread over general members: radius in size, strength in value, the
        // unused float in life and the no-debris flag in flag. The checks in
        // EachTypeStartsItsEffect read them back by the same mapping.
        SEffect e{"explosion", position, direction};
        e.size = radius;
        e.value = strength;
        e.life = unused;
        e.flag = noDebris;
        effects.push_back(e);
    }
    void createDebris(const CVector* position, const CVector* velocity, const int32_t type, const float size,
                      const int32_t trailFlag, const float life, const uint32_t colour, const float unused,
                      const int32_t reverseFlag) override {
        SEffect e{"debris", *position, *velocity, type, trailFlag, size, life, unused, colour};
        e.damageType = reverseFlag;
        effects.push_back(e);
    }
    void createGrenade(const CVector& position, const CVector& velocity, const void* unused, const float fuse,
                       const int32_t kind) override {
        SEffect e{"grenade", position, velocity, kind};
        e.life = fuse;
        // Despite its name the pointer is read here: it has to point to an SDamageInfo. The two
        // fields are copied during the call, so the log does not depend on how long the caller
        // keeps the structure.
        const SDamageInfo& hit = *static_cast<const SDamageInfo*>(unused);
        e.damageType = hit.damageType;
        e.source = hit.source;
        effects.push_back(e);
    }
    void createSteamJet(const CVector& position, const void* unused, const int32_t kind, const float value,
                        const float size) override {
        SEffect e{"steam", position, {0.0f, 0.0f, 0.0f}, kind};
        e.value = value;
        e.size = size;
        e.extra = unused;
        effects.push_back(e);
    }
    void addLightningBolt(const CVector& start, const CVector& end, const int32_t unused, const float startHalfWidth,
                          const float endHalfWidth) override {
        // The bolt's end goes into velocity, and its two half widths go into size and value.
        SEffect e{"lightning", start, end, unused};
        e.size = startHalfWidth;
        e.value = endHalfWidth;
        effects.push_back(e);
    }
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const SEffect& e : effects) {
            out.push_back(e.kind);
        }
        return out;
    }

    std::vector<SEffect> effects;

private:
    CFire* savedFire;
};

class BloodLog : public CGore {
public:
    BloodLog() : savedGore(gGore) { gGore = this; }
    ~BloodLog() override { gGore = savedGore; }
    BloodLog(const BloodLog&) = delete;
    BloodLog& operator=(const BloodLog&) = delete;
    void sprayBlood(const CVector& position, const CVector& direction, const int32_t count,
                    const int32_t bloodType) override {
        // The spray count lands in flag and the blood type in type.
        SEffect e{"blood", position, direction, bloodType, count};
        sprays.push_back(e);
    }
    std::vector<SEffect> sprays;

private:
    CGore* savedGore;
};

// The sound log that says which handle still plays and keeps the fades.
class EmitterSoundLog : public CSoundCallLog {
public:
    // One handle at a time counts as playing, and a test picks it by setting playingHandle. The
    // initial -1 means none, and handle 0 is refused whatever playingHandle holds.
    bool isPlaying(const int32_t handle) override { return handle != 0 && handle == playingHandle; }
    // Turns the distance test round: the listener counts as near when the emitter's radius reaches
    // nearRadius. With 0 each radius from 0 up is near; with 30 a radius of 20 is too small.
    bool isNearListener(const CVector&, const float radius) override { return radius >= nearRadius; }
    void fadeSfx(const int32_t handle, const float target, const float seconds, const bool kill) override {
        fades.push_back({handle, target, seconds, kill});
    }
    struct SFade {
        int32_t handle;
        float target;
        float seconds;
        bool kill;
    };
    int32_t playingHandle = -1;
    float nearRadius = 0.0f;
    std::vector<SFade> fades;
};

// "description" -> value text of the block's lines.
std::map<std::string, std::string> valuesByKey(const std::string& block) {
    // Splits each line at its "// " mark: what follows is the key, what stands before it, trimmed
    // of blanks and tabs, is the value. A line such as "0.25 // emitPeriod" gives "emitPeriod" ->
    // "0.25". Lines without the mark are skipped, and a key that occurs twice keeps its last
    // value.
    std::map<std::string, std::string> out;
    std::istringstream lines(block);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t mark = line.find("// ");
        if (mark == std::string::npos) {
            continue;
        }
        const size_t start = line.find_first_not_of(" \t");
        const size_t end = line.find_last_not_of(" \t", mark - 1);
        out[line.substr(mark + 3)] = start <= end ? line.substr(start, end + 1 - start) : "";
    }
    return out;
}

// The actor references in the blocks find this actor by the name "target".
CBraskActor* gTarget = nullptr;
// The property finder is a plain function pointer and cannot capture a fixture, which is why the
// actor it returns is held in the global gTarget.
CBraskActor* findTarget(const char* const name) {
    return std::string(name) == "target" ? gTarget : nullptr;
}

class EmitterTest : public PropFixture {
protected:
    void SetUp() override {
        PropFixture::SetUp();
        // The flags live in the global event list and outlast a test, so they are cleared both
        // here and in TearDown.
        gEventList->setGameFlag("go", false);
        gEventList->setGameFlag("stop", false);
        gDynamicLightCount = 0;
        gPortalSet.wantedRoomCount = 1;
        gPortalSet.wantedRooms[0] = 0;
        // The warning counters are static and would keep the counts of earlier tests;
        // LegacyTypesWarnAndGoOn expects exactly one warning of each kind.
        CFire::flamesFromGunWarned = 0;
        CFire::lightningBoltWarned = 0;
        // A fixed seed makes the random points, turns and pause lengths the same on each run, so
        // the range checks below cannot pass one time and fail the next.
        seedRandom(11);
    }
    void TearDown() override {
        // gTarget may point to an actor that belongs to the ending test, so the finder and the
        // pointer are both dropped before the next test can look up "target".
        setPropertyActorFinder(nullptr);
        gTarget = nullptr;
        gEventList->setGameFlag("go", false);
        gEventList->setGameFlag("stop", false);
        gDynamicLightCount = 0;
        PropFixture::TearDown();
    }
    // Takes an emitter the way a mission does: the properties are written as a text block for the
    // given version, loaded from it and then set up. Anything the loading or setup looks up, such
    // as the target actor or the first hero, has to be in place before this call.
    CEmitter& emitter(const SEmitterProps& props, const CVector& at = {10.0f, 1.0f, 10.0f},
                      const float heading = 0.0f, const int32_t version = CEmitter::kVersion) {
        missionwriter::CBlock block = propBaseLines(at.x, at.y, at.z, heading);
        missionwriter::emitterProps(block, version, props);
        CEmitter& e = loadProp<CEmitter>("CEmitter", block, version);
        e.setup();
        return e;
    }
    static void useTarget(CBraskActor& target) {
        // The name and the finder are set together, so that "target" as a destActor leads to this
        // actor. Call it before emitter().
        std::snprintf(target.name, sizeof(target.name), "target");
        gTarget = &target;
        setPropertyActorFinder(findTarget);
    }
    // Steps the emitter, counting the effects of each frame.
    std::vector<size_t> run(CEmitter& e, const int32_t frames, const float step = 0.1f) {
        // Returns one count per frame, taken as the growth of the fire log. Blood sprays go to the
        // other log and do not show up here.
        std::vector<size_t> counts;
        for (int32_t i = 0; i < frames; ++i) {
            const size_t before = fire.effects.size();
            // Each step stands for a new frame, so the lights start from none. After the call
            // gDynamicLightCount holds the lights of the last frame only.
            gDynamicLightCount = 0;
            e.process(step);
            counts.push_back(fire.effects.size() - before);
        }
        return counts;
    }
    // Plain sparks every 0.1 s, no spread, switched on.
    static SEmitterProps sparks() {
        // With the 0.1 s period and run()'s default step of 0.1 s, such an emitter starts one
        // effect a frame, which makes the expected counts easy to read.
        SEmitterProps p;
        p.debrisType = 0;
        p.spread = 0.0f;
        return p;
    }

    // The fire and gore logs hook themselves in while the fixture is constructed, before SetUp,
    // and unhook when it is destroyed, after TearDown.
    EffectLog fire;
    BloodLog gore;
    EmitterSoundLog sounds;
};

// Writes a block for each version from 1 up, loads it and saves it again. The saved text has the
// current version's keys, so a key the old block lacked must come back with its default, and a key
// it had must come back with the changed value.
TEST_F(EmitterTest, KeysAreExchangedFromTheirVersionAndForTheirType) {
    // Each key with the first version that has it; the laser keys go with type 2, the enemy keys
    // with type 19.
    struct SGate {
        const char* key;
        int32_t version;
        // Zero means the key belongs to each type; any other number ties the key to that emitter
        // type.
        int32_t type;
    };
    const SGate gates[] = {
        {"emitterSize", 1, 0},     {"eventOn", 1, 0},         {"eventOff", 1, 0},        {"emitterActive", 2, 0},
        {"laserR", 1, 2},          {"laserB", 1, 2},          {"laserType", 3, 2},       {"maxEmitTime", 3, 0},
        {"emitPeriod", 3, 0},      {"modelName", 4, 0},       {"rockSpeed", 4, 0},       {"periodicFlag", 5, 0},
        {"maxWaitTime", 5, 0},     {"destActor", 6, 0},       {"wavName", 7, 0},         {"sfxType", 7, 0},
        {"windResist", 8, 0},      {"soundRadius", 9, 0},     {"maxSpeed", 10, 0},       {"EFireflyType", 11, 0},
        {"deltaMult", 11, 0},      {"FFSize", 12, 0},         {"emitRadius", 13, 0},     {"bloodVel", 14, 0},
        {"debrisType", 15, 0},     {"staticSparkType", 15, 0}, {"spread", 16, 0},        {"SteamJetType", 17, 0},
        {"lifeTimer", 18, 0},      {"minWaitTime", 19, 0},    {"minEmitTime", 19, 0},    {"emitterState", 19, 0},
        {"oneShot", 20, 0},        {"debrisRed", 21, 0},      {"debrisBlue", 21, 0},     {"enemyClassName", 1, 19},
        {"enemyAnimationName", 22, 19}, {"lightningSize1", 23, 0}, {"lightningSize2", 23, 0},
    };
    TestWalker& target = prey({20.0f, 0.0f, 10.0f});
    useTarget(target);
    // Type 2 covers the laser keys, 19 the enemy keys, and 13 has neither group, so its saved text
    // must lack both.
    for (const int32_t type : {2, 13, 19}) {
        // Each value listed in the table has to differ from its default here; otherwise a key that
        // was not read would look the same as one that was.
        SEmitterProps changed;
        changed.emitterType = type;
        changed.emitterSize[0] = 3.0f;
        changed.eventOn = "lights";
        changed.eventOff = "dark";
        changed.emitterActive = 0;
        changed.laserR = 9, changed.laserB = 7, changed.laserType = 4;
        changed.maxEmitTime = 2.5f, changed.emitPeriod = 0.25f;
        changed.modelName = "other.smf", changed.rockSpeed = 3.0f;
        changed.periodicFlag = 1, changed.maxWaitTime = 4.0f;
        changed.destActor = "target";
        changed.wavName = "hiss.wav", changed.sfxType = 1;
        changed.windResist = 5.0f, changed.soundRadius = 12.0f, changed.maxSpeed = 2.0f;
        changed.EFireflyType = 3, changed.deltaMult = 5;
        changed.FFSize = 0.9f, changed.emitRadius = 6.0f, changed.bloodVel = 7.0f;
        changed.debrisType = 8, changed.staticSparkType = 2, changed.spread = 15.0f, changed.SteamJetType = 2;
        changed.lifeTimer = 1.5f, changed.minWaitTime = 0.5f, changed.minEmitTime = 1.0f, changed.emitterState = 0;
        changed.oneShot = 1, changed.debrisRed = 10, changed.debrisBlue = 30;
        changed.enemyClassName = "TestStalker", changed.enemyAnimationName = "bend";
        changed.lightningSize1 = 0.5f, changed.lightningSize2 = 4.0f;
        SEmitterProps defaults;
        // The defaults need the same type, since the type decides which lines the writer puts out
        // and the lookups below need the key in both maps.
        defaults.emitterType = type;
        missionwriter::CBlock changedLines;
        missionwriter::CBlock defaultLines;
        missionwriter::emitterProps(changedLines, CEmitter::kVersion, changed);
        missionwriter::emitterProps(defaultLines, CEmitter::kVersion, defaults);
        const auto changedValues = valuesByKey(changedLines.text());
        const auto defaultValues = valuesByKey(defaultLines.text());
        for (int32_t version = 1; version <= CEmitter::kVersion; ++version) {
            // The block is built by a lambda because its text depends on the version, and the same
            // number goes to the loader so that text and version agree.
            CEmitter& e = loadProp<CEmitter>("CEmitter", [&] {
                missionwriter::CBlock block = propBaseLines(0.0f, 0.0f, 0.0f);
                missionwriter::emitterProps(block, version, changed);
                return block;
            }(), version);
            const auto saved = valuesByKey(savedBlock(e));
            for (const SGate& gate : gates) {
                if (gate.type != 0 && gate.type != type) {
                    EXPECT_EQ(saved.count(gate.key), 0u) << gate.key << " type " << type;
                    continue;
                }
                // For "emitPeriod", which starts at version 3, blocks of version 1 and 2 must save
                // the default, and from version 3 on the changed 0.25.
                const bool read = version >= gate.version;
                ASSERT_EQ(saved.count(gate.key), 1u) << gate.key;
                EXPECT_EQ(saved.at(gate.key), read ? changedValues.at(gate.key) : defaultValues.at(gate.key))
                    << gate.key << " at version " << version << " type " << type;
            }
        }
    }
}

// Two steps are proved: the first comparison shows that loading and saving keep the writer's text
// to the letter, the second that the emitter's own output can be loaded again without loss.
TEST_F(EmitterTest, LoadSaveLoadGivesTheSameTextForEachType) {
    for (const int32_t type : {2, 8, 13, 19}) {
        SEmitterProps p;
        p.emitterType = type;
        p.eventOn = "go";
        p.wavName = "spark-?.wav @ 0.5";
        p.enemyAnimationName = "stand";
        missionwriter::CBlock block = propBaseLines(1.0f, 2.0f, 3.0f);
        missionwriter::emitterProps(block, CEmitter::kVersion, p);
        const std::string text = missionwriter::actorBlock("CEmitter", "Prop", block);
        CEmitter& first = loadProp<CEmitter>("CEmitter", block);
        const std::string saved = savedBlock(first);
        EXPECT_EQ(saved, text) << "type " << type;
        // The stream is given the characters and length of the saved text, so that string has to
        // stay alive and unchanged until the load is done.
        CInStreamMemory in(saved.data(), static_cast<int32_t>(saved.size()));
        CEmitter second;
        CBraskActor::load(&second, in);
        EXPECT_EQ(savedBlock(second), saved) << "type " << type;
    }
}

TEST_F(EmitterTest, LongTextsAreRefusedWithThePropertyError) {
    const struct {
        const char* description;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(SEmitterProps&);
    } rows[] = {
        {"eventOn", [](SEmitterProps& p) { p.eventOn = std::string(150, 'e'); }},
        {"wavName", [](SEmitterProps& p) { p.wavName = std::string(120, 'w') + " @ 2.0"; }},
        {"enemyClassName", [](SEmitterProps& p) { p.enemyClassName = std::string(32, 'c'); }},
        {"enemyAnimationName", [](SEmitterProps& p) { p.enemyAnimationName = std::string(70, 'a'); }},
    };
    for (const auto& row : rows) {
        SEmitterProps p;
        // The enemy keys are exchanged for type 19 alone, so with another type their long texts
        // would not reach the loader.
        p.emitterType = 19;
        row.spoil(p);
        // The refusal ends the process with code 1. The death test runs the statement in a child
        // process, so the test program survives and the message is matched against the child's
        // error output.
        EXPECT_EXIT(emitter(p), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("Actor type: CEmitter\nProperty description: ") + row.description + "\nProperty type: String"))
            << row.description;
    }
}

TEST_F(EmitterTest, SetupGivesTheBoxTimersAndTheFirstHeroAsTarget) {
    TestWalker& hero = prey({30.0f, 0.0f, 30.0f});
    // The hero has to be registered before the emitter is made, as setup picks the target then.
    gHeroes[0] = &hero;
    gNumHeroes = 1;
    SEmitterProps p;
    p.emitterSize[0] = 2.0f, p.emitterSize[1] = 3.0f, p.emitterSize[2] = 4.0f;
    p.maxEmitTime = 5.0f;
    p.minEmitTime = -0.0f;
    p.emitterState = 0;
    CEmitter& e = emitter(p);
    // Width and depth are centred on the actor: 2 gives -1 to 1 along x and 4 gives -2 to 2 along
    // z. The height starts at the actor's own level and has a margin of 0.1 at both ends, so 3
    // becomes -0.1 to 3.1.
    EXPECT_TRUE(vectorNear(e.box.min, CVector{-1.0f, -0.1f, -2.0f}));
    EXPECT_TRUE(vectorNear(e.box.max, CVector{1.0f, 3.1f, 2.0f}));
    // The first burst starts from the maximum and is not drawn at random; BurstsAndPauses relies
    // on this for its first run.
    EXPECT_FLOAT_EQ(e.emitTimer, 5.0f);
    EXPECT_EQ(e.destActor.get(), &hero);
    EXPECT_EQ(e.noEmitTimeLimit, 1) << "minus zero is zero";
    EXPECT_EQ(e.previousState, 0);
    EXPECT_EQ(e.emitSoundHandle, 0);

    // A named target stays; no hero leaves none.
    gHeroes[0] = nullptr;
    gNumHeroes = 0;
    CEmitter& bare = emitter(SEmitterProps{});
    EXPECT_EQ(bare.destActor.get(), nullptr);
}

TEST_F(EmitterTest, RandomPointsLieInTheTurnedBox) {
    SEmitterProps p;
    p.emitterSize[0] = 2.0f, p.emitterSize[1] = 3.0f, p.emitterSize[2] = 4.0f;
    const CVector at = {10.0f, 1.0f, 10.0f};
    CEmitter& e = emitter(p, at, 1.5707964f);
    // The bounds start inside out, so the first point sets both of them.
    CVector low = {1e9f, 1e9f, 1e9f};
    CVector high = {-1e9f, -1e9f, -1e9f};
    for (int32_t i = 0; i < 400; ++i) {
        CVector point;
        e.getRandomPoint(point);
        const CVector d = point - at;
        low = {std::min(low.x, d.x), std::min(low.y, d.y), std::min(low.z, d.z)};
        high = {std::max(high.x, d.x), std::max(high.y, d.y), std::max(high.z, d.z)};
    }
    // A quarter turn puts the box's depth along x and its width along z.
    EXPECT_GE(low.x, -2.0001f);
    EXPECT_LE(high.x, 2.0001f);
    EXPECT_GE(low.z, -1.0001f);
    EXPECT_LE(high.z, 1.0001f);
    EXPECT_GE(low.y, -0.1001f);
    EXPECT_LE(high.y, 3.1001f);
    // Without this check an emitter that gave its centre each time would pass the bounds above.
    EXPECT_GT(high.x - low.x, 3.0f) << "the points spread over the depth";
}

TEST_F(EmitterTest, VelocitiesFollowTheForwardAxisWithinTheSpread) {
    SEmitterProps p;
    p.bloodVel = 5.0f;
    p.spread = 10.0f;
    CEmitter& e = emitter(p, {0.0f, 0.0f, 0.0f}, 1.5707964f);
    CVector forward;
    e.getForwardVelocity(forward);
    // A heading of a quarter turn brings the forward axis onto x, and bloodVel is the speed along
    // it.
    EXPECT_TRUE(vectorNear(forward, CVector{5.0f, 0.0f, 0.0f}, 1e-4f));
    bool varied = false;
    CVector first;
    e.getTurnedVelocity(first);
    for (int32_t i = 0; i < 100; ++i) {
        CVector turned;
        e.getTurnedVelocity(turned);
        EXPECT_NEAR(turned.length(), 5.0f, 1e-4f);
        // Both vectors have length 5, so their dot product divided by 25 is the cosine of the
        // angle between them.
        const float cosine = (turned.x * forward.x + turned.y * forward.y + turned.z * forward.z) / 25.0f;
        // Three turns of at most 10 degrees each.
        EXPECT_GE(cosine, std::cos(30.0f * 3.14159265f / 180.0f));
        varied = varied || !vectorNear(turned, first, 1e-3f);
    }
    EXPECT_TRUE(varied);
}

TEST_F(EmitterTest, EmitsAtItsPeriodAndCarriesTheRemainder) {
    SEmitterProps p = sparks();
    CEmitter& e = emitter(p);
    // 0.35 s holds three periods of 0.1 s and leaves 0.05 s for the next frame.
    EXPECT_EQ(run(e, 1, 0.35f), std::vector<size_t>{3});
    EXPECT_NEAR(e.emitAccumulator, 0.05f, 1e-5f);
    EXPECT_EQ(run(e, 1, 0.05f), std::vector<size_t>{1}) << "the carried time completes a period";
    // The time adds up to 0.04, 0.08 and 0.12 s, so the period is completed in the third frame.
    EXPECT_EQ(run(e, 3, 0.04f), (std::vector<size_t>{0, 0, 1}));
}

TEST_F(EmitterTest, BurstsAndPauses) {
    // Without a minimum the bursts have no time limit.
    SEmitterProps endless = sparks();
    endless.maxEmitTime = 5.0f;
    CEmitter& forever = emitter(endless);
    // One hundred frames of 0.1 s are ten seconds, twice the maximum burst, so a limit that did
    // apply would have shown itself.
    const std::vector<size_t> counts = run(forever, 100, 0.1f);
    EXPECT_EQ(counts.back(), 1u);
    EXPECT_EQ(forever.emitterActive, 1);

    // Periodic: the first burst lasts exactly the maximum, then pauses and bursts alternate.
    SEmitterProps periodic = sparks();
    periodic.minEmitTime = 1.0f;
    periodic.maxEmitTime = 5.0f;
    periodic.minWaitTime = 2.0f;
    periodic.maxWaitTime = 3.0f;
    periodic.periodicFlag = 1;
    periodic.emitPeriod = 0.1f;
    CEmitter& e = emitter(periodic);
    const float step = 0.05f;
    // The state each frame after the first.
    std::vector<int32_t> states;
    // Forty seconds are enough for the four runs asked for below: even with the longest times the
    // fourth run begins after 5 + 3 + 5 = 13 seconds.
    for (int32_t i = 0; i < 800; ++i) {
        e.process(step);
        states.push_back(e.emitterState);
    }
    // The states are packed into runs of equal value, so that the length of each burst and pause
    // can be read as a frame count times the step.
    std::vector<std::pair<int32_t, int32_t>> runs;  // state, frames
    for (const int32_t s : states) {
        if (runs.empty() || runs.back().first != s) {
            runs.push_back({s, 0});
        }
        ++runs.back().second;
    }
    ASSERT_GE(runs.size(), 4u);
    EXPECT_EQ(runs[0].first, 1);
    EXPECT_NEAR(runs[0].second * step, 5.0f, 2 * step) << "the first burst";
    // The first run has its own check, and the last one is left out because the end of the loop
    // cuts it short. Two frames of slack cover the rounding of a time to whole steps.
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
        const float seconds = static_cast<float>(runs[i].second) * step;
        if (runs[i].first == 0) {
            EXPECT_GE(seconds, 2.0f - 2 * step);
            EXPECT_LE(seconds, 3.0f + 2 * step);
        } else {
            EXPECT_GE(seconds, 1.0f - 2 * step);
            EXPECT_LE(seconds, 5.0f + 2 * step);
        }
    }
    // A pause changes emitterState alone; emitterActive stays 1 for as long as the emitter goes on
    // alternating.
    EXPECT_EQ(e.emitterActive, 1);

    // Without the periodic flag the first burst switches the emitter off for good.
    SEmitterProps once = periodic;
    once.periodicFlag = 0;
    CEmitter& single = emitter(once);
    // 120 frames of 0.05 s are six seconds, one more than the burst, so the switching off falls
    // inside the run.
    const std::vector<size_t> singleCounts = run(single, 120, 0.05f);
    EXPECT_EQ(single.emitterActive, 0);
    EXPECT_EQ(single.emitterState, 0);
    size_t total = 0;
    for (const size_t c : singleCounts) {
        total += c;
    }
    EXPECT_NEAR(static_cast<double>(total), 50.0, 1.0) << "five seconds at 0.1 s";
}

TEST_F(EmitterTest, EventsSwitchTheEmitterOnAndOff) {
    SEmitterProps p = sparks();
    p.emitterActive = 0;
    p.eventOn = "go";
    p.eventOff = "stop";
    p.maxEmitTime = 1.0f;
    p.minEmitTime = 1.0f;
    p.wavName = "hiss.wav";
    sounds.nearRadius = 0.0f;
    CEmitter& e = emitter(p);
    EXPECT_EQ(run(e, 3), (std::vector<size_t>{0, 0, 0}));
    EXPECT_EQ(e.emitterState, 0);
    gEventList->setGameFlag("go", true);
    EXPECT_EQ(run(e, 1), std::vector<size_t>{1}) << "on in the frame the condition is seen";
    EXPECT_EQ(e.emitterActive, 1);
    ASSERT_EQ(sounds.played.size(), 1u);
    // Tells the log that the emitter's sound is still playing when the emitter is switched off.
    sounds.playingHandle = e.emitSoundHandle;
    gEventList->setGameFlag("go", false);
    gEventList->setGameFlag("stop", true);
    EXPECT_EQ(run(e, 1), std::vector<size_t>{0});
    EXPECT_EQ(e.emitterActive, 0);
    // An event stops the sound with a kill and no fade, unlike the end of a burst, which
    // TheQuietEndFadesTheSound covers.
    EXPECT_EQ(sounds.killed, std::vector<int32_t>{sounds.lastHandle}) << "off stops the sound at once";
    EXPECT_TRUE(sounds.fades.empty());
    EXPECT_EQ(e.emitSoundHandle, 0);
    // "eventOff" is tested only while on, "eventOn" only while off: both true starts it again.
    gEventList->setGameFlag("go", true);
    // The emitter is off here, so "go" is tested and starts it, and it emits in the same frame. In
    // the next frame it is on, the "stop" that still holds is tested, and it goes off before
    // emitting.
    EXPECT_EQ(run(e, 1), std::vector<size_t>{1});
    EXPECT_EQ(run(e, 1), std::vector<size_t>{0});
    EXPECT_EQ(e.emitterActive, 0);

    // "emitterActive" 2 never emits nor tests "eventOn"; "eventOff" switches it to 0.
    gEventList->setGameFlag("stop", false);
    SEmitterProps two = p;
    two.emitterActive = 2;
    CEmitter& held = emitter(two);
    EXPECT_EQ(run(held, 3), (std::vector<size_t>{0, 0, 0}));
    EXPECT_EQ(held.emitterActive, 2);
    gEventList->setGameFlag("stop", true);
    run(held, 1);
    EXPECT_EQ(held.emitterActive, 0);
}

TEST_F(EmitterTest, OneShotEmitsOncePerSwitchingOn) {
    SEmitterProps p = sparks();
    p.oneShot = 1;
    p.emitPeriod = 0.25f;
    CEmitter& e = emitter(p);
    // With a period of 0.25 s the time reaches 0.3 s in the third frame. That single emission
    // switches the emitter off, so the later frames stay empty.
    EXPECT_EQ(run(e, 10), (std::vector<size_t>{0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(e.emitterActive, 0);

    // With a condition that holds, at most once a frame, even when a frame spans several periods.
    SEmitterProps again = p;
    again.eventOn = "go";
    again.emitPeriod = 0.1f;
    gEventList->setGameFlag("go", true);
    CEmitter& repeated = emitter(again);
    // Each frame spans three periods but emits once. The emission switches the emitter off, and
    // "go", which still holds, switches it on again for the next frame.
    EXPECT_EQ(run(repeated, 4, 0.35f), (std::vector<size_t>{1, 1, 1, 1}));
    EXPECT_LT(repeated.emitAccumulator, 0.1f) << "the frame's time is used up";
}

TEST_F(EmitterTest, TheSoundRule) {
    SEmitterProps p = sparks();
    p.wavName = "hiss.wav";
    p.soundRadius = 20.0f;
    sounds.nearRadius = 30.0f;
    CEmitter& far = emitter(p);
    run(far, 3);
    EXPECT_TRUE(sounds.played.empty()) << "the listener is beyond the radius";

    sounds.nearRadius = 0.0f;
    CEmitter& e = emitter(p);
    run(e, 1);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0], "hiss.wav");
    EXPECT_EQ(e.emitSoundHandle, sounds.lastHandle);
    // The log does not follow sounds by itself: the test says here that the handle is playing, and
    // below, with -1, that it has ended.
    sounds.playingHandle = e.emitSoundHandle;
    run(e, 2);
    EXPECT_EQ(sounds.played.size(), 1u) << "not while it plays";
    sounds.playingHandle = -1;
    run(e, 1);
    EXPECT_EQ(sounds.played.size(), 2u) << "again once it ended";

    // "sfxType" 1: only on the first emission after a frame without emitting.
    SEmitterProps first = p;
    first.sfxType = 1;
    // Starting in the quiet state makes the first emission count as one that follows a frame
    // without emitting.
    first.emitterState = 0;
    CEmitter& once = emitter(first);
    const size_t before = sounds.played.size();
    run(once, 1);
    EXPECT_EQ(sounds.played.size(), before + 1);
    run(once, 3);
    // No handle counts as playing at this point, so the ordinary rule would have started the sound
    // again in these frames.
    EXPECT_EQ(sounds.played.size(), before + 1) << "the sound ended, but the emitter kept emitting";
}

TEST_F(EmitterTest, TheQuietEndFadesTheSound) {
    SEmitterProps p = sparks();
    p.wavName = "loop.wav";
    // Equal limits fix the burst at 0.2 s, and a minimum other than zero is what makes the limit
    // apply at all.
    p.minEmitTime = 0.2f;
    p.maxEmitTime = 0.2f;
    p.periodicFlag = 1;
    p.minWaitTime = 1.0f;
    p.maxWaitTime = 1.0f;
    CEmitter& e = emitter(p);
    run(e, 1);
    ASSERT_NE(e.emitSoundHandle, 0);
    const int32_t handle = e.emitSoundHandle;
    sounds.playingHandle = handle;
    run(e, 2);
    ASSERT_EQ(e.emitterState, 0) << "the burst ended";
    ASSERT_EQ(sounds.fades.size(), 1u);
    EXPECT_EQ(sounds.fades[0].handle, handle);
    EXPECT_FLOAT_EQ(sounds.fades[0].target, 0.0f);
    EXPECT_FLOAT_EQ(sounds.fades[0].seconds, 0.5f);
    // The fade itself is asked to end the sound, so the emitter can forget the handle at once and
    // makes no separate kill call.
    EXPECT_TRUE(sounds.fades[0].kill);
    EXPECT_EQ(e.emitSoundHandle, 0);
    EXPECT_TRUE(sounds.killed.empty());
}

// One emission of each type: what the pools are asked for.
TEST_F(EmitterTest, EachTypeStartsItsEffect) {
    TestWalker& target = prey({20.0f, 0.0f, 10.0f});
    // The box reaches from 0 to 4 in height, so its centre lies 2 above the target's position. A
    // bolt aimed at the position itself would fail the check below.
    target.box = {{-1.0f, 0.0f, -1.0f}, {1.0f, 4.0f, 1.0f}};
    useTarget(target);
    const CVector at = {10.0f, 1.0f, 10.0f};
    struct SCase {
        int32_t type;
        int32_t debrisType;
        std::vector<std::string> kinds;
    };
    // Each row gives the emitter type, the debris type and the calls expected in the fire log, in
    // order. An empty list means no call there; type 12 is such a row, but it writes to the gore
    // log.
    const SCase cases[] = {
        {8, 1, {"lightning"}},        {13, 5, {"debris"}},   {13, 13, {"debris"}},    {15, 1, {"steam"}},
        {17, 0, {"explosion", "debris"}}, {18, 1, {"grenade"}}, {0, 1, {}},         {3, 1, {}},
        {7, 1, {}},                   {12, 1, {}},           {14, 1, {}},             {16, 1, {}},
        {20, 1, {}},                  {-5, 1, {}},           {2, 1, {}},              {9, 1, {}},
    };
    for (const SCase& c : cases) {
        SEmitterProps p;
        p.emitterType = c.type;
        p.debrisType = c.debrisType;
        p.spread = 0.0f;
        p.bloodVel = 2.0f;
        p.FFSize = 0.7f;
        p.lifeTimer = 2.5f;
        p.SteamJetType = 3;
        p.debrisRed = 1, p.debrisGreen = 2, p.debrisBlue = 3;
        p.lightningSize1 = 0.5f, p.lightningSize2 = 1.5f;
        p.destActor = "target";
        p.wavName = "zap.wav";
        CEmitter& e = emitter(p, at, 1.5707964f);
        // The logs are shared by all the rows, so they are emptied before each emission.
        fire.effects.clear();
        gore.sprays.clear();
        sounds.played.clear();
        run(e, 1);
        EXPECT_EQ(fire.kinds(), c.kinds) << "type " << c.type;
        EXPECT_EQ(sounds.played.size(), 1u) << "the sound rule holds for type " << c.type;
        // bloodVel 2 along the forward axis, which the quarter turn lays on x; with no spread the
        // velocity is exact.
        const CVector forward = {2.0f, 0.0f, 0.0f};
        for (const SEffect& effect : fire.effects) {
            if (effect.kind == "lightning") {
                EXPECT_TRUE(vectorNear(effect.at, at));
                EXPECT_TRUE(vectorNear(effect.velocity, CVector{20.0f, 2.0f, 10.0f})) << "the target box's centre";
                EXPECT_EQ(effect.type, 0);
                EXPECT_FLOAT_EQ(effect.size, 0.5f);
                EXPECT_FLOAT_EQ(effect.value, 1.5f);
            } else if (effect.kind == "steam") {
                EXPECT_TRUE(vectorNear(effect.at, at));
                // The jet is given the address of the emitter's own angles, not of a copy.
                EXPECT_EQ(effect.extra, &e.angles);
                EXPECT_EQ(effect.type, 3);
                EXPECT_FLOAT_EQ(effect.value, 3.0f);
                EXPECT_FLOAT_EQ(effect.size, 2.0f);
            } else if (effect.kind == "grenade") {
                EXPECT_TRUE(vectorNear(effect.at, at));
                EXPECT_TRUE(vectorNear(effect.velocity, forward, 1e-4f));
                // The grenade's fuse is fixed at 3 seconds; the lifeTimer of 2.5 set above has no
                // part in it.
                EXPECT_FLOAT_EQ(effect.life, 3.0f);
                EXPECT_EQ(effect.type, 0);
                EXPECT_EQ(effect.damageType, 101);
                EXPECT_EQ(effect.source, &e);
            } else if (effect.kind == "explosion") {
                EXPECT_FLOAT_EQ(effect.size, 0.7f);
                EXPECT_FLOAT_EQ(effect.value, 1000.0f);
                EXPECT_FLOAT_EQ(effect.life, 0.7f);
                EXPECT_EQ(effect.flag, 0);
                EXPECT_TRUE(vectorNear(effect.velocity, forward, 1e-4f));
            } else if (c.type == 17) {
                // The point is random within the box, so it can only be compared with that of the
                // explosion, which is logged first.
                EXPECT_TRUE(vectorNear(effect.at, fire.effects[0].at)) << "the explosion's point";
                // This debris ignores the row's debrisType of 0 and the colour and size
                // properties; only its life comes from lifeTimer.
                EXPECT_EQ(effect.type, 13);
                EXPECT_FLOAT_EQ(effect.size, 0.1f);
                EXPECT_EQ(effect.flag, 1);
                EXPECT_FLOAT_EQ(effect.life, 2.5f);
                EXPECT_EQ(effect.colour, 0xFFFFFFFFu);
                EXPECT_FLOAT_EQ(effect.value, 1.0f);
                EXPECT_EQ(effect.damageType, 0);
            } else {
                EXPECT_EQ(effect.type, c.debrisType);
                EXPECT_FLOAT_EQ(effect.size, 0.7f);
                EXPECT_EQ(effect.flag, c.debrisType == 13 ? 1 : 0);
                EXPECT_FLOAT_EQ(effect.life, 2.5f);
                // Opaque alpha in the top byte, then red 1, green 2 and blue 3.
                EXPECT_EQ(effect.colour, 0xFF010203u);
                EXPECT_TRUE(vectorNear(effect.velocity, forward, 1e-4f));
                EXPECT_LE(std::fabs(effect.at.x - at.x), 0.5001f);
            }
        }
        if (c.type == 12) {
            ASSERT_EQ(gore.sprays.size(), 1u);
            EXPECT_TRUE(vectorNear(gore.sprays[0].at, at));
            // The forward velocity is 2 and the factor 10 x bloodVel is 20, which gives 40.
            EXPECT_TRUE(vectorNear(gore.sprays[0].velocity, CVector{40.0f, 0.0f, 0.0f}, 1e-3f)) << "10 x bloodVel";
            EXPECT_EQ(gore.sprays[0].type, 1);
            // The number of drops asked for, which the log keeps in flag.
            EXPECT_EQ(gore.sprays[0].flag, 3);
        } else {
            EXPECT_TRUE(gore.sprays.empty());
        }
    }
}

// Setup falls back on the first hero when no target is named, so this case needs a world without
// heroes.
TEST_F(EmitterTest, LightningWithoutTargetStartsNothing) {
    SEmitterProps p;
    p.emitterType = 8;
    CEmitter& e = emitter(p);
    EXPECT_EQ(run(e, 3), (std::vector<size_t>{1 - 1, 0, 0}));
    EXPECT_EQ(e.emitterActive, 1) << "it keeps running";
}

TEST_F(EmitterTest, SparkDebrisAddsOneLightAFrame) {
    struct SCase {
        float bloodVel;
        float radius;
    };
    // The light's range is the size of bloodVel without its sign, held between 3 and 30: 50 is cut
    // to 30, -2 is raised to 3 and -12 gives 12.
    for (const SCase c : {SCase{50.0f, 30.0f}, SCase{-2.0f, 3.0f}, SCase{-12.0f, 12.0f}}) {
        SEmitterProps p;
        p.debrisType = 13;
        p.bloodVel = c.bloodVel;
        CEmitter& e = emitter(p);
        gDynamicLightCount = 0;
        // Calls process directly with a step of three periods, so that several sparks fall into
        // one frame.
        e.process(0.35f);
        ASSERT_EQ(gDynamicLightCount, 1) << "three sparks, one light";
        EXPECT_FLOAT_EQ(gDynamicLights[0].range, c.radius);
    }
    SEmitterProps plain = sparks();
    CEmitter& e = emitter(plain);
    run(e, 2);
    EXPECT_EQ(gDynamicLightCount, 0);
}

TEST_F(EmitterTest, BurningDebrisTurnsToEmbersForGood) {
    SEmitterProps p = sparks();
    p.debrisType = 14;
    CEmitter& e = emitter(p);
    run(e, 1, 0.35f);
    ASSERT_EQ(fire.effects.size(), 3u);
    // Even the first piece is logged as type 24; only its trail flag of 1 sets it apart from the
    // pieces after it.
    EXPECT_EQ(fire.effects[0].type, 24);
    EXPECT_EQ(fire.effects[0].flag, 1);
    for (size_t i = 1; i < fire.effects.size(); ++i) {
        EXPECT_EQ(fire.effects[i].type, 24);
        EXPECT_EQ(fire.effects[i].flag, 0);
    }
    // The emitter changes its own debrisType property, so a save made after the first emission
    // holds 24 and no longer 14.
    EXPECT_EQ(valuesByKey(savedBlock(e)).at("debrisType"), "24");
}

TEST_F(EmitterTest, ExplosionsTakeTheDebrisTypeAsTheirNoDebrisFlag) {
    for (const int32_t debris : {0, 1, 7}) {
        SEmitterProps p;
        p.emitterType = 17;
        p.debrisType = debris;
        CEmitter& e = emitter(p);
        fire.effects.clear();
        run(e, 1);
        ASSERT_FALSE(fire.effects.empty());
        // The explosion is created before its debris and is therefore the first entry; the value
        // is passed on as it is and not reduced to 0 or 1.
        EXPECT_EQ(fire.effects[0].flag, debris);
    }
}

// A period of 0, below 0 or tiny is raised to a floor and a frame starts at most 64 emissions.
TEST_F(EmitterTest, BadPeriodsNeverHang) {
    struct SCase {
        float period;
        float step;
        size_t emissions;
    };
    const SCase cases[] = {
        {0.0f, 0.1f, 64}, {-1.0f, 0.1f, 64}, {1e-9f, 1.0f, 64}, {0.001f, 0.03f, 30}, {0.1f, 1e6f, 64},
    };
    for (const SCase& c : cases) {
        SEmitterProps p = sparks();
        p.emitPeriod = c.period;
        CEmitter& e = emitter(p);
        const size_t before = fire.effects.size();
        e.process(c.step);
        // One emission of slack is for rounding: 0.03 s at 0.001 s should give 30, but the float
        // sums may fall just short.
        EXPECT_NEAR(static_cast<double>(fire.effects.size() - before), static_cast<double>(c.emissions), 1.0)
            << "period " << c.period;
        // When the cap cuts a frame short, the time left over is dropped and not carried. For a
        // step of 1e6 s it would otherwise keep the following frames at the cap for a very long
        // time.
        EXPECT_LT(e.emitAccumulator, std::max(c.period, kEmitterMinPeriod)) << "period " << c.period;
    }
}

TEST_F(EmitterTest, DebrisTypesOutsideTheTableAreRefused) {
    // Both ends are tried: 28 is the first number refused, and 27 below is the last one accepted.
    for (const int32_t debris : {-1, 28, 29, 1000}) {
        SEmitterProps p = sparks();
        p.debrisType = debris;
        CEmitter& e = emitter(p);
        fire.effects.clear();
        run(e, 2);
        EXPECT_TRUE(fire.effects.empty()) << debris;
    }
    SEmitterProps p = sparks();
    p.debrisType = 27;
    CEmitter& e = emitter(p);
    fire.effects.clear();
    run(e, 1);
    EXPECT_EQ(fire.effects.size(), 1u);
}

// The two legacy types reach the pools' old operations, which warn once and do nothing.
TEST_F(EmitterTest, LegacyTypesWarnAndGoOn) {
    for (const int32_t type : {4, 6}) {
        SEmitterProps p;
        p.emitterType = type;
        CEmitter& e = emitter(p);
        run(e, 3);
        // The log does not override these two operations, so the calls reach CFire's own versions
        // and leave no entry.
        EXPECT_TRUE(fire.effects.empty());
        EXPECT_EQ(e.emitterActive, 1);
    }
    // Three frames for each type, yet one warning of each kind, counted from the zero that SetUp
    // stored.
    EXPECT_EQ(CFire::flamesFromGunWarned, 1);
    EXPECT_EQ(CFire::lightningBoltWarned, 1);
}

TEST_F(EmitterTest, TypeNineteenBringsInAWaitingEnemy) {
    TestWalker& hero = prey({60.0f, 0.0f, 60.0f});
    gHeroes[0] = &hero;
    gNumHeroes = 1;
    auto waiting = std::make_unique<TestStalker>();
    // The reference stays usable after release() below hands the actor to the mission, but only
    // until freeMemory() at the end of the test.
    TestStalker& stalker = *waiting;
    std::snprintf(stalker.name, sizeof(stalker.name), "waiting");
    stalker.motion.setModelName("rig");
    // The model name has to be set before this call, which needs it to find the motions; "bend" is
    // looked up among them later.
    stalker.motion.preCache();
    stalker.spawnType = 2;
    // Dormant is the waiting state: the emission is expected to turn it into CREATE_LIVE.
    stalker.createStatus = CREATE_DORMANT;
    gMission.addActor(waiting.release());

    SEmitterProps p;
    p.emitterType = 19;
    p.enemyClassName = "TestStalker";
    p.enemyAnimationName = "bend";
    const CVector at = {12.0f, 0.0f, 14.0f};
    CEmitter& e = emitter(p, at, 0.5f);
    run(e, 1);
    EXPECT_EQ(stalker.createStatus, CREATE_LIVE);
    // The enemy takes over the emitter's position and heading, whatever its own were.
    EXPECT_TRUE(vectorNear(stalker.position, at));
    EXPECT_FLOAT_EQ(stalker.angles.y, 0.5f);
    ASSERT_NE(stalker.motion.getCurrentMotion(), nullptr);
    EXPECT_STREQ(stalker.motion.getCurrentMotion()->name, "bend");

    // No waiting actor of the class: nothing, and the emitter goes on.
    SEmitterProps none = p;
    none.enemyClassName = "CDoor";
    CEmitter& idle = emitter(none);
    run(idle, 2);
    EXPECT_EQ(idle.emitterActive, 1);
    // Comes last because it ends the life of the stalker that the checks above refer to.
    gMission.freeMemory();
}

TEST_F(EmitterTest, RenderIsAVisibilityTestOnly) {
    CEmitter& e = emitter(SEmitterProps{}, {0.0f, 0.0f, 20.0f});
    // Empties the record of draw calls, so that what is found afterwards can only come from
    // render().
    vyxnull::clearCalls();
    EXPECT_EQ(e.render(), 1);
    EXPECT_EQ(e.isInView, 1);
    EXPECT_TRUE(vyxnull::lists().empty()) << "nothing drawn";
    // The same emitter on the other side of the camera, which shows that the result depends on the
    // view.
    CEmitter& behind = emitter(SEmitterProps{}, {0.0f, 0.0f, -20.0f});
    EXPECT_EQ(behind.render(), 0);
    EXPECT_EQ(behind.isInView, 0);
}

}  // namespace
