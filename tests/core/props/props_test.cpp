// Every prop's block saved back unchanged from a mission, and a whole mission of props.
#include "core/props/ammo.h"
#include "core/props/barrier.h"
#include "core/props/conveyor.h"
#include "core/props/decal.h"
#include "core/props/flies.h"
#include "core/props/frog.h"
#include "core/props/lever.h"
#include "core/props/trigger.h"
#include "tests/core/props/PropFixture.h"
#include "tools/mission/sensorwriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

class PropsTest : public PropFixture {
protected:
    // The props are freed before the base fixture is taken down, and gMission is global, so the
    // next test would otherwise find them.
    void TearDown() override {
        gMission.freeMemory();
        PropFixture::TearDown();
    }
};

// Every class's block at its current version comes back from a mission save as it was written.
TEST_F(PropsTest, MissionOfEveryPropSavesItsBlocksBackUnchanged) {
    missionwriter::SMission mission;
    mission.sets = {"grid"};
    // The versions are written out and must agree with those passed to the writers below: 2 for
    // the barrier, 21 for the platform, 16 for the character. The parent classes are listed too,
    // since their lines stand in the props' blocks.
    mission.classes = {{"CBraskActor", kActorVersion}, {"CCharacter", 16},  {"CAmmo", 1},  {"CBarrier", 2},
                       {"CPlatform", 21},              {"CConveyor", 2},    {"CDecal", 3}, {"CFlies", 2},
                       {"CFrog", 1}};
    std::vector<std::string> blocks;
    // Adds the actor and at once copies the block it produced, while that is still the last one in
    // the mission. Each copy is later looked for in the save.
    const auto add = [&](const char* className, const char* name, const missionwriter::CBlock& lines) {
        missionwriter::addActor(mission, className, name, lines);
        blocks.push_back(mission.blocks.back());
    };
    missionwriter::CBlock ammo = propBaseLines(10.0f, 0.0f, 10.0f);
    missionwriter::ammoProps(ammo, missionwriter::SAmmoProps{"question.smf", "CTommyGun", 40, 12});
    add("CAmmo", "Ammo1", ammo);
    missionwriter::CBlock barrier = propBaseLines(32.0f, 0.0f, 20.0f);
    missionwriter::barrierProps(barrier, 2, missionwriter::SBarrierProps{{10.0f, 5.0f, 2.0f}, "TestWalker", 1});
    add("CBarrier", "Barrier1", barrier);
    missionwriter::CBlock conveyor = propBaseLines(20.0f, 0.0f, 40.0f, 1.5f);
    // The platform's places stay at their defaults although the belt stands elsewhere. That works
    // because this test doesn't call setup, which would take them from the actor.
    missionwriter::platformProps(conveyor, 21, missionwriter::SPlatformProps{});
    missionwriter::SConveyorProps belt;
    belt.startEvent = "beltOn";
    belt.actorClass = "TestWalker";
    missionwriter::conveyorProps(conveyor, 2, belt);
    add("CConveyor", "Belt1", conveyor);
    missionwriter::CBlock decal = propBaseLines(5.0f, 1.0f, 50.0f);
    missionwriter::decalProps(decal, 3, missionwriter::SDecalProps{{2.0f, 2.0f, 0.1f}, "Lilly.tif", 0.5f, 1, 1});
    add("CDecal", "Lily1", decal);
    missionwriter::CBlock flies = propBaseLines(40.0f, 3.0f, 40.0f);
    missionwriter::fliesProps(flies, 2, missionwriter::SFliesProps{"buzz.wav", "bzzzzt.tif", 14, {1.0f, 1.0f, 1.0f}});
    add("CFlies", "Flies1", flies);
    missionwriter::CBlock frog = propBaseLines(50.0f, 0.0f, 50.0f);
    // Character lines go before the frog's, parent before child, with the same version 16 as in
    // the class list.
    missionwriter::characterProps(frog, 16, missionwriter::SCharacterProps{});
    missionwriter::frogProps(frog, 8.0f);
    add("CFrog", "Frog1", frog);

    const std::string text = missionwriter::missionText(mission);
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    gMission.loadFromStream(in, true);
    COutStreamMemory out;
    gMission.saveToStream(out);
    const std::string saved(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
    // Each block is searched for on its own, so the heading and the order of the blocks aren't
    // checked here. A missing block is printed in full, and the loop goes on to report the others.
    for (const std::string& block : blocks) {
        EXPECT_NE(saved.find(block), std::string::npos) << block;
    }
}

// The stream's end position gives the length, so the result holds exactly the bytes saved.
std::string savedMission() {
    COutStreamMemory out;
    gMission.saveToStream(out);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
}

// Follows the sibling links from the first child, so the names come in the order of the parent's
// list; a parent without children gives an empty vector. The parent must be in the loaded mission,
// as the lookup's result is used directly.
std::vector<std::string> childNames(const char* const parentName) {
    std::vector<std::string> names;
    for (const CBraskActor* child = gMission.findActor(parentName)->firstChild; child != nullptr;
         child = child->nextSibling) {
        names.emplace_back(child->name);
    }
    return names;
}

// A mission of props, one carrying three children, with reserved references and texts that fill
// their fields, is loaded, set up and saved to the bytes it was written with, again and again.
TEST_F(PropsTest, MissionLoadsSetsUpAndSavesToTheSameBytes) {
    missionwriter::SMission mission;
    mission.sets = {"grid"};
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        mission.classes.emplace_back(gActorRegistry.getType(i)->name, gActorRegistry.getType(i)->currentVersion);
    }
    // Deliberately not the order in which the actors are added below, which is Ammo1, Flies1,
    // Lily1. A loader that linked children in file order would fail the check.
    const std::vector<std::string> children = {"Flies1", "Lily1", "Ammo1"};
    missionwriter::SBaseProps wall;
    wall.x = 30.0f;
    wall.z = 20.0f;
    // The wall is added before its children, so when its block is read these names refer to actors
    // further down the file.
    wall.attached = children;
    missionwriter::CBlock barrier;
    missionwriter::baseProps(barrier, kActorVersion, wall);
    missionwriter::barrierProps(barrier, CBarrier::kVersion,
                                missionwriter::SBarrierProps{{10.0f, 5.0f, 2.0f}, "TestWalker", 1});
    missionwriter::addActor(mission, "CBarrier", "Wall", barrier);

    missionwriter::CBlock ammo = propBaseLines(31.0f, 0.0f, 22.0f);
    // One character less than the field's size leaves room for the terminator: the longest text
    // that fits. The fly loop name and the lever's event below are built in the same way.
    missionwriter::ammoProps(ammo, missionwriter::SAmmoProps{"question.smf", std::string(kAmmoClassNameSize - 1, 'G'), 40, 2});
    missionwriter::addActor(mission, "CAmmo", "Ammo1", ammo);
    missionwriter::CBlock flies = propBaseLines(28.0f, 3.0f, 20.0f);
    missionwriter::fliesProps(flies, CFlies::kVersion,
                              missionwriter::SFliesProps{std::string(kFlyLoopNameSize - 1, 'f'), "bzzzzt.tif", 6, {1, 1, 1}});
    missionwriter::addActor(mission, "CFlies", "Flies1", flies);
    missionwriter::CBlock decal = propBaseLines(30.0f, 1.0f, 21.0f);
    missionwriter::decalProps(decal, CDecal::kVersion, missionwriter::SDecalProps{{2.0f, 2.0f, 0.1f}, "Lilly.tif", 0.5f, 1, 1});
    missionwriter::addActor(mission, "CDecal", "Lily1", decal);

    missionwriter::CBlock trigger = propBaseLines(10.0f, 0.0f, 10.0f);
    missionwriter::STriggerProps sensor;
    // "raise(" and the bracket take seven characters and the terminator one, hence the 8. With a
    // size of 64, for example, 56 letters give 63 characters and a full field.
    sensor.onName = "raise(" + std::string(kTriggerCommandSize - 8, 'a') + ")";
    sensor.hiliteActor = "ff0000ab";
    missionwriter::triggerProps(trigger, CTrigger::kVersion, sensor);
    missionwriter::addActor(mission, "CTrigger", "Sensor", trigger);
    missionwriter::CBlock lever = propBaseLines(12.0f, 0.0f, 10.0f);
    missionwriter::SLeverProps handle;
    handle.onEvent = std::string(kLeverTextSize - 1, 'o');
    handle.linkedLever = "ffffffff";
    missionwriter::leverProps(lever, CLever::kVersion, handle);
    missionwriter::addActor(mission, "CLever", "Lever1", lever);

    // The writer quotes references; a reserved value stands bare in the file.
    std::string written = missionwriter::missionText(mission);
    // The trigger's and the lever's values are unquoted in turn. The length plus two takes in both
    // quotes, so ten characters become eight; a value not found stops the test before the replace.
    for (const char* const code : {"ff0000ab", "ffffffff"}) {
        const size_t quoted = written.find(std::string("\"") + code + "\"");
        ASSERT_NE(quoted, std::string::npos) << code;
        written.replace(quoted, std::strlen(code) + 2, code);
    }

    // Each round loads what the previous one saved but is compared with the first text, so a small
    // drift can't creep in unnoticed from round to round.
    std::string text = written;
    for (int32_t round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        // From the second round on, this loads over a mission that is still filled and set up, so
        // leftovers from the round before would show in the children or in the save.
        gMission.loadFromStream(in, true);
        EXPECT_EQ(childNames("Wall"), children) << "loaded";
        // Setup runs on the whole list before the save, so a value it changes and writes back
        // differently breaks the comparison. The children are checked on both sides of it to tell
        // a loading error from a setup error.
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            actor->setup();
        }
        EXPECT_EQ(childNames("Wall"), children) << "set up";
        text = savedMission();
        EXPECT_EQ(text, written);
    }
}

}  // namespace
