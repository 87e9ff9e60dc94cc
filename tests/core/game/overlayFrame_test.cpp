// The heads-up display end to end: a generated mission with the heroine played through the game
// loop on the null back end; stand-in characters, objective actors and a boss bar come through the
// event commands and the display's entry points, guns are picked up by the heroine herself, and the
// whole game frame is drawn at four screen sizes and searched for each element.
#include "core/game/overlay.h"

#include "AllocationCount.h"
#include "DrawnQuads.h"
#include "EventMission.h"
#include "GameStateReset.h"
#include "tests/core/characters/GunFixture.h"
#include "HeroineGameFolder.h"
#include "HudPictures.h"
#include "Mini3DDefaults.h"
#include "TestActors.h"
#include "TestFolder.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/dmodel.h"
#include "core/characters/character.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/creatures/soldier/soldier.h"
#include "core/game/game.h"
#include "core/game/overlayPanels.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"

#include "TestFrame.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int64_t kTicksPerFrame = int64_t{kDefaultFrameTicks} * kClockTicksPerFrameTick;
int64_t gNow = 0;
int64_t frameClock() {
    gNow += kTicksPerFrame;
    return gNow;
}

// Character classes under the names the display's face table knows.
const SActorType kMechType = unregisteredTypeRecord("CMech", &CCharacter::actorType);
const SActorType kQueenType = unregisteredTypeRecord("CQueen", &CCharacter::actorType);

class StandIn : public CCharacter {
public:
    StandIn(const SActorType* const type, const char* const actorName) : type(type) {
        std::snprintf(name, sizeof name, "%s", actorName);
    }
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

// The four screen sizes of the screen-frame rules.
struct SScreenSize {
    int32_t width;
    int32_t height;
    float s;
    float offsetX;
};
constexpr SScreenSize kSizes[] = {
    {640, 480, 1.0f, 0.0f},
    {1024, 768, 1.6f, 0.0f},
    {1280, 720, 1.5f, 160.0f},
    {1280, 1024, 2.0f, 0.0f},
};

// One element the frame must hold: its rectangle in pixels before rotation and drawQuad's
// half-pixel shift, and its colour.
struct SElement {
    std::string what;
    float x;
    float y;
    float w;
    float h;
    uint32_t colour;
};

// The recorded quad of the element (centre, edge lengths and colour; rotation aside), or null.
const SDrawnQuad* findElement(const std::vector<SDrawnQuad>& quads, const SElement& e) {
    const float cx = e.x + e.w / 2.0f - 0.5f;
    const float cy = e.y + e.h / 2.0f - 0.5f;
    for (const SDrawnQuad& q : quads) {
        const float w = std::hypot(q.v[1].sx - q.v[0].sx, q.v[1].sy - q.v[0].sy);
        const float h = std::hypot(q.v[2].sx - q.v[0].sx, q.v[2].sy - q.v[0].sy);
        if (std::fabs(q.centreX() - cx) < 0.05f && std::fabs(q.centreY() - cy) < 0.05f && std::fabs(w - e.w) < 0.05f &&
            std::fabs(h - e.h) < 0.05f && q.colour() == e.colour) {
            return &q;
        }
    }
    return nullptr;
}

SElement fromQuad(const std::string& what, const SHudQuad& q) { return {what, q.x, q.y, q.w, q.h, q.colour}; }

// What the mission's frames leave for the checks.
struct SFrameRecord {
    bool armed = false;
    bool checked = false;
    int32_t frame = 0;
    CMainCharacter* hero = nullptr;
    StandIn* boss = nullptr;
    std::vector<std::string> failures;
    float bannerTime = 0.0f;
    float flashBefore = -1.0f;
    float flashAfter = -1.0f;
    float dealt = 0.0f;
    float maxHitPoints = 0.0f;
    int32_t objectiveActors = 0;
    std::vector<std::string> lines;
    float lineTimes[2] = {};
    float bossFade = -1.0f;
    float bannerLeft = 0.0f;
    int32_t panelOn = 0;
} gRecord;

void fail(const std::string& text) { gRecord.failures.push_back(text); }

CGun* dropGun(const CMainCharacter& hero, const int32_t type) {
    CGun* const gun = new CGun();
    gun->gunType = type;
    gun->position = hero.position;
    gun->setup();
    gun->ammoCount = 9;
    gMission.addActor(gun);
    return gun;
}

// The mission's start: three stand-ins, two of them objective actors, the boss with a bar, the
// objective icons, a full meter and the first gun.
void arm() {
    CMainCharacter* const hero = castActor<CMainCharacter>(gHeroes[0]);
    if (hero == nullptr) {
        fail("no heroine in the mission");
        return;
    }
    gRecord.hero = hero;
    const CVector at = hero->position;
    StandIn* const mech = new StandIn(&kMechType, "mech");
    StandIn* const kommando = new StandIn(&CSoldier::actorType, "kommando");
    StandIn* const boss = new StandIn(&kQueenType, "boss");
    mech->position = {at.x + 30.0f, at.y, at.z};
    kommando->position = {at.x - 20.0f, at.y + 5.0f, at.z + 40.0f};
    boss->position = {at.x, at.y, at.z + 20.0f};
    for (StandIn* const actor : {mech, kommando, boss}) {
        actor->hitPoints = 60.0f;
        gMission.addActor(actor);
    }
    gRecord.boss = boss;
    for (const char* const command : {"setObjectiveActor(kommando, true)", "setObjectiveActor(mech, true)",
                                      "displayObjective(Detonator, On)", "displayObjective(Document, Done)"}) {
        if (gEventList->runCommand(command) != 1) {
            fail(std::string("command failed: ") + command);
        }

    }
    // As "addCharacterHealthBar(boss)" does while the script runs.
    gOverlay->addHealthBar(boss, 1);
    hero->bloodlustMeter = kMaxBloodlust;
    hero->hitPoints = 0.5f * hero->maxHitPoints;
    dropGun(*hero, 2);
    hero->pickUpGuns();
}

void onFrame() {
    CMainCharacter* const hero = gRecord.hero;
    ++gRecord.frame;
    hero->bloodlustMeter = kMaxBloodlust;
    gRecord.bannerTime = std::max(gRecord.bannerTime, hud::modeBannerTime);
    if (gRecord.frame == 40) {
        dropGun(*hero, 13);
        hero->pickUpGuns();
        // The mode step of the mode buttons without their motion request: this rig has one state.
        hero->weaponMode = 1;
        hero->assignHandWeapons(true);
        gRecord.bannerTime = std::max(gRecord.bannerTime, hud::modeBannerTime);
    }
    if (gRecord.frame == 55) {
        // Out beyond the fade distance: the boss's bar starts fading.
        gRecord.boss->position.x += 1000.0f;
    }
}

// Inside the last frame's world: the game frame at the four sizes, then a hit.
void check() {
    gRecord.checked = true;
    CMainCharacter* const hero = gRecord.hero;
    gRecord.bossFade = gOverlay->barFade[1];
    gRecord.bannerLeft = hud::modeBannerTime;
    gRecord.panelOn = hud::weaponPanelOn;
    gRecord.objectiveActors = gSet->objectiveActorCount;
    for (int32_t i = 0; i < hud::lineCount && i < 2; ++i) {
        gRecord.lines.emplace_back(hud::lineText[i]);
        gRecord.lineTimes[i] = hud::lineTime[i];
    }
    const int32_t savedWidth = screenWidth;
    const int32_t savedHeight = screenHeight;
    for (const SScreenSize& size : kSizes) {
        screenWidth = size.width;
        screenHeight = size.height;
        vyxnull::clearCalls();
        gGame->drawFrame();
        const std::vector<SDrawnQuad> quads = drawnQuads();
        const std::string at = " at " + std::to_string(size.width) + "x" + std::to_string(size.height);
        const float s = size.s;
        const float off = size.offsetX;
        const hudpanels::SFrame frame = hudpanels::currentFrame();
        if (frame.s != s || frame.offsetX != off) {
            fail("screen frame" + at);
        }
        std::vector<SElement> table;
        // Bars: the heroine's at the bottom, the boss's one slot up; frames are never faded.
        const float b = 0.4f * s;
        for (int32_t bar = 0; bar < 2; ++bar) {
            const float cx = 80.0f * s + off;
            const float cy = (405.0f - 80.0f * static_cast<float>(bar)) * s;
            table.push_back({"bar frame " + std::to_string(bar), cx - 80.5f * b, cy - 85.5f * b, 161.0f * b,
                             171.0f * b, 0xFEFFFFFFu});
            const uint32_t a = static_cast<uint32_t>(gOverlay->barFade[bar] * 254.0f);
            const float faceW = 130.0f * b + 1.0f;
            table.push_back({"bar face " + std::to_string(bar), cx - faceW / 2.0f + 6.0f, cy - 79.0f * b - 1.0f, faceW,
                             159.0f * b + 1.0f, (a << 24) | 0xFFFFFFu});
        }
        // Half health: a yellow fill of half height.
        {
            const float cx = 80.0f * s + off;
            const float cy = 405.0f * s;
            const float v = 160.0f - 159.0f * 0.5f;
            table.push_back({"heroine's fill", cx - 70.5f * b, cy - 80.0f * b + v * b, 23.0f * b, 159.0f * 0.5f * b,
                             0xFEB4B40Au});
        }
        // Objectives 0 (on) and 3 (done), right to left, in the row the open weapon panel lowers.
        const float os = 0.9f * s;
        const float x0 = 590.0f * s + off;
        const float rowY = 60.0f * s;
        table.push_back({"objective 0", x0 - 1.0f * (35.0f * os + 2.0f), rowY, 35.0f * os, 35.0f * os, 0xFE787878u});
        table.push_back({"objective 3", x0 - 2.0f * (35.0f * os + 2.0f), rowY, 35.0f * os, 35.0f * os, 0xFE962828u});
        table.push_back({"objective 3 frame", x0 - os - 37.0f * 2.0f * os, rowY - os, 37.0f * os, 37.0f * os,
                         0xFEFFFFFFu});
        // The panel: wings (Dorid Ored ready), meter, view-mode diamond.
        SHudQuad wings[2];
        if (!hudpanels::wingQuads(hud::rageGlow, frame, wings)) {
            fail("no wings while Dorid Ored is ready" + at);
        }
        table.push_back(fromQuad("left wing", wings[0]));
        table.push_back(fromQuad("right wing", wings[1]));
        SHudQuad meter[4];
        hudpanels::meterQuads(hero->bloodlustFraction(), hud::heartShown, frame, meter);
        for (int32_t i = 0; i < 4; ++i) {
            table.push_back(fromQuad("meter " + std::to_string(i), meter[i]));
        }
        const bool available[4] = {true, hero->isViewModeAvailable(kViewModeAura),
                                   hero->isViewModeAvailable(kViewModeZoom),
                                   hero->isViewModeAvailable(kViewModeSlowMotion)};
        SHudQuad diamond[8];
        const int32_t icons = hudpanels::viewModeQuads(gGameView.mode, available, false, 1.0f, frame, diamond);
        for (int32_t i = 0; i < icons; ++i) {
            table.push_back(fromQuad("view mode " + std::to_string(i), diamond[i]));
        }
        // The weapon panel's eight slot frames.
        SHudQuad slots[hudpanels::kPanelSlots];
        hudpanels::slotFrameQuads(frame, hudpanels::weaponPanelOpacity(hud::weaponPanelTime) * 254.0f, slots);
        for (int32_t i = 0; i < hudpanels::kPanelSlots; ++i) {
            table.push_back(fromQuad("slot frame " + std::to_string(i), slots[i]));
        }
        for (const SElement& e : table) {
            if (findElement(quads, e) == nullptr) {
                fail(e.what + at);
            }
        }
        // The compass dial: nine vertices about its centre, and eight passes per objective actor.
        const hudpanels::SCompassDial dial = hudpanels::compassDial(frame);
        bool dialFound = false;
        for (const vyxnull::SListCall& list : vyxnull::lists()) {
            const SVertexD3DTL centre = list.vertex<SVertexD3DTL>(4);
            dialFound = dialFound || (list.count == 9 && list.triangles == 8 && std::fabs(centre.sx - dial.cx) < 1.0f &&
                                      std::fabs(centre.sy - dial.cy) < 1.0f);
        }
        if (!dialFound) {
            fail("compass dial" + at);
        }
        // Sparks: additive quads of the burst exist once the glow is past 3.
        if (hud::rageGlow > 3.0f) {
            int32_t sparks = 0;
            for (const std::string& call : vyxnull::calls()) {
                sparks += call == "setSrcBlend 1" ? 1 : 0;
            }
            if (sparks == 0) {
                fail("no additive sparks" + at);
            }
        }
    }
    screenWidth = savedWidth;
    screenHeight = savedHeight;

    // A real hit through the heroine's damage path flashes her bar by its share of her maximum.
    gRecord.flashBefore = gOverlay->barFlash[0];
    SDamageInfo hit;
    hit.serial = 77;
    hit.amount = 15.0f;
    hero->takeDamage(hit);
    gRecord.dealt = hit.dealtAmount;
    gRecord.maxHitPoints = hero->maxHitPoints;
    gRecord.flashAfter = gOverlay->barFlash[0];

}

void watch(const char* const step) {
    const std::string name = step;
    if (name == "startTiming" && !gRecord.armed) {
        gRecord.armed = true;
        arm();
    } else if (name == "frameTime" && gRecord.hero != nullptr && !gRecord.checked) {
        onFrame();
        if (gRecord.frame == 70) {
            check();
        }
    }
}

class OverlayFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        initScratchMemory();
        ASSERT_TRUE(screen.open(640, 480));
        savedGame = *gGame;
        resetGameState();
        gNow = 0;
        setGameClock(frameClock);
        gRecord = SFrameRecord();
    }
    void TearDown() override {
        setGameLoopStepObserver(nullptr);
        setGameClock(nullptr);
        // The mission's models, level and objectives on the display stay otherwise.
        resetGameState();
        *gGame = savedGame;
        freeScratchMemory();
        screen.close();
        gRecord = SFrameRecord();
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    CGame savedGame;
};

TEST_F(OverlayFrameTest, AMissionFrameShowsTheWholeDisplayAtFourScreenSizes) {
    writeHeroineGameFolder(folder);
    // The carried guns' models, textured with a picture the game folder has (a mission load
    // empties the texture cache).
    gunfixture::writeBoxGunModels(folder, {2, 13}, "white.tga");
    writeHeroineMission(folder, "hud", "wait(3)\nend\n");
    setGameLoopStepObserver(watch);
    gGame->startMission("hud.msn");

    ASSERT_TRUE(gRecord.armed);
    ASSERT_TRUE(gRecord.checked) << "the mission ended before frame 70";
    for (const std::string& failure : gRecord.failures) {
        ADD_FAILURE() << failure;
    }
    EXPECT_EQ(gRecord.objectiveActors, 2);
    // Two guns picked up: two lines, the older one in its last second and fading.
    ASSERT_EQ(gRecord.lines.size(), 2u);
    EXPECT_LT(gRecord.lineTimes[0], 1.0f);
    EXPECT_GT(gRecord.lineTimes[0], 0.0f);
    EXPECT_GT(gRecord.lineTimes[1], 1.0f);
    EXPECT_GT(gRecord.bannerTime, 0.0f) << "the mode change shows the banner";
    EXPECT_GT(gRecord.bannerLeft, 0.0f) << "the banner is still up in the checked frame";
    EXPECT_EQ(gRecord.panelOn, 1) << "the pick-ups opened the weapon panel";
    // 15 frames beyond 150 units: about half faded.
    EXPECT_NEAR(gRecord.bossFade, 0.5f, 0.05f);
    // The hit's share of the maximum plus 0.15.
    ASSERT_GT(gRecord.dealt, 0.0f);
    const float flash = std::min(gRecord.dealt / gRecord.maxHitPoints + 0.15f, 1.0f);
    EXPECT_LT(gRecord.flashBefore, flash);
    EXPECT_NEAR(gRecord.flashAfter, flash, 1e-5f);
}

// The heroine with eight guns on the weapon panel.
class ArmedHeroine : public TestHeroine {
public:
    void getWeaponHudInfo(SWeaponHudInfo* const out) override { *out = info; }
    SWeaponHudInfo info;
};

// The full display drawn without a back end (the 3D layer's software path), so that only the
// display's own heap use counts: the null back end records every call on the heap.
TEST(OverlayAllocationTest, AFullDisplayDrawAllocatesNothing) {
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CMini3D::init();
    initTextureCache(64);
    writeHudPictures();
    // Drawn into a frame of the test's own, not into rows an earlier test's window left.
    TestFrame frame(640, 480, 32);
    CBraskActor* const savedHero = gHeroes[0];
    CBraskActor* const savedList = gMission.actorList;
    ArmedHeroine heroine;
    heroine.bloodlustMeter = 1.0f;
    gHeroes[0] = &heroine;
    gMission.actorList = &heroine;
    gOverlay->resetForMission();
    StandIn bars[3] = {{&kMechType, "mech"}, {&CSoldier::actorType, "kommando"}, {&kQueenType, "boss"}};
    for (StandIn& bar : bars) {
        gOverlay->addHealthBar(&bar, 0);
    }
    for (int32_t i = 0; i < COverlay::kObjectives; ++i) {
        gOverlay->objectiveState[i] = i % 2;
    }
    std::vector<std::unique_ptr<StandIn>> targets;
    for (int32_t i = 0; i < kMaxObjectiveActors; ++i) {
        targets.push_back(std::make_unique<StandIn>(&kMechType, "target"));
        targets.back()->position = {static_cast<float>(i) * 13.0f - 100.0f, static_cast<float>(i), 50.0f};
        ASSERT_TRUE(gSet->addObjectiveActor(targets.back().get(), nullptr, 0));
    }
    for (int32_t i = 0; i < hud::kPickupLines; ++i) {
        gOverlay->addPickupLine("Picked up a gun");
    }
    CGun guns[8];
    heroine.info.gunCount = 8;
    for (int32_t i = 0; i < 8; ++i) {
        guns[i].gunType = i;
        guns[i].ammoCount = 12;
        heroine.info.guns[i].gun = &guns[i];
        heroine.info.guns[i].place = i;
    }
    hud::weaponPanelOn = 1;
    hud::weaponPanelTime = 1.0f;
    hud::modeBannerTime = 1.0f;
    hud::rageGlow = 4.0f;

    gOverlay->draw();
    startCountingAllocations();
    gOverlay->draw();
    EXPECT_EQ(stopCountingAllocations(), 0);

    hud::weaponPanelOn = 0;
    hud::weaponPanelTime = 0.0f;
    hud::modeBannerTime = 0.0f;
    hud::rageGlow = 0.0f;
    for (const std::unique_ptr<StandIn>& target : targets) {
        gSet->removeObjectiveActor(target.get());
    }
    gHeroes[0] = nullptr;
    gMission.actorList = savedList;
    gOverlay->resetForMission();
    gHeroes[0] = savedHero;
    killTextureCache();
    CMini3D::kill();
}

}  // namespace
