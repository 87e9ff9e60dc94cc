#pragma once
#include "core/props/weapon.h"

#include <cstdint>

constexpr int32_t kGunTypeCount = 35;
// Carry kinds the character code tests for.
constexpr int32_t kCarryTwoHanded = 0;
constexpr int32_t kCarryThrown = 2;

// The stats of one gun type.
struct SGunStats {
    float minDamage;
    float maxDamage;
    // Cartridges after a reload.
    int32_t clip;
    float fireRate;
    float range;
    float effectiveRange;
    // 0 two-handed, 1 one-handed, 2 thrown, 3 heavy, 4 placeholder.
    int32_t carryKind;
};

// ---- gun type table and shared sound state ----
// A type's stats; a type outside 0..kGunTypeCount-1 gets type 2's.
const SGunStats& gunStats(int32_t type);
// The stats of every type; the module's start-up sets the ranges.
extern SGunStats gGunStats[kGunTypeCount];

// What all guns share: the last presented frame at which each type asked for a sound (one more
// slot for every type outside the table) and the rings of sound handles, 4 for the guns the
// player's heroine carries and 5 for all others.
struct SGunSoundState {
    int32_t lastSoundFrame[kGunTypeCount + 1];
    int32_t playerRing[4] = {};
    int32_t playerIndex = 0;
    int32_t otherRing[5] = {};
    int32_t otherIndex = 0;

    SGunSoundState() {
        for (int32_t& frame : lastSoundFrame) {
            frame = -1;
        }
    }
};
extern SGunSoundState gGunSoundState;

// Every firearm and throwable the characters carry: its type (0..34) gives its model, sounds and
// stats; it fires bullets, pellets, grenades and rockets through the projectile pools.
class CGun : public CWeapon {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    CGun();
    ~CGun() override;

    void setup() override;
    void process(float step) override;
    // Stores the carrier and plays the load sound.
    void onPickedUp(CBraskActor* newCarrier) override;
    // By carryKind: 0 gives 2, 1 gives 1, 2 gives 8, 3 gives 4, anything else 0.
    int32_t getCarryType() const override;
    // The weapon properties, then "gunType" and "isCustomGun" from class version 2.
    void exchangeProperties() override;
    int32_t getWeaponModeShare(int32_t mode) override;
    // The load sound, then a full clip.
    void applyWeaponType() override;
    CVector& getMuzzleOffset(CVector& out) override;
    // True when a shot left the gun (or a thrown weapon was released).
    bool fire() override;
    // 0 for ammunition type 6, else half a roll between minDamage and maxDamage.
    float rollDamage() override;
    // (0, 0, the model box's minimum z).
    CVector& getRearOffset(CVector& out);

    // Lets go of the trigger and ends a looping shot sound.
    virtual void stopFiring();
    // ammoCount = the type's clip.
    void refillClip();
    // The translated display name of the type.
    const char* getDisplayName() const;
    // The stem of the type's sound names.
    const char* getSoundStem() const;
    static bool isSmallArmType(int32_t type);
    static bool isRifleType(int32_t type);
    static bool isExplosiveType(int32_t type);
    // Whether the type's shot sound repeats while the trigger is held.
    static bool isAutomaticSoundType(int32_t type);

    enum ESoundRequest { kShotSound = 0, kLoadSound = 1 };
    // Beside the actor's play by name, not in place of it.
    using CWeapon::playSound;
    void playSound(ESoundRequest request);
    // Plays the name following the gun in the next slot of the player's ring of 4 or the ring of 5.
    int32_t playRinged(const char* name);

    // The weapon type 0..34 (a stored value outside keeps the fallbacks).
    int32_t gunType = 0;
    int32_t isCustomGun = 0;
    uint8_t shotFired = 0;
    int32_t shotSoundHandles[2] = {};
    int32_t loadSoundHandle = 0;
    int32_t triggerHeld = 0;
    // The shot handle to use next.
    int32_t shotHandleIndex = 0;
    // Seconds to the next repeat of an automatic type's shot sound.
    float loopSoundTimer = 0.0f;
    // The rate a soldier's firing motion plays at with this gun; 1 normal.
    float motionRate = 1.0f;
    // 0 none, 1 handgun, 2 pump or double-barrelled shotgun, 3 rifle, launcher or repeating
    // shotgun, 4 automatic.
    int32_t gunClass = 0;
    // 0 two-handed, 1 one-handed, 2 thrown, 3 heavy, 4 placeholder.
    int32_t carryKind = 0;
};
