#pragma once
#include <cstdint>

// State of the level drawing passes.
// The aura animation (frames 0..14, advancing at 10 a second) and the aura frame in use.
extern float gAuraAnimation;
extern int32_t gCurrentAuraFrame;
// Debug room views: 0 off, 1 collision geometry, 2 collision geometry tinted per room.
extern int32_t gDebugRoomView;
// Parts the glow sweeps draw at most at once.
constexpr int32_t kGlowBatch = 100;
// Set while the world set draws one of its special scene copies: no fog backdrop then.
extern int32_t gSpecialPassDrawing;
