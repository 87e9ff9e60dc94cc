#pragma once
#include "core/CKeyFramedModelInstance.h"
#include "core/actor.h"
#include "core/simbox.h"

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
    void onPickedUp(CBraskActor* newCarrier) override;
    void onDropped(const CVector* throwVector) override;
    CBraskActor* getCarrier() const override;
    // The weapon properties, gated by the loaded class version.
    void exchangeProperties() override;

    // ---- weapon operations ----
    // The weapon's share in percent in the heroine's weapon mode 0..3; 0 in the base.
    virtual int32_t getWeaponModeShare(int32_t mode);
    // Empty in the base.
    virtual void reload();
    // The muzzle point in the weapon's own frame.
    virtual CVector& getMuzzleOffset(CVector& out);
    // The weapon's forward axis in world space, forwardLength long.
    virtual CVector& getForwardVector(CVector& out);
    // The muzzle offset moved 2.0 back along z.
    virtual CVector& getShotOrigin(CVector& out);
    // Takes one cartridge (the count drops in any case); true when there was one.
    virtual bool fire();
    // True when the refire timer has run out.
    virtual bool isReadyToFire();
    // A damage roll between minDamage and maxDamage.
    virtual float rollDamage();
    // Seconds of the pick-up flash the heroine sets when she takes the weapon.
    void setPickupFlashTimer(float seconds);

    CKeyFramedModelInstance model;
    int32_t weaponState = 0;
    // Length of the forward vector: the weapon's range.
    float forwardLength = 200.0f;
    float effectiveRange = 200.0f;
    // Seconds until the weapon may fire again.
    float refireTimer = 0.0f;
    float pickupFlashTimer = 0.0f;
    // Shots per second.
    float fireRate = 1.0f;
    CBraskActor* carriedByActor = nullptr;
    CSimBox simBox;
    float boxWeight = 5.0f;
    int32_t ammoCount = 20;
    int32_t ammoCapacity = 20;
    int32_t ammoType = 0;
    // Seconds the box may still simulate after a drop.
    float simTimer = 0.0f;
    float minDamage = 5.0f;
    float maxDamage = 10.0f;

    // ---- weapon base state beside the fields above ----
    // Whether a light may be attached to the weapon.
    int32_t canAttachLight = 0;
    // Set when the weapon was drawn in the main view; cleared by setup.
    int32_t drawnThisFrame = 0;

private:
    // Places the rigid box on the model's bounds at the actor's pose.
    void initSimBox();
};
