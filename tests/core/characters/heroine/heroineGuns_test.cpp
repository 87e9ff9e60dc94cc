// The heroine's guns end to end: real gun records read from a mission lie around her on the
// state-machine rig, and only her process frames (with the guns' own process for the one that
// lies free) pick them up, list them, switch what the hands draw by weapon mode, fire and drop the
// emptied gun.
#include "core/actors/actor.h"
#include "core/actors/mission.h"
#include "core/characters/enemy.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "engine/CMini3D.h"
#include "support/CInStreamMemory.h"
#include "tests/core/characters/GunFixture.h"
#include "tests/core/characters/heroine/HeroineRoomFixture.h"
#include "tests/core/characters/OverlayLog.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr int32_t kWeaponAttack = 1;
constexpr int32_t kModeForward = 11;
constexpr int32_t kModeReverse = 12;
constexpr int32_t kPickedUp = 0;
constexpr int32_t kModeNotice = 2;
constexpr int32_t kNoRoom = 4;
const CVector kMiddle = {32.0f, 0.0f, 32.0f};


// A living foe of her kind 2 targets, standing where it is placed.
class Foe : public CEnemy {
public:
    Foe() { box = {{-1.0f, 0.0f, -1.0f}, {1.0f, 10.0f, 1.0f}}; }
    int32_t deathState() override { return 0; }
    void placeAt(const CVector& at) {
        setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        updateBounds();
        linkIntoWorld();
    }
};

// A gun record of the mission: its type, cartridges and where it lies beside her pelvis.
struct SGunRecord {
    const char* name;
    int32_t type;
    const char* model;  // file base the type's model is read from
    int32_t ammo;
    float dx;
    float dz;
};
const SGunRecord kGuns[] = {
    {"Luger", 2, "luger", 1, 1.5f, 0.0f},
    {"Rifle", 13, "JENNINGSRIFLE", 5, -1.5f, 0.5f},
    {"Grenade", 15, "TATERMASHER", 1, 0.0f, -1.5f},
    {"EmptyColt", 14, "COLT", 0, 1.0f, 1.0f},
};

class HeroineGunsTest : public HeroineRoomFixture {
protected:
    void SetUp() override {
        HeroineRoomFixture::SetUp();
        savedGame = *gGame;
        gGame->letterboxMode = 0;
        gGame->allowDamageFlag = 1;
        gGame->autoCenterPitch = 0;
        gGame->gravity = 32.0f;
        savedHero = gHeroes[0];
        savedRumble = gHeroineRumble;
        gHeroineRumble = gunfixture::recordRumble;
        gunfixture::rumbles().clear();
        gGunSoundState = SGunSoundState{};
        folder.write("models/bullet.smb", modelwriter::smbBinary(gunfixture::boxModel()));

        loadRoom();
        setUpHero(hero, kMiddle);
        hero.playerIndex = 0;
        gGame->playerControl.character = &hero;
        gHeroes[0] = &hero;
        hero.process(kStep);
        foe.placeAt({kMiddle.x, 0.0f, kMiddle.z + 20.0f});
        behind.placeAt({kMiddle.x, 0.0f, kMiddle.z - 10.0f});
    }
    void TearDown() override {
        hero.releaseAllHands();
        gMission.freeMemory();
        resetLoadedVersions();
        releaseKeyFramedModels();
        gHeroineRumble = savedRumble;
        gHeroes[0] = savedHero;
        *gGame = savedGame;
        HeroineRoomFixture::TearDown();
    }

    // The guns as mission records at the current class versions, then set up and linked where
    // they lie, as a mission start does.
    template <size_t N>
    void loadGuns(const SGunRecord (&records)[N]) {
        const std::string box = modelwriter::smbBinary(gunfixture::boxModel());
        for (const SGunRecord& g : records) {
            folder.write(std::string("models/") + g.model + ".smb", box);
        }
        const CVector pelvis = hero.bodyBonePoint(22);
        missionwriter::SMission mission;
        mission.sets = {"grid"};
        mission.classes = {{"CBraskActor", kActorVersion}, {"CWeapon", 11}, {"CGun", 2}};
        for (const SGunRecord& g : records) {
            missionwriter::CBlock lines;
            missionwriter::SBaseProps base;
            base.x = pelvis.x + g.dx;
            base.y = 0.3f;
            base.z = pelvis.z + g.dz;
            missionwriter::baseProps(lines, kActorVersion, base);
            missionwriter::SWeaponProps weapon;
            weapon.ammoCount = g.ammo;
            missionwriter::weaponProps(lines, 11, weapon);
            missionwriter::gunProps(lines, 2, g.type, 0);
            missionwriter::addActor(mission, "CGun", g.name, lines);
        }
        const std::string text = missionwriter::missionText(mission);
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        gMission.loadFromStream(in, true);
        gHeroes[0] = &hero;
        for (const SGunRecord& g : records) {
            CGun* const gun = castActor<CGun>(gMission.findActor(g.name));
            ASSERT_NE(gun, nullptr) << g.name;
            gun->setup();
            gun->updateBounds();
            gun->linkIntoWorld();
            guns.push_back(gun);
        }
    }

    // Her process frames until the condition holds; false when it never did.
    bool runUntil(const std::function<bool()>& done, const int32_t maxFrames = 120) {
        for (int32_t frame = 0; frame < maxFrames; ++frame) {
            if (done()) {
                return true;
            }
            ++CMini3D::frameCount;
            hero.process(kStep);
        }
        return done();
    }
    void press(const int32_t button) {
        hero.controls.buttons[button].state = 1;
        hero.controls.buttons[button].heldTime = 0.0f;
        ++CMini3D::frameCount;
        hero.process(kStep);
    }
    CBraskActor* left() { return hero.handItem(hero.leftWeaponHand.carryHand); }
    CBraskActor* right() { return hero.handItem(hero.rightWeaponHand.carryHand); }
    bool holds(const CGun* const gun) const {
        for (int32_t i = 0; i < hero.numCarryHands; ++i) {
            if (hero.carryHands[i].carried == gun) {
                return true;
            }
        }
        return false;
    }
    // Moves a lying gun to the point beside her pelvis.
    void moveBeside(CGun& gun, const float dx, const float dz) {
        const CVector pelvis = hero.bodyBonePoint(22);
        gun.unlinkFromWorld();
        gun.setPositionAndOrientation({pelvis.x + dx, 0.3f, pelvis.z + dz}, gun.angles);
        gun.updateBounds();
        gun.linkIntoWorld();
    }
    // How far the gun is from the attach point of the carry hand.
    float distanceToGrip(const int32_t hand, const CGun& gun) {
        SXform body;
        transformFromMatrix(body, hero.position, hero.rotation);
        const SXform grip = concatTransforms(hero.getCarryHandTransform(hand), body);
        CVector at;
        getTranslation(grip, at);
        return (at - gun.position).length();
    }
    bool played(const std::string& sound) const {
        return std::find(sounds.played.begin(), sounds.played.end(), sound) != sounds.played.end();
    }

    gunfixture::ProjectileLog projectiles;
    gunfixture::GunSoundLog sounds;
    OverlayLog overlay;
    CMainCharacter hero;
    // A foe ahead of her and a nearer one behind, outside every aim limit.
    Foe foe;
    Foe behind;
    std::vector<CGun*> guns;
    CGame savedGame;
    CBraskActor* savedHero = nullptr;
    void (*savedRumble)(int32_t, int32_t, float, float) = nullptr;
};

}  // namespace

TEST_F(HeroineGunsTest, PicksUpDrawsByModeFiresAndDropsTheEmptyGun) {
    loadGuns(kGuns);
    ASSERT_EQ(guns.size(), std::size(kGuns));
    CGun& luger = *guns[0];
    CGun& rifle = *guns[1];
    CGun& grenade = *guns[2];
    CGun& emptyColt = *guns[3];
    // The type gives the model, the stats and the carry kind.
    EXPECT_STREQ(luger.model.modelName, "luger.SMF");
    EXPECT_EQ(luger.carryKind, 1);
    EXPECT_EQ(rifle.carryKind, 0);
    EXPECT_EQ(grenade.carryKind, 2);
    EXPECT_EQ(luger.ammoCount, 1) << "the mission's cartridges stay";

    // Walking frames pick up one gun a frame; the empty one stays on the floor.
    ASSERT_TRUE(runUntil([&] { return holds(&luger) && holds(&rifle) && holds(&grenade); }, 10));
    EXPECT_EQ(overlay.results, (std::vector<int32_t>{kPickedUp, kPickedUp, kPickedUp}));
    for (CGun* const gun : {&luger, &rifle, &grenade}) {
        SCOPED_TRACE(gun->name);
        EXPECT_EQ(gun->getCarrier(), &hero);
        EXPECT_FLOAT_EQ(gun->pickupFlashTimer, 2.0f);
        EXPECT_NE(std::find(overlay.weapons.begin(), overlay.weapons.end(), gun), overlay.weapons.end());
        EXPECT_NE(left(), gun) << "nothing is drawn before a mode is chosen";
        EXPECT_NE(right(), gun);
    }
    for (const char* const sound : {"Leug-Pistol-load.wav", "JenningsRifle-load.wav", "45-load.wav"}) {
        EXPECT_TRUE(played(sound)) << sound;
    }
    EXPECT_EQ(emptyColt.getCarrier(), nullptr);
    EXPECT_FALSE(holds(&emptyColt));

    // The weapon list: the one-handed gun before the rifle, all holstered; the grenade thrown.
    SWeaponHudInfo info;
    hero.getWeaponHudInfo(&info);
    ASSERT_EQ(info.gunCount, 2);
    EXPECT_EQ(info.guns[0].gun, &luger);
    EXPECT_EQ(info.guns[1].gun, &rifle);
    EXPECT_EQ(info.guns[0].place, 0);
    EXPECT_EQ(info.guns[1].place, 0);
    ASSERT_EQ(info.thrownCount, 1);
    EXPECT_EQ(info.thrown[0].gun, &grenade);
    EXPECT_EQ(info.heavyCount, 0);

    // Weapon Mode Forward: mode 1 (the pistol has a share), the left hand draws the first gun of
    // the list and the right the second.
    overlay.results.clear();
    press(kModeForward);
    EXPECT_EQ(hero.weaponMode, 1);
    EXPECT_EQ(overlay.results, std::vector<int32_t>{kModeNotice});
    ASSERT_TRUE(runUntil([&] { return left() == &luger && right() == &rifle; }));
    EXPECT_TRUE(hero.isWeaponDrawn());
    // Each gun sits in its hand's grip, not where it was lying.
    for (int32_t frame = 0; frame < 3; ++frame) {
        hero.process(kStep);
    }
    EXPECT_LT(distanceToGrip(hero.leftWeaponHand.carryHand, luger), 1e-3f);
    EXPECT_LT(distanceToGrip(hero.rightWeaponHand.carryHand, rifle), 1e-3f);
    hero.getWeaponHudInfo(&info);
    EXPECT_EQ(info.guns[0].place, 2) << "in the left hand";
    EXPECT_EQ(info.guns[1].place, 1) << "in the right hand";
    // The foe ahead becomes both hands' target once her target list has seen it; the nearer one
    // behind her lies outside the arms' limits.
    EXPECT_TRUE(runUntil([&] { return hero.leftWeaponHand.target == &foe && hero.rightWeaponHand.target == &foe; }, 60));

    // Forward again: the thrown mode; both guns go back to their holsters and the right hand
    // draws the grenade.
    press(kModeForward);
    EXPECT_EQ(hero.weaponMode, 2);
    ASSERT_TRUE(runUntil([&] { return right() == &grenade; }));
    EXPECT_EQ(left(), nullptr);
    EXPECT_TRUE(holds(&luger));
    EXPECT_TRUE(holds(&rifle));

    // Weapon Mode Reverse: back to mode 1 and its two guns.
    press(kModeReverse);
    EXPECT_EQ(hero.weaponMode, 1);
    ASSERT_TRUE(runUntil([&] { return left() == &luger && right() == &rifle; }));
    EXPECT_TRUE(holds(&grenade));

    // Weapon Attack: the pistol fires its one cartridge as a bullet with its shot sound.
    const size_t bulletsBefore = projectiles.bullets.size();
    ASSERT_TRUE(runUntil(
        [&] {
            hero.controls.buttons[kWeaponAttack].state = 1;
            return luger.ammoCount <= 0;
        },
        90));
    hero.controls.buttons[kWeaponAttack] = {};
    EXPECT_GT(projectiles.bullets.size(), bulletsBefore);
    EXPECT_TRUE(played("Leug-Pistol-single.wav"));
    EXPECT_FALSE(projectiles.flashes.empty());
    EXPECT_FALSE(gunfixture::rumbles().empty()) << "the player's shot rumbles";

    // Empty, the pistol is dropped: it lies free, tumbles by its own process and is not picked up
    // again.
    ASSERT_TRUE(runUntil([&] { return left() != &luger; }));
    EXPECT_EQ(luger.getCarrier(), nullptr);
    EXPECT_FALSE(holds(&luger));
    EXPECT_EQ(hero.leftWeaponHand.reservedHand, -1);
    const CVector droppedAt = luger.position;
    for (int32_t frame = 0; frame < 10; ++frame) {
        ++CMini3D::frameCount;
        hero.process(kStep);
        luger.process(kStep);
    }
    EXPECT_LT(luger.position.y, droppedAt.y) << "the dropped gun falls";
    EXPECT_EQ(luger.getCarrier(), nullptr);
    EXPECT_FALSE(holds(&luger));
    EXPECT_EQ(emptyColt.getCarrier(), nullptr);
    EXPECT_FALSE(holds(&emptyColt));
}

// Four pistols fill her four pistol holsters; a pistol that ranks higher by its type's mode share
// takes the place of the lowest-ranked one, and one that ranks lower is refused with no room.
TEST_F(HeroineGunsTest, ABetterPistolSwapsAWorseOneIsRefused) {
    // Walthurm pistols (share 10 in mode 0) ranked among themselves by cartridges; the Leug has a
    // share of 30, the W&S M1917 has the Walthurm's share and damage but a single cartridge.
    const SGunRecord records[] = {
        {"Walthurm1", 22, "WALTHER", 2, 1.5f, 0.0f},  {"Walthurm2", 22, "WALTHER", 3, -1.5f, 0.0f},
        {"Walthurm3", 22, "WALTHER", 4, 0.0f, 1.5f},  {"Walthurm4", 22, "WALTHER", 5, 0.0f, -1.5f},
        {"Leug", 2, "luger", 8, 40.0f, 0.0f},          {"Revolver", 16, "SW1917", 1, -40.0f, 0.0f},
    };
    loadGuns(records);
    ASSERT_EQ(guns.size(), std::size(records));
    CGun& weakest = *guns[0];
    CGun& leug = *guns[4];
    CGun& revolver = *guns[5];
    ASSERT_TRUE(runUntil([&] { return holds(guns[0]) && holds(guns[1]) && holds(guns[2]) && holds(guns[3]); }, 10));
    EXPECT_EQ(overlay.results, (std::vector<int32_t>{kPickedUp, kPickedUp, kPickedUp, kPickedUp}));
    EXPECT_GT(CMainCharacter::compareGuns(&leug, &weakest), 0);
    EXPECT_LT(CMainCharacter::compareGuns(&revolver, &weakest), 0);

    // The better one swaps for the weakest, which is let go where it hangs; no pick-up notice.
    overlay.results.clear();
    moveBeside(leug, 1.0f, 1.0f);
    ASSERT_TRUE(runUntil([&] { return holds(&leug); }, 3));
    EXPECT_FALSE(holds(&weakest));
    EXPECT_EQ(weakest.getCarrier(), nullptr);
    EXPECT_EQ(leug.getCarrier(), &hero);
    EXPECT_TRUE(played("Leug-Pistol-load.wav"));
    EXPECT_EQ(std::count(overlay.results.begin(), overlay.results.end(), kPickedUp), 0);

    // The worse one is left lying and the HUD hears there is no room.
    overlay.results.clear();
    moveBeside(revolver, -1.0f, 1.0f);
    ++CMini3D::frameCount;
    hero.process(kStep);
    EXPECT_FALSE(holds(&revolver));
    EXPECT_EQ(revolver.getCarrier(), nullptr);
    EXPECT_NE(std::find(overlay.results.begin(), overlay.results.end(), kNoRoom), overlay.results.end());
    EXPECT_EQ(std::find(overlay.weapons.begin(), overlay.weapons.end(), &revolver), overlay.weapons.end());
}

// A heavy gun on her back is swapped for one on the floor only while Weapon Mode Forward is
// pressed; the old one then lies where the new one lay and tumbles from there.
TEST_F(HeroineGunsTest, ABackTopGunSwapsOnlyWithTheButtonAndLiesWhereTheNewOneLay) {
    const SGunRecord records[] = {
        {"OldRifle", 5, "G43", 4, 1.5f, 0.0f},
        {"NewRifle", 20, "DEERHUNTER", 4, 40.0f, 0.0f},
    };
    loadGuns(records);
    ASSERT_EQ(guns.size(), std::size(records));
    CGun& old = *guns[0];
    CGun& fresh = *guns[1];
    ASSERT_TRUE(runUntil([&] { return holds(&old); }, 3));
    gGame->messageText[0] = '\0';
    moveBeside(fresh, 2.0f, 2.0f);
    const CVector freshAt = fresh.position;

    ++CMini3D::frameCount;
    hero.process(kStep);
    EXPECT_FALSE(holds(&fresh));
    EXPECT_NE(std::string(gGame->messageText).find("Deerhunter rifle"), std::string::npos) << gGame->messageText;

    press(kModeForward);
    EXPECT_TRUE(holds(&fresh));
    EXPECT_FALSE(holds(&old));
    EXPECT_EQ(old.getCarrier(), nullptr);
    EXPECT_LT((old.position - freshAt).length(), 1e-3f);
    for (int32_t frame = 0; frame < 5; ++frame) {
        old.process(kStep);
    }
    EXPECT_LT(std::fabs(old.position.x - freshAt.x), 0.5f) << "it tumbles from where it was put";
    EXPECT_LT(std::fabs(old.position.z - freshAt.z), 0.5f);
}

// Her pistol's shot names the gun as its source and her as the one who fired it: the foe it hits
// turns on her (not on the gun), and her guns' target is the one her head would look for.
TEST_F(HeroineGunsTest, HerShotTurnsTheFoeItHitsOnHer) {
    const SGunRecord records[] = {{"Luger", 2, "luger", 1, 1.5f, 0.0f}};
    loadGuns(records);
    ASSERT_EQ(guns.size(), std::size(records));
    CGun& luger = *guns[0];
    ASSERT_TRUE(runUntil([&] { return holds(&luger); }, 3));
    press(kModeForward);
    ASSERT_TRUE(runUntil([&] { return left() == &luger; }));
    ASSERT_TRUE(runUntil([&] { return hero.leftWeaponHand.target == &foe; }, 60));
    EXPECT_EQ(hero.getCurrentAimTarget(), &foe);

    const size_t bulletsBefore = projectiles.bullets.size();
    ASSERT_TRUE(runUntil(
        [&] {
            hero.controls.buttons[kWeaponAttack].state = 1;
            return luger.ammoCount <= 0;
        },
        90));
    hero.controls.buttons[kWeaponAttack] = {};
    ASSERT_EQ(projectiles.bullets.size(), bulletsBefore + 1);
    SDamageInfo shot = projectiles.bullets.back().hit;
    EXPECT_EQ(shot.source, &luger);
    EXPECT_EQ(shot.owner, &hero);

    ASSERT_EQ(foe.victimInfo.victim, nullptr);
    ASSERT_GT(shot.amount, 0.0f);
    foe.takeDamage(shot);
    EXPECT_EQ(foe.lastAttacker, &hero) << "the one who fired, not the gun";
    EXPECT_EQ(foe.wasAttacked, 1);
    EXPECT_EQ(foe.victimInfo.victim, &hero);
    EXPECT_TRUE(foe.victimInfo.lastKnownPosition.x == hero.position.x &&
                foe.victimInfo.lastKnownPosition.z == hero.position.z);
}
