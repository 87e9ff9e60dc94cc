#pragma once
#include "core/actors/damage.h"
#include "support/CVector.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// The mount feeding's fields inside a request record's free room: what the heroine sends with each
// step of a mounted feed (the step itself is the record's kind, the accept byte its handled byte)
// and what the creature answers.
struct SMountExchange {
    // Request: the frame the stab motion starts at.
    float frame = 0.0f;
    // Request: the second upright mount and its motions.
    uint8_t variant = 0;
    // Request: yaw added while the feed lasts.
    float yawOffset = 0.0f;
    // Answer in the offer, read back by later steps: hit points taken per sucking step.
    float amount = 0.0f;
    // Answer: the mount step succeeded.
    uint8_t mounted = 0;
    // Answer: 0 on the ground, 1 upright.
    int32_t mountKind = 0;
    // Answer: where she mounts, world position and angles.
    CVector position = {0.0f, 0.0f, 0.0f};
    CVector angles = {0.0f, 0.0f, 0.0f};
};
static_assert(std::is_trivially_copyable_v<SMountExchange>);
static_assert(sizeof(SMountExchange) <= kFeedDataSize);

inline SMountExchange readMountExchange(const SFeedInfo& feed) {
    SMountExchange out;
    std::memcpy(static_cast<void*>(&out), feed.feedData, sizeof out);
    return out;
}

inline void writeMountExchange(SFeedInfo& feed, const SMountExchange& exchange) {
    std::memcpy(feed.feedData, static_cast<const void*>(&exchange), sizeof exchange);
}
