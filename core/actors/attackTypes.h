#pragma once
// Damage type codes the attackers use between themselves; scripts have no name for them.

#include <cstdint>

// A heavy blow that throws the victim down (fists, stamps, whips, discs, the harpoon's pull).
constexpr int32_t kDamageKnockDown = 110;
// Explosions: grenades, rockets, bursts.
constexpr int32_t kDamageBlast = 111;
// Drowning, dealt by a character to itself.
constexpr int32_t kDamageUnderWater = 112;
constexpr int32_t kDamageWaistCut = 114;
constexpr int32_t kDamageKick = 115;
// The heroine's spiral kick and other crushing blows.
constexpr int32_t kDamageCrush = 116;
constexpr int32_t kDamageSlam = 117;
