#pragma once
#include "core/actors/damage.h"
#include "support/CVector.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

class CBodyPart;

// Harpoon request kinds (SFeedInfo::kind of harpoonMe): may the harpoon catch you and where,
// caught and pulled in, moved by the chain, struck loose, released, and a latch throw that hit
// (creatures answer it by tearing a part off).
constexpr int32_t kHarpoonQuery = 0;
constexpr int32_t kHarpoonCaught = 1;
constexpr int32_t kHarpoonPulled = 2;
constexpr int32_t kHarpoonStruck = 4;
constexpr int32_t kHarpoonReleased = 5;
constexpr int32_t kHarpoonLatch = 6;

// The harpoon's fields inside a request record's free room: what the heroine sends with a
// harpoon request and what the actor answers beside the record's accept byte (handled).
struct SHarpoonExchange {
    // Unset points have an x of kHarpoonNoPoint.
    static constexpr float kHarpoonNoPoint = 99999.9f;
    // Answer: the world point where the harpoon holds the actor.
    CVector point = {kHarpoonNoPoint, 0.0f, 0.0f};
    // Request (kinds 1 and 6): the direction angles from that point to the heroine.
    CVector angles = {0.0f, 0.0f, 0.0f};
    // Request (kind 2): the move the chain asks of the held point, world axes.
    CVector pull = {0.0f, 0.0f, 0.0f};
    // Answer: 1 when the actor is to be held at attachPosition / attachAngles.
    int32_t holdMode = 0;
    CVector attachPosition = {0.0f, 0.0f, 0.0f};
    CVector attachAngles = {0.0f, 0.0f, 0.0f};
    // Answer: an object the chain throws toward her while it reels in (a torn-off part).
    CBraskActor* object = nullptr;
    // Answer (kind 0): six values of her harpoon pose that the caught actor supplies.
    float harpoonParams[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Request (kind 6): the model part of the actor the harpoon hit, -1 none.
    int32_t part = -1;
    // Answer (kind 6): the body part the harpoon tore off, or null.
    CBodyPart* severedPart = nullptr;

    // A point that was given and is a number.
    bool hasPoint() const {
        return point.x != kHarpoonNoPoint && std::isfinite(point.x) && std::isfinite(point.y) &&
               std::isfinite(point.z);
    }
};
static_assert(std::is_trivially_copyable_v<SHarpoonExchange>);
static_assert(sizeof(SHarpoonExchange) <= kFeedDataSize);

inline SHarpoonExchange readHarpoonExchange(const SFeedInfo& feed) {
    SHarpoonExchange out;
    std::memcpy(static_cast<void*>(&out), feed.feedData, sizeof out);
    return out;
}

inline void writeHarpoonExchange(SFeedInfo& feed, const SHarpoonExchange& exchange) {
    std::memcpy(feed.feedData, static_cast<const void*>(&exchange), sizeof exchange);
}
