// Heinrich in Beliar's arena: fighting the heroine and his partner, guns, fleeing and his death.
#include "tests/core/creatures/HeinrichFixture.h"
#include "tests/core/characters/GunFixture.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/props/wayPoint.h"
#include "support/CInStreamMemory.h"
#include "tools/mission/heinrichwriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using H = CHeinrich;
// One step is a thirtieth of a second, so a loop of 900 frames simulates 30 seconds and one of 120
// frames simulates 4.
constexpr float kFrame = 1.0f / 30.0f;

class HeinrichSceneTest : public HeinrichFixture {
protected:
    void TearDown() override {
        // The set is emptied before the base fixture tears down, so it no longer counts the actors
        // a test put in it.
        gSet->actorCount = 0;
        HeinrichFixture::TearDown();
    }
};

// In Beliar's arena: Heinrich takes the heroine and his partner in turn, closes in, breathes fire
// and strikes the heroine once per swing (the breath each frame it burns), feeds his trails; once
// Beliar's blow kills him he dies toward the blow, names his killer and leaves one blood pool.
TEST_F(HeinrichSceneTest, HeinrichFightsTheHeroineAndHisPartnerThenDies) {
    loadArena();
    const CVector centre = CBeliar::kArenaCentre;
    // She stands 4 units from Heinrich along z (-12 against -16), while the partner is about 14.6
    // units away (14 across, 4 along), so both are near enough to be fought.
    TestVictim& heroine = prey<TestVictim>(centre + CVector{0.0f, 0.0f, -12.0f});
    // A million hit points keep her alive through 30 seconds of blows, so she stays a possible
    // victim to the end.
    heroine.hitPoints = 1e6f;
    gHeroes[0] = &heroine;
    gNumHeroes = 1;
    CBeliar& partner = beliar(centre + CVector{14.0f, 0.0f, -20.0f});
    list(partner);
    CHeinrich& h = heinrich(centre + CVector{0.0f, 0.5f, -16.0f});
    list(h);
    h.partner = &partner;
    h.awareness = 1.0f;
    // Far longer than the 30 seconds simulated, so this timer cannot run out and break off the
    // fight.
    h.fleeTimer = 1e6f;

    std::vector<CCharacter*> victims;
    std::set<int32_t> goals;
    int32_t trailPoints = 0;
    for (int32_t frame = 0; frame < 900; ++frame) {
        h.process(kFrame);
        CCharacter* const victim = h.victimInfo.victim;
        // Only a change of victim is recorded. Heroine, heroine, partner gives two entries, so a
        // size of two or more proves at least one switch. Frames without a victim add nothing.
        if (victim != nullptr && (victims.empty() || victims.back() != victim)) {
            victims.push_back(victim);
        }
        goals.insert(h.goal);
        // Each choice held a second at most, so that both come round.
        h.victimRecheckTimer = std::min(h.victimRecheckTimer, 1.0f);
        // She is put back after each step so that nothing in the fight shifts her and the
        // distances stay as laid out.
        heroine.setPositionAndOrientation(centre + CVector{0.0f, 0.0f, -12.0f}, CVector{0.0f, 0.0f, 0.0f});
        // The peak is kept because the trail's count may have dropped again by the last frame.
        trailPoints = std::max(trailPoints, h.trails[H::kTrailRHand].count);
    }
    ASSERT_GE(victims.size(), 2u) << "chosen and switched";
    EXPECT_TRUE(std::find(victims.begin(), victims.end(), &heroine) != victims.end());
    EXPECT_TRUE(std::find(victims.begin(), victims.end(), &partner) != victims.end());
    EXPECT_TRUE(goals.count(kGoalAttack) == 1 || goals.count(kGoalChase) == 1);
    // An assertion that stops the test here, since with no blows the loop below would pass without
    // checking anything.
    ASSERT_FALSE(heroine.blows.empty()) << "he fought her";
    std::set<uint32_t> serials;
    for (const SDamageInfo& blow : heroine.blows) {
        EXPECT_EQ(blow.source, &h);
        EXPECT_TRUE(blow.damageType == 100 || blow.damageType == 110);
        // The second member of the insert result is false for a serial already in the set, so
        // serials 5, 6, 5 would fail at the third blow.
        EXPECT_TRUE(serials.insert(blow.serial).second) << "each serial strikes once";
    }
    EXPECT_GT(trailPoints, 0);

    // Beliar's blow from ahead ends him.
    h.hitPoints = 1.0f;
    SDamageInfo blow;
    blow.amount = 200.0f;
    blow.damageType = 110;
    blow.source = &partner;
    h.takeDamage(blow);
    EXPECT_TRUE(gEventList->isSet("BeliarKilledHeinrich"));
    // States 133 to 144 are those for which deathState() gives 1. No frame has run since the blow,
    // so takeDamage() itself must have put him there.
    EXPECT_GE(h.currentState(), 133);
    EXPECT_LE(h.currentState(), 144);
    // Four seconds give the dying motion time to end in a dead state, where deathState() gives 2.
    for (int32_t frame = 0; frame < 120; ++frame) {
        h.process(kFrame);
    }
    EXPECT_EQ(h.deathState(), 2);
    EXPECT_EQ(gore.pools.size(), 1u);
}

// He takes up the gun lying beside him and fires it at the heroine; Beliar's blow sends him to
// the flee point farthest from her.
TEST_F(HeinrichSceneTest, HeinrichTakesALyingGunFiresItAndFleesToTheFarthestFleePoint) {
    gunfixture::ProjectileLog shots;
    folder.write("models/bullet.smb", modelwriter::smbBinary(gunfixture::boxModel()));
    loadArena();
    const CVector centre = CBeliar::kArenaCentre;
    // She is 46 units from Heinrich, while the gun lies about 4.5 from him, so the gun is far
    // easier to reach than she is.
    TestVictim& heroine = prey<TestVictim>(centre + CVector{0.0f, 0.0f, 30.0f});
    heroine.hitPoints = 1e6f;
    heroine.onGround = 1;
    gHeroes[0] = &heroine;
    gNumHeroes = 1;
    CHeinrich& h = heinrich(centre + CVector{0.0f, 0.5f, -16.0f});
    list(h);
    h.awareness = 1.0f;
    h.fleeTimer = 1e6f;
    CGun& g = gun(centre + CVector{4.0f, 0.0f, -14.0f}, 1);
    list(g);
    // The loop ends as soon as he holds a gun. If he takes none in 30 seconds, the assertion after
    // it fails.
    for (int32_t frame = 0; frame < 900 && h.heldGun() == nullptr; ++frame) {
        h.process(kFrame);
        heroine.setPositionAndOrientation(centre + CVector{0.0f, 0.0f, 30.0f}, CVector{0.0f, 0.0f, 0.0f});
    }
    ASSERT_EQ(h.heldGun(), &g) << "he picked the gun up";
    const int32_t loaded = g.ammoCount;
    bool shot = false;
    for (int32_t frame = 0; frame < 900 && !shot; ++frame) {
        h.process(kFrame);
        heroine.setPositionAndOrientation(centre + CVector{0.0f, 0.0f, 30.0f}, CVector{0.0f, 0.0f, 0.0f});
        // Either sign is enough: a round gone from the gun, or his shooting flag seen up after the
        // step.
        shot = g.ammoCount < loaded || h.shooting;
    }
    EXPECT_TRUE(shot) << "he fired at her";
    EXPECT_EQ(h.victimInfo.victim, &heroine);

    // Builds a way point, hands its ownership to place() and returns a reference to the placed
    // one. snprintf cuts a name too long for the field and still ends it with a zero.
    auto way = [&](const char* const name, const CVector& at) -> CWayPoint& {
        auto w = std::make_unique<CWayPoint>();
        std::snprintf(w->name, sizeof(w->name), "%s", name);
        w->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        CWayPoint& placed = place(std::move(w));
        list(placed);
        return placed;
    };
    // From the heroine at z 30, HeinrichFlee1 is about 36 units away and HeinrichFlee2 about 76.
    // OtherPoint is farther still, about 84, but lacks the HeinrichFlee name, so choosing by
    // distance alone would send him to the wrong place.
    way("HeinrichFlee1", centre + CVector{-30.0f, 0.0f, 10.0f});
    CWayPoint& far = way("HeinrichFlee2", centre + CVector{30.0f, 0.0f, -40.0f});
    way("OtherPoint", centre + CVector{-40.0f, 0.0f, -44.0f});
    CBeliar& beliarActor = beliar(centre + CVector{-30.0f, 0.0f, -30.0f});
    SDamageInfo blow;
    blow.amount = 10.0f;
    blow.damageType = 110;
    blow.source = &beliarActor;
    h.takeDamage(blow);
    float nearest = 1e9f;
    for (int32_t frame = 0; frame < 900; ++frame) {
        h.process(kFrame);
        heroine.setPositionAndOrientation(centre + CVector{0.0f, 0.0f, 30.0f}, CVector{0.0f, 0.0f, 0.0f});
        // The closest approach is kept, so he may move on after reaching the point and still pass.
        nearest = std::min(nearest, (h.position - far.position).length());
    }
    EXPECT_LT(nearest, 6.0f) << "he ran to the farthest flee point";
}

// A heinrichStrike command run through the event list sends the mission's Heinrich at the named
// actor; a name that is no actor changes nothing.
TEST_F(HeinrichSceneTest, AStrikeCommandThroughTheEventListMakesHimStrike) {
    missionwriter::SMission mission;
    mission.sets = {"hall"};
    // Each registered class is listed at its current version, so the blocks written below are read
    // back at the versions they were written for.
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        const SActorType* const type = gActorRegistry.getType(i);
        mission.classes.emplace_back(type->name, type->currentVersion);
    }
    missionwriter::CBlock heinrichLines;
    missionwriter::defaultEnemyLines(heinrichLines);
    missionwriter::heinrichProps(heinrichLines, CHeinrich::kVersion, 1);
    missionwriter::addActor(mission, "CHeinrich", "heinrich", heinrichLines);
    missionwriter::CBlock heroineLines;
    missionwriter::baseProps(heroineLines, kActorVersion, missionwriter::SBaseProps{});
    missionwriter::characterProps(heroineLines, CCharacter::actorType.currentVersion, {});
    missionwriter::addActor(mission, "TestWalker", "Heroine", heroineLines);
    const std::string text = missionwriter::missionText(mission);
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    gMission.loadFromStream(in, true);
    gMission.currentSet = 0;
    CHeinrich* const h = castActor<CHeinrich>(gMission.findActor("heinrich"));
    CCharacter* const her = castActor<CCharacter>(gMission.findActor("Heroine"));
    ASSERT_NE(h, nullptr);
    ASSERT_NE(her, nullptr);
    h->setup();
    h->setPositionAndOrientation(CVector{0.0f, 0.0f, 0.0f}, CVector{0.0f, 0.0f, 0.0f});
    // She stands away from the origin, where he is, so a target left at zero could not pass for
    // hers.
    her->setPositionAndOrientation(CVector{20.0f, 0.0f, 20.0f}, CVector{0.0f, 0.0f, 0.0f});

    // One unknown name is enough to drop the command, although the second argument does name an
    // actor.
    gEventList->runCommands("heinrichStrike(Nobody, Heroine)");
    EXPECT_EQ(h->strikeMode, 0);
    // The uneven spaces check that names are trimmed before the actors are looked up.
    gEventList->runCommands("heinrichStrike( Heroine ,  Heroine )");
    EXPECT_EQ(h->strikeMode, 1);
    EXPECT_EQ(h->goal, H::kGoalSwipeAttack);
    EXPECT_FLOAT_EQ(h->strikeTarget.x, 20.0f);
    EXPECT_FLOAT_EQ(h->strikePoint.z, 20.0f);
    // This test loaded a mission of its own, so it frees it and sets the current set back to -1
    // for the tests that follow.
    gMission.freeMemory();
    gMission.currentSet = -1;
}

}  // namespace
