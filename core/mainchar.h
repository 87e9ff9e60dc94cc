#pragma once
#include "core/hero.h"

#include <cstdint>

// The heroine; her own behaviour comes with her class.
class CMainCharacter : public CHero {
public:
    static SActorType actorType;
    static int32_t loadedVersion;

    int32_t inSunlight = 0;
    int32_t comboLevel[2] = {0, 0};
    int32_t slowMoAvailable = 0;
    int32_t zoomAvailable = 0;
    // Drops every weapon the heroine holds.
    virtual void dumpWeapons();

    const SActorType* getActorType() const override { return &actorType; }
    void holsterWeapon(bool holster) override;
    // True when either weapon hand holds a weapon.
    bool isWeaponDrawn() override;
    // Whether the player may ask for the zoom and the slow-motion views.
    bool isZoomAvailable() const;
    bool isSlowMoAvailable() const;
};
