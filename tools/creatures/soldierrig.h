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
// from, whose bones move (below), and the stalker's "dropitem". Motions are jumped to: no transition
// table (a playable rig adds one), and none out of the dying and the dead.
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

// The strike states (128-145, 157-165) run kSoldierStrikeFrames with a phase mark every
// kSoldierStrikePhaseStep frames (the panic kick 329 ten frames, a mark every two): their
// normalised frame is k at frame k x kSoldierStrikePhaseStep. The soldier lunges
// kSoldierStrikeLunge forward over the first strike window (addLunge), so that a blow struck from
// as far as the class strikes from lands; at the end he is back to thinking in the ready stand (a
// daemite's host in his own stand, 24, or 25 when he limps).
constexpr int32_t kSoldierStrikeFrames = 20;
constexpr int32_t kSoldierStrikePhaseStep = 4;
constexpr float kSoldierStrikeLunge = 4.0f;
constexpr int32_t kSoldierHostStandState = 24;
constexpr int32_t kSoldierHostLimpState = 25;
// The throw state 155 raises the grenade release signal at this frame of its ten, after the pull
// that puts the grenade in the hand; the host's throw 159 the release at the same frame.
constexpr int32_t kSoldierThrowState = 155;
constexpr int32_t kSoldierHostThrowState = 159;
constexpr int32_t kSoldierReleaseFrame = 6;
constexpr int32_t kSoldierReleaseEvent = 12;
constexpr int32_t kSoldierPullFrame = 1;
constexpr int32_t kSoldierPullEvent = 2010;
// The pick-ups (180, and 186 for a host) raise the pick-up signal when the hand is down.
constexpr int32_t kSoldierPickUpFrames = 20;
constexpr int32_t kSoldierPickUpFrame = 10;
constexpr int32_t kSoldierPickUpEvent = 2;

// The motions that hand over to another state at their end, as the soldier's handler neither
// thinks nor chooses in them: the first aims (146-148, 170, 171) go over into their shots, the
// shots (149, 150, 166, 168) into the waiting aims, the crouched shots (172-174) into the crouch;
// a guard (36, 40, ... 56) into its pair of guard motions, which the handler alternates until it
// leaves through the lead state (37, 41, ... 57) back to the stand; the throws, the reloads, the
// pick-ups, the stalker's drop, the counters and the resistance to the harpoon, the dodge rolls,
// the landings and every hit reaction back to the ready stand (the crouched ones to the crouch,
// those in flight to the hover, a host's to his stand); a knock-down (213, 217, 221, 225) into its
// down state, where the handler chooses the get-up, and the get-ups back to the stand. Slammed down
// by the harpoon, on his face (325) or on his back (326), he lies in the down state of the
// knock-down that falls the same way (214, 218) and gets up from there. The knife's
// draw (182, 184) and sheathe (183, 185) raise their signal at the last frame.
constexpr int32_t kSoldierKnifeDrawnEvent = 2011;
constexpr int32_t kSoldierKnifeSheathedEvent = 2012;
struct SSoldierHandOver {
    int32_t state;
    int32_t next;
    int32_t event;  // 0: none
};
constexpr int32_t kSoldierHoverState = 114;
constexpr SSoldierHandOver kSoldierHandOvers[] = {
    {146, 149, 0}, {147, 150, 0}, {148, 151, 0}, {149, 152, 0}, {150, 153, 0}, {166, 167, 0}, {168, 169, 0},
    {170, 168, 0}, {171, 166, 0}, {172, kSoldierCrouchState, 0}, {173, 30, 0}, {174, 30, 0},
    {kSoldierHostThrowState, kSoldierHostStandState, 0},
    {175, kSoldierReadyState, 0}, {176, kSoldierReadyState, 0}, {177, kSoldierReadyState, 0},
    {178, kSoldierCrouchState, 0}, {179, 30, 0}, {113, kSoldierHoverState, 0},
    {182, kSoldierReadyState, kSoldierKnifeDrawnEvent}, {184, kSoldierReadyState, kSoldierKnifeDrawnEvent},
    {183, kSoldierReadyState, kSoldierKnifeSheathedEvent}, {185, kSoldierReadyState, kSoldierKnifeSheathedEvent},
    {36, 38, 0}, {40, 42, 0}, {44, 46, 0}, {48, 50, 0}, {52, 54, 0}, {56, 58, 0},
    {37, kSoldierReadyState, 0}, {41, kSoldierReadyState, 0}, {45, kSoldierReadyState, 0},
    {49, kSoldierReadyState, 0}, {53, kSoldierReadyState, 0}, {57, kSoldierReadyState, 0},
    {60, kSoldierReadyState, 0}, {61, kSoldierReadyState, 0}, {62, kSoldierReadyState, 0},
    {63, kSoldierReadyState, 0}, {64, kSoldierReadyState, 0}, {105, kSoldierHostStandState, 0},
    {106, kSoldierHostStandState, 0}, {107, kSoldierCrouchState, 0}, {108, kSoldierCrouchState, 0},
    {109, 30, 0}, {110, 30, 0}, {94, kSoldierReadyState, 0}, {96, kSoldierReadyState, 0},
    {124, kSoldierHoverState, 0}, {125, kSoldierHoverState, 0}, {126, kSoldierHoverState, 0},
    {127, kSoldierHoverState, 0}, {181, kSoldierReadyState, 0},
    {187, kSoldierReadyState, 0}, {188, kSoldierReadyState, 0}, {189, kSoldierReadyState, 0},
    {190, kSoldierReadyState, 0}, {191, kSoldierReadyState, 0}, {192, kSoldierReadyState, 0},
    {193, kSoldierReadyState, 0}, {194, kSoldierReadyState, 0}, {195, kSoldierReadyState, 0},
    {196, kSoldierReadyState, 0}, {197, kSoldierReadyState, 0}, {198, kSoldierReadyState, 0},
    {199, kSoldierReadyState, 0}, {200, kSoldierReadyState, 0}, {201, kSoldierReadyState, 0},
    {202, kSoldierReadyState, 0}, {203, kSoldierReadyState, 0}, {204, kSoldierReadyState, 0},
    {205, kSoldierReadyState, 0}, {206, kSoldierReadyState, 0}, {207, kSoldierCrouchState, 0},
    {208, kSoldierCrouchState, 0}, {209, kSoldierReadyState, 0}, {210, kSoldierReadyState, 0},
    {211, kSoldierReadyState, 0}, {212, kSoldierReadyState, 0}, {312, kSoldierReadyState, 0},
    {213, 214, 0}, {217, 218, 0}, {221, 222, 0}, {225, 226, 0}, {325, 214, 0}, {326, 218, 0},
    {215, kSoldierReadyState, 0}, {216, kSoldierReadyState, 0}, {219, kSoldierReadyState, 0},
    {220, kSoldierReadyState, 0}, {223, kSoldierReadyState, 0}, {224, kSoldierReadyState, 0},
    {227, kSoldierReadyState, 0}, {228, kSoldierReadyState, 0}};

// The dodge rolls (63, 64; a host's 105, 106) and the crouched shuffles (107-110) run this long.
constexpr int32_t kSoldierDodgeFrames = 20;
// The idles (0, 1, the host's 24 and 25) breathe over this many frames; the fidgets play longer
// than the plain ten.
constexpr int32_t kSoldierIdleFrames = 45;
constexpr int32_t kSoldierFidgetFrames = 40;

// The dying states (229-258 but the falls through the air, 255 and 257) end in a dead state (259,
// 261-284) that lies as they end; neither a dying nor a dead motion is left for another state
// but its own end (the falls through the air for their landings), and the dead hold their last
// frame.
bool soldierDying(int32_t state);
bool soldierDead(int32_t state);
// Whether the dying or dead state lies on its back (else on its face), and the way its arms and
// legs lie (0..2).
bool soldierLiesOnBack(int32_t state);
int32_t soldierLyingVariant(int32_t state);
// The dead state a dying state ends in.
int32_t soldierDeadStateOf(int32_t dying);

// The jet's take-off (ten frames) ends in the hover, its jets-off in the ready stand.
constexpr int32_t kSoldierTakeOffState = 111;
constexpr int32_t kSoldierJetsOffState = 112;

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
