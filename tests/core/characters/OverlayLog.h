#pragma once
#include "core/game/overlay.h"

#include <cstdint>
#include <utility>
#include <vector>

class CBraskActor;

// Stands in for the heads-up display while alive and records what it is told: the pick-up notes
// (result and weapon, in order) and the health-bar flashes.
class OverlayLog : public COverlay {
public:
    OverlayLog() : saved(gOverlay) { gOverlay = this; }
    ~OverlayLog() override { gOverlay = saved; }
    OverlayLog(const OverlayLog&) = delete;
    OverlayLog& operator=(const OverlayLog&) = delete;

    int32_t weaponPickedUp(CBraskActor*, const int32_t result, CBraskActor* const weapon) override {
        results.push_back(result);
        weapons.push_back(weapon);
        return result;
    }
    void noteDamage(CBraskActor* const actor, const float amount) override { flashes.push_back({actor, amount}); }
    void clear() {
        results.clear();
        weapons.clear();
        flashes.clear();
    }

    COverlay* saved;
    std::vector<int32_t> results;
    std::vector<CBraskActor*> weapons;
    std::vector<std::pair<CBraskActor*, float>> flashes;
};
