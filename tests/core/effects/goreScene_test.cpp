// The gore and the weapon actor with their real neighbours: a generated level and mission, a person
// of the person rig shot dead in front of a wall, a dropped weapon and a hero, stepped by the game's
// world update and drawn by the set's passes on the null back end.
#include "tests/core/characters/EnemyFixture.h"
#include "tests/core/characters/GunFixture.h"
#include "EffectPools.h"
#include "Mini3DDefaults.h"
#include "TestActors.h"
#include "TestModels.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/anim/dmodel.h"
#include "core/characters/hero.h"
#include "core/characters/npc.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/props/weapon.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "support/random.h"
#include "tools/mission/missionwriter.h"
#include "tools/models/modelwriter.h"
#include "tools/npc/npcrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr uint32_t kStripColour = 0xFF102030u;
constexpr uint32_t kPoolColour = 0xFF700000u;

const SActorType sceneWeaponType = unregisteredTypeRecord("TestSceneWeapon", &CWeapon::actorType);

class SceneWeapon : public CWeapon {
public:
    const SActorType* getActorType() const override { return &sceneWeaponType; }
};

// A hero that carries nothing.
class SceneHero : public CHero {
public:
    void holsterWeapon(bool) override {}
    bool isWeaponDrawn() override { return false; }
};

struct SLaid {
    CVector point;
    int32_t kind;
};

// The game's gore, with every splat asked for noted on the way in.
class SceneGore : public CGore {
public:
    void addSplat(const CVector& point, const CVector& normal, const int32_t kind, const int32_t bloodType) override {
        laid.push_back({point, kind});
        CGore::addSplat(point, normal, kind, bloodType);
    }
    std::vector<SLaid> laid;
};

// Records where the chunks were dropped: whether the splats on the hidden wall were already gone.
class SceneFire : public CFire {
public:
    void dropChunksOnHiddenFaces() override {
        ++drops;
        wallSplatsLeft = 0;
        for (int32_t i = 0; i < gSplatStore.splatCount; ++i) {
            wallSplatsLeft += gSplatStore.splats[i].kind == 1 ? 1 : 0;
        }
    }
    int32_t drops = 0;
    int32_t wallSplatsLeft = -1;
};

class GoreSceneTest : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        restoreLayerDefaults();
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        for (const auto& [path, bytes] : npcrig::npcFiles("generic", npcrig::SNpcRigOptions{})) {
            folder.write(path, bytes);
        }
        folder.write("models/gat.smb", modelwriter::smbBinary(gunfixture::boxModel()));
        savedGore = gGore;
        savedFire = gFire;
        savedStep = gGame->frameStep;
        savedBlood = gGame->bloodFlag;
        savedPlayTime = gGame->gameplayTime;
        gGore = &gore;
        gFire = &fire;
        gGame->frameStep = kStep;
        gGame->bloodFlag = 1;
        gore.init();
        // The world update steps and draws every pool: none may hold an earlier test's effects.
        clearEffectPools();
        seedRandom(7);
    }
    void TearDown() override {
        gMission.freeMemory();
        resetLoadedVersions();
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
        clearEffectPools();
        gore.free();
        gGore = savedGore;
        gFire = savedFire;
        gGame->frameStep = savedStep;
        gGame->bloodFlag = savedBlood;
        gGame->gameplayTime = savedPlayTime;
        gSet->reset();
        releaseKeyFramedModels();
        restoreLayerDefaults();
        EnemyFixture::TearDown();
    }

    // The mission: the person "victim" at (32, 0, 26) facing the wall at z 30, the set the grid.
    static std::string missionText() {
        missionwriter::SMission mission;
        mission.sets = {"grid"};
        mission.classes = {{"CBraskActor", kActorVersion}, {"CCharacter", 16}, {"CNPC", 5}};
        missionwriter::CBlock lines;
        missionwriter::SBaseProps base;
        base.x = 32.0f;
        base.z = 26.0f;
        missionwriter::baseProps(lines, kActorVersion, base);
        missionwriter::SCharacterProps character;
        character.hitPoints = 20.0f;
        missionwriter::characterProps(lines, 16, character);
        missionwriter::npcProps(lines, missionwriter::SNpcProps{});
        missionwriter::addActor(mission, "CNPC", "victim", lines);
        return missionwriter::missionText(mission);
    }
    // The weapon as a block of the current version names "gat.smf".
    static std::string weaponText() {
        missionwriter::CBlock lines;
        missionwriter::SBaseProps base;
        base.x = 12.0f;
        base.y = 3.0f;
        base.z = 12.0f;
        missionwriter::baseProps(lines, kActorVersion, base);
        missionwriter::weaponProps(lines, 11, missionwriter::SWeaponProps{});
        return missionwriter::actorBlock("TestSceneWeapon", "gat", lines);
    }

    // Loads the mission, adds the weapon and the hero to it and enters the set as a start does.
    void loadScene() {
        const std::string text = missionText();
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        gMission.loadFromStream(in, true);
        victim = castActor<CNPC>(gMission.findActor("victim"));
        ASSERT_NE(victim, nullptr);
        weapon = new SceneWeapon;
        const std::string block = weaponText();
        CInStreamMemory weaponIn(block.data(), static_cast<int32_t>(block.size()));
        resetLoadedVersions();
        CWeapon::loadedVersion = 11;
        CBraskActor::load(weapon, weaponIn);
        resetLoadedVersions();
        gMission.addActor(weapon);
        hero = new SceneHero;
        std::snprintf(hero->name, sizeof(hero->name), "hero");
        hero->setPositionAndOrientation(CVector{8.0f, 0.0f, 8.0f}, CVector{0.0f, 0.0f, 0.0f});
        gMission.addActor(hero);
        gHeroes[0] = hero;
        gNumHeroes = 1;
        // The set's load empties the texture cache: the textures go in before the actors' set-up.
        gSet->load("grid");
        for (const char* texture : {"white", "floor.tga", "moonface.tif", "VOLFOG.TIF", "BBWHITE.RAW"}) {
            addColourTexture(texture, 0xFF808080u);
        }
        addColourTexture("GUTSTRIP1.TIF", kStripColour);
        addColourTexture("DUSTSTRIP1.TIF", 0xFF405060u);
        addColourTexture("BLOOD.TIF", 0xFF400000u);
        addColourTexture("BLOOD_POOL.TIF", kPoolColour);
        gore.cacheTextures();
        gMission.setCurrentSet(0);
        gSet->setViewRect(0.0f, 0.0f, 64.0f, 48.0f);
        gSet->setCamera(CVector{32.0f, 12.0f, 4.0f}, CMatrix().setAngles(CVector{0.3f, 0.0f, 0.0f}), 1.0f, nullptr);
    }

    // The victim shot from behind towards the wall for more than its hit points.
    void shoot() const {
        SDamageInfo damage;
        damage.damageType = kDamageBullet;
        damage.serial = 77;
        damage.amount = 50.0f;
        damage.hitPoint = CVector{0.0f, 6.0f, 0.0f};
        damage.direction = CVector{0.0f, 2.0f, 14.0f};
        damage.bloodFactor = 0.5f;
        victim->takeDamage(damage);
    }

    static void frame() {
        ++CMini3D::frameCount;
        gGame->updateWorld();
    }

    // The first texel of the texture each drawn list used, by list.
    static std::vector<uint32_t> listTextureColours() {
        std::vector<uint32_t> out;
        uintptr_t current = 0;
        for (const std::string& call : vyxnull::calls()) {
            if (call.rfind("selectTexture ", 0) == 0) {
                current = static_cast<uintptr_t>(std::stoull(call.substr(14)));
            } else if (call.rfind("polyList", 0) == 0) {
                const std::vector<uint8_t> texels = vyxnull::textureTexels(current);
                uint32_t colour = 0;
                if (texels.size() >= 4) {
                    std::memcpy(&colour, texels.data(), 4);
                }
                out.push_back(colour);
            }
        }
        return out;
    }
    static int32_t count(const std::vector<uint32_t>& colours, const uint32_t colour) {
        int32_t n = 0;
        for (const uint32_t c : colours) {
            n += c == colour ? 1 : 0;
        }
        return n;
    }
    static int32_t liveParticlePools() {
        int32_t pools = 0;
        for (const bool stepped : {CGore::bloodParticlesStepped, CGore::bloodMistsStepped, CGore::lifeForceStepped}) {
            pools += stepped ? 1 : 0;
        }
        return pools;
    }
    static bool liveDroplets() {
        for (const CBloodParticle& p : CGore::bloodParticles) {
            if (p.life > 0.0f) {
                return true;
            }
        }
        return false;
    }

    SceneGore gore;
    SceneFire fire;
    CGore* savedGore = nullptr;
    CFire* savedFire = nullptr;
    float savedStep = 0.0f;
    int32_t savedBlood = 1;
    float savedPlayTime = 0.0f;
    CNPC* victim = nullptr;
    SceneWeapon* weapon = nullptr;
    SceneHero* hero = nullptr;
};

TEST_F(GoreSceneTest, TheWeaponFallsAndTheDeadBleedThroughTheWorldUpdateAndTheSetsPasses) {
    loadScene();
    ASSERT_FALSE(HasFatalFailure());
    const CVector spin{0.0f, 6.0f, 2.0f};
    weapon->onDropped(&spin);
    EXPECT_EQ(weapon->getInteractionType(hero), 0) << "spinning";

    shoot();
    ASSERT_TRUE(liveDroplets()) << "the damage sprays";
    frame();
    // Drawn in the frame the pools ran: one list per running particle pool in the strip texture.
    vyxnull::clearCalls();
    gSet->render();
    const int32_t running = liveParticlePools();
    EXPECT_GE(running, 2) << "droplets and mist";
    EXPECT_EQ(count(listTextureColours(), kStripColour), running);
    gGame->bloodFlag = 0;
    vyxnull::clearCalls();
    gSet->render();
    EXPECT_EQ(count(listTextureColours(), kStripColour), 0) << "no particles without blood";
    gGame->bloodFlag = 1;

    int32_t restFrame = -1;
    int32_t poolFrame = -1;
    int32_t fullFrame = -1;
    float sizeAfterFourSeconds = 0.0f;
    for (int32_t f = 1; f < 400 && (restFrame < 0 || fullFrame < 0); ++f) {
        frame();
        if (restFrame < 0 && weapon->simTimer <= 0.0f) {
            restFrame = f;
        }
        if (poolFrame < 0 && gSplatStore.poolVertexCount > 0) {
            poolFrame = f;
        }
        if (poolFrame >= 0 && f == poolFrame + 120) {
            sizeAfterFourSeconds = gSplatStore.pools[0].size;
        }
        if (poolFrame >= 0 && fullFrame < 0 && gSplatStore.pools[0].size >= 16.0f) {
            fullFrame = f;
        }
    }
    // The weapon rests on the floor within 5 s and the hero may take it.
    ASSERT_GT(restFrame, 0);
    EXPECT_LE(restFrame, 151);
    EXPECT_EQ(weapon->simBox.awake, 0);
    EXPECT_GT(weapon->position.y, -0.5f);
    EXPECT_LT(weapon->position.y, 1.6f);
    EXPECT_EQ(weapon->getInteractionType(hero), 2);

    // Every droplet ended: on the wall a kind 1 splat, on the floor a kind 0, each where it hit.
    EXPECT_FALSE(liveDroplets());
    int32_t onWall = 0;
    int32_t onFloor = 0;
    for (const SLaid& laid : gore.laid) {
        if (laid.kind == 1) {
            EXPECT_NEAR(laid.point.z, 30.0f, 0.05f) << "wall hit";
            ++onWall;
        } else {
            EXPECT_EQ(laid.kind, 0);
            EXPECT_NEAR(laid.point.y, 0.0f, 0.05f) << "floor hit";
            ++onFloor;
        }
    }
    EXPECT_GT(onWall, 0);
    EXPECT_GT(onFloor, 0);
    int32_t stored[2] = {0, 0};
    for (int32_t i = 0; i < gSplatStore.splatCount; ++i) {
        const int32_t kind = gSplatStore.splats[i].kind;
        ASSERT_TRUE(kind == 0 || kind == 1) << kind;
        ++stored[kind];
        bool asked = false;
        for (const SLaid& laid : gore.laid) {
            asked = asked || (laid.kind == kind && (laid.point - gSplatStore.centres[i]).length() < 0.01f);
        }
        EXPECT_TRUE(asked) << "splat " << i << " lies at a droplet's hit point";
    }
    EXPECT_GT(stored[0], 0);
    EXPECT_GT(stored[1], 0);

    // The dead person's pool lies on the floor below it and reaches size 16 within 4 s.
    ASSERT_GT(poolFrame, 0) << "the death made a pool";
    EXPECT_EQ(victim->bloodPoolMade, 1);
    EXPECT_EQ(gSplatStore.poolVertexCount, 4) << "one pool";
    ASSERT_GT(fullFrame, 0);
    // 120 steps of 4/30 make 16 but for the rounding of the float sum.
    EXPECT_NEAR(sizeAfterFourSeconds, 16.0f, 0.001f);
    EXPECT_LE(fullFrame - poolFrame, 121);
    const CVector centre = gSplatStore.pools[0].centre;
    EXPECT_NEAR(centre.y, 0.0f, 0.1f);

    // A footprint beside the pool takes its colour.
    const CVector beside = centre + CVector{1.0f, 0.0f, 0.0f};
    ASSERT_TRUE(gore.isNearBloodPool(beside));
    const int32_t before = gSplatStore.splatCount;
    gore.addBloodyFootprint(beside + CVector{0.0f, 1.0f, 0.0f}, CVector{0.0f, 0.0f, 0.0f});
    ASSERT_EQ(gSplatStore.splatCount, before + 1);
    const SSplat& print = gSplatStore.splats[(gSplatStore.splatRing + kMaxSplats - 1) % kMaxSplats];
    EXPECT_EQ(print.kind, 2);
    EXPECT_EQ(print.colour, gSplatStore.poolVertices[0].color);

    // The pool goes out as one list with its texture, and not without blood.
    vyxnull::clearCalls();
    gSet->render();
    EXPECT_EQ(count(listTextureColours(), kPoolColour), 1);
    gGame->bloodFlag = 0;
    vyxnull::clearCalls();
    gSet->render();
    EXPECT_EQ(count(listTextureColours(), kPoolColour), 0);
}

// Hiding the wall takes its splats away before the chunks on hidden faces drop; a mission load
// leaves no gore behind.
TEST_F(GoreSceneTest, HidingGeometryRemovesSplatsBeforeChunksDropAndALoadClearsTheGore) {
    loadScene();
    ASSERT_FALSE(HasFatalFailure());
    gore.addSplat(CVector{32.0f, 6.0f, 30.0f}, CVector{0.0f, 0.0f, -1.0f}, 1, 1);
    gore.addSplat(CVector{32.0f, 0.0f, 20.0f}, CVector{0.0f, 1.0f, 0.0f}, 0, 1);
    ASSERT_EQ(gSplatStore.splatCount, 2);
    ASSERT_EQ(gEventList->runCommand("enableSetGeometry(room000, wall, false)"), 1);
    EXPECT_EQ(fire.drops, 1);
    EXPECT_EQ(fire.wallSplatsLeft, 0) << "the wall's splats were gone first";
    // A removed splat keeps its slot with every corner at the origin; the floor splat stays.
    EXPECT_EQ(gSplatStore.splats[0].z[0], 0.0f);
    EXPECT_EQ(gSplatStore.splats[1].kind, 0);
    EXPECT_NE(gSplatStore.splats[1].z[0], 0.0f);

    shoot();
    for (int32_t f = 0; f < 90; ++f) {
        frame();
    }
    ASSERT_GT(gSplatStore.poolVertexCount, 0);
    gore.spawnBloodParticle(CVector{32.0f, 6.0f, 20.0f}, nullptr, 1);
    ASSERT_TRUE(liveDroplets());
    gMission.freeMemory();
    gHeroes[0] = nullptr;
    gNumHeroes = 0;
    const std::string text = missionText();
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    gMission.loadFromStream(in, true);
    EXPECT_FALSE(liveDroplets());
    EXPECT_EQ(gSplatStore.splatCount, 0);
    EXPECT_EQ(gSplatStore.poolVertexCount, 0);
}

}  // namespace
