#pragma once
#include "tools/heroine/heroinepose.h"

#include <cstdint>

// The heroine's clips: poses as functions of the clip time, built from a few base poses and
// cycles. Directions are hers: ahead +z, her left -x.
namespace heroinegame {

// Arms hanging, legs straight.
SPose relaxedPose();
// Knees bent, arms forward and low with the blades ready.
SPose readyPose();

// Locomotion cycles: the left foot lands at a quarter of the cycle, the right at three quarters.
struct SLocoStyle {
    float stride = 0.6f;      // thigh swing, radians each way
    float kneeLift = 0.9f;    // knee bend added during the swing
    float kneeBase = 0.15f;   // knee bend throughout
    float armSwing = 0.5f;    // upper arm swing each way
    float elbow = 0.6f;       // forearm bend
    float armDrop = 1.2f;     // how low the upper arms hang
    float bob = 0.15f;        // hip drop at each landing
    float lean = 0.1f;        // spine lean forward
    float twist = 0.12f;      // hip turn each way
    float backward = 0.0f;    // 1: the legs carry her backward
    bool gunHeld = false;     // both arms forward holding a two-handed gun
};
SPose locomotionPose(float cycle, const SLocoStyle& style);

// Melee: a blade sweep, a kick or a spin, timed by the motion's two phase frames (the cut between
// them).
enum EStrikeLimbs : int32_t {
    kStrikeLeftBlade = 1,
    kStrikeRightBlade = 2,
    kStrikeLeftKick = 4,
    kStrikeRightKick = 8,
};
struct SStrikeStyle {
    int32_t limbs = kStrikeLeftBlade;
    // Sweeps of the blades (back and forth) or kicks (taking turns) inside the cut.
    int32_t strokes = 1;
    // The sweep rises from low to high (stick pulled back) instead of staying level.
    bool rising = false;
    // Kicks go backward.
    bool backKick = false;
    // Whole turns of the body during the cut.
    float spins = 0.0f;
    // Crouch of the ready stance, radians of knee bend.
    float crouch = 0.3f;
};
SPose strikePose(const SClipTime& time, const SStrikeStyle& style);

// Hurt reactions: 0 flinch, 1 stagger, 2 knock-down; the blow from 0 ahead, 1 +x, 2 behind, 3 -x.
SPose hurtPose(const SClipTime& time, int32_t severity, int32_t from);
// Lying on her back, as the dying motion ends.
SPose lyingPose();

SPose standClip(const SClipTime& time);
SPose readyClip(const SClipTime& time);
// Stand variants: 0..2 shifts of the ready stance.
SPose readyVariant(const SClipTime& time, int32_t variant);
// Idle fidgets 1..8 and the catch-breath stand (9).
SPose fidgetPose(const SClipTime& time, int32_t kind);

SPose dieClip(const SClipTime& time);
SPose deadClip(const SClipTime& time);
SPose takeOffClip(const SClipTime& time);
SPose jumpClip(const SClipTime& time);
SPose fallClip(const SClipTime& time);
SPose longFallClip(const SClipTime& time);
// Landings: 0 plain, 1 heavy, 2 hard, 3 hard with turn.
SPose landPose(const SClipTime& time, int32_t kind);
// Rolls: +1 forward, -1 backward.
SPose rollPose(const SClipTime& time, float direction);
SPose hopBackClip(const SClipTime& time);
SPose quickTurnPose(const SClipTime& time, bool air);
// +1 toward +x, -1 toward -x.
SPose cartwheelPose(const SClipTime& time, float direction);
SPose spiralKickClip(const SClipTime& time);
SPose recoilClip(const SClipTime& time);
SPose surpriseAttackClip(const SClipTime& time);
SPose kneeAttackClip(const SClipTime& time);
// 0 left hand, 1 right.
SPose grenadeWindUpPose(const SClipTime& time, int32_t hand);
SPose grenadeThrowPose(const SClipTime& time, int32_t hand);
SPose rageOnClip(const SClipTime& time);
SPose rageOffClip(const SClipTime& time);
SPose swallowedClip(const SClipTime& time);

// Harpoon: 0 throw, 1 pull, 2 reel, 3 hold, 4 pull-in kick, 5 throw in the air, 6 reel-in strike.
SPose harpoonPose(const SClipTime& time, int32_t kind);
// Feeding: 0 seize front, 1 hold, 2 drink, 3 release, 4 seize behind, 5 release high, 6 release
// dropped, 7 drink lifted.
SPose feedPose(const SClipTime& time, int32_t kind);
// Rail: 0 slide, 1 stand, 2 walk forward, 3 walk backward.
SPose railPose(const SClipTime& time, int32_t kind);
// Balance sweeps from leaning one way at frame 0 to the other at the last frame: 0 "rail_n",
// 1 "rail_fast_n", 2 "rail_slow_n".
SPose railBalancePose(const SClipTime& time, int32_t kind);
// Wobbles leaning toward +x (east, +1) or -x (west, -1).
SPose railWobblePose(const SClipTime& time, float side);
// Both arms straight ahead at shoulder height.
SPose wooPose(const SClipTime& time);
// The mouth opened by the frame: frame n is mouth value n of 0..15.
SPose phonemePose(const SClipTime& time);

// Gun-layer arm states: 0 main, 1 dropped, 2 poised, 3 firing, 4 recoil, 11 crossed, 12 near,
// 13 behind, 14 big gun behind, 15 big gun dropped, 16 big gun poised, 17 big gun held,
// 18 bazooka dropped, 19 bazooka poised.
SPose gunLayerPose(int32_t layerState);

}  // namespace heroinegame
