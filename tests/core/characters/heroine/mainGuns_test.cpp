// The heroine's carried guns on the hero rig: their order, the weapon list for the heads-up display,
// the holster choice, picking guns up as she walks over them (swaps, refusals and the back-top
// prompt), dropping them all and hiding the holsters.
#include "GameData.h"
#include "tests/core/characters/heroine/HeroineRoomFixture.h"
#include "tests/core/characters/OverlayLog.h"
#include "TestActors.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "support/newmsg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Index into hero.controls.buttons. The tests write state 1 for a press and 2 for a button that
// does not count as pressed; reading the button leaves 0.
constexpr int32_t kButtonWeaponModeForward = 11;
// Serves both as the English text and as the key under which a translation is found, so it has to
// match the text used by pickUpGuns letter for letter. The %s takes the gun's display name, while
// the name between the @@ marks stays as it is in gGame->messageText.
const char* const kBackTopPrompt = "Press @@weaponModeForwardButtonName@@ to pick up the %s";

// A gun with a chosen weapon-mode share, linked into the world where it is placed.
class TestGun : public CGun {
public:
    // Kinds in these tests: 0 two-handed, 1 one-handed, 2 thrown, 3 heavy, 4 a placeholder that is
    // neither listed nor picked up. The defaults make a loaded pistol, which pickUpGuns accepts;
    // with ammoCount 0 or less it would be left lying.
    TestGun(const int32_t kind = 1, const float damage = 10.0f, const int32_t ammo = 10) {
        carryKind = kind;
        maxDamage = damage;
        ammoCount = ammo;
        box = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    }
    // Leaves the world before the memory goes, so no world list keeps a pointer to a dead gun. It
    // also runs for guns that placeAt never linked.
    ~TestGun() override { unlinkFromWorld(); }
    // Answers for mode 0 alone. The share cases of the ranking test therefore hold only if
    // compareGuns asks about mode 0; with another mode both shares would read 0 and damage would
    // decide instead.
    int32_t getWeaponModeShare(const int32_t mode) override { return mode == 0 ? share : 0; }
    // The bounds are refreshed between the move and the link, so they already match the new place
    // when the world takes the gun in. A gun that is only holstered directly does not need this
    // call.
    void placeAt(const CVector& at) {
        setPositionAndOrientation(at, {0.0f, 0.3f, 0.0f});
        updateBounds();
        linkIntoWorld();
    }
    int32_t share = 0;
};



// A heroine whose death state the test sets.
class GunHeroine : public CMainCharacter {
public:
    // Replaces the real death logic with a plain field; any test that sets it should put 0 back
    // before it ends.
    int32_t deathState() override { return dead; }
    int32_t dead = 0;
};

// The list's guns by their entries, in order.
std::vector<CBraskActor*> gunsOf(const SWeaponHudEntry* const entries, const int32_t count) {
    // Reads exactly count entries, so the caller checks or trusts the count first; the entries
    // past it carry no meaning here.
    std::vector<CBraskActor*> out;
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(entries[i].gun);
    }
    return out;
}

// Guns are owned here, while the hero only points at them. That decides the order of clean-up: her
// hands are emptied first, then the guns are destroyed, then the room goes.
class GunsTest : public HeroineRoomFixture {
protected:
    void SetUp() override {
        HeroineRoomFixture::SetUp();
        // A full copy of the game state, taken before anything is changed, so that letterbox mode,
        // message text and the rest can be put back in TearDown whatever a test did to them.
        savedGame = *gGame;
        gGame->letterboxMode = 0;
        gGame->messageText[0] = '\0';
        loadRoom();
        setUpHero(hero, {32.0f, 0.0f, 20.0f});
        // Guns are laid out relative to this point rather than to her position, since the sideways
        // reach of 4.9 is tested around it. It has to be read after setUpHero has posed her.
        pelvis = hero.bodyBonePoint(22);
    }
    void TearDown() override {
        // Runs while the world and the hero still exist, because releasing the hands and unlinking
        // the guns both touch them.
        discardGuns();
        freeMessages();
        *gGame = savedGame;
        HeroineRoomFixture::TearDown();
    }

    // A gun the fixture keeps until discardGuns, which first empties her hands.
    TestGun& gun(const int32_t kind = 1, const float damage = 10.0f, const int32_t ammo = 10) {
        // Held through unique_ptr so that a returned reference stays valid when the vector grows;
        // tests keep several such references at once.
        guns.push_back(std::make_unique<TestGun>(kind, damage, ammo));
        return *guns.back();
    }
    void discardGuns() {
        // Must come before the clear: otherwise her hands would keep pointers to destroyed guns.
        hero.releaseAllHands();
        guns.clear();
    }
    int32_t handOf(const EAttachPoint point) const { return hero.attachHand(point); }
    // Puts the gun straight into the chosen hand, past the holster choice and the ranking, so a
    // test can build arrangements that pickUpGuns itself would not produce.
    void holster(const EAttachPoint point, CBraskActor& gun) { hero.pickupObjectNow(handOf(point), &gun, 0.0f, nullptr); }
    CBraskActor* heldIn(const EAttachPoint point) const { return hero.carryHands[handOf(point)].carried; }
    // A point beside her pelvis, on the ground.
    CVector nearHer(const float dx, const float dz) const { return {pelvis.x + dx, 0.5f, pelvis.z + dz}; }

    CGame savedGame;
    std::vector<std::unique_ptr<TestGun>> guns;
    // A carried actor that is not a gun, for checking that the gun code passes over it.
    TestDoor trinket;
    GunHeroine hero;
    CVector pelvis;
    OverlayLog overlay;
};

}  // namespace

// Each case makes the later criteria point the other way wherever it can, so a wrong order of the
// rules changes the result. In the first case the one-handed gun wins with -1 although its share
// (50 against 0), damage and ammunition are all larger.
TEST_F(GunsTest, CompareGunsRanksByKindShareDamageAmmunitionThenAddress) {
    TestGun guns[2];
    struct SCase {
        const char* name;
        int32_t kind[2];
        int32_t share[2];
        float damage[2];
        int32_t ammo[2];
        int32_t expected;
    };
    // In the thrown and heavy case a ranking by kind would show itself, but the shares 20 and 10
    // decide and give 1: the kind rule applies only between one-handed and two-handed guns.
    const SCase cases[] = {
        {"one-handed before two-handed", {1, 0}, {50, 0}, {90.0f, 1.0f}, {9, 1}, -1},
        {"two-handed after one-handed", {0, 1}, {0, 50}, {1.0f, 90.0f}, {1, 9}, 1},
        {"smaller share first", {0, 0}, {10, 20}, {90.0f, 1.0f}, {9, 1}, -1},
        {"larger share after", {1, 1}, {30, 20}, {1.0f, 90.0f}, {1, 9}, 1},
        {"thrown and heavy skip the kind rule", {2, 3}, {20, 10}, {1.0f, 1.0f}, {1, 1}, 1},
        {"smaller damage first", {1, 1}, {10, 10}, {5.0f, 6.0f}, {9, 1}, -1},
        {"larger damage after", {0, 0}, {10, 10}, {7.0f, 6.0f}, {1, 9}, 1},
        {"fewer cartridges first", {1, 1}, {10, 10}, {5.0f, 5.0f}, {3, 4}, -1},
        {"more cartridges after", {1, 1}, {10, 10}, {5.0f, 5.0f}, {5, 4}, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t i = 0; i < 2; ++i) {
            guns[i].carryKind = c.kind[i];
            guns[i].share = c.share[i];
            guns[i].maxDamage = c.damage[i];
            guns[i].ammoCount = c.ammo[i];
        }
        EXPECT_EQ(CMainCharacter::compareGuns(&guns[0], &guns[1]), c.expected);
        // Swapped arguments must give the opposite sign, or a sort built on this comparison could
        // depend on the order in which guns are met.
        EXPECT_EQ(CMainCharacter::compareGuns(&guns[1], &guns[0]), -c.expected);
    }
    // All else equal: the lower address first; an actor equals itself.
    guns[1].ammoCount = guns[0].ammoCount;
    // The addresses are sorted first so that the expectation does not rest on which way the array
    // is laid out.
    CBraskActor* const low = std::min<CBraskActor*>(&guns[0], &guns[1]);
    CBraskActor* const high = std::max<CBraskActor*>(&guns[0], &guns[1]);
    EXPECT_EQ(CMainCharacter::compareGuns(low, high), -1);
    EXPECT_EQ(CMainCharacter::compareGuns(high, low), 1);
    EXPECT_EQ(CMainCharacter::compareGuns(&guns[0], &guns[0]), 0);
    // Anything that is not a gun ranks after, the second tested first.
    EXPECT_EQ(CMainCharacter::compareGuns(&guns[0], &trinket), -1);
    // The second argument is a gun here, so the check goes on to the first, which is not, and that
    // one ranks after.
    EXPECT_EQ(CMainCharacter::compareGuns(&trinket, &guns[0]), 1);
    EXPECT_EQ(CMainCharacter::compareGuns(&guns[0], nullptr), -1);
    // With two nulls the second one settles it before the first is looked at, so the answer is -1
    // and not 0.
    EXPECT_EQ(CMainCharacter::compareGuns(nullptr, nullptr), -1);
}

TEST(GunsListTest, SixteenGunsFillFifteenPlacesTheLastSeenTakingTheFifteenth) {
    CMainCharacter hero;
    // Twenty-four hands are filled below, 16 with guns and 8 with the rest, so the default number
    // has to be raised first.
    hero.setCarryHandCount(30);
    // Kinds 1 and 0 in turn, damage falling: the one-handed ones sort first, each kind by damage.
    std::vector<std::unique_ptr<TestGun>> guns;
    for (int32_t i = 0; i < 16; ++i) {
        // Odd indices are one-handed, even ones two-handed, and damage runs from 100 at index 0
        // down to 85 at index 15. Carrying order is thus the reverse of the sorted order within a
        // kind.
        guns.push_back(std::make_unique<TestGun>(i % 2 == 1 ? 1 : 0, 100.0f - static_cast<float>(i), 5));
        hero.carryHands[i].carried = guns.back().get();
    }
    // Thrown: a third overwrites the second; heavy: a second overwrites the only entry; a
    // placeholder, a kind out of range and something that is no gun are left out.
    TestGun thrown[3] = {{2}, {2}, {2}};
    TestGun heavy[2] = {{3}, {3}};
    TestGun placeholder(4);
    TestGun odd(-1);
    TestDoor trinket;
    // The kinds are interleaved, so the result shows that each list counts its own entries:
    // thrown[1] takes the second place and thrown[2] replaces it, while heavy[1] replaces
    // heavy[0].
    CBraskActor* const rest[] = {&thrown[0], &heavy[0], &thrown[1], &placeholder, &heavy[1], &thrown[2], &odd, &trinket};
    for (size_t i = 0; i < std::size(rest); ++i) {
        hero.carryHands[16 + i].carried = rest[i];
    }

    SWeaponHudInfo info;
    // Nonsense counts show that getWeaponHudInfo starts from zero itself instead of adding to what
    // the caller passed in.
    info.gunCount = info.thrownCount = info.heavyCount = 99;
    hero.getWeaponHudInfo(&info);
    ASSERT_EQ(info.gunCount, 15);
    std::vector<CBraskActor*> expected;
    for (const int32_t kind : {1, 0}) {
        for (int32_t i = 15; i >= 0; --i) {
            // Walking down from 15 gives rising damage. Index 14, the fifteenth gun carried, is
            // skipped because the sixteenth overwrote its place: 8 one-handed guns from 85 to 99,
            // then 7 two-handed ones from 88 to 100.
            if (i % 2 == (kind == 1 ? 1 : 0) && i != 14) {
                expected.push_back(guns[static_cast<size_t>(i)].get());
            }
        }
    }
    EXPECT_EQ(gunsOf(info.guns, info.gunCount), expected) << "sorted, the sixteenth in, the fifteenth out";
    EXPECT_EQ(gunsOf(info.thrown, info.thrownCount), (std::vector<CBraskActor*>{&thrown[0], &thrown[2]}));
    EXPECT_EQ(gunsOf(info.heavy, info.heavyCount), (std::vector<CBraskActor*>{&heavy[1]}));
    // The guns are declared after the hero and so are destroyed before her; without this her hands
    // would still point at them when her own destructor runs.
    for (int32_t i = 0; i < hero.numCarryHands; ++i) {
        hero.carryHands[i].carried = nullptr;
    }
}

// Every comparison with NaN is false, so such a gun counts as neither smaller nor larger in damage
// and the later criteria decide. The ranking can then run in a circle, and sorting must still
// neither lose nor repeat a gun.
TEST(GunsListTest, DamageThatIsNotANumberLeavesEveryGunListed) {
    CMainCharacter hero;
    std::vector<std::unique_ptr<TestGun>> guns;
    for (int32_t i = 0; i < hero.numCarryHands; ++i) {
        // Every third gun gets NaN and the others 0 to 4, which mixes ordinary and undecidable
        // comparisons in one list.
        const float damage = i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(i % 5);
        guns.push_back(std::make_unique<TestGun>(1, damage, 5));
        hero.carryHands[i].carried = guns.back().get();
    }
    SWeaponHudInfo info;
    hero.getWeaponHudInfo(&info);
    ASSERT_EQ(info.gunCount, hero.numCarryHands);
    std::vector<CBraskActor*> listed = gunsOf(info.guns, info.gunCount);
    std::vector<CBraskActor*> carried;
    for (const auto& g : guns) {
        carried.push_back(g.get());
    }
    // No particular order can be expected with NaN in play, so both lists are sorted by address
    // and compared as sets.
    std::sort(listed.begin(), listed.end());
    std::sort(carried.begin(), carried.end());
    EXPECT_EQ(listed, carried);
    for (int32_t i = 0; i < hero.numCarryHands; ++i) {
        hero.carryHands[i].carried = nullptr;
    }
}

TEST(GunsListTest, ANullInfoIsFatal) {
    CMainCharacter hero;
    // The call runs in a child process, so its exit with code 1 does not end the test program. The
    // text has to match what is printed letter for letter.
    EXPECT_EXIT(hero.getWeaponHudInfo(nullptr), ExitedWithCode(1),
                HasSubstr("getWeaponHudInfo() : info must be a vaild pointer"));
}

TEST_F(GunsTest, TheListPlacesGunsInTheLeftHandTheRightHandOrHolstered) {
    // Damage 1 to 4 fixes the sorted order, so entry i is the same gun in every case and only its
    // place changes.
    TestGun& left = gun(1, 1.0f);
    TestGun& right = gun(1, 2.0f);
    TestGun& thigh = gun(1, 3.0f);
    TestGun& hip = gun(1, 4.0f);
    const int32_t leftHand = handOf(kAttachLeftHand);
    const int32_t rightHand = handOf(kAttachRightHand);
    const int32_t thighHand = handOf(kAttachLeftThigh);
    const int32_t hipHand = handOf(kAttachRightHip);
    holster(kAttachLeftHand, left);
    holster(kAttachRightHand, right);
    holster(kAttachLeftThigh, thigh);
    holster(kAttachRightHip, hip);
    struct SCase {
        const char* name;
        int32_t leftWielded;
        int32_t rightWielded;
        // Places of left, right, thigh, hip.
        int32_t places[4];
    };
    // Places are 2 for the left weapon hand, 1 for the right and 0 for holstered. With wieldedHand
    // -1 a weapon hand stands for its own attach point. Once it names a holster, the gun lying in
    // the hand itself counts as holstered: drawing from the thigh turns 2, 1, 0, 0 into 0, 1, 2,
    // 0.
    const SCase cases[] = {
        {"in the hands", -1, -1, {2, 1, 0, 0}},
        {"the left hand draws from the thigh", thighHand, -1, {0, 1, 2, 0}},
        {"the right hand draws from the hip", -1, hipHand, {2, 0, 0, 1}},
        {"both draw", thighHand, hipHand, {0, 0, 2, 1}},
        {"both name the same holster: the left wins", hipHand, hipHand, {0, 0, 0, 2}},
        {"the right names the left hand's point", -1, leftHand, {2, 0, 0, 0}},
        {"the left names the right hand's point", rightHand, -1, {0, 2, 0, 0}},
    };
    CBraskActor* const order[4] = {&left, &right, &thigh, &hip};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        hero.leftWeaponHand.wieldedHand = c.leftWielded;
        hero.rightWeaponHand.wieldedHand = c.rightWielded;
        SWeaponHudInfo info;
        hero.getWeaponHudInfo(&info);
        ASSERT_EQ(info.gunCount, 4);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(info.guns[i].gun, order[i]) << "sorted by damage";
            EXPECT_EQ(info.guns[i].place, c.places[i]) << i;
        }
    }
    hero.leftWeaponHand.wieldedHand = hero.rightWeaponHand.wieldedHand = -1;
}

// Two choices are compared: freeHolster wants an empty place, while bestHolster names the place a
// new gun would compete for. Masks used are 1 for pistols, 2 for two-handed guns, 4 for the back
// top and 8 for grenades.
TEST_F(GunsTest, HolstersAreChosenByMaskAmongThoseNoWeaponHandUses) {
    TestGun& worse = gun(1, 2.0f);
    TestGun& worst = gun(1, 1.0f);
    TestGun& better = gun(1, 3.0f);
    int32_t index = -1;
    // Empty: the first pistol holster in index order, for both choices.
    EXPECT_EQ(hero.bestHolster(1), handOf(kAttachLeftThigh));
    ASSERT_TRUE(hero.freeHolster(1, index));
    EXPECT_EQ(index, handOf(kAttachLeftThigh));
    EXPECT_EQ(hero.bestHolster(8), handOf(kAttachRightGrenade));
    EXPECT_EQ(hero.bestHolster(4), handOf(kAttachBackTop));
    EXPECT_EQ(hero.bestHolster(16), -1) << "no point takes the mask";
    // On failure only the return value counts; the index is not checked.
    EXPECT_FALSE(hero.freeHolster(16, index));

    // A held gun is preferred to an empty holster: the lowest-ranked one.
    holster(kAttachRightHip, better);
    holster(kAttachLeftHip, worst);
    holster(kAttachRightThigh, worse);
    // The left thigh is still empty, yet the left hip is chosen because its gun has damage 1,
    // against 2 and 3 in the other two. That is the gun a swap would give up.
    EXPECT_EQ(hero.bestHolster(1), handOf(kAttachLeftHip));
    ASSERT_TRUE(hero.freeHolster(1, index));
    EXPECT_EQ(index, handOf(kAttachLeftThigh));
    // A weapon hand's reserved holster is neither.
    hero.rightWeaponHand.reservedHand = handOf(kAttachLeftHip);
    hero.leftWeaponHand.reservedHand = handOf(kAttachLeftThigh);
    // With the left hip and left thigh reserved, the right hip (3) and right thigh (2) remain. The
    // lower one is chosen, and no empty pistol holster is left.
    EXPECT_EQ(hero.bestHolster(1), handOf(kAttachRightThigh));
    EXPECT_FALSE(hero.freeHolster(1, index));
    hero.rightWeaponHand.reservedHand = hero.leftWeaponHand.reservedHand = -1;
    // A two-handed mask takes the back holsters only.
    EXPECT_EQ(hero.bestHolster(2), handOf(kAttachBackRight));
}

TEST_F(GunsTest, WalkingOverGunsPicksThemUpSwapsOrRefuses) {
    // Her four pistol holsters full of pistols of damage 2, 3, 4, 5; the right hip's ranks lowest.
    const float heldDamage[4] = {3.0f, 2.0f, 5.0f, 4.0f};
    const EAttachPoint pistols[4] = {kAttachLeftThigh, kAttachRightHip, kAttachLeftHip, kAttachRightThigh};

    struct SCase {
        const char* name;
        int32_t kind;
        float damage;
        int32_t ammo;
        CVector offset;
        bool fillPistols;
        // Where it goes: -1 it stays lying.
        int32_t into;
        // Result codes reported to the overlay: 0 for a gun taken, 4 for no room. A ranked swap
        // reports nothing, so its list is empty.
        std::vector<int32_t> notes;
    };
    // The offsets are sideways distances from her pelvis. The swap case offers damage 9 against
    // the weakest held 2 and succeeds; damage 1 is below that 2 and is refused with a note.
    const SCase cases[] = {
        {"a pistol into the first free holster", 1, 3.0f, 5, {1.0f, 0.0f, 1.0f}, false, kAttachLeftThigh, {0}},
        {"a rifle onto the back", 0, 3.0f, 5, {1.0f, 0.0f, 1.0f}, false, kAttachBackRight, {0}},
        {"a grenade onto the belt", 2, 3.0f, 1, {1.0f, 0.0f, 1.0f}, false, kAttachRightGrenade, {0}},
        {"an empty clip", 1, 3.0f, 0, {1.0f, 0.0f, 1.0f}, false, -1, {}},
        {"a negative count", 1, 3.0f, -4, {1.0f, 0.0f, 1.0f}, false, -1, {}},
        {"a placeholder", 4, 3.0f, 5, {1.0f, 0.0f, 1.0f}, false, -1, {}},
        {"just beyond 4.9 sideways", 1, 3.0f, 5, {4.95f, 0.0f, 0.0f}, false, -1, {}},
        {"a better pistol, holsters full: swapped", 1, 9.0f, 5, {1.0f, 0.0f, 1.0f}, true, kAttachRightHip, {}},
        {"a worse pistol, holsters full: no room", 1, 1.0f, 5, {1.0f, 0.0f, 1.0f}, true, -1, {4}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's guns out of the world as well as out of her hands, or a gun
        // still lying near her would be picked up in this one.
        discardGuns();
        TestGun* held[4] = {};
        if (c.fillPistols) {
            for (int32_t i = 0; i < 4; ++i) {
                held[i] = &gun(1, heldDamage[i]);
                holster(pistols[i], *held[i]);
            }
        }
        overlay.clear();
        TestGun& lying = gun(c.kind, c.damage, c.ammo);
        lying.placeAt(nearHer(c.offset.x, c.offset.z));
        // Starts from 0 so that the 2 seconds found later can only come from this pickup.
        lying.pickupFlashTimer = 0.0f;
        hero.pickUpGuns();
        for (size_t i = 0; i < overlay.results.size(); ++i) {
            // Only the note for a gun taken names the weapon; the refusal comes with a null
            // pointer.
            EXPECT_EQ(overlay.weapons[i], overlay.results[i] == 0 ? &lying : nullptr);
        }
        EXPECT_EQ(overlay.results, c.notes);
        if (c.into < 0) {
            EXPECT_EQ(lying.getCarrier(), nullptr);
            continue;
        }
        EXPECT_EQ(heldIn(static_cast<EAttachPoint>(c.into)), &lying);
        EXPECT_EQ(lying.getCarrier(), &hero);
        // A gun taken into a free holster flashes for 2 seconds; a swapped one does not.
        EXPECT_FLOAT_EQ(lying.pickupFlashTimer, c.fillPistols ? 0.0f : 2.0f);
        if (c.fillPistols) {
            EXPECT_EQ(held[1]->getCarrier(), nullptr) << "the lowest-ranked pistol is let go";
        }
    }
}

TEST_F(GunsTest, GunsThatAreCarriedOrFarAreSkippedAndTheWalkGoesOn) {
    // Better than the one lying, so that it is not swapped away.
    TestGun& carried = gun(1, 20.0f);
    TestGun& far = gun(1);
    TestGun& next = gun(1);
    holster(kAttachLeftThigh, carried);
    // Linked into the world within reach although it is in her thigh holster, so only the check
    // for a carrier keeps it from being picked up a second time.
    carried.placeAt(nearHer(0.5f, 0.0f));
    far.placeAt(nearHer(0.0f, -4.95f));
    // Above her, heights ignored.
    next.placeAt({pelvis.x, pelvis.y + 4.0f, pelvis.z + 1.0f});
    hero.pickUpGuns();
    EXPECT_EQ(heldIn(kAttachLeftThigh), &carried);
    EXPECT_EQ(heldIn(kAttachRightHip), &next);
    EXPECT_EQ(far.getCarrier(), nullptr);

    // While she is dying nothing is picked up.
    hero.releaseAllHands();
    hero.dead = 1;
    hero.pickUpGuns();
    EXPECT_EQ(next.getCarrier(), nullptr);
    hero.dead = 0;
}

TEST_F(GunsTest, ABackTopGunIsOnlySwappedWhileWeaponModeForwardIsPressed) {
    // The translation puts the gun's name in a different place, which shows that the text came
    // from the list and not from the key.
    folder.write("msglist.txt", messageList({{kBackTopPrompt, "Mit @@weaponModeForwardButtonName@@: %s nehmen"}}));
    loadMessages("msglist.txt");
    TestGun& old = gun(3, 5.0f);
    TestGun& lying = gun(3, 1.0f);
    holster(kAttachBackTop, old);
    lying.placeAt(nearHer(1.0f, 2.0f));
    const std::string prompt = std::string("Mit @@weaponModeForwardButtonName@@: ") + lying.getDisplayName() + " nehmen";
    SButtonState& button = hero.controls.buttons[kButtonWeaponModeForward];

    // Not pressed: the prompt, nothing moves.
    button.state = 2;
    hero.pickUpGuns();
    EXPECT_EQ(std::string(gGame->messageText), prompt);
    // A tenth of a second is enough only if the prompt is renewed on each frame she stands there,
    // so it fades soon after she walks away.
    EXPECT_FLOAT_EQ(gGame->messageTime, 0.1f);
    EXPECT_EQ(heldIn(kAttachBackTop), &old);
    EXPECT_EQ(button.state, 0) << "the button is read once";
    EXPECT_TRUE(overlay.results.empty());

    // During a cinematic there is no prompt.
    gGame->messageText[0] = '\0';
    // Letterbox mode also holds back the swap itself: the old gun has to stay on her back.
    gGame->letterboxMode = 1;
    hero.pickUpGuns();
    EXPECT_STREQ(gGame->messageText, "");
    EXPECT_EQ(heldIn(kAttachBackTop), &old);
    gGame->letterboxMode = 0;

    // Pressed: the old one is let go where the new one lay, and the new one goes on her back,
    // even though it ranks lower.
    button.state = 1;
    // Copied before the pickup, because the lying gun moves to her back and its old place is
    // needed to check where the other one went.
    const CVector lyingAt = lying.position;
    hero.pickUpGuns();
    EXPECT_EQ(heldIn(kAttachBackTop), &lying);
    EXPECT_EQ(old.getCarrier(), nullptr);
    EXPECT_FLOAT_EQ(old.position.x, lyingAt.x);
    EXPECT_FLOAT_EQ(old.position.z, lyingAt.z);
    EXPECT_EQ(button.state, 0);
    ASSERT_EQ(overlay.results.size(), 1u);
    EXPECT_EQ(overlay.results[0], 0);
}

// The heavy gun is drawn: it sits in the right hand while its back place is reserved for putting
// it away.
TEST_F(GunsTest, ABackTopSwapFreesTheRightHandThatHeldTheOldGun) {
    TestGun& old = gun(3, 5.0f);
    TestGun& lying = gun(3, 1.0f);
    holster(kAttachRightHand, old);
    // If the swap did not clear this, the back top would count as in use, and the new gun would
    // find no place there.
    hero.rightWeaponHand.reservedHand = handOf(kAttachBackTop);
    // The entry for the right hand; it belongs to the gun being let go and must not carry over to
    // the next one drawn.
    hero.gunFired[1] = 1;
    lying.placeAt(nearHer(1.0f, 2.0f));
    hero.controls.buttons[kButtonWeaponModeForward].state = 1;
    hero.pickUpGuns();
    EXPECT_EQ(heldIn(kAttachRightHand), nullptr);
    EXPECT_EQ(heldIn(kAttachBackTop), &lying) << "the back is no longer kept for the drawn gun";
    EXPECT_EQ(hero.rightWeaponHand.reservedHand, -1);
    EXPECT_EQ(hero.gunFired[1], 0);
}

TEST_F(GunsTest, APromptTranslationWithOtherConversionsFallsBackToTheKey) {
    // The prompt is formatted with one string, the gun's name. This translation asks for a second
    // string and has %n, which stores through a pointer argument, so it must not be used as the
    // format.
    folder.write("msglist.txt", messageList({{kBackTopPrompt, "%s %s%n"}}));
    loadMessages("msglist.txt");
    TestGun& old = gun(3, 5.0f);
    TestGun& lying = gun(3, 1.0f);
    holster(kAttachBackTop, old);
    lying.placeAt(nearHer(1.0f, 2.0f));
    hero.pickUpGuns();
    EXPECT_EQ(std::string(gGame->messageText),
              std::string("Press @@weaponModeForwardButtonName@@ to pick up the ") + lying.getDisplayName());
}

// Covers a drawn gun, holstered ones of several kinds, reservations and a grenade throw in
// progress, since dropping the guns has to clear the state tied to them too.
TEST_F(GunsTest, DroppingAllGunsEmptiesAndLetsGoOfEveryGun) {
    TestGun* const dropped[4] = {&gun(1), &gun(0), &gun(2), &gun(1)};
    holster(kAttachRightHand, *dropped[0]);
    holster(kAttachBackLeft, *dropped[1]);
    holster(kAttachLeftGrenade, *dropped[2]);
    holster(kAttachRightThigh, *dropped[3]);
    // Not a gun, so it must still be in her left hand afterwards.
    holster(kAttachLeftHand, trinket);
    hero.leftWeaponHand.reservedHand = handOf(kAttachRightThigh);
    hero.rightWeaponHand.reservedHand = handOf(kAttachBackLeft);
    hero.grenadeWindUp = 2.0f;
    // The event command's form.
    hero.dumpWeapons();
    for (TestGun* const g : dropped) {
        // Every gun started with 10 cartridges. Dropping sets them to 0, which is also what stops
        // pickUpGuns from collecting the same guns again at once.
        EXPECT_EQ(g->ammoCount, 0);
        EXPECT_EQ(g->getCarrier(), nullptr);
    }
    for (int32_t i = 0; i < hero.numCarryHands; ++i) {
        EXPECT_EQ(hero.carryHands[i].carried, i == handOf(kAttachLeftHand) ? &trinket : nullptr) << i;
    }
    EXPECT_EQ(hero.leftWeaponHand.reservedHand, -1);
    EXPECT_EQ(hero.rightWeaponHand.reservedHand, -1);
    EXPECT_FLOAT_EQ(hero.grenadeWindUp, 0.0f);
    // An empty gun is not picked up again.
    dropped[0]->placeAt(nearHer(1.0f, 0.0f));
    hero.pickUpGuns();
    EXPECT_EQ(dropped[0]->getCarrier(), nullptr);
}

TEST_F(GunsTest, HidingTheHolstersLeavesTheHandsDrawn) {
    const EAttachPoint holsters[] = {kAttachBackRight,  kAttachBackLeft,  kAttachBackTop,
                                     kAttachLeftThigh,  kAttachRightHip,  kAttachLeftHip,
                                     kAttachRightThigh, kAttachRightGrenade, kAttachLeftGrenade};
    // Set-up hides them.
    EXPECT_EQ(hero.holsterHidden, 1);
    // Set-up leaves the holsters hidden, so starting with false makes each of the three steps a
    // real change.
    for (const bool hidden : {false, true, false}) {
        SCOPED_TRACE(hidden);
        // Set to 1 before each call, so that finding 0 afterwards proves the call wrote to the
        // hands and did not merely leave them alone.
        hero.carryHands[handOf(kAttachLeftHand)].hideCarried = 1;
        hero.carryHands[handOf(kAttachRightHand)].hideCarried = 1;
        hero.setHolsterHidden(hidden);
        EXPECT_EQ(hero.holsterHidden, hidden ? 1 : 0);
        for (const EAttachPoint point : holsters) {
            EXPECT_EQ(hero.carryHands[handOf(point)].hideCarried, hidden ? 1 : 0) << point;
        }
        EXPECT_EQ(hero.carryHands[handOf(kAttachLeftHand)].hideCarried, 0);
        EXPECT_EQ(hero.carryHands[handOf(kAttachRightHand)].hideCarried, 0);
    }
}
