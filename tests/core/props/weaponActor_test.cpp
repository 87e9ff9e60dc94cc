// The weapon actor in a level: it falls and comes to rest, who may take it and when, its drawing
// rules, and its property blocks by class version loading and saving back.
#include "tests/core/characters/GunFixture.h"
#include "MathsExpect.h"
#include "Mini3DDefaults.h"
#include "TestActors.h"
#include "TestFrame.h"
#include "core/actors/actorProperty.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/level/levelwriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using gunfixture::GunFixture;
using gunfixture::kBoxMin;

namespace {

const SActorType lyingType = unregisteredTypeRecord("TestLyingWeapon", &CWeapon::actorType);
// These three records are made from the same parent and differ in the name alone, so the different
// answers of getInteractionType() in the tests below come from the class name.
const SActorType heroType = unregisteredTypeRecord("CHero", &CBraskActor::actorType);
const SActorType icePickType = unregisteredTypeRecord("CIcePick", &CBraskActor::actorType);
const SActorType otherType = unregisteredTypeRecord("TestBystander", &CBraskActor::actorType);

// Its type record carries the name that weaponBlock() writes into the block header, so the two
// must stay the same for the saved text to match.
class LyingWeapon : public CWeapon {
public:
    const SActorType* getActorType() const override { return &lyingType; }
};

// An actor answering to a class name of the table.
class Named : public CBraskActor {
public:
    explicit Named(const SActorType* t) : type(t) {}
    const SActorType* getActorType() const override { return type; }
    // Borrowed, not owned: the record has to outlive the actor, which the file-level constants
    // above do.
    const SActorType* type;
};

// Guns' models in a folder with a one-room level whose floor is at y 0.
class WeaponActorTest : public GunFixture {
protected:
    // The base set-up comes first because it provides the folder written to here. The level file
    // must be in place before gPortalSet loads it by name, and the texture is added after that
    // load.
    void SetUp() override {
        GunFixture::SetUp();
        levelwriter::SGridOptions options;
        options.rooms = 1;
        folder.write("models/grid.bst", levelwriter::levelBinary(levelwriter::generateGridLevel(options)));
        gPortalSet.load("grid");
        // Loading the level empties the texture cache.
        addColourTexture("white", 0xFFFFFFFF);
        // A new weapon's model name is gat.smf, so weapons that are given no other model get this
        // box. The box centre (0, 0.1, 0.5) and the resting heights expected below depend on it.
        folder.write("models/gat.smb", modelwriter::smbBinary(gunfixture::boxModel()));
    }
    // The actor finder and the loaded class versions are global. Resetting them here covers tests
    // that set them and leave them set, including a test that stops early at a failed assertion.
    void TearDown() override {
        gPortalSet.free();
        setPropertyActorFinder(nullptr);
        resetLoadedVersions();
        GunFixture::TearDown();
    }

    // The weapon is positioned before setup(), with no rotation, so that the box body is set up
    // around the final place. Weapons placed at y 3 start above the floor and have room to fall.
    static void place(CWeapon& weapon, const CVector& at) {
        weapon.setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        weapon.setup();
    }
};

TEST_F(WeaponActorTest, ADroppedWeaponFallsAndRestsWithinFiveSeconds) {
    LyingWeapon weapon;
    place(weapon, {32.0f, 3.0f, 32.0f});
    Named hero(&heroType);
    const CVector spin{0.0f, 6.0f, 2.0f};
    weapon.onDropped(&spin);
    EXPECT_EQ(weapon.getInteractionType(&hero), 0) << "still spinning";
    int32_t frames = 0;
    // simTimer reaching zero is what ends the simulation. The limit of 200 frames keeps the test
    // from hanging if the timer should stop running down.
    while (weapon.simTimer > 0.0f && frames < 200) {
        weapon.process(1.0f / 30.0f);
        ++frames;
    }
    // Five seconds at 1/30 s a frame make 150 frames; one more is allowed for the rounding left
    // over from repeated subtraction.
    EXPECT_LE(frames, 151) << "5 s of frames at most";
    EXPECT_EQ(weapon.simBox.awake, 0);
    // The box rests on the floor: its lowest corner within a little of y 0.
    EXPECT_NEAR(weapon.simBox.position.y, weapon.position.y + (kBoxMin[1] + 0.4f) * 0.5f, 0.5f);
    EXPECT_GT(weapon.position.y, -0.5f);
    // The origin lies inside the model box, and its farthest corner is about 1.56 away (0.1
    // across, 0.4 up, 1.5 forward). Whatever side the weapon comes to rest on, its origin should
    // be lower than 1.6; the bound of -0.5 above leaves room for sinking in a little.
    EXPECT_LT(weapon.position.y, 1.6f);
    EXPECT_EQ(weapon.getInteractionType(&hero), 2);
    const CVector rest = weapon.position;
    weapon.process(1.0f / 30.0f);
    EXPECT_TRUE(vectorNear(weapon.position, rest, 1e-6f)) << "no more simulation once asleep";
}

TEST_F(WeaponActorTest, WhoMayTakeTheWeapon) {
    Named hero(&heroType);
    Named icePick(&icePickType);
    Named other(&otherType);
    // The last three columns are the answers expected for each actor. Spinning blocks everyone in
    // state 0 but changes nothing in state 2, where the bystander is refused either way; a carrier
    // blocks all three.
    const struct {
        const char* what;
        int32_t state;
        bool carried;
        bool spinning;
        int32_t hero;
        int32_t icePick;
        int32_t other;
    } cases[] = {
        {"lying still", 0, false, false, 2, 3, 3},
        {"state 3", 3, false, false, 2, 3, 3},
        {"state 2", 2, false, false, 2, 3, 0},
        {"carried", 0, true, false, 0, 0, 0},
        {"spinning", 0, false, true, 0, 0, 0},
        {"spinning in state 2", 2, false, true, 2, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LyingWeapon weapon;
        place(weapon, {32.0f, 3.0f, 32.0f});
        if (c.spinning) {
            const CVector spin{0.0f, 3.0f, 0.0f};
            weapon.onDropped(&spin);
        }
        // onDropped() sets the state to 0, so the row's state has to be written after it. In the
        // other order the row "spinning in state 2" would test state 0.
        weapon.weaponState = c.state;
        if (c.carried) {
            // The bystander is the carrier here, and the row expects 0 for the bystander too, so
            // being the carrier gives no right to take the weapon again.
            weapon.onPickedUp(&other);
        }
        EXPECT_EQ(weapon.getInteractionType(&hero), c.hero);
        EXPECT_EQ(weapon.getInteractionType(&icePick), c.icePick);
        EXPECT_EQ(weapon.getInteractionType(&other), c.other);
    }
}

TEST_F(WeaponActorTest, ACarrierThatIsGoneLeavesTheWeaponLyingFree) {
    LyingWeapon weapon;
    place(weapon, {32.0f, 3.0f, 32.0f});
    // Created with new because destroyActor() disposes of it below; a local object would be
    // destroyed a second time at the end of the test.
    auto* const holder = new Named(&otherType);
    weapon.onPickedUp(holder);
    weapon.weaponState = 0;
    ASSERT_EQ(weapon.getCarrier(), holder);
    destroyActor(holder);
    // getCarrier() already answers null before the weapon is processed. The field itself is
    // checked after process(), so code that needs a live carrier should ask getCarrier() rather
    // than read carriedByActor.
    EXPECT_EQ(weapon.getCarrier(), nullptr);
    weapon.process(1.0f / 30.0f);
    EXPECT_EQ(weapon.carriedByActor, nullptr);
}

TEST_F(WeaponActorTest, PlacingMovesTheBoxAndSetupMarksTheWeapon) {
    LyingWeapon weapon;
    place(weapon, {32.0f, 3.0f, 32.0f});
    EXPECT_EQ(weapon.setupWord, 4);
    // Moving the weapon after setup() must carry the box body along. Half a turn of yaw takes the
    // centre offset (0, 0.1, 0.5) to (0, 0.1, -0.5), and adding (20, 5, 10) gives (20, 5.1, 9.5).
    weapon.setPositionAndOrientation({20.0f, 5.0f, 10.0f}, {0.0f, static_cast<float>(M_PI), 0.0f});
    // The box centre is the model box's centre (0, 0.1, 0.5) turned half a turn.
    EXPECT_TRUE(vectorNear(weapon.simBox.position, CVector{20.0f, 5.1f, 9.5f}, 1e-4f));
    EXPECT_EQ(weapon.simBox.angles.y, static_cast<float>(M_PI));
}

TEST_F(WeaponActorTest, DamageRollsStayBetweenTheBoundsEvenWhenSwapped) {
    LyingWeapon weapon;
    weapon.minDamage = 12.0f;
    weapon.maxDamage = 4.0f;
    // A roll is random, so a single one could land inside the bounds by luck; 200 rolls make a
    // wrong range likely to show. Both ends count as allowed.
    for (int32_t i = 0; i < 200; ++i) {
        const float damage = weapon.rollDamage();
        EXPECT_GE(damage, 4.0f);
        EXPECT_LE(damage, 12.0f);
    }
}

// The weapon's block with the base block before it, as the mission writer lays it out.
std::string weaponBlock(const int32_t version, const missionwriter::SWeaponProps& props) {
    missionwriter::CBlock lines;
    missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
    // The weapon lines follow the weapon's class version while the base lines stay at
    // kActorVersion, so two blocks made here differ in the weapon part alone.
    missionwriter::weaponProps(lines, version, props);
    return missionwriter::actorBlock("TestLyingWeapon", "Pistol", lines);
}

// Blocks of the versions whose layouts differ load, and save back as the current version with the
// values they carried and the defaults of the keys they lacked.
TEST_F(WeaponActorTest, BlocksLoadAndSaveBackIdentically) {
    static Named holder(&otherType);
    std::snprintf(holder.name, sizeof(holder.name), "Holder");
    // The finder is a plain function, so the lambda can capture nothing; it reaches the holder
    // because that is static. Any name other than "Holder" finds no actor.
    setPropertyActorFinder([](const char* n) -> CBraskActor* { return std::string(n) == "Holder" ? &holder : nullptr; });
    // The ammunition, fire rate, damage and range differ from the defaults of a new weapon (7
    // against 20 cartridges, range 80 against 200), so a key that was skipped or misread cannot
    // pass for one that was loaded.
    missionwriter::SWeaponProps stored;
    stored.modelName = "luger.SMF";
    stored.carriedByActor = "Holder";
    stored.weaponState = 3;
    stored.ammoCount = 7;
    stored.ammoType = 13;
    // No branch below copies this name into the expected values, so the 300 characters must not
    // turn up in the saved block at any of the versions.
    stored.descriptiveName = std::string(300, 'd');
    stored.simTimer = 2.5f;
    stored.fireRate = 4.0f;
    stored.minDamage = 2.0f;
    stored.maxDamage = 9.0f;
    stored.canAttachLight = 1;
    stored.effectiveRange = 80.0f;
    for (const int32_t version : {2, 5, 7, 10, 11}) {
        SCOPED_TRACE(version);
        // Expected values start from the defaults and gain a stored value when the block's version
        // has its key. Version 7, for example, brings the carrier, state, ammunition and simTimer,
        // but the fire rate, damage, light and range stay at their defaults.
        missionwriter::SWeaponProps expected;
        expected.modelName = stored.modelName;
        if (version > 2) {
            expected.carriedByActor = stored.carriedByActor;
        }
        if (version > 3) {
            expected.weaponState = stored.weaponState;
            expected.ammoCount = stored.ammoCount;
            expected.ammoType = stored.ammoType;
        }
        if (version > 6) {
            expected.simTimer = stored.simTimer;
        }
        if (version > 7) {
            expected.fireRate = stored.fireRate;
        }
        if (version > 8) {
            expected.minDamage = stored.minDamage;
            expected.maxDamage = stored.maxDamage;
        }
        if (version > 9) {
            expected.canAttachLight = stored.canAttachLight;
        }
        if (version >= 11) {
            expected.effectiveRange = stored.effectiveRange;
        }
        const std::string text = weaponBlock(version, stored);
        resetLoadedVersions();
        // The weapon lines are read by this static version, so it must match the layout written
        // above and be set before load(). It is shared by all weapons, hence the reset on both
        // sides.
        CWeapon::loadedVersion = version;
        LyingWeapon weapon;
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        CBraskActor::load(&weapon, in);
        resetLoadedVersions();
        COutStreamMemory out;
        CBraskActor::save(&weapon, out);
        const std::string saved(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
        // Whatever version was loaded, the save uses the layout of version 11, so the comparison
        // is made on the whole text and also catches a changed order or format of the keys.
        EXPECT_EQ(saved, weaponBlock(11, expected));
        weapon.carriedByActor = nullptr;
    }
}

TEST_F(WeaponActorTest, OddBlocksLoadWithoutHarm) {
    // This finder knows no actor at all, so the carrier name "Nobody" cannot be resolved and the
    // weapon must end up without a carrier.
    setPropertyActorFinder([](const char*) -> CBraskActor* { return nullptr; });
    missionwriter::SWeaponProps odd;
    odd.carriedByActor = "Nobody";
    odd.ammoCount = -4;
    odd.fireRate = 0.0f;
    odd.minDamage = 30.0f;
    odd.maxDamage = 3.0f;
    const std::string text = weaponBlock(11, odd);
    // The version is left at its reset value, which stands for the current layout, and the block
    // is written as version 11 to match.
    resetLoadedVersions();
    LyingWeapon weapon;
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    CBraskActor::load(&weapon, in);
    EXPECT_EQ(weapon.getCarrier(), nullptr) << "a carrier the mission lacks is none";
    // The count of -4 means there is no cartridge, so fire() refuses and must not count further
    // down.
    EXPECT_FALSE(weapon.fire());
    EXPECT_EQ(weapon.ammoCount, -4);
    const float damage = weapon.rollDamage();
    EXPECT_TRUE(damage >= 3.0f && damage <= 30.0f) << damage;
    // The timer is set by hand because the refused shot is no test of it. With a fire rate of 0
    // loaded, a step of 0.1 must still take 0.5 down to 0.4.
    weapon.refireTimer = 0.5f;
    weapon.process(0.1f);
    EXPECT_FLOAT_EQ(weapon.refireTimer, 0.4f);
}

}  // namespace

namespace {

// The weapon drawn through the display-less back end by the test camera (at the origin, looking
// along +z).
class WeaponDrawingTest : public WeaponActorTest {
protected:
    // The fixture's level and models come first, then the video mode, and the camera after that. A
    // failed video mode is fatal, so the test body does not run without a back end. The view mode
    // and the texture and mirror marks are cleared so each test starts from a plain view.
    void SetUp() override {
        WeaponActorTest::SetUp();
        restoreLayerDefaults();
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        useTestCamera();
        CMini3D::flushTransform();
        savedHero = gHeroes[0];
        gSet->renderingToTexture = 0;
        gSet->mirror = nullptr;
        gGameView.mode = 0;
    }
    void TearDown() override {
        // The test points gHeroes[0] at a local actor that is gone by now, so the saved pointer
        // must go back before anything else uses the global.
        gHeroes[0] = savedHero;
        gSet->renderingToTexture = 0;
        gSet->mirror = nullptr;
        gGameView.mode = 0;
        restoreLayerDefaults();
        WeaponActorTest::TearDown();
    }

    // Draws the weapon; true when the back end was handed anything.
    static bool drawn(CWeapon& weapon, int32_t* visible) {
        // The recorded calls are cleared first, so the lists afterwards belong to this render()
        // alone. Its return value is passed out separately, which lets the table check the answer
        // and the actual drawing independently.
        vyxnull::clearCalls();
        *visible = weapon.render();
        return !vyxnull::lists().empty();
    }

    TestFrame frame{64, 48, 32};
    CBraskActor* savedHero = nullptr;
};

TEST_F(WeaponDrawingTest, WhenTheWeaponIsDrawnAndCountsAsSeen) {
    Named hero(&heroType);
    Named glass(&otherType);
    // The column "visible" is what render() returns, "drawn" whether the back end received lists,
    // and "seen" the value left in drawnThisFrame. They can differ: drawing into a texture returns
    // 1 and draws, yet leaves the weapon as not seen.
    const struct {
        const char* what;
        CVector at;
        bool carriedByHero;
        int32_t viewMode;
        bool toTexture;
        bool inGlassPass;
        int32_t visible;
        bool drawn;
        int32_t seen;
    } cases[] = {
        {"lying in view", {0.0f, 0.0f, 20.0f}, false, 0, false, false, 1, true, 1},
        {"behind the camera", {0.0f, 0.0f, -20.0f}, false, 0, false, false, 0, false, 0},
        {"into a texture", {0.0f, 0.0f, 20.0f}, false, 0, true, false, 1, true, 0},
        {"carried by the heroine", {0.0f, 0.0f, 20.0f}, true, 0, false, false, 1, true, 1},
        // Left out before the view test: the mark is not touched.
        {"the heroine's in zoom", {0.0f, 0.0f, 20.0f}, true, kViewModeZoom, false, false, 0, false, 7},
        {"the heroine's in zoom seen in glass", {0.0f, 0.0f, 20.0f}, true, kViewModeZoom, false, true, 1, true, 1},
        {"lying in zoom", {0.0f, 0.0f, 20.0f}, false, kViewModeZoom, false, false, 1, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LyingWeapon weapon;
        place(weapon, c.at);
        // The heroine is registered in each row, so the zoom rows differ by who carries the
        // weapon: hers is left out, while one lying in the level is still drawn.
        gHeroes[0] = &hero;
        if (c.carriedByHero) {
            weapon.onPickedUp(&hero);
            // A running flash timer makes the weapon pulse, which changes the ambient light during
            // drawing. Without it the check that the light is back at 0.4 would prove nothing.
            weapon.setPickupFlashTimer(2.0f);
        }
        gGameView.mode = c.viewMode;
        gSet->renderingToTexture = c.toTexture ? 1 : 0;
        // A non-null mirror marks a pass drawn for a glass actor. In such a pass the heroine's
        // weapon is drawn even in zoom.
        gSet->mirror = c.inGlassPass ? &glass : nullptr;
        // The value 7 is neither 0 nor 1, so finding it unchanged shows that render() returned
        // before it wrote the mark.
        weapon.drawnThisFrame = 7;
        CMini3D::setAmbientLight(0.4f);
        // Drawing must take off the matrix stack as much as it puts on, also when it returns
        // early; the depth is compared for that.
        const int32_t depth = CMini3D::matrixDepth;
        int32_t visible = -1;
        EXPECT_EQ(drawn(weapon, &visible), c.drawn);
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(CMini3D::matrixDepth, depth);
        EXPECT_FLOAT_EQ(CMini3D::getAmbientLight(), 0.4f) << "the pulse is undone";
        EXPECT_EQ(weapon.drawnThisFrame, c.seen);
        weapon.carriedByActor = nullptr;
    }
}

}  // namespace
