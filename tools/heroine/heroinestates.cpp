// The heroine's state table: each state's motion, strikes, movement styles and hurt reactions.
#include "tools/heroine/heroinestates.h"

#include "tools/heroine/heroineclips.h"
#include "tools/heroine/heroinemotions.h"

#include <cstdio>
#include <string>

namespace heroinegame {
namespace {

using EEnd = EMotionEnd;
using ETr = ETransitions;
using SSignals = std::vector<std::pair<int32_t, int32_t>>;

// Motion events her code acts on.
constexpr int32_t kStepLeft = 1;
constexpr int32_t kStepRight = 7;
// The forward runs, states 81 and 82, use this pair of step events; the backward run, the staggers
// and the landings use the plain pair 1 and 7.
constexpr int32_t kRunStepLeft = 31;
constexpr int32_t kRunStepRight = 37;
// The event number tells which limb begins a stroke. In the attack rows a two-bladed stroke fires
// the left blade first and the right one a frame later, so the two events never share a frame.
constexpr int32_t kSwingLeft = 1001;
constexpr int32_t kSwingRight = 1002;
constexpr int32_t kKickLeft = 1003;
constexpr int32_t kKickRight = 1004;
constexpr int32_t kLaunch = 2001;
constexpr int32_t kSpiralImpact = 2012;
// Both cartwheels fire this same number, so the side she leaps to cannot be read from the event,
// only from the state.
constexpr int32_t kSideLaunch = 2013;
constexpr int32_t kFeedBlood = 3000;
constexpr int32_t kBootRelease = 3001;
constexpr int32_t kHarpoonThrow = 4000;
constexpr int32_t kReelIn = 4001;
constexpr int32_t kThrowLeft = 4101;
constexpr int32_t kThrowRight = 4102;
constexpr int32_t kGrenadeCook = 4200;
// Sweep events come a few frames after the swing they belong to, close to the middle of the
// stroke, and not every stroke has one.
constexpr int32_t kSweepLeft = 5010;
constexpr int32_t kSweepRight = 5011;
constexpr int32_t kScissor = 5012;
constexpr int32_t kGrunt = 5100;
constexpr int32_t kFangs = 5102;
constexpr int32_t kKickSound = 5103;
constexpr int32_t kJumpSound = 5104;
constexpr int32_t kDoridOred = 6000;

// Falling back as she dies.
constexpr float kDyingDistance = 1.0f;

// Builds a row in the field order of SStateRow, which differs from the parameter order: endState
// comes last here so that most rows can omit it. Its default of -1 goes with motions that hold or
// loop; the two rows ending with EEnd::next, 40 and 68, name the state that follows.
SStateRow row(const int32_t state, std::string stateName, std::string motionName, const int32_t frames,
              std::vector<int32_t> phases, const EEnd end, const ETr transitions, SSignals signals, FClip clip,
              const SRootMove root = {}, const int32_t endState = -1) {
    return SStateRow{state,       std::move(stateName), std::move(motionName), frames, std::move(phases), end, endState,
                     transitions, std::move(signals),   std::move(clip),       root};
}

// Packs the numbers of an attack into a style and returns a clip that holds its own copy, since
// the clip is sampled long after this call has returned. The limbs are bits, so blades and kicks
// can be joined with |.
FClip strike(const int32_t limbs, const int32_t strokes, const bool rising = false, const bool backKick = false,
             const float spins = 0.0f, const float crouch = 0.3f) {
    SStrikeStyle style;
    style.limbs = limbs;
    style.strokes = strokes;
    style.rising = rising;
    style.backKick = backKick;
    style.spins = spins;
    style.crouch = crouch;
    return [style](const SClipTime& t) { return strikePose(t, style); };
}

// Samples by cycle() and not by u(), because in a loop the frame after the last one is frame 0
// again. With u() the last frame would already repeat the first pose and the stride would hesitate
// at the seam.
FClip locomotion(const SLocoStyle& style) {
    return [style](const SClipTime& t) { return locomotionPose(t.cycle(), style); };
}

// The base of the gun run and of both backward runs as well, so a change here alters states 81, 82
// and 83 and "blend_run_s".
SLocoStyle runStyle() {
    SLocoStyle s;
    s.stride = 0.65f;
    s.kneeLift = 1.0f;
    s.kneeBase = 0.2f;
    s.armSwing = 0.55f;
    s.elbow = 0.9f;
    s.armDrop = 1.15f;
    s.bob = 0.3f;
    s.lean = 0.15f;
    s.twist = 0.12f;
    return s;
}

// From walk to run to dash each value set in these styles rises, except armDrop, which falls from
// 1.25 through 1.15 to 1.1. Keeping that order keeps the three gaits distinct.
SLocoStyle walkStyle() {
    SLocoStyle s;
    s.stride = 0.4f;
    s.kneeLift = 0.5f;
    s.kneeBase = 0.08f;
    s.armSwing = 0.3f;
    s.elbow = 0.25f;
    s.armDrop = 1.25f;
    s.bob = 0.08f;
    s.lean = 0.03f;
    s.twist = 0.08f;
    return s;
}

// The dash with and without the gun differs in gunHeld alone, so both share stride and timing.
SLocoStyle dashStyle(const bool gun) {
    SLocoStyle s;
    s.stride = 0.85f;
    s.kneeLift = 1.4f;
    s.kneeBase = 0.25f;
    s.armSwing = 0.8f;
    s.elbow = 1.3f;
    s.armDrop = 1.1f;
    s.bob = 0.4f;
    s.lean = 0.3f;
    s.twist = 0.15f;
    s.gunHeld = gun;
    return s;
}

// A run with its own stride, a slight lean the other way (-0.05 against 0.15) and the backward
// flag set; knees, arms, bob and twist stay those of runStyle.
SLocoStyle backStyle(const float stride) {
    SLocoStyle s = runStyle();
    s.stride = stride;
    s.lean = -0.05f;
    s.backward = 1.0f;
    return s;
}

// The root offset of a hurt reaction: away from the blow (0 ahead, 1 +x, 2 behind, 3 -x).
SRootMove pushedFrom(const int32_t from, const float distance, const float until) {
    // The direction indexes both tables unchecked and must be 0 to 3. A blow from +x (1) gives x =
    // -distance and z = 0; one from ahead (0) gives z = -distance, which is backward because she
    // faces +z.
    static const float kX[4] = {0.0f, -1.0f, 0.0f, 1.0f};
    static const float kZ[4] = {-1.0f, 0.0f, 1.0f, 0.0f};
    return {kX[from] * distance, kZ[from] * distance, until};
}

FClip hurt(const int32_t severity, const int32_t from) {
    return [severity, from](const SClipTime& t) { return hurtPose(t, severity, from); };
}

// One row for each pair of severity (0 flinch, 1 stagger, 2 knockdown) and side. Severity indexes
// the three tables below, so a fourth grade needs an entry in each.
SStateRow hurtRow(const int32_t state, const char* const stateName, const char* const motionName,
                  const int32_t severity, const int32_t from) {
    // These tables belong together. A stagger is carried over 0.6 of 24 frames, about 14, and its
    // steps at 8 and 14 fall inside that time; a knockdown is carried over 0.3 of 60, about 18,
    // and steps only at 50 and 54, near its end.
    static const int32_t kFrames[3] = {12, 24, 60};
    static const float kDistance[3] = {kFlinchDistance, kStaggerDistance, kKnockDownDistance};
    static const float kUntil[3] = {0.4f, 0.6f, 0.3f};
    SSignals steps;
    if (severity == 1) {
        steps = {{8, kStepLeft}, {14, kStepRight}};
    } else if (severity == 2) {
        steps = {{50, kStepLeft}, {54, kStepRight}};
    }
    return row(state, stateName, motionName, kFrames[severity], {}, EEnd::hold, ETr::atEnd, steps,
               hurt(severity, from), pushedFrom(from, kDistance[severity], kUntil[severity]));
}

// A state no heroine code asks for keeps its number valid with the ready stance.
SStateRow reservedRow(const int32_t state) {
    // The number goes into both names, so each reserved state has names of its own, such as
    // RESERVED_052 and "reserved_052". The buffers are local, but row() takes strings and so
    // copies them.
    char stateName[32];
    char motionName[32];
    std::snprintf(stateName, sizeof(stateName), "RESERVED_%03d", static_cast<int>(state));
    std::snprintf(motionName, sizeof(motionName), "reserved_%03d", static_cast<int>(state));
    return row(state, stateName, motionName, 40, {}, EEnd::loop, ETr::tween, {}, readyClip);
}

// Rows are added strictly in state order with the gaps filled by reserved rows, so a row's
// position in the table equals its state number. A new state has to replace a reserved row at its
// place; inserting one would shift all that follow.
std::vector<SStateRow> buildStateTable() {
    const int32_t L = kStrikeLeftBlade;
    const int32_t R = kStrikeRightBlade;
    const int32_t LR = kStrikeLeftBlade | kStrikeRightBlade;
    const int32_t KR = kStrikeRightKick;
    const int32_t KLR = kStrikeLeftKick | kStrikeRightKick;

    std::vector<SStateRow> t;
    t.reserve(kStateCount);
    t.push_back(row(0, "STAND", "stand", 60, {}, EEnd::loop, ETr::tween, {}, standClip));
    const char* const fidgets[8][2] = {{"FIDGET_LOOK_AROUND", "fidget_look_around"},
                                       {"FIDGET_STRETCH", "fidget_stretch"},
                                       {"FIDGET_SHRUG", "fidget_shrug"},
                                       {"FIDGET_CHECK_BLADE", "fidget_check_blade"},
                                       {"FIDGET_SHIFT_WEIGHT", "fidget_shift_weight"},
                                       {"FIDGET_TAP_FOOT", "fidget_tap_foot"},
                                       {"FIDGET_NECK_ROLL", "fidget_neck_roll"},
                                       {"FIDGET_CROUCH", "fidget_crouch"}};
    // Frames and steps run parallel to the names above. The foot tap steps at 7, 22 and 37, 15
    // frames apart in a motion of 45, so the beat is even.
    const int32_t fidgetFrames[8] = {50, 60, 45, 50, 50, 45, 40, 50};
    const SSignals fidgetSteps[8] = {{}, {}, {}, {}, {{12, kStepLeft}, {37, kStepRight}},
                                     {{7, kStepRight}, {22, kStepRight}, {37, kStepRight}}, {}, {}};
    // The fidget's number serves as both state and pose kind, hence i + 1. The clip captures it by
    // value because the loop variable is gone when the clip is sampled.
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t kind = i + 1;
        t.push_back(row(kind, fidgets[i][0], fidgets[i][1], fidgetFrames[i], {}, EEnd::hold, ETr::tween,
                        fidgetSteps[i], [kind](const SClipTime& c) { return fidgetPose(c, kind); }));
    }
    t.push_back(row(9, "READY", "ready", 40, {}, EEnd::loop, ETr::tween, {}, readyClip));

    // Melee: the cut lies between the two phase frames; each stroke starts a new swing serial.
    const ETr S = ETr::atEndStrike;
    // The swing begins on the first phase frame, 4, and the sweep comes at 6, halfway to the
    // second, 8. States 12 and 13 repeat the timing of 10 and 11 with the rising stroke.
    t.push_back(row(10, "ATTACK_1N_L", "attack_1n_l", 12, {4, 8}, EEnd::hold, S, {{4, kSwingLeft}, {6, kSweepLeft}},
                    strike(L, 1)));
    t.push_back(row(11, "ATTACK_1N_R", "attack_1n_r", 12, {4, 8}, EEnd::hold, S, {{4, kSwingRight}, {6, kSweepRight}},
                    strike(R, 1)));
    t.push_back(row(12, "ATTACK_1S_L", "attack_1s_l", 12, {4, 8}, EEnd::hold, S, {{4, kSwingLeft}, {6, kSweepLeft}},
                    strike(L, 1, true)));
    t.push_back(row(13, "ATTACK_1S_R", "attack_1s_r", 12, {4, 8}, EEnd::hold, S, {{4, kSwingRight}, {6, kSweepRight}},
                    strike(R, 1, true)));
    // Three strokes share the window from 6 to 18, so one begins every 4 frames, at 6, 10 and 14.
    // In each the right blade follows after one frame and a sweep after two, alternating left,
    // right, left.
    t.push_back(row(14, "ATTACK_1HN", "attack_1hn", 24, {6, 18}, EEnd::hold, S,
                    {{6, kSwingLeft},
                     {7, kSwingRight},
                     {8, kSweepLeft},
                     {10, kSwingLeft},
                     {11, kSwingRight},
                     {12, kSweepRight},
                     {14, kSwingLeft},
                     {15, kSwingRight},
                     {16, kSweepLeft}},
                    strike(LR, 3)));
    // Six strokes in the same 12 frames begin every 2 frames, from 6 to 16, with the right blade
    // filling the frames between. There are no sweep events in this row.
    t.push_back(row(15, "ATTACK_1HS", "attack_1hs", 24, {6, 18}, EEnd::hold, S,
                    {{6, kSwingLeft},
                     {7, kSwingRight},
                     {8, kSwingLeft},
                     {9, kSwingRight},
                     {10, kSwingLeft},
                     {11, kSwingRight},
                     {12, kSwingLeft},
                     {13, kSwingRight},
                     {14, kSwingLeft},
                     {15, kSwingRight},
                     {16, kSwingLeft},
                     {17, kSwingRight}},
                    strike(LR, 6, true)));
    t.push_back(row(16, "ATTACK_2N", "attack_2n", 20, {7, 13}, EEnd::hold, S, {{7, kKickRight}, {10, kKickSound}},
                    strike(KR, 1)));
    // The window of 8 frames holds two kicks, at 6 and 10, each with its sound 2 frames later.
    t.push_back(row(17, "ATTACK_2S", "attack_2s", 20, {6, 14}, EEnd::hold, S,
                    {{6, kKickLeft}, {8, kKickSound}, {10, kKickRight}, {12, kKickSound}},
                    strike(KLR, 2, false, true)));
    // Four kicks in 16 frames: left at 8 and 16, right at 12 and 20. When the window or the stroke
    // count changes, these frames have to be worked out again by hand.
    t.push_back(row(18, "ATTACK_2HS", "attack_2hs", 30, {8, 24}, EEnd::hold, S,
                    {{8, kKickLeft},
                     {10, kKickSound},
                     {12, kKickRight},
                     {14, kKickSound},
                     {16, kKickLeft},
                     {18, kKickSound},
                     {20, kKickRight},
                     {22, kKickSound}},
                    strike(KLR, 4)));
    t.push_back(row(19, "ATTACK_3N", "attack_3n", 25, {8, 16}, EEnd::hold, S,
                    {{8, kSwingLeft}, {9, kSwingRight}, {12, kSweepLeft}, {13, kSweepRight}}, strike(LR, 1)));
    // The window of 22 frames does not divide evenly by 4 strokes: 10, 15.5, 21 and 26.5 become
    // 10, 15, 21 and 26. Only the first and the third stroke have a sweep, 3 frames after their
    // start.
    t.push_back(row(20, "ATTACK_3HN", "attack_3hn", 40, {10, 32}, EEnd::hold, S,
                    {{10, kSwingLeft},
                     {11, kSwingRight},
                     {13, kSweepLeft},
                     {15, kSwingLeft},
                     {16, kSwingRight},
                     {21, kSwingLeft},
                     {22, kSwingRight},
                     {24, kSweepRight},
                     {26, kSwingLeft},
                     {27, kSwingRight}},
                    strike(LR, 4)));
    // Five strokes of 4.4 frames would begin at 10, 14.4, 18.8, 23.2 and 27.6, which round to the
    // events at 10, 14, 19, 23 and 28.
    t.push_back(row(21, "ATTACK_3HS", "attack_3hs", 40, {10, 32}, EEnd::hold, S,
                    {{10, kSwingLeft},
                     {11, kSwingRight},
                     {14, kSwingLeft},
                     {15, kSwingRight},
                     {19, kSwingLeft},
                     {20, kSwingRight},
                     {23, kSwingLeft},
                     {24, kSwingRight},
                     {28, kSwingLeft},
                     {29, kSwingRight}},
                    strike(LR, 5, true)));
    t.push_back(row(22, "ATTACK_4N", "attack_4n", 30, {10, 20}, EEnd::hold, S,
                    {{10, kKickLeft}, {12, kKickSound}, {15, kKickRight}, {17, kKickSound}}, strike(KLR, 2)));
    // Blades and kicks together: two strokes of 14 frames begin at 12 and 26. Within each the kick
    // follows after 2 frames and the sweeps after 7 and 8, while she turns with a spin value of 2.
    t.push_back(row(23, "ATTACK_4H", "attack_4h", 50, {12, 40}, EEnd::hold, S,
                    {{12, kSwingLeft},
                     {13, kSwingRight},
                     {14, kKickLeft},
                     {19, kSweepLeft},
                     {20, kSweepRight},
                     {26, kSwingLeft},
                     {27, kSwingRight},
                     {28, kKickRight},
                     {33, kSweepLeft},
                     {34, kSweepRight}},
                    strike(LR | KLR, 2, false, false, 2.0f)));
    // Same frames and events as state 22; only the back kick sets it apart.
    t.push_back(row(24, "ATTACK_4S", "attack_4s", 30, {10, 20}, EEnd::hold, S,
                    {{10, kKickLeft}, {12, kKickSound}, {15, kKickRight}, {17, kKickSound}},
                    strike(KLR, 2, false, true)));
    t.push_back(row(25, "ATTACK_5N", "attack_5n", 35, {12, 24}, EEnd::hold, S,
                    {{12, kSwingLeft}, {13, kSwingRight}, {18, kSweepLeft}, {19, kSweepRight}},
                    strike(LR, 1, false, false, 1.0f)));
    // The 34 frames from 14 to 48 give two strokes of 17, starting at 14 and 31. The scissor event
    // at 28 fires once, shortly before the second stroke.
    t.push_back(row(26, "ATTACK_5H", "attack_5h", 60, {14, 48}, EEnd::hold, S,
                    {{14, kSwingLeft},
                     {15, kSwingRight},
                     {16, kKickLeft},
                     {22, kSweepLeft},
                     {23, kSweepRight},
                     {28, kScissor},
                     {31, kSwingLeft},
                     {32, kSwingRight},
                     {33, kKickRight},
                     {39, kSweepLeft},
                     {40, kSweepRight}},
                    strike(LR | KLR, 2, false, false, 2.0f)));
    // The two rising strokes start at 12 and 18, with one sweep in the middle of each: left at 15,
    // right at 21.
    t.push_back(row(27, "ATTACK_5S", "attack_5s", 35, {12, 24}, EEnd::hold, S,
                    {{12, kSwingLeft}, {13, kSwingRight}, {15, kSweepLeft}, {18, kSwingLeft}, {19, kSwingRight},
                     {21, kSweepRight}},
                    strike(LR, 2, true)));

    // Hurt reactions by the side the blow came from.
    t.push_back(hurtRow(28, "HURT_STAGGER_AHEAD", "hurt_stagger_ahead", 1, 0));
    t.push_back(hurtRow(29, "HURT_STAGGER_BEHIND", "hurt_stagger_behind", 1, 2));
    // The staggers list +x before -x, while the knockdowns and flinches below list -x first.
    // Computing a state as a base number plus the side would therefore pick the wrong reaction for
    // some of them.
    t.push_back(hurtRow(30, "HURT_STAGGER_PLUS_X", "hurt_stagger_plus_x", 1, 1));
    t.push_back(hurtRow(31, "HURT_STAGGER_MINUS_X", "hurt_stagger_minus_x", 1, 3));
    t.push_back(hurtRow(32, "HURT_KNOCKDOWN_AHEAD", "hurt_knockdown_ahead", 2, 0));
    t.push_back(hurtRow(33, "HURT_KNOCKDOWN_BEHIND", "hurt_knockdown_behind", 2, 2));
    // Here -x (side 3) comes before +x (side 1), the reverse of states 30 and 31; the flinches 38
    // and 39 follow this order too.
    t.push_back(hurtRow(34, "HURT_KNOCKDOWN_MINUS_X", "hurt_knockdown_minus_x", 2, 3));
    t.push_back(hurtRow(35, "HURT_KNOCKDOWN_PLUS_X", "hurt_knockdown_plus_x", 2, 1));
    t.push_back(hurtRow(36, "HURT_FLINCH_AHEAD", "hurt_flinch_ahead", 0, 0));
    t.push_back(hurtRow(37, "HURT_FLINCH_BEHIND", "hurt_flinch_behind", 0, 2));
    t.push_back(hurtRow(38, "HURT_FLINCH_MINUS_X", "hurt_flinch_minus_x", 0, 3));
    t.push_back(hurtRow(39, "HURT_FLINCH_PLUS_X", "hurt_flinch_plus_x", 0, 1));

    // She is carried one unit backward over the first 0.8 of 45 frames, 36 of them, and the motion
    // then leads to kStateDead. Both this row and the next are closed.
    t.push_back(row(40, "DIE", "die", 45, {}, EEnd::next, ETr::closed, {}, dieClip, {0.0f, -kDyingDistance, 0.8f},
                    kStateDead));
    t.push_back(row(41, "DEAD", "dead", 20, {}, EEnd::hold, ETr::closed, {}, deadClip));
    // The sound at frame 3 comes before the launch at 6, so she is still crouching on the ground
    // when it is heard.
    t.push_back(row(42, "JUMP_TAKE_OFF", "jump_take_off", 10, {}, EEnd::hold, ETr::air,
                    {{3, kJumpSound}, {6, kLaunch}}, takeOffClip));
    // The motion is called "jump" and not "jump_rise"; the test rig likewise uses "jump" as the
    // motion of state 43.
    t.push_back(row(43, "JUMP_RISE", "jump", 20, {}, EEnd::hold, ETr::air, {}, jumpClip));
    // The sign given to the roll and the sign of the root's z must agree, or she would roll one
    // way and travel the other. The carry ends at 0.85 of 20 frames, frame 17, where the second
    // step falls; state 47 is the same with both signs turned.
    t.push_back(row(44, "LAND_ROLL_FORWARD", "land_roll_forward", 20, {}, EEnd::hold, ETr::atEnd,
                    {{14, kStepLeft}, {17, kStepRight}}, [](const SClipTime& c) { return rollPose(c, 1.0f); },
                    {0.0f, kLandingRollDistance, 0.85f}));
    // The last argument of landPose picks the landing: 0 here, 1 for the heavy, 2 for the hard one
    // and 3 for the hard one with a turn.
    t.push_back(row(45, "LAND", "land", 12, {}, EEnd::hold, ETr::atEnd, {{1, kStepLeft}, {2, kStepRight}},
                    [](const SClipTime& c) { return landPose(c, 0); }));
    t.push_back(row(46, "LAND_HEAVY", "land_heavy", 20, {}, EEnd::hold, ETr::atEnd,
                    {{1, kStepLeft}, {2, kStepRight}, {4, kGrunt}}, [](const SClipTime& c) { return landPose(c, 1); }));
    t.push_back(row(47, "LAND_ROLL_BACKWARD", "land_roll_backward", 20, {}, EEnd::hold, ETr::atEnd,
                    {{14, kStepLeft}, {17, kStepRight}}, [](const SClipTime& c) { return rollPose(c, -1.0f); },
                    {0.0f, -kLandingRollDistance, 0.85f}));
    t.push_back(row(48, "LAND_HARD", "land_hard", 30, {}, EEnd::hold, ETr::atEnd, {{2, kGrunt}},
                    [](const SClipTime& c) { return landPose(c, 2); }));
    t.push_back(row(49, "LAND_HARD_TURN", "land_hard_turn", 24, {10}, EEnd::hold, ETr::atEnd, {},
                    [](const SClipTime& c) { return landPose(c, 3); }));
    t.push_back(row(50, "HOP_BACK", "hop_back", 20, {}, EEnd::hold, ETr::atEnd, {}, hopBackClip));
    t.push_back(row(51, "STAND_CATCH_BREATH", "stand_catch_breath", 50, {}, EEnd::hold, ETr::tween, {},
                    [](const SClipTime& c) { return fidgetPose(c, 9); }));
    t.push_back(reservedRow(52));
    t.push_back(reservedRow(53));
    t.push_back(row(54, "RAIL_SLIDE", "rail_slide", 20, {}, EEnd::loop, ETr::tween, {},
                    [](const SClipTime& c) { return railPose(c, 0); }));
    t.push_back(row(55, "RAIL_STAND", "rail_stand", 40, {}, EEnd::loop, ETr::tween, {},
                    [](const SClipTime& c) { return railPose(c, 1); }));
    t.push_back(row(56, "RAIL_WALK_FORWARD", "rail_walk_forward", 24, {}, EEnd::loop, ETr::tween,
                    {{6, kStepLeft}, {18, kStepRight}}, [](const SClipTime& c) { return railPose(c, 2); }));
    // The steps lie 12 frames apart in a loop of 24, so they stay evenly spaced across the seam.
    t.push_back(row(57, "RAIL_WALK_BACKWARD", "rail_walk_backward", 24, {}, EEnd::loop, ETr::tween,
                    {{6, kStepLeft}, {18, kStepRight}}, [](const SClipTime& c) { return railPose(c, 3); }));
    t.push_back(row(58, "FALL", "fall", 20, {}, EEnd::loop, ETr::air, {}, fallClip));
    // The numbers given to harpoonPose do not follow the states: 0 to 3 are states 59 to 62, 4 is
    // state 76, 5 is 112 and 6 is 120.
    t.push_back(row(59, "HARPOON_THROW", "harpoon_throw", 20, {}, EEnd::hold, ETr::atEndHarpoon, {{8, kHarpoonThrow}},
                    [](const SClipTime& c) { return harpoonPose(c, 0); }));
    t.push_back(row(60, "HARPOON_PULL", "harpoon_pull", 20, {}, EEnd::hold, ETr::atEndHarpoon, {{4, kReelIn}},
                    [](const SClipTime& c) { return harpoonPose(c, 1); }));
    t.push_back(row(61, "HARPOON_REEL", "harpoon_reel", 20, {}, EEnd::hold, ETr::tween, {{4, kReelIn}},
                    [](const SClipTime& c) { return harpoonPose(c, 2); }));
    t.push_back(row(62, "HARPOON_HOLD", "harpoon_hold", 20, {}, EEnd::loop, ETr::tween, {},
                    [](const SClipTime& c) { return harpoonPose(c, 3); }));
    t.push_back(row(63, "CARTWHEEL_PLUS_X", "cartwheel_plus_x", 24, {}, EEnd::hold, ETr::tween, {{4, kSideLaunch}},
                    [](const SClipTime& c) { return cartwheelPose(c, 1.0f); }));
    t.push_back(row(64, "CARTWHEEL_MINUS_X", "cartwheel_minus_x", 24, {}, EEnd::hold, ETr::tween,
                    {{4, kSideLaunch}}, [](const SClipTime& c) { return cartwheelPose(c, -1.0f); }));
    t.push_back(row(65, "FALL_LONG", "fall_long", 20, {}, EEnd::loop, ETr::air, {}, longFallClip));
    t.push_back(row(66, "SWALLOWED", "swallowed", 40, {}, EEnd::loop, ETr::tween, {}, swallowedClip));
    t.push_back(row(67, "FEED_SEIZE_AHEAD", "feed_seize_ahead", 30, {10, 20}, EEnd::hold, ETr::tween,
                    {{22, kFangs}}, [](const SClipTime& c) { return feedPose(c, 0); }));
    // The empty root has to be written out so that the state after it, 69, can be given: the hold
    // passes into the drinking loop by itself.
    t.push_back(row(68, "FEED_HOLD", "feed_hold", 30, {}, EEnd::next, ETr::tween, {},
                    [](const SClipTime& c) { return feedPose(c, 1); }, {}, 69));
    // The blood event sits at frame 10 of a loop, so it belongs to each round of 30 frames and not
    // to the start of the feeding. The lifted variant, state 75, is timed alike.
    t.push_back(row(69, "FEED_DRINK", "feed_drink", 30, {}, EEnd::loop, ETr::tween, {{10, kFeedBlood}},
                    [](const SClipTime& c) { return feedPose(c, 2); }));
    t.push_back(row(70, "FEED_RELEASE", "feed_release", 30, {10, 20}, EEnd::hold, ETr::tween, {},
                    [](const SClipTime& c) { return feedPose(c, 3); }));
    t.push_back(row(71, "FEED_SEIZE_BEHIND", "feed_seize_behind", 30, {10, 20}, EEnd::hold, ETr::tween,
                    {{22, kFangs}}, [](const SClipTime& c) { return feedPose(c, 4); }));
    t.push_back(row(72, "FEED_RELEASE_LIFTED", "feed_release_lifted", 30, {10, 20}, EEnd::hold, ETr::tween, {},
                    [](const SClipTime& c) { return feedPose(c, 5); }));
    t.push_back(row(73, "FEED_RELEASE_DROPPED", "feed_release_dropped", 30, {10, 20}, EEnd::hold, ETr::tween, {},
                    [](const SClipTime& c) { return feedPose(c, 6); }));
    t.push_back(reservedRow(74));
    t.push_back(row(75, "FEED_DRINK_LIFTED", "feed_drink_lifted", 30, {}, EEnd::loop, ETr::tween, {{10, kFeedBlood}},
                    [](const SClipTime& c) { return feedPose(c, 7); }));
    t.push_back(row(76, "HARPOON_PULL_IN", "harpoon_pull_in", 30, {10}, EEnd::hold, ETr::atEnd, {{18, kBootRelease}},
                    [](const SClipTime& c) { return harpoonPose(c, 4); }));
    t.push_back(row(77, "DORID_ORED_ON", "dorid_ored_on", 40, {}, EEnd::hold, ETr::atEnd, {{24, kDoridOred}},
                    rageOnClip));
    t.push_back(row(78, "DORID_ORED_OFF", "dorid_ored_off", 30, {}, EEnd::hold, ETr::atEnd, {}, rageOffClip));
    t.push_back(row(79, "SPIRAL_KICK", "spiral_kick", 24, {}, EEnd::hold, ETr::tween, {{12, kSpiralImpact}},
                    spiralKickClip));
    t.push_back(row(80, "STRIKE_RECOIL", "strike_recoil", 16, {}, EEnd::hold, ETr::atEnd, {}, recoilClip));
    t.push_back(row(81, "RUN", "run", kLocomotionFrames, {}, EEnd::loop, ETr::tween,
                    {{6, kRunStepLeft}, {18, kRunStepRight}}, locomotion(runStyle())));
    // A copy of the run with the gun flag set, so both runs keep the same stride and step frames.
    SLocoStyle gunRun = runStyle();
    gunRun.gunHeld = true;
    t.push_back(row(82, "RUN_BIG_GUN", "run_big_gun", kLocomotionFrames, {}, EEnd::loop, ETr::tween,
                    {{6, kRunStepLeft}, {18, kRunStepRight}}, locomotion(gunRun)));
    // The state covers back and side but the motion is called "run_back", so the motion name
    // cannot be derived from the state name here.
    t.push_back(row(83, "RUN_BACK_OR_SIDE", "run_back", kLocomotionFrames, {}, EEnd::loop, ETr::tween,
                    {{6, kStepLeft}, {18, kStepRight}}, locomotion(backStyle(0.45f))));
    // There are three phase frames here, and the cut lies between the second and the third: the
    // swing starts at 16 and the sweep comes at 20, midway to 24.
    t.push_back(row(84, "SURPRISE_ATTACK", "surprise_attack", 40, {8, 16, 24}, EEnd::hold, S,
                    {{16, kSwingRight}, {20, kSweepRight}}, surpriseAttackClip));
    t.push_back(row(85, "KNEE_ATTACK", "knee_attack", 20, {6, 12}, EEnd::hold, S, {{6, kKickRight}, {8, kKickSound}},
                    kneeAttackClip));
    // In these four rows the pose argument 0 is the left hand and 1 the right. It must match the
    // throw event, which is how states 88 and 89 tell the hands apart.
    t.push_back(row(86, "GRENADE_WIND_UP_LEFT", "grenade_wind_up_left", 30, {}, EEnd::loop, ETr::tween,
                    {{2, kGrenadeCook}}, [](const SClipTime& c) { return grenadeWindUpPose(c, 0); }));
    t.push_back(row(87, "GRENADE_WIND_UP_RIGHT", "grenade_wind_up_right", 30, {}, EEnd::loop, ETr::tween,
                    {{2, kGrenadeCook}}, [](const SClipTime& c) { return grenadeWindUpPose(c, 1); }));
    t.push_back(row(88, "GRENADE_THROW_LEFT", "grenade_throw_left", 20, {}, EEnd::hold, ETr::atEnd,
                    {{8, kThrowLeft}}, [](const SClipTime& c) { return grenadeThrowPose(c, 0); }));
    t.push_back(row(89, "GRENADE_THROW_RIGHT", "grenade_throw_right", 20, {}, EEnd::hold, ETr::atEnd,
                    {{8, kThrowRight}}, [](const SClipTime& c) { return grenadeThrowPose(c, 1); }));
    t.push_back(reservedRow(90));
    t.push_back(reservedRow(91));
    // Ground and air turn share frames and phases; only the flag differs, and isAirState lists 93
    // but not 92.
    t.push_back(row(92, "QUICK_TURN", "quick_turn", 18, {4, 12}, EEnd::hold, ETr::atEnd, {},
                    [](const SClipTime& c) { return quickTurnPose(c, false); }));
    t.push_back(row(93, "QUICK_TURN_AIR", "quick_turn_air", 18, {4, 12}, EEnd::hold, ETr::atEnd, {},
                    [](const SClipTime& c) { return quickTurnPose(c, true); }));
    for (int32_t s = 94; s <= 105; ++s) {
        t.push_back(reservedRow(s));
    }
    // Shared by the three power moves, so their 30 frames and the phase frames 8 and 22 must stay
    // alike, or these events fall outside the cut in one of them.
    const SSignals powerSignals = {{8, kSwingLeft}, {9, kSwingRight}, {14, kSweepLeft}, {15, kSweepRight}};
    t.push_back(row(106, "POWER_MOVE_HIGH", "power_move_high", 30, {8, 22}, EEnd::hold, S, powerSignals,
                    strike(LR, 2, true)));
    t.push_back(row(107, "POWER_MOVE_MIDDLE", "power_move_middle", 30, {8, 22}, EEnd::hold, S, powerSignals,
                    strike(LR, 2)));
    // The spin value 0 is written out only to reach the last argument, a crouch of 0.8 instead of
    // the usual 0.3.
    t.push_back(row(108, "POWER_MOVE_LOW", "power_move_low", 30, {8, 22}, EEnd::hold, S, powerSignals,
                    strike(LR, 2, false, false, 0.0f, 0.8f)));
    t.push_back(reservedRow(109));
    t.push_back(row(110, "AIR_ATTACK", "air_attack", 20, {6, 14}, EEnd::hold, S,
                    {{6, kSwingLeft}, {7, kSwingRight}, {10, kSweepLeft}, {11, kSweepRight}},
                    strike(LR, 1, false, false, 0.0f, 0.6f)));
    t.push_back(reservedRow(111));
    t.push_back(row(112, "HARPOON_THROW_AIR", "harpoon_throw_air", 20, {}, EEnd::hold, ETr::air,
                    {{7, kHarpoonThrow}}, [](const SClipTime& c) { return harpoonPose(c, 5); }));
    for (int32_t s = 113; s <= 119; ++s) {
        t.push_back(reservedRow(s));
    }
    // A harpoon pose with blade events, and so with the strike transitions: the swing begins at 6,
    // and the sweep at 11 is the middle of the window from 6 to 16.
    t.push_back(row(120, "HARPOON_REEL_IN", "harpoon_reel_in", 24, {6, 16}, EEnd::hold, S,
                    {{6, kSwingLeft}, {7, kSwingRight}, {11, kSweepLeft}, {12, kSweepRight}},
                    [](const SClipTime& c) { return harpoonPose(c, 6); }));
    const char* const variants[3][2] = {{"READY_GUARD_HIGH", "ready_guard_high"},
                                        {"READY_LOW", "ready_low"},
                                        {"READY_WATCHFUL", "ready_watchful"}};
    // The variant number is offset by 121 for the state and given to the pose as it is, 0 to 2.
    for (int32_t v = 0; v < 3; ++v) {
        t.push_back(row(121 + v, variants[v][0], variants[v][1], 40, {}, EEnd::loop, ETr::tween, {},
                        [v](const SClipTime& c) { return readyVariant(c, v); }));
    }
    return t;
}

// One gun-layer arm transition from one layer state's arms to another's.
SNamedMotionRow gunRow(const char* const name, const int32_t from, const int32_t to, const int32_t frames) {
    // The ramp runs over the whole motion, from exactly the first layer state's arms to exactly
    // the second's. A motion that ends in state 2 therefore joins without a jump to one that
    // starts in state 2.
    return {name, frames, 0, false,
            [from, to](const SClipTime& c) {
                return lerpPose(gunLayerPose(from), gunLayerPose(to), ramp(c.u(), 0.0f, 1.0f));
            },
            "core/characters/heroine/mainchar.cpp: kGunLayerDefs"};
}

// Motions looked up by name instead of state. The four blends and 28 gun transitions have the same
// names as in the rig's lists, so a renamed motion must be changed in both places.
std::vector<SNamedMotionRow> buildNamedTable() {
    std::vector<SNamedMotionRow> t;
    const char* const blends = "core/characters/heroine/mainchar.cpp: kBlendMotionNames";
    t.push_back({"blend_walk_n", kLocomotionFrames, 0, true, locomotion(walkStyle()), blends});
    t.push_back({"blend_dash_n", kLocomotionFrames, 0, true, locomotion(dashStyle(false)), blends});
    t.push_back({"blend_dash_bigGun", kLocomotionFrames, 0, true, locomotion(dashStyle(true)), blends});
    t.push_back({"blend_run_s", kLocomotionFrames, 0, true, locomotion(backStyle(0.6f)), blends});

    // The pairs of numbers are layer states and must fit the names: 0 is main, 1 drop, 2 poise, 3
    // fire, 4 recoil, 11 cross, 13 behind. State 12 appears as both "near" and "by".
    t.push_back(gunRow("gun_main2poiseB", 0, 2, 8));
    t.push_back(gunRow("gun_poise2fire", 2, 3, 4));
    t.push_back(gunRow("gun_fire2recoil", 3, 4, 3));
    t.push_back(gunRow("gun_recoil2fire", 4, 3, 3));
    t.push_back(gunRow("gun_recoil2poise", 4, 2, 6));
    t.push_back(gunRow("gun_poiseB2dropB", 2, 1, 8));
    t.push_back(gunRow("gun_crossB2poiseB", 11, 2, 8));
    t.push_back(gunRow("gun_near2poiseB", 12, 2, 8));
    t.push_back(gunRow("gun_behind2poiseB", 13, 2, 10));
    t.push_back(gunRow("gun_main2dropB", 0, 1, 8));
    t.push_back(gunRow("gun_near2dropB", 12, 1, 8));
    t.push_back(gunRow("gun_dropB2crossB", 1, 11, 8));
    t.push_back(gunRow("gun_behind2dropB", 13, 1, 10));
    t.push_back(gunRow("gun_main2crossB", 0, 11, 8));
    t.push_back(gunRow("gun_main2near", 0, 12, 8));
    t.push_back(gunRow("gun_main2behind", 0, 13, 10));
    t.push_back(gunRow("gun_crossB2behindB", 11, 13, 10));
    t.push_back(gunRow("gun_byB2behindB", 12, 13, 10));
    t.push_back(gunRow("gun_byB2crossB", 12, 11, 8));
    // The big gun has its own states, 14 behind, 15 drop, 16 poise and 17 hold, but leaves from
    // the common main state 0. The bazook rows add 18 and 19 and start from the big gun's 14.
    t.push_back(gunRow("biggun_main2behindB", 0, 14, 12));
    t.push_back(gunRow("biggun_hold2poise", 17, 16, 10));
    t.push_back(gunRow("biggun_behindB2poise", 14, 16, 12));
    t.push_back(gunRow("biggun_behind2hold", 14, 17, 12));
    t.push_back(gunRow("biggun_poiseB2dropB", 16, 15, 10));
    t.push_back(gunRow("biggun_hold2drop", 17, 15, 10));
    t.push_back(gunRow("bazook_behindB2poise", 14, 19, 12));
    t.push_back(gunRow("bazook_poiseB2dropB", 19, 18, 10));
    t.push_back(gunRow("biggun_behindB2dropB", 14, 15, 12));

    t.push_back({"phonemes", 16, 0, false, phonemePose, "core/characters/character.cpp: phonemeMotion"});
    t.push_back({"wooPose", 2, 0, false, wooPose, "core/characters/heroine/mainPoses.cpp: forearm aim"});
    const char* const rail = "core/characters/heroine/mainRails.cpp: updateRailSlide";
    // With 21 frames numbered 0 to 20, frame 10 is the exact middle of the motion.
    t.push_back({"rail_n", 21, kStateRailSlide, false, [](const SClipTime& c) { return railBalancePose(c, 0); }, rail});
    t.push_back(
        {"rail_fast_n", 21, kStateRailSlide, false, [](const SClipTime& c) { return railBalancePose(c, 1); }, rail});
    t.push_back(
        {"rail_slow_n", 21, kStateRailSlide, false, [](const SClipTime& c) { return railBalancePose(c, 2); }, rail});
    const char* const wobble = "core/characters/heroine/mainPoses.cpp: railWobble";
    t.push_back({"rail_fall_e", 20, 0, true, [](const SClipTime& c) { return railWobblePose(c, 1.0f); },
                 wobble});
    t.push_back({"rail_fall_w", 20, 0, true, [](const SClipTime& c) { return railWobblePose(c, -1.0f); },
                 wobble});
    return t;
}

}  // namespace

// Built on the first call and kept until the program ends, so references into it stay valid. The
// initialization of a local static also runs just once when several threads make the first call
// together.
const std::vector<SStateRow>& stateTable() {
    static const std::vector<SStateRow> table = buildStateTable();
    return table;
}

const std::vector<SNamedMotionRow>& namedMotionTable() {
    static const std::vector<SNamedMotionRow> table = buildNamedTable();
    return table;
}

// The hurt reactions, dying and dead, 28 to 41, and the two falls. The ranges are plain state
// numbers, so a row that changes its meaning in the table must be checked against them here and in
// isAirState.
bool isUrgentState(const int32_t state) {
    return (state >= 28 && state <= 41) || state == 58 || state == 65;
}

// This is not the same set as the rows with ETr::air, which are 42, 43, 58, 65 and 112: it also
// takes in the landings 44 to 48, the cartwheels, the spiral kick, the air turn, the air attack
// and the reserved 111.
bool isAirState(const int32_t state) {
    return (state >= 42 && state <= 48) || state == 58 || state == 63 || state == 64 || state == 65 || state == 79 ||
           state == 93 || (state >= 110 && state <= 112);
}

}  // namespace heroinegame
