// The heroine takes health items she walks over: real item records read from a mission lie at her
// feet on the state-machine rig, and only her process frames apply them.
#include "core/actors/actor.h"
#include "core/actors/mission.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/props/healthItem.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "support/CInStreamMemory.h"
#include "tests/core/characters/GunFixture.h"
#include "tests/core/characters/heroine/HeroineRoomFixture.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/sensorwriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr float kStep = 1.0f / 30.0f;
const CVector kMiddle = {32.0f, 0.0f, 32.0f};

class HealthPickUpTest : public HeroineRoomFixture {
protected:
    void SetUp() override {
        HeroineRoomFixture::SetUp();
        savedGame = *gGame;
        gGame->letterboxMode = 0;
        gGame->gravity = 32.0f;
        savedHero = gHeroes[0];
        folder.write("models/question.smb", modelwriter::smbBinary(gunfixture::boxModel()));
        loadRoom();
        setUpHero(hero, kMiddle);
        hero.playerIndex = 0;
        gHeroes[0] = &hero;
        hero.process(kStep);
    }
    void TearDown() override {
        gMission.freeMemory();
        resetLoadedVersions();
        releaseKeyFramedModels();
        gHeroes[0] = savedHero;
        *gGame = savedGame;
        HeroineRoomFixture::TearDown();
    }

    // One item record at the current class version, dx along x from her pelvis, set up and
    // linked where it lies, as a mission start does.
    CHealthItem& placeItem(const int32_t uses, const float restored, const float dx) {
        const CVector pelvis = hero.bodyBonePoint(22);
        missionwriter::SMission mission;
        mission.sets = {"grid"};
        mission.classes = {{"CBraskActor", kActorVersion}, {"CHealthItem", CHealthItem::kVersion}};
        missionwriter::CBlock lines;
        missionwriter::SBaseProps base;
        base.x = pelvis.x + dx;
        base.y = 0.3f;
        base.z = pelvis.z;
        missionwriter::baseProps(lines, kActorVersion, base);
        missionwriter::SHealthItemProps props;
        props.useCount = uses;
        props.hpRestored = restored;
        missionwriter::healthItemProps(lines, CHealthItem::kVersion, props);
        missionwriter::addActor(mission, "CHealthItem", "Medkit", lines);
        const std::string text = missionwriter::missionText(mission);
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        gMission.loadFromStream(in, true);
        gHeroes[0] = &hero;
        CHealthItem* const item = castActor<CHealthItem>(gMission.findActor("Medkit"));
        EXPECT_NE(item, nullptr);
        item->setup();
        item->updateBounds();
        item->linkIntoWorld();
        return *item;
    }

    void runFrames(const int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            ++CMini3D::frameCount;
            hero.process(kStep);
        }
    }

    CMainCharacter hero;
    CGame savedGame;
    CBraskActor* savedHero = nullptr;
};

// Each row: her hit points and maximum, the item's uses, what a use restores and where it lies;
// then, after a few frames, her hit points, the uses left and whether the item is still in play.
TEST_F(HealthPickUpTest, AHurtHeroineTakesWhatSheNeedsUpToHerMaximum) {
    const struct {
        const char* what;
        float hitPoints;
        float maxHitPoints;
        int32_t uses;
        float restored;
        float dx;
        float hitPointsAfter;
        int32_t usesAfter;
        bool live;
    } rows[] = {
        {"one use heals her and the item goes", 700.0f, 1000.0f, 1, 50.0f, 1.0f, 750.0f, 0, false},
        {"uses are taken one a frame until none are left", 500.0f, 1000.0f, 3, 50.0f, 1.0f, 650.0f, 0, false},
        {"capped at her maximum, not at 100", 150.0f, 1000.0f, 1, 50.0f, -1.0f, 200.0f, 0, false},
        {"the last points to her maximum; the rest stays", 990.0f, 1000.0f, 2, 50.0f, 1.0f, 1000.0f, 1, true},
        {"a healthy heroine leaves it", 1000.0f, 1000.0f, 1, 50.0f, 1.0f, 1000.0f, 1, true},
        {"an empty item gives nothing", 400.0f, 1000.0f, 0, 50.0f, 1.0f, 400.0f, 0, true},
        {"out of her reach", 400.0f, 1000.0f, 1, 50.0f, 5.5f, 400.0f, 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CHealthItem& item = placeItem(row.uses, row.restored, row.dx);
        hero.hitPoints = row.hitPoints;
        hero.maxHitPoints = row.maxHitPoints;
        runFrames(5);
        EXPECT_FLOAT_EQ(hero.hitPoints, row.hitPointsAfter);
        EXPECT_EQ(item.useCount, row.usesAfter);
        EXPECT_EQ(item.createStatus, row.live ? CREATE_LIVE : CREATE_DORMANT);
        if (!row.live) {
            // Off the world: nothing finds it any more.
            CBraskActor* found[4] = {};
            const auto isItem = [](const CBraskActor* a) { return a->getActorType() == &CHealthItem::actorType; };
            EXPECT_EQ(gSet->findActorsInSphere(item.position, 1.0f, found, 4, isItem), 0);
        }
    }
}

}  // namespace
