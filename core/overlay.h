#pragma once
#include <cstdint>

class CCharacter;
class CBraskActor;

// The heads-up display.
class COverlay {
public:
    // Forgets the running mission's health bars, objectives and messages.
    void resetMissionState();
    // A character's health bar: mode 1 shows it, mode 2 only prepares its picture.
    void addHealthBar(CCharacter* character, int32_t mode);
    void removeHealthBar(CCharacter* character);
    // A pick-up note: result 0 with the weapon shows its name; 2, 3 (nothing to fire) and 4 (no room)
    // are notes without one.
    virtual void weaponPickedUp(CCharacter* hero, int32_t result, CBraskActor* weapon);
    // Draws the display into the current view.
    void draw();
    // Once a frame in the world update, by the game frame step.
    void update(float step);
    // ---- texture caching before play (stand-in until the display's own caching) ----
    void cacheTextures();

    // ---- damage reports ----
    virtual ~COverlay() = default;
    // The actor's health bar flashes at least amount / its maximum hit points + 0.15 (at most 1);
    // nothing for a null actor, an amount of 0 or less, or an actor without a bar.
    virtual void noteDamage(CBraskActor* actor, float amount);
};

extern COverlay* gOverlay;
