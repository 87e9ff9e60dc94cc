#pragma once
#include "core/actors/actor.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/anim/simbox.h"

#include <cstdint>

// The actor every carried or lying weapon derives from: model, ammunition, refire timer, damage
// range and the rigid box a dropped weapon tumbles with. Abstract: only its kinds are created.
class CWeapon : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    CWeapon();
    ~CWeapon() override;

    // ---- actor operations ----
    // Loads the model, takes its bounds as the box and places the rigid box.
    void setup() override;
    // Counts the timers down; the rigid box steps while the weapon lies free.
    void process(float step) override;
    // Lying weapons with ammunition pulse; a weapon in a character's hand is drawn by the hand.
    int32_t render() override;
    // The rigid box starts from the new pose.
    void setPositionAndOrientation(const CVector& newPosition, const CVector& newAngles) override;
    // What a character looking for something to take may do with the weapon: 0 nothing, 2 the
    // heroine takes it, 3 others take it.
    int32_t getInteractionType(CBraskActor* other) override;
    void onPickedUp(CBraskActor* newCarrier) override;
    // spin (world axes) may be null; the weapon tumbles free for kDropSimSeconds.
    void onDropped(const CVector* spin) override;
    // The carrier while it lives; null while lying free.
    CBraskActor* getCarrier() const override;
    int32_t getCarryType() const override;
    // The weapon properties, gated by the loaded class version.
    void exchangeProperties() override;

    // ---- weapon operations, in their table order ----
    virtual void weaponSpareHook();
    // The weapon's share in percent in the heroine's weapon mode 0..3; 0 in the base.
    virtual int32_t getWeaponModeShare(int32_t mode);
    // Empty in the base.
    virtual void applyWeaponType();
    virtual void setWeaponState(int32_t state);
    // The muzzle point in the weapon's own frame.
    virtual CVector& getMuzzleOffset(CVector& out);
    // The weapon's forward axis in world space, forwardLength long.
    virtual CVector& getForwardVector(CVector& out);
    // The muzzle offset moved 2.0 back along z.
    virtual CVector& getShotOrigin(CVector& out);
    // Takes one cartridge; false, with the count left alone, when there is none.
    virtual bool fire();
    // True when the refire timer has run out.
    virtual bool isReadyToFire();
    // A damage roll between minDamage and maxDamage.
    virtual float rollDamage();
    virtual void weaponSpareHook2();

    // Seconds of the pick-up flash the heroine sets when she takes the weapon.
    void setPickupFlashTimer(float seconds);

    static constexpr float kDropSimSeconds = 5.0f;

    CKeyFramedModelInstance model;
    int32_t weaponState = 0;
    // The words only the gun kinds set or read.
    int32_t typeWordsA[2] = {0, 0};
    int32_t typeWordsB[3] = {0, 0, 0};
    // Length of the forward vector: the weapon's range.
    float forwardLength = 200.0f;
    float effectiveRange = 200.0f;
    int32_t typeWordC = 0;
    // Whether a light may be attached to the weapon.
    int32_t canAttachLight = 0;
    int32_t spareWords[3] = {255, 0, 0};
    // Seconds until the weapon may fire again.
    float refireTimer = 0.0f;
    float pickupFlashTimer = 0.0f;
    // Shots per second.
    float fireRate = 1.0f;
    // Read through getCarrier, which drops a carrier that no longer lives.
    CBraskActor* carriedByActor = nullptr;
    // A marker the file gave the carrier, written back while there is none.
    uint32_t carrierMarker = 0;
    CSimBox simBox;
    float boxWeight = 5.0f;
    int32_t ammoCount = 20;
    int32_t ammoCapacity = 20;
    int32_t ammoType = 0;
    // 4 after setup; read by the gun kinds.
    int32_t setupWord = 0;
    // Seconds the box may still simulate after a drop.
    float simTimer = 0.0f;
    // Set when the weapon was drawn in the main view; cleared by setup.
    int32_t drawnThisFrame = 0;
    float minDamage = 5.0f;
    float maxDamage = 10.0f;

private:
    // Places the rigid box on the model's bounds at the actor's pose.
    void initSimBox();
};
