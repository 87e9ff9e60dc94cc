// The heroine's motions as the engine loads and plays them: one motion per state with the state
// names her code reads, the named motions her code looks up, the events, phases and ways out each
// state's rules rely on, and poses that stay whole and point where her moves reach.
#include "TestFolder.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/actors/event.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/skeleton.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "support/xform.h"
#include "tools/heroine/heroinebody.h"
#include "tools/heroine/heroinegame.h"
#include "tools/heroine/heroinemotions.h"
#include "tools/heroine/heroinepose.h"
#include "tools/heroine/heroinestates.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Seconds of one playback step in playUntilLeft and in the take-off test. Played times are sums of
// this step, so they are only exact to one thirtieth of a second.
constexpr float kStep = 1.0f / 30.0f;

// Built on the first call and kept for the whole test run, so each test's SetUp reads the same
// description without generating it again. The reference stays valid until the program ends.
const skeletonwriter::SSkeletonDesc& generatedSkeleton() {
    static const skeletonwriter::SSkeletonDesc skeleton = heroinegame::gameHeroSkeleton();
    return skeleton;
}

// The length check must come first: std::equal reads prefix.size() characters from text and would
// run past the end of a shorter one. "DEAD" against "DIE" matches on D and fails on E against I;
// an empty prefix matches any text.
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](const char a, const char b) {
               // tolower is undefined for negative values other than EOF, and a plain char may be
               // negative, hence the cast to unsigned char first.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Writes the generated skeleton and model to a temporary folder and loads them back through the
// engine, so the tests see the motions as the loader delivers them and not as the generator
// described them. Each test gets a fresh instance and folder.
class HeroineMotionsTest : public ::testing::Test {
protected:
    // The order matters: the renderer, texture cache and scratch memory are set up first, then the
    // files are written, then the folder becomes the current directory, and only then does
    // preCache load by the bare name "kessa". ASSERT_EQ leaves SetUp at once if the renderer does
    // not bind.
    void SetUp() override {
        ASSERT_EQ(bindNullRenderer(), 1);
        hardwareActive = 1;
        initTextureCache(16);
        initScratchMemory();
        *gEventList = CEventList();
        // The same description feeds both the skeleton file and the model, so the bones of the two
        // agree.
        const skeletonwriter::SSkeletonDesc& skeleton = generatedSkeleton();
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(skeleton);
        folder.write("data/kessa.skb", std::string(skb.begin(), skb.end()));
        const deformablewriter::SDeformableDesc model = heroinegame::gameHeroModel(skeleton);
        folder.write("models/kessa.bfm", deformablewriter::deformableFile(model));
        // Registered under the name the model's material carries, before preCache runs, so no
        // texture file has to be written to the folder.
        addColourTexture(model.material.baseTexture, 0xFFFFFFFF);
        inFolder = std::make_unique<ScopedCurrentDir>(folder.path());
        instance.setModelName("kessa");
        instance.preCache();
        // Borrowed from the instance and never deleted here. The tests read motions, states and
        // bones through it, and it must not be used once TearDown has reset the managers.
        list = instance.getSkeletonPtr();
    }

    // Takes down what SetUp built, roughly in reverse, so that no global state reaches the next
    // test. The current directory is released through inFolder while the folder object still
    // exists.
    void TearDown() override {
        resetSkeletonAndModelManagers();
        *gEventList = CEventList();
        freeScratchMemory();
        inFolder.reset();
        killTextureCache();
        hardwareActive = 0;
        resetRendererBinding();
    }

    int32_t bone(const char* const name) const { return list->findBone(name, 1); }

    // A bone's place in her own frame with the motion at the frame.
    CVector at(const int32_t motion, const float frame, const char* const boneName) {
        // setMotion only chooses the motion and frame; updatePose has to run before the bone
        // position is read. Each call replaces what the instance was playing, so a test that is in
        // the middle of a playback must not call this.
        instance.setMotion(motion, frame);
        instance.updatePose();
        CVector out;
        return instance.getBoneAbsolutePosition(out, bone(boneName));
    }

    // Plays in whole frames until the state changes or the time runs out; the seconds played.
    float playUntilLeft(const int32_t state, const float seconds, std::vector<int32_t>* signals = nullptr) {
        float played = 0.0f;
        // The state is looked at only between whole steps, so a change in the middle of a step is
        // counted to the end of that step. The time limit keeps a motion that is never left from
        // looping forever; the caller's own check of the state then fails.
        while (played < seconds && instance.getCurrentMotion()->state == state) {
            float dt = kStep;
            // advance takes the remaining time by pointer and may return with some of it left, so
            // it is called until nothing remains. One step can therefore deliver several signals,
            // and stopping after the first call would lose time and events.
            while (dt > 0.0f) {
                const int32_t signal = instance.advance(&dt);
                // Zero means that no event fired. Callers that only want the time leave signals
                // null.
                if (signal != 0 && signals != nullptr) {
                    signals->push_back(signal);
                }
            }
            played += kStep;
        }
        return played;
    }

    TestFolder folder;
    std::unique_ptr<ScopedCurrentDir> inFolder;
    CDeformableModelInstance instance;
    CSkeleton* list = nullptr;
};

// Keeps the stored order and any repeats; callers only ask whether an event is present.
std::vector<int32_t> signalsOf(const SMotion& m) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < m.signalCount; ++i) {
        out.push_back(m.signals[i].signal);
    }
    return out;
}

// Gives the frame of the first record with this event, or -1 when there is none. Frame 0 is a
// valid answer, so callers have to test for f >= 0 and not for f > 0.
int32_t signalFrame(const SMotion& m, const int32_t signal) {
    for (int32_t i = 0; i < m.signalCount; ++i) {
        if (m.signals[i].signal == signal) {
            return m.signals[i].frame;
        }
    }
    return -1;
}

bool has(const std::vector<int32_t>& v, const int32_t x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// Returns the first record that leads to the state, or null when the motion has no such way out.
// The pointer refers to the motion's own records, so it lives as long as the motion and is not to
// be freed.
const SMotionTransition* transitionTo(const SMotion& m, const int32_t state) {
    for (int32_t i = 0; i < m.transitionCount; ++i) {
        if (m.transitions[i].state == state) {
            return &m.transitions[i];
        }
    }
    return nullptr;
}

}  // namespace

// The hip drops of the poses are worked out from these lengths, so they have to follow the figure:
// if a bone offset changes and the constant does not, the feet leave the ground.
TEST(HeroineMotionKeys, HipDropsAreMeasuredOnHerFigure) {
    const auto rest = [](const char* const bone) {
        // The cast turns a negative index into a huge one, and at() then throws instead of reading
        // outside the bone list.
        return heroinegame::heroBones().at(static_cast<size_t>(heroinegame::heroBoneIndex(bone))).offset;
    };
    EXPECT_FLOAT_EQ(rest("Bip01 Pelvis")[1], heroinegame::kHipHeight);
    // A bone's offset is measured from its parent, so the calf's offset spans the thigh and the
    // foot's spans the calf. Both point down the y axis, hence the minus sign against the positive
    // lengths.
    EXPECT_FLOAT_EQ(-rest("Bip01 L Calf")[1], heroinegame::kThighLength);
    EXPECT_FLOAT_EQ(-rest("Bip01 L Foot")[1], heroinegame::kCalfLength);
}

TEST(HeroineMotionKeys, AngleWordsDecodeToTheRotationTheyName) {
    // Zero, each axis on its own and mixed turns with both signs, so that a swapped axis, a lost
    // sign or a wrong order of rotation shows up in at least one case.
    const heroinegame::SAngles cases[] = {
        {0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.0f, 1.2f, 0.0f}, {0.0f, 0.0f, -0.9f},
        {-0.45f, 0.3f, 0.95f}, {0.2f, -2.0f, 1.25f}, {1.0f, 3.0f, -0.4f},
    };
    for (const heroinegame::SAngles& a : cases) {
        // A round trip: the generator packs the angles into three words, the engine's decoder
        // unpacks them, and the result is compared with the quaternion made straight from the
        // angles.
        const skeletonwriter::SRotationKeyDesc k = heroinegame::rotationKey(0, a);
        const SQuat decoded = decodeRotationKey(SRotationKey{0, k.a, k.b, k.c});
        const SQuat wanted = quatFromAngles(CVector{a.pitch, a.yaw, a.roll});
        const float dot = decoded.w * wanted.w + decoded.x * wanted.x + decoded.y * wanted.y + decoded.z * wanted.z;
        // A quaternion and its negative are the same rotation, so only the size of the dot product
        // counts. It is the cosine of half the angle between the two: 1 - 0.0002 gives a half
        // angle of about 0.02 radians, so the packing may be off by roughly 2.3 degrees.
        EXPECT_NEAR(std::fabs(dot), 1.0f, 2e-4f) << "pitch " << a.pitch << " yaw " << a.yaw << " roll " << a.roll;
    }
}

TEST_F(HeroineMotionsTest, EveryStateHasItsMotionAndTheNamesHerCodeReads) {
    // These two checks stop the test, because the loop below indexes states and motions up to
    // kStateCount.
    ASSERT_EQ(list->stateCount, heroinegame::kStateCount);
    ASSERT_GE(list->getMotionCount(), heroinegame::kStateCount);
    EXPECT_EQ(list->findState("STAND", 0), 0);
    EXPECT_EQ(list->motion(0)->state, 0) << "the controller starts on motion 0";
    for (int32_t s = 0; s < heroinegame::kStateCount; ++s) {
        const std::string name = list->stateNames[s];
        // Motion number s plays state s for the whole state range. The other tests lean on this
        // when they pass a state number to list->motion() or setMotion().
        EXPECT_EQ(list->motion(s)->state, s) << list->motion(s)->name;
        EXPECT_EQ(name, heroinegame::stateTable()[static_cast<size_t>(s)].stateName);
        // Checked in both directions: the dying state must start with DIE, and no other state may.
        // A new state whose name happens to begin that way would fail here, as would one beginning
        // with DEAD.
        EXPECT_EQ(startsWithNoCase(name, "DIE"), s == heroinegame::kStateDying) << name;
        EXPECT_EQ(startsWithNoCase(name, "DEAD"), s == heroinegame::kStateDead) << name;
    }
    std::set<std::string> stateNames;
    std::set<std::string> motionNames;
    for (int32_t s = 0; s < list->stateCount; ++s) {
        // insert reports false for a name already in the set. With two equal names a lookup by
        // name could only ever reach one of them.
        EXPECT_TRUE(stateNames.insert(list->stateNames[s]).second) << "two states named " << list->stateNames[s];
    }
    for (int32_t m = 0; m < list->getMotionCount(); ++m) {
        EXPECT_TRUE(motionNames.insert(list->motion(m)->name).second) << "two motions named " << list->motion(m)->name;
    }
}

TEST_F(HeroineMotionsTest, NamedMotionsResolveWithTheFrameCountsHerCodeNeeds) {
    const int32_t jump = list->findMotion("jump", 0);
    // Index 0 is the standing motion, so a proper jump lies at 1 or above.
    ASSERT_GE(jump, 1);
    EXPECT_EQ(list->motion(jump)->state, heroinegame::kStateJump);

    // The attacks whose rates her set-up tunes are the ones her attack states play.
    const char* const attacks[18] = {"attack_1n_l", "attack_1n_r", "attack_1s_l", "attack_1s_r", "attack_1hn",
                                     "attack_1hs",  "attack_2n",   "attack_2s",   "attack_2hs",  "attack_3n",
                                     "attack_3hn",  "attack_3hs",  "attack_4n",   "attack_4h",   "attack_4s",
                                     "attack_5n",   "attack_5h",   "attack_5s"};
    for (int32_t i = 0; i < 18; ++i) {
        const int32_t m = list->findMotion(attacks[i], 0);
        ASSERT_GE(m, 0) << attacks[i];
        // The table is in state order from state 10 on, so the index gives the state: "attack_1hn"
        // at index 4 must play state 14, and "attack_5s" at index 17 state 27. An attack added in
        // the middle shifts those after it.
        EXPECT_EQ(list->motion(m)->state, 10 + i) << attacks[i];
    }

    // Seven motions share this frame count: the run, its big gun and backward forms, and the four
    // blends below. Changing the length of one means changing the others with it.
    const int32_t runFrames = list->motion(heroinegame::kStateRun)->frameCount;
    EXPECT_EQ(list->motion(heroinegame::kStateRunBigGun)->frameCount, runFrames);
    EXPECT_EQ(list->motion(heroinegame::kStateRunBack)->frameCount, runFrames);
    for (const char* const blend : {"blend_walk_n", "blend_dash_n", "blend_dash_bigGun", "blend_run_s"}) {
        const int32_t m = list->findMotion(blend, 0);
        ASSERT_GE(m, 0) << blend;
        EXPECT_EQ(list->motion(m)->frameCount, runFrames) << blend << " is sampled at the run's frame";
    }

    const char* const gunLayers[28] = {
        "gun_main2poiseB",      "gun_poise2fire",       "gun_fire2recoil",     "gun_recoil2fire",
        "gun_recoil2poise",     "gun_poiseB2dropB",     "gun_crossB2poiseB",   "gun_near2poiseB",
        "gun_behind2poiseB",    "gun_main2dropB",       "gun_near2dropB",      "gun_dropB2crossB",
        "gun_behind2dropB",     "gun_main2crossB",      "gun_main2near",       "gun_main2behind",
        "gun_crossB2behindB",   "gun_byB2behindB",      "gun_byB2crossB",      "biggun_main2behindB",
        "biggun_hold2poise",    "biggun_behindB2poise", "biggun_behind2hold",  "biggun_poiseB2dropB",
        "biggun_hold2drop",     "bazook_behindB2poise", "bazook_poiseB2dropB", "biggun_behindB2dropB"};
    for (const char* const name : gunLayers) {
        const int32_t m = list->findMotion(name, 0);
        ASSERT_GE(m, 0) << name;
        // A motion's length is its frame count less one, divided by its rate, so a single frame
        // would last no time at all.
        EXPECT_GT(list->motion(m)->frameCount, 1) << name << " has a duration for its path cost";
    }

    const int32_t phonemes = list->findMotion("phonemes", 0);
    ASSERT_GE(phonemes, 0);
    EXPECT_EQ(list->motion(phonemes)->frameCount, 16) << "one frame per mouth value";
    EXPECT_GE(list->findMotion("wooPose", 0), 0);
    for (const char* const rail : {"rail_n", "rail_fast_n", "rail_slow_n"}) {
        // These are extra motions found by name, beyond the one that each state has under its own
        // number, so both the state they report and their ways out need their own check.
        const int32_t m = list->findMotion(rail, 0);
        ASSERT_GE(m, 0) << rail;
        EXPECT_EQ(list->motion(m)->state, heroinegame::kStateRailSlide) << rail << " is played as the slide";
        EXPECT_NE(transitionTo(*list->motion(m), 81), nullptr) << rail << " is left like the slide";
    }
    EXPECT_GE(list->findMotion("rail_fall_e", 0), 0);
    EXPECT_GE(list->findMotion("rail_fall_w", 0), 0);
}

TEST_F(HeroineMotionsTest, MotionRecordsStayWithinTheirLimits) {
    for (int32_t i = 0; i < list->getMotionCount(); ++i) {
        const SMotion& m = *list->motion(i);
        SCOPED_TRACE(m.name);
        EXPECT_LE(std::string(m.name).size(), 29u);
        EXPECT_LE(m.signalCount, kMaxMotionSignals);
        EXPECT_LE(m.phaseCount, kMaxMotionPhases);
        EXPECT_EQ(m.endFrame, m.frameCount);
        // One track for each bone, in every motion, even for bones that the motion leaves at rest.
        EXPECT_EQ(list->motions[i].trackCount, list->boneCount);
        for (int32_t p = 0; p < m.phaseCount; ++p) {
            // Phase frames rise strictly, the first above 0 and the last before the final frame
            // interval. A motion of 20 frames may have phases on frames 1 to 18, while its events
            // may lie on 0 to 18.
            EXPECT_GT(m.phaseFrames[p], p == 0 ? 0 : m.phaseFrames[p - 1]);
            EXPECT_LT(m.phaseFrames[p], m.frameCount - 1);
        }
        std::set<int32_t> frames;
        for (int32_t s = 0; s < m.signalCount; ++s) {
            // A held motion rests between its last two frames: an event there would repeat.
            EXPECT_GE(m.signals[s].frame, 0);
            EXPECT_LT(m.signals[s].frame, m.frameCount - 1);
            EXPECT_TRUE(frames.insert(m.signals[s].frame).second)
                << "two events on frame " << m.signals[s].frame << " would hide one";
        }
        // The targets are used as motion indices here and in other tests, so a bad one stops the
        // test before it is looked up.
        ASSERT_GE(m.endTransition.targetMotion, 0);
        ASSERT_LT(m.endTransition.targetMotion, list->getMotionCount());
        for (int32_t t = 0; t < m.transitionCount; ++t) {
            const SMotionTransition& tr = m.transitions[t];
            ASSERT_GE(tr.targetMotion, 0);
            ASSERT_LT(tr.targetMotion, list->getMotionCount());
            // A transition stores both the state asked for and the motion to play. If the two
            // disagreed, a request for one state would end in another.
            EXPECT_EQ(list->motion(tr.targetMotion)->state, tr.state);
        }
    }
}

// What her rules read of each state's motion.
struct SShape {
    // Motions are looked up by these state numbers. A state may stand in several rows, and then
    // each row has to hold for it.
    std::vector<int32_t> states;
    // Events that must be present, in any order. Others are allowed, so an empty list does not say
    // that the motion is silent.
    std::vector<int32_t> events;
    // Both bounds are inclusive; 0 and 0 demand a motion without phases.
    int32_t minPhases;
    int32_t maxPhases;
};

TEST_F(HeroineMotionsTest, EventsAndPhasesAreWhereHerRulesLookForThem) {
    // States 42, 77 and 79 appear in the first row for having no phases and again further down for
    // their events.
    const SShape shapes[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 42, 50, 51, 77, 78, 79}, {}, 0, 0},
        {{10, 12}, {1001}, 2, 2},
        {{11, 13}, {1002}, 2, 2},
        {{14, 15, 19, 20, 21, 25, 27, 106, 107, 108, 110, 120}, {1001, 1002}, 2, 2},
        {{16}, {1004}, 2, 2},
        {{17, 18, 22, 24}, {1003, 1004}, 2, 2},
        {{23, 26}, {1001, 1002, 1003, 1004}, 2, 2},
        {{85}, {1004}, 2, 2},
        {{84}, {1002}, 3, 10},
        {{67, 70, 71, 72, 73, 92, 93}, {}, 2, 10},
        {{49, 76}, {}, 1, 10},
        {{42}, {2001}, 0, 0},
        {{77}, {6000}, 0, 0},
        {{79}, {2012}, 0, 0},
        {{63, 64}, {2013}, 0, 0},
        {{81, 82}, {31, 37}, 0, 0},
        {{83}, {1, 7}, 0, 0},
        {{69, 75}, {3000}, 0, 0},
        {{59, 112}, {4000}, 0, 0},
        {{86, 87}, {4200}, 0, 0},
        {{88}, {4101}, 0, 0},
        {{89}, {4102}, 0, 0},
    };
    for (const SShape& shape : shapes) {
        for (const int32_t s : shape.states) {
            const SMotion& m = *list->motion(s);
            SCOPED_TRACE(m.name);
            EXPECT_GE(m.phaseCount, shape.minPhases);
            EXPECT_LE(m.phaseCount, shape.maxPhases);
            for (const int32_t e : shape.events) {
                EXPECT_TRUE(has(signalsOf(m), e)) << "event " << e;
            }
        }
    }
    // A swing's serial starts as the cut does: the first swing or kick event is on phase 0.
    for (const int32_t s : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 85}) {
        const SMotion& m = *list->motion(s);
        // Starts at the frame count, which no event can reach, so a motion without any of the four
        // events fails the comparison instead of passing by chance.
        int32_t first = m.frameCount;
        for (const int32_t e : {1001, 1002, 1003, 1004}) {
            const int32_t f = signalFrame(m, e);
            // signalFrame gives -1 for an absent event, and that must not win the minimum. With
            // frames -1, 6, -1 and 9 the result is 6.
            first = f >= 0 ? std::min(first, f) : first;
        }
        EXPECT_EQ(first, m.phaseFrames[0]) << m.name;
    }
    // The take-off launches her before it hands over to the rise at 0.89 of its length.
    const SMotion& takeOff = *list->motion(heroinegame::kStateTakeOff);
    // With 20 frames the limit is 17.8, so the launch may come on frame 17 at the latest. A later
    // event would be cut off by the change to the rise.
    EXPECT_LT(static_cast<float>(signalFrame(takeOff, 2001)), 0.89f * static_cast<float>(takeOff.frameCount));
    // Two footsteps a stride.
    for (const int32_t s : {81, 82}) {
        const SMotion& m = *list->motion(s);
        // Either foot may come first, so only the distance counts. The half is a whole-number
        // division: 20 or 21 frames both ask for 10 frames between the steps.
        EXPECT_EQ(std::abs(signalFrame(m, 37) - signalFrame(m, 31)), m.frameCount / 2) << m.name;
    }
}

TEST_F(HeroineMotionsTest, StatesAreLeftTheWayTheirRulesExpect) {
    // Blows and falls that must be able to break into a motion at any time.
    const std::vector<int32_t> urgent = {28, 32, 36, 40, 58, 65};
    // Played to their end before a calm state takes over, but cut short by a blow or a fall.
    std::vector<int32_t> toTheEnd = {44, 45, 46, 47, 48, 49, 50, 76, 77, 78, 80, 84, 85, 88, 89, 92, 93, 106, 110};
    // Adds the attacks, 10 to 27, and the reactions that follow them up to 39.
    for (int32_t s = 10; s <= 39; ++s) {
        toTheEnd.push_back(s);
    }
    for (const int32_t s : toTheEnd) {
        const SMotion& m = *list->motion(s);
        SCOPED_TRACE(m.name);
        for (const int32_t calm : {0, 9, 10, 81}) {
            // A motion needs no way out into its own state. Here this only concerns state 10,
            // which is both a calm target and in the list.
            if (calm == s) {
                continue;
            }
            const SMotionTransition* t = transitionTo(m, calm);
            // Stops the test when the way out is missing, since the record is read on the next
            // line.
            ASSERT_NE(t, nullptr) << "to " << calm;
            EXPECT_EQ(t->command, kMotionAtEnd) << "to " << calm;
        }
        for (const int32_t u : urgent) {
            const SMotionTransition* t = transitionTo(m, u);
            // States 28, 32 and 36 are urgent targets and also lie in the range from 10 to 39, so
            // each is skipped against itself.
            if (u == s) {
                continue;
            }
            ASSERT_NE(t, nullptr) << "to " << u;
            EXPECT_NE(t->command, kMotionAtEnd) << "to " << u;
        }
    }
    // A strike the victim stops recoils at once.
    EXPECT_NE(transitionTo(*list->motion(10), 80)->command, kMotionAtEnd);
    // In the air: landings and air moves at once, ground states only when the motion ends.
    for (const int32_t s : {42, 43, 58, 65}) {
        const SMotion& m = *list->motion(s);
        EXPECT_EQ(transitionTo(m, 0)->command, kMotionAtEnd) << m.name;
        EXPECT_EQ(transitionTo(m, 81)->command, kMotionAtEnd) << m.name;
        EXPECT_NE(transitionTo(m, 45)->command, kMotionAtEnd) << m.name;
        EXPECT_NE(transitionTo(m, 93)->command, kMotionAtEnd) << m.name;
    }
    // The chain from take-off to rise to fall has to be open during the motion. The rise takes
    // over before the take-off has run out, which a transition at the end could not do.
    EXPECT_NE(transitionTo(*list->motion(42), 43)->command, kMotionAtEnd);
    EXPECT_NE(transitionTo(*list->motion(43), 58)->command, kMotionAtEnd);
    // Free states answer at once.
    for (const int32_t s : {0, 1, 9, 81, 83}) {
        EXPECT_NE(transitionTo(*list->motion(s), 10)->command, kMotionAtEnd) << list->motion(s)->name;
        EXPECT_NE(transitionTo(*list->motion(s), 42)->command, kMotionAtEnd) << list->motion(s)->name;
    }
    // Dying has no way out but death.
    const SMotion& dying = *list->motion(heroinegame::kStateDying);
    // With no transitions at all, the end transition checked below is the only way on, and no
    // request can interrupt the death.
    EXPECT_EQ(dying.transitionCount, 0);
    EXPECT_EQ(list->motion(dying.endTransition.targetMotion)->state, heroinegame::kStateDead);
    // Adopting makes the state reached the desired one too. Otherwise an older request, such as
    // standing, would still be pending after she is dead.
    EXPECT_NE(dying.endTransition.adoptState, 0);
    EXPECT_EQ(list->motion(heroinegame::kStateDead)->transitionCount, 0);
    // Holding the victim leads into the drink.
    const SMotion& hold = *list->motion(68);
    // This goes through the end transition, so the drink follows by itself without any request.
    EXPECT_EQ(list->motion(hold.endTransition.targetMotion)->state, 69);
}

TEST_F(HeroineMotionsTest, ARequestFromAnAttackWaitsForItsEnd) {
    instance.setMotion(10, 0.0f);
    ASSERT_EQ(instance.setDesiredState(81), 0);
    // Three seconds is only a cap. If the attack were never left, the state check below would fail
    // instead of the test hanging.
    const float seconds = playUntilLeft(10, 3.0f);
    const SMotion& attack = *list->motion(10);
    EXPECT_EQ(instance.getCurrentMotion()->state, 81);
    // The motion runs through its frame intervals, one fewer than its frames: 31 frames at 30 a
    // second take 1.0 second. Played time is counted in whole steps and may come out longer, so
    // only the lower bound is tested.
    EXPECT_GE(seconds, (static_cast<float>(attack.frameCount) - 1.0f) / attack.frameRate);

    // A blow does not wait.
    instance.setMotion(10, 0.0f);
    instance.setDesiredState(28);
    // A tenth of a second is about three steps, far too short to be mistaken for playing the
    // attack out.
    playUntilLeft(10, 0.1f);
    EXPECT_EQ(instance.getCurrentMotion()->state, 28);
}

TEST_F(HeroineMotionsTest, DyingEndsDeadAndRefusesEveryOtherState) {
    instance.setMotion(heroinegame::kStateDying, 0.0f);
    // Asks for standing while she is dying, to show that the request neither shortens the death
    // nor survives it.
    instance.setDesiredState(0);
    playUntilLeft(heroinegame::kStateDying, 5.0f);
    EXPECT_EQ(instance.getCurrentMotion()->state, heroinegame::kStateDead);
    EXPECT_EQ(instance.desiredState, heroinegame::kStateDead) << "the dead state is adopted";
    for (const int32_t s : {0, 9, 28, 42, 81}) {
        instance.setDesiredState(s);
        // Gives each request a full second to take effect. The requests are made one after another
        // on the same instance, so none of them may leave a trace that frees a later one.
        playUntilLeft(heroinegame::kStateDead, 1.0f);
        EXPECT_EQ(instance.getCurrentMotion()->state, heroinegame::kStateDead) << "asked for " << s;
    }
}

TEST_F(HeroineMotionsTest, HurtReactionsPlayToTheirEnd) {
    for (const int32_t s : {28, 32, 36}) {
        instance.setMotion(s, 0.0f);
        instance.setDesiredState(9);
        const float seconds = playUntilLeft(s, 5.0f);
        const SMotion& m = *list->motion(s);
        EXPECT_EQ(instance.getCurrentMotion()->state, 9) << m.name;
        EXPECT_GE(seconds, (static_cast<float>(m.frameCount) - 1.0f) / m.frameRate) << m.name;
    }
}

TEST_F(HeroineMotionsTest, TheTakeOffLaunchesHerBeforeTheRise) {
    instance.setMotion(heroinegame::kStateTakeOff, 0.0f);
    std::vector<int32_t> signals;
    float seconds = 0.0f;
    // Stops on the event and not on a change of state, which is why playUntilLeft is not used
    // here.
    while (seconds < 1.0f && !has(signals, 2001)) {
        float dt = kStep;
        while (dt > 0.0f) {
            const int32_t signal = instance.advance(&dt);
            if (signal != 0) {
                signals.push_back(signal);
            }
        }
        seconds += kStep;
    }
    ASSERT_TRUE(has(signals, 2001));
    // Read after the step that fired the event has been used up, so the position may be up to one
    // step past the launch and must still be below the hand-over point.
    EXPECT_LT(instance.getNormalizedFrame(), 0.89f) << "launched while the take-off still runs";
}

TEST_F(HeroineMotionsTest, EveryMotionPosesToFiniteMatrices) {
    for (int32_t m = 0; m < list->getMotionCount(); ++m) {
        const SMotion& motion = *list->motion(m);
        // The first frame, the middle and the last. The middle may fall between two keys, as 7.5
        // does with 15 frames, so blending between frames is covered as well.
        for (const float frame : {0.0f, 0.5f * static_cast<float>(motion.frameCount),
                                  static_cast<float>(motion.frameCount - 1)}) {
            instance.setMotion(m, frame);
            instance.updatePose();
            for (int32_t b = 0; b < list->boneCount; ++b) {
                const SXform* const xf = instance.getBoneMatrix(b);
                for (int32_t r = 0; r < 3; ++r) {
                    for (int32_t c = 0; c < 4; ++c) {
                        // Looks at the twelve numbers of each 3 by 4 matrix. It stops at the first
                        // bad one, since one broken parent bone would otherwise report its whole
                        // chain of children.
                        ASSERT_TRUE(std::isfinite(xf->m[r][c]))
                            << motion.name << " frame " << frame << " bone " << list->bones[b].name;
                    }
                }
            }
        }
    }
}

TEST_F(HeroineMotionsTest, BladesSweepAcrossTheFrontAndKicksReachAhead) {
    // The left blade's cut runs from behind her left side to ahead on her right.
    const SMotion& left = *list->motion(10);
    // Phase 0 is where the cut starts and phase 1 where it ends, so the hand is read at both ends
    // of the stroke. Positive z is ahead of her, and x grows towards her right.
    const CVector cockedL = at(10, static_cast<float>(left.phaseFrames[0]), "Bip01 L Hand");
    const CVector cutL = at(10, static_cast<float>(left.phaseFrames[1]), "Bip01 L Hand");
    EXPECT_LT(cockedL.z, 0.0f);
    EXPECT_GT(cutL.z, 0.8f);
    EXPECT_GT(cutL.x, cockedL.x);
    const SMotion& right = *list->motion(11);
    const CVector cockedR = at(11, static_cast<float>(right.phaseFrames[0]), "Bip01 R Hand");
    const CVector cutR = at(11, static_cast<float>(right.phaseFrames[1]), "Bip01 R Hand");
    EXPECT_LT(cockedR.z, 0.0f);
    EXPECT_GT(cutR.z, 0.8f);
    // The mirror of the left blade: this hand crosses from her right to her left, so x falls.
    EXPECT_LT(cutR.x, cockedR.x);
    // Halfway through the cut a blade is ahead of her.
    const float midL = 0.5f * static_cast<float>(left.phaseFrames[0] + left.phaseFrames[1]);
    EXPECT_GT(at(10, midL, "Bip01 L Hand").z, 0.8f);

    // The front kick's foot is well ahead at its height of the cut.
    const SMotion& kick = *list->motion(16);
    // Starts far behind her so that the first sample always replaces it. Each whole frame of the
    // cut is tried, both ends included, because the kick may reach its furthest point anywhere
    // between them.
    float reach = -10.0f;
    for (int32_t f = kick.phaseFrames[0]; f <= kick.phaseFrames[1]; ++f) {
        reach = std::max(reach, at(16, static_cast<float>(f), "Bip01 R Foot").z);
    }
    EXPECT_GT(reach, 1.5f);
}

TEST_F(HeroineMotionsTest, FeetStayOnTheGroundWhileSheStandsAndRuns) {
    // The foot bone sits at the ankle, not at the sole, so its height in the rest pose is the
    // measure for standing on the ground.
    const float ankle = heroinegame::heroRestPoint(heroinegame::heroBoneIndex("Bip01 L Foot"))[1];
    for (const int32_t s : {0, 9, 81, 82, 83, 45}) {
        const SMotion& m = *list->motion(s);
        for (int32_t f = 0; f < m.frameCount; f += 3) {
            // Only the lower foot counts, as a running step lifts the other. If the ankle rested
            // at 0.5, the lower foot would have to stay between 0.2 and 0.95.
            const float low = std::min(at(s, static_cast<float>(f), "Bip01 L Foot").y,
                                       at(s, static_cast<float>(f), "Bip01 R Foot").y);
            EXPECT_GT(low, ankle - 0.3f) << m.name << " frame " << f;
            EXPECT_LT(low, ankle + 0.45f) << m.name << " frame " << f;
        }
    }
    // Dying leaves her lying down.
    const SMotion& dying = *list->motion(heroinegame::kStateDying);
    // The head's height tells lying from standing: below 1.5 at the end of dying and in death,
    // above 5 when she stands.
    EXPECT_LT(at(heroinegame::kStateDying, static_cast<float>(dying.frameCount - 1), "Bip01 head").y, 1.5f);
    EXPECT_LT(at(heroinegame::kStateDead, 0.0f, "Bip01 head").y, 1.5f);
    EXPECT_GT(at(0, 0.0f, "Bip01 head").y, 5.0f);
}

TEST_F(HeroineMotionsTest, RootTracksCarryHerOnlyWhereHerRulesFollowThem) {
    // The ground distance that a motion's root track should carry her from start to end; height is
    // expected to stay unchanged in each case.
    struct SCarry {
        int32_t state;
        float x;
        float z;
    };
    // Rolls, knock-downs, staggers and flinches move her along one axis, with the sign giving the
    // direction. States 81, 0 and 10 must leave her in place.
    const SCarry cases[] = {
        {44, 0.0f, heroinegame::kLandingRollDistance},  {47, 0.0f, -heroinegame::kLandingRollDistance},
        {32, 0.0f, -heroinegame::kKnockDownDistance},   {33, 0.0f, heroinegame::kKnockDownDistance},
        {35, -heroinegame::kKnockDownDistance, 0.0f},   {34, heroinegame::kKnockDownDistance, 0.0f},
        {28, 0.0f, -heroinegame::kStaggerDistance},     {39, -heroinegame::kFlinchDistance, 0.0f},
        {81, 0.0f, 0.0f},
        {0, 0.0f, 0.0f},
        {10, 0.0f, 0.0f},
    };
    for (const SCarry& c : cases) {
        const SMotion& m = *list->motion(c.state);
        CVector d;
        instance.getMotionDisplacement(d, c.state, 0.0f, static_cast<float>(m.frameCount));
        EXPECT_NEAR(d.x, c.x, 1e-3f) << m.name;
        EXPECT_NEAR(d.y, 0.0f, 1e-3f) << m.name;
        EXPECT_NEAR(d.z, c.z, 1e-3f) << m.name;
        // Resting on the last frame carries her no further.
        instance.getMotionDisplacement(d, c.state, static_cast<float>(m.frameCount - 1),
                                       static_cast<float>(m.frameCount));
        // Compares the squared distance, so 1e-6 allows 0.001 of movement, the same tolerance as
        // above. Any more would make her creep while a held motion rests on its last frame.
        EXPECT_NEAR(d.x * d.x + d.z * d.z, 0.0f, 1e-6f) << m.name;
    }
    // Pins the value of the constant, so a deliberate change of her running speed has to be made
    // here too.
    EXPECT_NEAR(heroinegame::kRunSpeed, 27.72f, 1e-3f);
}

namespace {

// How far the bones travel over a motion: the largest distance of any bone from where it is on
// frame 0.
float travelOf(CDeformableModelInstance& instance, CSkeleton& list, const int32_t motion) {
    const SMotion& m = *list.motion(motion);
    // One position for each bone, pushed in bone order on frame 0, so that first[b] is valid on
    // the later frames. A motion with a single frame never gets that far and returns 0.
    std::vector<CVector> first;
    float most = 0.0f;
    for (int32_t f = 0; f < m.frameCount; ++f) {
        instance.setMotion(motion, static_cast<float>(f));
        instance.updatePose();
        for (int32_t b = 0; b < list.boneCount; ++b) {
            CVector p;
            instance.getBoneAbsolutePosition(p, b);
            if (f == 0) {
                first.push_back(p);
            } else {
                const CVector d = p - first[static_cast<size_t>(b)];
                most = std::max(most, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
            }
        }
    }
    return most;
}

CVector unit(const CVector& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A vector of length zero is handed back as it is, which avoids dividing by zero.
    return length > 0.0f ? CVector{v.x / length, v.y / length, v.z / length} : v;
}

float degreesBetween(const CVector& a, const CVector& b) {
    const CVector p = unit(a);
    const CVector q = unit(b);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN,
    // so it is clamped. Perpendicular vectors give 0 and thus 90 degrees; a zero vector also ends
    // at 90.
    const float c = std::clamp(p.x * q.x + p.y * q.y + p.z * q.z, -1.0f, 1.0f);
    return std::acos(c) * 57.29578f;
}

}  // namespace

// Every state she can be put in plays a motion, and every motion but the still ones moves: the
// dead lie still, and the aim pose is read, never played.
TEST_F(HeroineMotionsTest, EveryStateHasAMotionAndNoActionIsFrozen) {
    // Matched by exact name. A motion renamed here or in the generator loses its exemption and is
    // then reported as frozen.
    const std::set<std::string> still = {"dead", "wooPose"};
    ASSERT_EQ(list->stateCount, heroinegame::kStateCount);
    for (int32_t s = 0; s < heroinegame::kStateCount; ++s) {
        ASSERT_LT(s, list->getMotionCount());
        EXPECT_EQ(list->motion(s)->state, s) << "state " << s << " has no motion of its own";
    }
    std::string frozen;
    for (int32_t m = 0; m < list->getMotionCount(); ++m) {
        const std::string name = list->motion(m)->name;
        // The name is checked first, so the still motions are not posed frame by frame for
        // nothing. Names are gathered and compared once at the end, so a single run lists every
        // frozen motion.
        if (still.count(name) == 0 && travelOf(instance, *list, m) < 0.05f) {
            frozen += name + " ";
        }
    }
    EXPECT_EQ(frozen, "") << "motions that never move a bone";
}

// Her rest pose is a T; in the air, in the spins and on the rail her upper arms keep well off the
// line of her shoulders, and falling and late in the rise they hang low with the elbows bent.
TEST_F(HeroineMotionsTest, AirSpinAndBalanceArmsStayOffTheT) {
    struct SClip {
        const char* motion;
        // The share of the motion sampled: from, to (0..1 of its last frame); strikes sample their
        // cut, between their phase frames.
        float from;
        float to;
        // When set, the two phase frames replace from and to.
        bool cut;
        // Arms hanging below the shoulders with the elbows bent.
        bool lowered;
    };
    const SClip clips[] = {
        {"jump_take_off", 0.0f, 1.0f, false, false}, {"jump", 0.5f, 1.0f, false, true},
        {"fall", 0.0f, 1.0f, false, true},           {"fall_long", 0.0f, 1.0f, false, false},
        {"quick_turn_air", 0.0f, 1.0f, false, false}, {"attack_4h", 0.0f, 1.0f, true, false},
        {"attack_5n", 0.0f, 1.0f, true, false},      {"attack_5h", 0.0f, 1.0f, true, false},
        {"rail_slide", 0.0f, 1.0f, false, false},    {"rail_stand", 0.0f, 1.0f, false, false},
        {"rail_walk_forward", 0.0f, 1.0f, false, false}, {"rail_walk_backward", 0.0f, 1.0f, false, false},
        {"rail_n", 0.0f, 1.0f, false, false},        {"rail_fast_n", 0.0f, 1.0f, false, false},
        {"rail_slow_n", 0.0f, 1.0f, false, false},   {"rail_fall_e", 0.0f, 1.0f, false, false},
        {"rail_fall_w", 0.0f, 1.0f, false, false},
    };
    // Both limits are in degrees: the smallest angle allowed between an upper arm and the shoulder
    // line, and the smallest bend at a lowered elbow.
    constexpr float kOffTheT = 30.0f;
    constexpr float kElbowBend = 20.0f;
    for (const SClip& clip : clips) {
        const int32_t m = list->findMotion(clip.motion, 0);
        ASSERT_GE(m, 0) << clip.motion;
        const SMotion& motion = *list->motion(m);
        // Shares are taken of the last frame's index: with 21 frames, a start of 0.5 is frame 10
        // and an end of 1.0 is frame 20.
        float first = clip.from * static_cast<float>(motion.frameCount - 1);
        float last = clip.to * static_cast<float>(motion.frameCount - 1);
        if (clip.cut) {
            // Stops the test before the phase frames are read from a motion that lacks them.
            ASSERT_GE(motion.phaseCount, 2) << clip.motion;
            first = static_cast<float>(motion.phaseFrames[0]);
            last = static_cast<float>(motion.phaseFrames[1]);
        }
        // These hold the worst case over both arms and all sampled frames: the minimums start at
        // the largest possible angle, the maximum below any ratio that can occur.
        float leastOff = 180.0f;
        float leastBend = 180.0f;
        float highestElbow = -10.0f;
        // The small allowance keeps rounding in f from dropping the last frame.
        for (float f = first; f <= last + 1e-3f; f += 1.0f) {
            const CVector lShoulder = at(m, f, "Bip01 L UpperArm");
            const CVector rShoulder = at(m, f, "Bip01 R UpperArm");
            const CVector lElbow = at(m, f, "Bip01 L ForeArm");
            const CVector rElbow = at(m, f, "Bip01 R ForeArm");
            const CVector lHand = at(m, f, "Bip01 L Hand");
            const CVector rHand = at(m, f, "Bip01 R Hand");
            // The direction each arm has in a T, from the opposite shoulder outwards. An arm along
            // it measures 0 degrees, and one hanging straight down from level shoulders 90.
            const CVector outLeft = lShoulder - rShoulder;
            const CVector outRight = rShoulder - lShoulder;
            leastOff = std::min({leastOff, degreesBetween(lElbow - lShoulder, outLeft),
                                 degreesBetween(rElbow - rShoulder, outRight)});
            // The angle between the upper arm and the forearm as directions: 0 is a straight arm,
            // 90 a right angle at the elbow.
            leastBend = std::min({leastBend, degreesBetween(lElbow - lShoulder, lHand - lElbow),
                                  degreesBetween(rElbow - rShoulder, rHand - rElbow)});
            const CVector lArm = lElbow - lShoulder;
            const float length = std::sqrt(lArm.x * lArm.x + lArm.y * lArm.y + lArm.z * lArm.z);
            // Elbow height against the shoulder, as a share of the upper arm: -1 hangs straight
            // down, 0 is level, 1 points up. The limit of -0.5 means at least 30 degrees below
            // level. The left arm's length serves for both, which relies on arms of equal length.
            highestElbow = std::max({highestElbow, (lElbow.y - lShoulder.y) / length, (rElbow.y - rShoulder.y) / length});
        }
        const std::string figures = std::string(clip.motion) + ": arms at least " + std::to_string(leastOff) +
                                    " degrees off the T, elbows bent at least " + std::to_string(leastBend) +
                                    " degrees, elbows up to " + std::to_string(highestElbow) + " of the upper arm";
        EXPECT_GE(leastOff, kOffTheT) << figures;
        if (clip.lowered) {
            EXPECT_GE(leastBend, kElbowBend) << figures;
            EXPECT_LT(highestElbow, -0.5f) << figures << ": the elbows hang below the shoulders";
        }
    }
}
