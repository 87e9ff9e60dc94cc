#include "core/props/ammo.h"
#include "core/props/barrier.h"
#include "core/props/conveyor.h"
#include "core/props/decal.h"
#include "core/props/flies.h"
#include "core/props/frog.h"
#include "tests/core/props/PropFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class PropsTest : public PropFixture {
protected:
    void TearDown() override {
        gMission.freeMemory();
        PropFixture::TearDown();
    }
};

// Every class's block at its current version comes back from a mission save as it was written.
TEST_F(PropsTest, MissionOfEveryPropSavesItsBlocksBackUnchanged) {
    missionwriter::SMission mission;
    mission.sets = {"grid"};
    mission.classes = {{"CBraskActor", kActorVersion}, {"CCharacter", 16},  {"CAmmo", 1},  {"CBarrier", 2},
                       {"CPlatform", 21},              {"CConveyor", 2},    {"CDecal", 3}, {"CFlies", 2},
                       {"CFrog", 1}};
    std::vector<std::string> blocks;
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
    missionwriter::characterProps(frog, 16, missionwriter::SCharacterProps{});
    missionwriter::frogProps(frog, 8.0f);
    add("CFrog", "Frog1", frog);

    const std::string text = missionwriter::missionText(mission);
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    gMission.loadFromStream(in, true);
    COutStreamMemory out;
    gMission.saveToStream(out);
    const std::string saved(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
    for (const std::string& block : blocks) {
        EXPECT_NE(saved.find(block), std::string::npos) << block;
    }
}

}  // namespace
