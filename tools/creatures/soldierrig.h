#pragma once
#include "tools/creatures/creaturerig.h"

#include <array>
#include <string>
#include <vector>

// The soldier's stand-in rigs, one per soldier model: its seventeen bones, the body, bone-stump and
// kit parts that the model's soldier type looks up, states 0..336 with "standready" the motion of
// state 1, a walk with footsteps and four falls with phase marks, then the named motions after the
// state motions: the nine run motions (west, south, east of the pistol, rifle and fast runs, in the
// states of those runs), the three mount motions and the three motions the hand points are measured
// from, whose bones move (below), and the stalker's "dropitem". Motions are jumped to: no transition table.
namespace creaturerig {

constexpr int32_t kSoldierStateCount = 337;
constexpr int32_t kSoldierReadyState = 1;
constexpr int32_t kSoldierCrouchState = 29;
// A walk whose motion raises this footstep code at frames 2 and 7 of its ten.
constexpr int32_t kSoldierWalkState = 5;
constexpr int32_t kSoldierFootstepEvent = 1;
constexpr int32_t kSoldierPistolRunState = 66;
constexpr int32_t kSoldierRifleRunState = 74;
constexpr int32_t kSoldierFastRunState = 82;
// The class moves a soldier by his motion's root. With a game look (creaturelook.h) the states he
// walks in carry him forward: the walk (5), the patrol's (34), the search's (31) and the unarmed
// one (65) kSoldierWalkStride along z over their ten frames, the runs kSoldierRunStride. The
// stand-in boxes keep still roots.
constexpr int32_t kSoldierPatrolWalkState = 34;
constexpr int32_t kSoldierSearchWalkState = 31;
constexpr int32_t kSoldierUnarmedWalkState = 65;
constexpr float kSoldierWalkStride = 1.5f;
constexpr float kSoldierRunStride = 4.0f;
// "dropitem" plays in this state.
constexpr int32_t kSoldierDropItemState = 181;
// The phase marks of the falls 213, 217, 221 and 225 (ten frames): their normalised frame is 2.0
// at the second.
constexpr int32_t kSoldierFallPhaseFrames[2] = {3, 6};

// The strike states (128-145, 157-165 and the panic kick 329) run ten frames with a phase mark every
// kSoldierStrikePhaseStep frames: their normalised frame is k at frame k x kSoldierStrikePhaseStep.
constexpr int32_t kSoldierStrikePhaseStep = 2;
// The throw state 155 raises the grenade release signal at this frame of its ten.
constexpr int32_t kSoldierThrowState = 155;
constexpr int32_t kSoldierReleaseFrame = 6;
constexpr int32_t kSoldierReleaseEvent = 12;

// The motions that hand over to another state at their end, as the soldier's handler neither
// thinks nor chooses in them: the first aims (146-148) go over into their shots, the shots (149,
// 150, 166, 168) into the waiting aims, the throws (155, 159) and the reloads
// (175-177) into the ready stand, the crouched reloads (178, 179) into the crouch, the reload in
// flight (113) into the hover; the knife's draw (182, 184) and sheathe (183, 185)
// raise their signal at the last frame and end in the ready stand.
constexpr int32_t kSoldierKnifeDrawnEvent = 2011;
constexpr int32_t kSoldierKnifeSheathedEvent = 2012;
struct SSoldierHandOver {
    int32_t state;
    int32_t next;
    int32_t event;  // 0: none
};
constexpr SSoldierHandOver kSoldierHandOvers[] = {
    {146, 149, 0}, {147, 150, 0}, {148, 151, 0},
    {149, 152, 0}, {150, 153, 0}, {166, 167, 0}, {168, 169, 0}, {159, kSoldierReadyState, 0},
    {175, kSoldierReadyState, 0}, {176, kSoldierReadyState, 0}, {177, kSoldierReadyState, 0},
    {178, kSoldierCrouchState, 0}, {179, kSoldierCrouchState, 0}, {113, 114, 0},
    {182, kSoldierReadyState, kSoldierKnifeDrawnEvent}, {184, kSoldierReadyState, kSoldierKnifeDrawnEvent},
    {183, kSoldierReadyState, kSoldierKnifeSheathedEvent}, {185, kSoldierReadyState, kSoldierKnifeSheathedEvent}};

// The jet's take-off (ten frames) ends in the hover, its jets-off in the ready stand.
constexpr int32_t kSoldierTakeOffState = 111;
constexpr int32_t kSoldierJetsOffState = 112;
constexpr int32_t kSoldierHoverState = 114;

// "throwgrenade" is 60 frames long; its left hand reaches this point at frame 58 only.
constexpr int32_t kSoldierThrowFrames = 60;
constexpr std::array<float, 3> kSoldierGrenadeRelease = {0.5f, 4.0f, 0.25f};
// The right hand at frame 0 of "ready2firerifle" and of "kneelfirerifle" (both move on after).
constexpr std::array<float, 3> kSoldierStandFire = {0.3f, 4.5f, 0.6f};
constexpr std::array<float, 3> kSoldierKneelFire = {0.35f, 2.5f, 0.7f};
// The pelvis at frame 12 of "groundfedonback", "groundfedonfront" and "standgetmounted".
constexpr std::array<float, 3> kSoldierMountPelvis[3] = {{0.0f, 0.5f, 0.1f}, {0.1f, 0.6f, -0.2f}, {0.0f, 3.0f, 0.2f}};

// "groundstabbedback" and "groundstabbedfront" play in these states, 12 frames long.
constexpr int32_t kSoldierStabBackState = 316;
constexpr int32_t kSoldierStabFrontState = 319;
constexpr int32_t kSoldierStabFrames = 12;
// "blood_storm_death" (state 230, 20 frames) has its phase marks at frames 5, 10 and 15: its
// normalised frame passes 1, 2 and 3 there.
constexpr int32_t kSoldierBloodStormState = 230;
constexpr int32_t kSoldierBloodStormFrames = 20;
constexpr int32_t kSoldierBloodStormPhases[3] = {5, 10, 15};
// "standstruggleinfested" (333) and "standslurpinfested" (334): 20 frames whose root moves
// kSoldierInfestStride along z.
constexpr int32_t kSoldierStruggleState = 333;
constexpr int32_t kSoldierSlurpState = 334;
constexpr int32_t kSoldierInfestFrames = 20;
constexpr float kSoldierInfestStride = 2.0f;

// The rig of the model "<base>.dfm" (the plain soldier's for a name not among the soldier models).
SCreatureRigDesc soldierRig(const std::string& base = "soldier");

// The models the soldier types are made from, without ".dfm"; each can be written with its rig.
const std::vector<std::string>& soldierModelBases();

// The parts the model's dress looks up without needing them.
std::vector<std::string> soldierOptionalParts(const std::string& base);

}  // namespace creaturerig
