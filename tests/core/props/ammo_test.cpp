// Ammunition pick-ups: set-up, the hero's pick-up, drawing and the block.
#include "core/characters/hero.h"
#include "core/props/ammo.h"
#include "tests/core/props/PropFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Loads ammunition props from written mission text and compares their box, draw calls and saved
// block with what was written. ammoLines builds the property lines, loadProp turns them into an
// actor, and a test that looks at the box or draws calls setup() itself first. The pick-up and
// weapon-class tests build a CAmmo directly.
class AmmoTest : public PropFixture {};

// Any actor whose record is the hero's.
class HeroRecord : public CBraskActor {
public:
    // Only the type record says hero; no CHero is built, so the test needs none of a hero's
    // properties.
    const SActorType* getActorType() const override { return &CHero::actorType; }
};

// The same block serves for loading and for the comparison with the saved text, so both sides
// start from one set of values.
missionwriter::CBlock ammoLines(const missionwriter::SAmmoProps& props) {
    missionwriter::CBlock lines = propBaseLines(0.0f, 0.0f, 10.0f);
    missionwriter::ammoProps(lines, props);
    return lines;
}

TEST_F(AmmoTest, SetupTakesTheModelsBoundsAsItsBox) {
    CAmmo& ammo = loadProp<CAmmo>("CAmmo", ammoLines(missionwriter::SAmmoProps{}));
    ammo.setup();
    EXPECT_TRUE(vectorNear(ammo.box.min, CVector{gunfixture::kBoxMin[0], gunfixture::kBoxMin[1], gunfixture::kBoxMin[2]}));
    EXPECT_TRUE(vectorNear(ammo.box.max, CVector{gunfixture::kBoxMax[0], gunfixture::kBoxMax[1], gunfixture::kBoxMax[2]}));
}

TEST_F(AmmoTest, AnswersThePickUpInteractionOnlyToAHero) {
    CAmmo ammo;
    HeroRecord hero;
    TestWalker walker;
    EXPECT_EQ(ammo.getInteractionType(&hero), 2);
    EXPECT_EQ(ammo.getInteractionType(&walker), 0);
    EXPECT_EQ(ammo.getInteractionType(&ammo), 0);
}

TEST_F(AmmoTest, DrawsTheModelOnlyWhileItsBoxIsInView) {
    const struct {
        float z;
        int32_t drawn;
    } rows[] = {{10.0f, 1}, {-10.0f, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.z);
        CAmmo& ammo = loadProp<CAmmo>("CAmmo", ammoLines(missionwriter::SAmmoProps{}));
        ammo.position = CVector{0.0f, 0.0f, row.z};
        ammo.setup();
        // Cleared after setup(), so that the lists checked below come from render() alone.
        vyxnull::clearCalls();
        EXPECT_EQ(ammo.render(), row.drawn);
        EXPECT_EQ(vyxnull::lists().empty(), row.drawn == 0);
    }
}

TEST_F(AmmoTest, BlockSavesBackUnchanged) {
    missionwriter::SAmmoProps props;
    props.weaponClassName = "CShotgun";
    props.ammoCount = 8;
    props.ammoType = 14;
    const missionwriter::CBlock lines = ammoLines(props);
    CAmmo& ammo = loadProp<CAmmo>("CAmmo", lines);
    EXPECT_STREQ(ammo.weaponClassName, "CShotgun");
    EXPECT_EQ(ammo.ammoCount, 8);
    EXPECT_EQ(ammo.ammoType, 14);
    EXPECT_EQ(savedBlock(ammo), missionwriter::actorBlock("CAmmo", "Prop", lines));
}

TEST_F(AmmoTest, EveryWeaponClassShowsTheQuestionModel) {
    const std::string longName(100, 'W');
    for (const std::string& className : {std::string("CGun"), std::string("CDynamite"), std::string("CNoSuch"),
                                         longName}) {
        SCOPED_TRACE(className);
        CAmmo ammo;
        // A different model is set first, so question.smf can only come from setWeaponClass.
        ammo.model.setName("other.smf");
        ammo.setWeaponClass(className.c_str());
        // The 100-letter name is expected cut to kAmmoClassNameSize - 1 characters; for the short
        // names substr returns the whole name.
        EXPECT_EQ(std::string(ammo.weaponClassName), className.substr(0, kAmmoClassNameSize - 1));
        EXPECT_STREQ(ammo.model.modelName, "question.smf");
        EXPECT_NE(ammo.model.modelPtr, nullptr);
    }
    CAmmo ammo;
    ammo.setAmmoCount(35);
    EXPECT_EQ(ammo.ammoCount, 35);
}

TEST_F(AmmoTest, OverlongWeaponClassNameIsAPropertyError) {
    missionwriter::SAmmoProps props;
    // Loading refuses 64 characters and ends the process, where setWeaponClass above cuts a long
    // name.
    props.weaponClassName = std::string(64, 'C');
    const missionwriter::CBlock lines = ammoLines(props);
    EXPECT_EXIT(loadProp<CAmmo>("CAmmo", lines), ::testing::ExitedWithCode(1), "weaponClassName");
}

}  // namespace
