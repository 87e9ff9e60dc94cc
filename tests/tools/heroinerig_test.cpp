// The heroes' rig writer: the default rig holds every bone the heroine's code names and the
// attach table's bone numbers; each variant leaves out exactly what it says.
#include "tools/heroine/heroinerig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Compares whole names exactly, and a rig without the motion gives false, so the tests below can
// use it for presence as well as absence.
bool hasMotion(const skeletonwriter::SSkeletonDesc& s, const std::string& name) {
    return std::any_of(s.motions.begin(), s.motions.end(),
                       [&](const skeletonwriter::SAnimationDesc& a) { return a.motion.name == name; });
}

}  // namespace

TEST(HeroineRig, DefaultRigHasEveryNamedBoneAndMotion) {
    const skeletonwriter::SSkeletonDesc s = heroinerig::heroSkeleton();
    EXPECT_GE(s.bones.size(), 77u);
    for (const char* const bone : {"Bip01 head", "Bip01 Neck", "Bip01 Jaw", "Bip01 L Breast", "Bip01 R Blade04",
                                   "Bip01 L Finger21", "Bip01 L BladeM", "Bip01 R BladeM01", "Bip01 bonesaw"}) {
        EXPECT_GE(heroinerig::boneIndex(s, bone), 0) << bone;
    }
    // Bone 0 is skipped because it has no earlier bone to hang from. Each later bone needs a
    // parent with a smaller index, so one forward pass meets parents before children. The check
    // against 0 comes first because a parent of -1 cast to size_t would turn into a huge number.
    for (size_t i = 1; i < s.bones.size(); ++i) {
        ASSERT_GE(s.bones[i].parent, 0) << s.bones[i].name;
        ASSERT_LT(static_cast<size_t>(s.bones[i].parent), i) << s.bones[i].name;
    }
    EXPECT_EQ(s.motions[0].motion.name, "stand");
    EXPECT_EQ(s.motions[1].motion.name, "jump");
    // The total of 53 is exact, so a motion added to or dropped from the default rig must be
    // counted here too.
    EXPECT_EQ(s.motions.size(), 2u + 1u + 18u + 4u + 28u);
    EXPECT_EQ(heroinerig::heroModel("kessa.skl").parts.size(), 29u);
}

TEST(HeroineRig, VariantsLeaveOutWhatTheyName) {
    heroinerig::SHeroRigOptions bare;
    bare.optionalBones = false;
    bare.jump = false;
    bare.withoutMotions = {"attack_2n"};
    const skeletonwriter::SSkeletonDesc s = heroinerig::heroSkeleton(bare);
    for (const char* const bone : {"Bip01 Jaw", "Bip01 R Breast", "Bip01 L Blade03", "Bip01 R BladeM01"}) {
        EXPECT_EQ(heroinerig::boneIndex(s, bone), -1) << bone;
    }
    EXPECT_GE(heroinerig::boneIndex(s, "Bip01 flipblade03"), 0);
    // Leaving out the optional bones must not shrink the array: the names are gone, yet the count
    // is still exactly 80.
    EXPECT_EQ(s.bones.size(), 80u) << "spare bones keep the count";
    EXPECT_FALSE(hasMotion(s, "jump"));
    EXPECT_FALSE(hasMotion(s, "attack_2n"));
    EXPECT_TRUE(hasMotion(s, "attack_2s"));

    heroinerig::SHeroRigOptions small;
    small.boneCount = 0;
    EXPECT_LT(heroinerig::heroSkeleton(small).bones.size(), 77u);
    heroinerig::SHeroRigOptions first;
    first.jumpFirst = true;
    EXPECT_EQ(heroinerig::heroSkeleton(first).motions[0].motion.name, "jump");
    EXPECT_EQ(heroinerig::allHeroFiles().size(), 9u);
}

TEST(HeroineRig, StateMachineReachesEveryStateFromEveryStateMotion) {
    heroinerig::SHeroRigOptions options;
    options.stateMachine = true;
    const skeletonwriter::SSkeletonDesc s = heroinerig::heroSkeleton(options);
    // This has to stop the test on failure, since states[81] is read next.
    ASSERT_EQ(s.states.size(), static_cast<size_t>(heroinerig::kStateCount));
    EXPECT_EQ(s.states[81], "STATE_081");
    for (const skeletonwriter::SAnimationDesc& a : s.motions) {
        const skeletonwriter::SMotionDesc& m = a.motion;
        // With a start position of 0, rfind can match at the front only, which makes this a prefix
        // test. The motions use lower case, unlike the state names such as "STATE_081".
        const bool isState = m.name.rfind("state_", 0) == 0;
        if (m.name == "jump") {
            EXPECT_EQ(m.state, heroinerig::kStateJump);
        }
        if (!isState && m.name != "stand" && m.name != "jump") {
            EXPECT_TRUE(m.transitions.empty()) << m.name;
            continue;
        }
        ASSERT_EQ(m.transitions.size(), static_cast<size_t>(heroinerig::kStateCount)) << m.name;
        for (const skeletonwriter::STransitionDesc& t : m.transitions) {
            // A negative target cast to size_t becomes huge, and at() then throws instead of
            // reading outside the motions.
            const skeletonwriter::SMotionDesc& target = s.motions.at(static_cast<size_t>(t.targetMotion)).motion;
            EXPECT_EQ(target.state, t.state) << m.name << " -> " << target.name;
        }
        if (isState) {
            EXPECT_EQ(m.frameCount, heroinerig::kStateFrames);
            EXPECT_EQ(m.phases, (std::vector<int32_t>{10, 20, 30}));
            // A motion loops when its end transition leads to its own index, which is checked here
            // through the name.
            EXPECT_EQ(s.motions.at(static_cast<size_t>(m.endTransition.targetMotion)).motion.name, m.name)
                << "state motions loop";
        }
    }
    EXPECT_TRUE(hasMotion(s, "attack_1n_l")) << "the named motions stay";
}
