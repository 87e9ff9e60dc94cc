// The heroine's clips: poses as functions of the clip time, from a few base poses and cycles.
#include "tools/heroine/heroineclips.h"

#include <algorithm>
#include <cmath>

namespace heroinegame {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;

// The factor t is not clamped, so a value outside 0..1 runs past a or b. Callers pass a progress
// that already stays in range.
float lerp(const float a, const float b, const float t) {
    return a + (b - a) * t;
}

// Whole and half cycle counts bring the result back to zero at u = 1, so a move driven by it ends
// where it began. One cycle swings both ways; wave(0.5f, u) is a single hump to one side.
float wave(const float cycles, const float u) {
    return std::sin(kTwoPi * cycles * u);
}

// The ready stance with the knees bent by crouch.
SPose readyWithCrouch(const float crouch) {
    SPose p;
    // bendLegs writes the bend into the pose and returns how far the hips must sink for it, so the
    // result goes into hipY with a minus sign. Dropping the result leaves the hips at their height
    // and pulls the feet up instead.
    p.hipY = -bendLegs(p, crouch);
    // The thighs roll outward by 0.12 and the feet roll back by the same amount, so the legs stand
    // apart while the soles stay about level. The two values must change together.
    addBoth(p, kLThigh, {0.0f, 0.0f, -0.12f});
    addBoth(p, kLFoot, {0.0f, 0.0f, 0.12f});
    // Negative pitch swings a leg forward, so the left foot stands a little ahead of the right.
    // The foot takes the opposite 0.15 to keep its sole level.
    p.joint[kLThigh].pitch -= 0.15f;
    p.joint[kLFoot].pitch += 0.15f;
    setBoth(p, kLUpperArm, {-0.45f, 0.0f, 0.95f});
    setBoth(p, kLForeArm, {0.0f, 0.9f, 0.0f});
    setBoth(p, kLHand, {0.0f, 0.0f, -0.2f});
    p.joint[kSpine].pitch = 0.06f;
    p.joint[kSpine1].pitch = 0.05f;
    p.joint[kHead].pitch = -0.08f;
    return p;
}

// Three-part timing of a one-off move: into the pose by a, held, out again from b to the end.
float envelope(const float u, const float a, const float b) {
    // Multiplying a rising and a falling ramp gives the hold in between. With a = 0.15 and b = 0.5
    // the move is full from 0.15 to 0.5 and gone at 1. Keep a no larger than b, or the pose never
    // reaches full strength.
    return ramp(u, 0.0f, a) * (1.0f - ramp(u, b, 1.0f));
}

// A kick of one leg over a stroke q (0..1): chamber, extend, chamber, down.
void kickLeg(SPose& p, const EJoint thigh, const float q, const bool back) {
    // Left and right joints sit next to each other in the joint order, so side is 0 for the left
    // leg and 1 for the right and can be added to any left leg joint. Passing something other than
    // a thigh would index the wrong joints.
    const int32_t side = thigh - kLThigh;
    // The knee comes up first and the shin follows, with a small overlap: extend starts at 0.2,
    // before chamber is full at 0.25. On the way back extend is gone at 0.85, while chamber is
    // still leaving. Both are zero at q = 0 and q = 1, so strokes join without a jump.
    const float chamber = ramp(q, 0.0f, 0.25f) * (1.0f - ramp(q, 0.8f, 1.0f));
    const float extend = ramp(q, 0.2f, 0.45f) * (1.0f - ramp(q, 0.6f, 0.85f));
    if (back) {
        p.joint[kLThigh + side].pitch += 1.1f * chamber + 0.3f * extend;
        p.joint[kLCalf + side].pitch += 1.8f * chamber - 1.6f * extend;
        p.joint[kSpine].pitch += 0.45f * chamber;
    } else {
        p.joint[kLThigh + side].pitch += -1.2f * chamber - 0.2f * extend;
        // The shin's extension nearly cancels its fold. At q = 0.5 both factors are 1, so the calf
        // gets 1.9 - 1.8 = 0.1 and the thigh -1.4 on top of the stance: an almost straight leg in
        // front of her.
        p.joint[kLCalf + side].pitch += 1.9f * chamber - 1.8f * extend;
        p.joint[kLFoot + side].pitch += 0.4f * extend;
        p.joint[kSpine].pitch += -0.3f * chamber;
    }
    // The standing leg straightens under her.
    const int32_t other = 1 - side;
    // Scaling rather than setting keeps the stance's own angles in play: at full chamber the
    // standing leg has half its former bend, and it is back to the whole of it when the kick ends.
    p.joint[kLThigh + other].pitch *= 1.0f - 0.5f * chamber;
    p.joint[kLCalf + other].pitch *= 1.0f - 0.5f * chamber;
    p.joint[kLFoot + other].pitch *= 1.0f - 0.5f * chamber;
}

// The body through the cut of a strike at progress s (0..1).
SPose cutPose(const float s, const SStrikeStyle& style) {
    // The strike is built on the same crouch that strikePose blends from and back to, so the legs
    // do not shift between wind-up, cut and recovery.
    SPose p = readyWithCrouch(style.crouch);
    // A stroke count below one is treated as one, which also keeps the index below from going
    // negative.
    const int32_t strokes = std::max(style.strokes, 1);
    const float scaled = s * static_cast<float>(strokes);
    // Splits the progress into a stroke number and a progress q within it. With two strokes, s =
    // 0.75 gives scaled = 1.5, so stroke 1 at q = 0.5. At s = 1 the cap keeps stroke 1 and q
    // becomes 1, so the last stroke finishes instead of a third one beginning.
    const int32_t stroke = std::min(static_cast<int32_t>(scaled), strokes - 1);
    const float q = std::clamp(scaled - static_cast<float>(stroke), 0.0f, 1.0f);
    const bool blades = (style.limbs & (kStrikeLeftBlade | kStrikeRightBlade)) != 0;
    const bool kicks = (style.limbs & (kStrikeLeftKick | kStrikeRightKick)) != 0;

    // A spinning strike is posed here in full and returns early: the sweeping cuts, the shoulder
    // twist and backKick below play no part in it.
    if (style.spins > 0.0f) {
        // Blades held out low and forward, elbows bent, and a leg raised while the whole body
        // turns.
        p.joint[kPelvis].yaw += kTwoPi * style.spins * ramp(s, 0.0f, 1.0f);
        // Either blade flag poses both arms, so the body stays balanced through the turn.
        if (blades) {
            setBoth(p, kLUpperArm, {0.0f, 0.9f, 0.75f});
            setBoth(p, kLForeArm, {0.0f, 0.7f, 0.0f});
        }
        if (kicks) {
            const bool leftKicks = (style.limbs & kStrikeLeftKick) != 0;
            const bool rightKicks = (style.limbs & kStrikeRightKick) != 0;
            // Both legs take turns, stroke by stroke.
            const EJoint leg = rightKicks && (stroke % 2 == 1 || !leftKicks) ? kRThigh : kLThigh;
            kickLeg(p, leg, q, false);
        }
        return p;
    }

    if (blades) {
        // Forehand on even strokes, backhand on odd ones.
        const float eased = ramp(q, 0.0f, 1.0f);
        // Odd strokes run the same arc in reverse, so a backhand starts exactly where the forehand
        // stopped. Over three strokes the arm's yaw goes -0.8 to 2.0, back to -0.8 and again to
        // 2.0 without a jump.
        const float pos = stroke % 2 == 0 ? eased : 1.0f - eased;
        // Positive roll lowers the left arm and negative roll lifts it. A rising cut therefore
        // climbs from 0.9 to -0.7 on the forehand, while a flat one stays near shoulder height.
        const float roll = style.rising ? lerp(0.9f, -0.7f, pos) : lerp(0.25f, 0.05f, pos);
        const SAngles arm = {0.0f, lerp(-0.8f, 2.0f, pos), roll};
        const SAngles forearm = {0.0f, 0.1f, 0.0f};
        const bool left = (style.limbs & kStrikeLeftBlade) != 0;
        const bool right = (style.limbs & kStrikeRightBlade) != 0;
        if (left) {
            p.joint[kLUpperArm] = arm;
            p.joint[kLForeArm] = forearm;
        }
        if (right) {
            p.joint[kRUpperArm] = mirrored(arm);
            p.joint[kRForeArm] = mirrored(forearm);
        }
        // One blade turns the shoulders with it; two cross in front of a steady body.
        float twist = 0.0f;
        // True for exactly one blade. The two sides use opposite signs because a left cut and a
        // right cut turn the shoulders in opposite directions.
        if (left != right) {
            twist = left ? lerp(-0.3f, 0.35f, pos) : lerp(0.3f, -0.35f, pos);
        }
        p.joint[kSpine1].yaw += twist;
        p.joint[kSpine2].yaw += twist;
        // The twist goes into two spine joints, so the chest turns by twice its value. The head
        // gives back half of one share, which keeps her face nearer the front.
        p.joint[kHead].yaw -= 0.5f * twist;
    }
    if (kicks) {
        const bool both = (style.limbs & kStrikeLeftKick) != 0 && (style.limbs & kStrikeRightKick) != 0;
        // With both legs flagged, even strokes kick with the left and odd ones with the right.
        // With one flag that leg kicks on every stroke.
        const EJoint leg = both ? (stroke % 2 == 0 ? kLThigh : kRThigh)
                                : ((style.limbs & kStrikeLeftKick) != 0 ? kLThigh : kRThigh);
        kickLeg(p, leg, q, style.backKick);
        // Left out when blades are used, since the arms then already follow the cut and an added
        // offset would bend its arc.
        if (!blades) {
            // Arms out for balance.
            const float k = ramp(q, 0.0f, 0.3f) * (1.0f - ramp(q, 0.8f, 1.0f));
            addBoth(p, kLUpperArm, SAngles{0.3f, -0.2f, -0.6f} * k);
        }
    }
    return p;
}

// Breathing: a slow lift of the chest.
void breathe(SPose& p, const float cycle, const float depth) {
    // The offsets are added to the pose, so call this after the joints have been set; a later
    // assignment to the chest or head would wipe the breath out. One full sine per cycle lets a
    // looping clip close without a step.
    const float b = std::sin(kTwoPi * cycle);
    p.joint[kSpine1].pitch -= 0.02f * depth * b;
    p.joint[kSpine2].pitch -= 0.015f * depth * b;
    addBoth(p, kLClavicle, {0.0f, 0.0f, -0.025f * depth * b});
    // The head leans against the chest. At depth 1 and b = 1 the two spine joints tip back 0.035
    // together and the head comes forward 0.015, so her gaze moves less than her chest.
    p.joint[kHead].pitch += 0.015f * depth * b;
}

// Fallen flat: 0 on her back, 1 toward +x, 2 on her front, 3 toward -x.
SPose fallenPose(const int32_t way) {
    SPose p = relaxedPose();
    // hipY is an offset from the standing hip height, so this puts the hips 0.5 above the ground,
    // about right for a body lying down.
    p.hipY = -(kHipHeight - 0.5f);
    // A little less than a quarter turn, which would be 1.571, so she lies slightly tilted rather
    // than perfectly flat.
    const float turn = 1.45f;
    switch (way) {
    case 0:
        p.joint[kPelvis].pitch = -turn;
        break;
    case 1:
        p.joint[kPelvis].roll = -turn;
        break;
    case 2:
        p.joint[kPelvis].pitch = turn;
        break;
    default:
        p.joint[kPelvis].roll = turn;
        break;
    }
    setBoth(p, kLUpperArm, {0.0f, -0.2f, 0.5f});
    setBoth(p, kLForeArm, {0.0f, 0.3f, 0.0f});
    addBoth(p, kLThigh, {0.0f, 0.0f, -0.12f});
    p.joint[kRCalf].pitch = 0.4f;
    // On her front the head gets no backward tilt; the other three falls share the same one.
    p.joint[kHead].pitch = way == 2 ? 0.0f : -0.2f;
    p.joint[kHead].yaw = 0.3f;
    return p;
}

// The clutch of feeding: arms round the victim, head at the neck.
SPose clutchPose(const float reach, const float bite) {
    // The two inputs run from 0 to 1 and act on separate joints. reach closes the arms, with the
    // forearms folding from 0.6 to 1.6, and leans the spine in; bite bends the neck and head and
    // opens the jaw. Callers can therefore finish the embrace before the bite starts.
    SPose p = readyWithCrouch(0.25f);
    setBoth(p, kLUpperArm, {0.0f, lerp(1.3f, 1.1f, reach), lerp(0.3f, 0.55f, reach)});
    setBoth(p, kLForeArm, {0.0f, lerp(0.6f, 1.6f, reach), 0.0f});
    p.joint[kSpine].pitch += 0.2f * reach;
    p.joint[kSpine1].pitch += 0.15f * reach;
    p.joint[kNeck].pitch += 0.3f * bite;
    p.joint[kHead].pitch += 0.45f * bite;
    p.joint[kHead].yaw += 0.35f * bite;
    p.joint[kJaw].pitch += 0.3f * bite;
    return p;
}

// An arm held straight out toward the front.
SAngles armAhead(const float height) {
    // Angles for the left arm, which points sideways at rest: a yaw of 1.4 brings it almost to the
    // front, where 1.571 would be exact. height is used as roll, so a larger value lowers the arm
    // and a negative one raises it.
    return {0.0f, 1.4f, height};
}

}  // namespace

// The arms are lowered from the T-pose by a roll of 1.25, short of the 1.571 that would hang them
// straight down, which keeps the hands clear of the coat. The legs stay straight, so no hip drop
// is needed.
SPose relaxedPose() {
    SPose p;
    setBoth(p, kLUpperArm, {0.0f, 0.05f, 1.25f});
    setBoth(p, kLForeArm, {0.0f, 0.2f, 0.0f});
    addBoth(p, kLThigh, {0.0f, 0.0f, -0.04f});
    addBoth(p, kLFoot, {0.0f, 0.0f, 0.04f});
    return p;
}

// Many one-off clips begin and end on this pose, which lets them follow one another without a
// jump. Changing the crouch here moves the ends of those clips too.
SPose readyPose() {
    return readyWithCrouch(0.3f);
}

SPose locomotionPose(const float cycle, const SLocoStyle& style) {
    SPose p;
    const float phi = kTwoPi * cycle;
    // backward can be blended: 0 gives 1, 1 gives -1, and 0.5 gives 0, where the stride, arm swing
    // and twist vanish and she steps on the spot.
    const float dir = 1.0f - 2.0f * style.backward;
    for (int32_t side = 0; side < 2; ++side) {
        // The right leg runs half a cycle behind the left, so one swings while the other carries
        // her.
        const float ps = phi + kPi * static_cast<float>(side);
        const float thigh = -dir * style.stride * std::sin(ps);
        // The extra knee bend appears only while the cosine is positive, which is when this thigh
        // travels in the direction of the walk. That lifts the swinging foot, while the carrying
        // leg keeps just kneeBase. It holds for walking backward too, because dir flips the
        // thigh's travel.
        const float calf = style.kneeBase + style.kneeLift * std::max(0.0f, std::cos(ps));
        p.joint[kLThigh + side].pitch = thigh;
        p.joint[kLCalf + side].pitch = calf;
        // The foot undoes four fifths of the leg's tilt, so the sole stays close to level. A thigh
        // at -0.5 and a calf at 0.3 leave -0.2, and the foot answers with 0.16.
        p.joint[kLFoot + side].pitch = -(thigh + calf) * 0.8f;
        if (!style.gunHeld) {
            // The sign is opposite to the thigh's, so each arm swings against the leg on its own
            // side.
            const SAngles arm = {dir * style.armSwing * std::sin(ps), 0.0f, style.armDrop};
            p.joint[kLUpperArm + side] = side == 0 ? arm : mirrored(arm);
            const SAngles forearm = {0.0f, style.elbow, 0.0f};
            p.joint[kLForeArm + side] = side == 0 ? forearm : mirrored(forearm);
        }
    }
    addBoth(p, kLThigh, {0.0f, 0.0f, -0.05f});
    addBoth(p, kLFoot, {0.0f, 0.0f, 0.05f});
    if (style.gunHeld) {
        setBoth(p, kLUpperArm, {0.0f, 1.1f, 0.4f});
        setBoth(p, kLForeArm, {0.0f, 0.7f, 0.0f});
    }
    const float s = std::sin(phi);
    // Squaring the sine dips the hips twice per cycle, when the legs are furthest apart. The
    // second term is the height lost to the constant knee bend, shared equally by thigh and calf:
    // a kneeBase of 0.4 costs 1 - cos(0.2), about 2 percent of the leg's length.
    p.hipY = -style.bob * s * s - (kThighLength + kCalfLength) * (1.0f - std::cos(0.5f * style.kneeBase));
    p.joint[kPelvis].yaw = dir * style.twist * s;
    p.joint[kSpine].pitch = style.lean;
    // The spine turns back 1.3 times the pelvis's yaw, so the shoulders end up 0.3 of it the other
    // way, as they do in a natural walk.
    p.joint[kSpine1].yaw = -1.3f * dir * style.twist * s;
    p.joint[kHead].pitch = -0.7f * style.lean;
    return p;
}

// Phase 0 is where the cut starts and phase 1 where it ends. The wind-up blends into cutPose at 0
// and the recovery starts from cutPose at 1, so the three stretches meet on the same poses. The
// clip must carry both phases, and index -1 stands for its start.
SPose strikePose(const SClipTime& time, const SStrikeStyle& style) {
    const SPose ready = readyWithCrouch(style.crouch);
    const float p0 = time.phaseFrame(0);
    const float p1 = time.phaseFrame(1);
    if (time.frame <= p0) {
        return lerpPose(ready, cutPose(0.0f, style), ramp(time.between(-1, 0), 0.0f, 1.0f));
    }
    if (time.frame <= p1) {
        return cutPose(time.between(0, 1), style);
    }
    SPose end = cutPose(1.0f, style);
    // A spin ends a whole turn round, which is where it began.
    end.joint[kPelvis].yaw = 0.0f;
    return lerpPose(end, ready, ramp(time.between(1, 2), 0.0f, 1.0f));
}

// A severity of 2 or more knocks her down and brings her back up, 1 makes her stagger, and
// anything lower is a flinch. Each of them returns to the ready stance by the end of the clip.
SPose hurtPose(const SClipTime& time, const int32_t severity, const int32_t from) {
    const float u = time.u();
    const SPose ready = readyPose();
    // Which way the blow bends her: pitch back for ahead, forward for behind; roll toward the
    // side she is pushed to.
    static const float kLeanPitch[4] = {-1.0f, 0.0f, 1.0f, 0.0f};
    static const float kLeanRoll[4] = {0.0f, 1.0f, 0.0f, -1.0f};
    // The clamp keeps the table lookups in bounds when the direction is outside 0..3.
    const int32_t way = std::clamp(from, 0, 3);
    const float lp = kLeanPitch[way];
    const float lr = kLeanRoll[way];
    if (severity >= 2) {
        // She is down from 0.3 to 0.55 of the clip and up again at 0.85.
        const float down = ramp(u, 0.0f, 0.3f) * (1.0f - ramp(u, 0.55f, 0.85f));
        SPose p = lerpPose(ready, fallenPose(way), down);
        // Extra knee bend and a bowed spine during the way up, so she gets to her feet through a
        // crouch instead of tipping upright like a board.
        const float rise = bump(u, 0.55f, 1.0f);
        p.hipY -= bendLegs(p, 0.9f * rise);
        p.joint[kSpine].pitch += 0.5f * rise;
        return p;
    }
    const float amount = severity == 1 ? 0.5f : 0.3f;
    // The stagger strikes faster and is held longer, 0.15 to 0.5, than the flinch, 0.2 to 0.35.
    // Its amount of 0.5 goes into each of two spine joints, and the head adds 0.6 of that.
    const float e = severity == 1 ? envelope(u, 0.15f, 0.5f) : envelope(u, 0.2f, 0.35f);
    SPose p = ready;
    for (const EJoint j : {kSpine, kSpine1}) {
        p.joint[j].pitch += amount * lp * e;
        p.joint[j].roll += amount * lr * e;
    }
    p.joint[kHead].pitch += 0.6f * amount * lp * e;
    p.joint[kHead].roll += 0.6f * amount * lr * e;
    addBoth(p, kLUpperArm, SAngles{0.0f, -0.3f, -0.5f} * e);
    if (severity == 1) {
        // Two steps to catch herself, toward where the blow pushed her.
        const float pushZ = -lp;
        const float pushX = -lr;
        const float stepL = bump(u, 0.15f, 0.45f);
        const float stepR = bump(u, 0.4f, 0.7f);
        p.joint[kLThigh].pitch += -0.5f * pushZ * stepL;
        p.joint[kLCalf].pitch += 0.6f * stepL;
        p.joint[kRThigh].pitch += -0.5f * pushZ * stepR;
        p.joint[kRCalf].pitch += 0.6f * stepR;
        p.joint[kLThigh].roll += 0.3f * pushX * stepL;
        p.joint[kRThigh].roll += 0.3f * pushX * stepR;
    }
    return p;
}

// dieClip ends on this pose and deadClip holds it, so the change from dying to dead cannot be
// seen. Keep both on this one function.
SPose lyingPose() {
    return fallenPose(0);
}

SPose standClip(const SClipTime& time) {
    SPose p = relaxedPose();
    breathe(p, time.cycle(), 1.0f);
    return p;
}

SPose readyClip(const SClipTime& time) {
    SPose p = readyPose();
    breathe(p, time.cycle(), 1.5f);
    // Half a sine wave, squared, is zero at both ends of the cycle and 1 in the middle, so the
    // hips dip by 0.03 once per loop with no step at the seam.
    const float s = std::sin(kPi * time.cycle());
    p.hipY -= 0.03f * s * s;
    return p;
}

// The variants are laid over the breathing stance. Joints that are assigned replace the stance's
// angles, while those changed with += or -= keep them and the breath.
SPose readyVariant(const SClipTime& time, const int32_t variant) {
    SPose p = readyClip(time);
    const float c = time.cycle();
    switch (variant) {
    case 0:
        // Left blade raised across the face.
        p.joint[kLUpperArm] = {0.0f, 1.2f, -0.2f};
        p.joint[kLForeArm] = {0.0f, 1.3f, 0.0f};
        break;
    case 1:
        // Low and wide.
        p.hipY -= bendLegs(p, 0.3f);
        addBoth(p, kLThigh, {0.0f, 0.0f, -0.15f});
        p.joint[kSpine].pitch += 0.2f;
        break;
    default:
        // Weight on the right foot, watching round.
        p.hipX = 0.25f;
        p.joint[kPelvis].roll = -0.06f;
        p.joint[kHead].yaw = 0.4f * std::sin(kTwoPi * c);
        break;
    }
    return p;
}

// Every offset is scaled by e, so the fidget grows out of the relaxed stance and sinks back into
// it. Kinds without a case of their own play the last one.
SPose fidgetPose(const SClipTime& time, const int32_t kind) {
    const float u = time.u();
    const float e = bump(u, 0.0f, 0.9f);
    SPose p = relaxedPose();
    switch (kind) {
    case 1:
        p.joint[kHead].yaw = 0.7f * wave(1.0f, u) * e;
        p.joint[kNeck].yaw = 0.2f * wave(1.0f, u) * e;
        break;
    case 2:
        addBoth(p, kLUpperArm, SAngles{0.0f, 0.1f, -2.0f} * e);
        p.joint[kSpine1].pitch -= 0.15f * e;
        p.joint[kHead].pitch -= 0.2f * e;
        break;
    case 3: {
        // The square makes both halves of the wave positive, so the shoulders go up twice, at a
        // quarter and at three quarters of the clip, and never press down.
        const float shrug = wave(1.0f, u);
        addBoth(p, kLClavicle, SAngles{0.0f, 0.0f, -0.25f} * (shrug * shrug * e));
        p.joint[kHead].roll = 0.1f * wave(0.5f, u) * e;
        break;
    }
    case 4:
        p.joint[kLUpperArm] = p.joint[kLUpperArm] + SAngles{0.0f, 1.2f, -0.6f} * e;
        p.joint[kLForeArm] = p.joint[kLForeArm] + SAngles{0.0f, 0.9f, 0.0f} * e;
        p.joint[kLHand].roll = 0.6f * wave(2.0f, u) * e;
        p.joint[kHead].yaw = -0.4f * e;
        p.joint[kHead].pitch = 0.2f * e;
        break;
    case 5:
        p.hipX = 0.35f * wave(1.0f, u) * e;
        p.joint[kPelvis].roll = -0.08f * wave(1.0f, u) * e;
        p.joint[kSpine1].roll = 0.1f * wave(1.0f, u) * e;
        break;
    case 6:
        // Three toe taps. Cutting off the negative half of the wave lets the toes lift but never
        // push down through the floor.
        p.joint[kRFoot].pitch = -0.4f * std::max(0.0f, wave(3.0f, u)) * e;
        p.joint[kHead].pitch = 0.1f * e;
        break;
    case 7:
        p.joint[kHead].roll = 0.35f * wave(1.0f, u) * e;
        p.joint[kNeck].roll = 0.15f * wave(1.0f, u) * e;
        break;
    case 8:
        p.hipY = -bendLegs(p, 0.8f * e);
        p.joint[kSpine].pitch = 0.4f * e;
        p.joint[kHead].pitch = 0.3f * e;
        break;
    default: {
        // Catching her breath, hands on her knees.
        p.hipY = -bendLegs(p, 0.35f * e);
        p.joint[kSpine].pitch = 0.6f * e + 0.05f * wave(4.0f, u) * e;
        addBoth(p, kLUpperArm, SAngles{-0.6f, 0.0f, 0.05f} * e);
        break;
    }
    }
    return p;
}

SPose dieClip(const SClipTime& time) {
    const float u = time.u();
    SPose kneel = readyPose();
    // Subtracted from hipY rather than assigned, since the ready stance has already lowered the
    // hips and this bend comes on top of it.
    kneel.hipY -= bendLegs(kneel, 0.6f);
    kneel.joint[kSpine].pitch += 0.4f;
    kneel.joint[kHead].pitch += 0.4f;
    setBoth(kneel, kLUpperArm, {0.0f, 0.3f, 1.3f});
    const SPose first = lerpPose(readyPose(), kneel, ramp(u, 0.0f, 0.35f));
    // The second blend starts at 0.35, just as the first is complete, so she passes through the
    // full kneel before falling. From 0.8 on she lies still.
    return lerpPose(first, lyingPose(), ramp(u, 0.35f, 0.8f));
}

SPose deadClip(const SClipTime&) {
    return lyingPose();
}

SPose takeOffClip(const SClipTime& time) {
    const float u = time.u();
    SPose p = relaxedPose();
    // She is deepest between 0.5 and 0.55 of the clip and has stretched out again by 0.9.
    const float crouch = ramp(u, 0.0f, 0.5f) * (1.0f - ramp(u, 0.55f, 0.9f));
    p.hipY = -bendLegs(p, 0.7f * crouch);
    p.joint[kSpine].pitch = 0.3f * crouch;
    // The arms go back to 0.7 at half time and then forward to 0.7 - 2.0 = -1.3 at the end.
    // jumpClip starts its arms at that same -1.3, so the two values must be changed together.
    const float swing = 0.7f * ramp(u, 0.0f, 0.5f) - 2.0f * ramp(u, 0.55f, 1.0f);
    addBoth(p, kLUpperArm, {swing, 0.0f, 0.0f});
    return p;
}

SPose jumpClip(const SClipTime& time) {
    const float u = time.u();
    SPose p = relaxedPose();
    const float tuck = ramp(u, 0.1f, 1.0f);
    for (const EJoint thigh : {kLThigh, kRThigh}) {
        const int32_t side = thigh - kLThigh;
        // The legs tuck by different amounts, so they do not move as one. The clip ends fully
        // tucked and does not come back to a stance.
        p.joint[thigh].pitch -= (side == 0 ? 1.1f : 0.8f) * tuck;
        p.joint[kLCalf + side].pitch += (side == 0 ? 1.6f : 1.3f) * tuck;
    }
    // The arms come down from the take-off's swing and bend as she tucks.
    setBoth(p, kLUpperArm, {lerp(-1.3f, -0.4f, tuck), lerp(0.0f, 0.2f, tuck), lerp(1.25f, 1.0f, tuck)});
    setBoth(p, kLForeArm, {0.0f, lerp(0.2f, 0.9f, tuck), 0.0f});
    p.joint[kSpine].pitch = 0.15f * tuck;
    return p;
}

SPose fallClip(const SClipTime& time) {
    const float c = time.cycle();
    SPose p = relaxedPose();
    // The hips are not lowered to match the bend: she is in the air, so there is no ground for the
    // feet to keep to.
    bendLeg(p, kLThigh, 0.3f);
    bendLeg(p, kRThigh, 0.2f);
    // Arms a little out from her sides and bent, rocking against each other for balance.
    setBoth(p, kLUpperArm, {-0.2f, 0.25f, 0.9f});
    // The same sign is added to both arms on purpose. Roll is mirrored between the sides, so one
    // arm rises as the other sinks; addBoth would move them up and down together.
    p.joint[kLUpperArm].roll += 0.12f * wave(1.0f, c);
    p.joint[kRUpperArm].roll += 0.12f * wave(1.0f, c);
    setBoth(p, kLForeArm, {0.0f, 0.9f, 0.0f});
    p.joint[kSpine].pitch = -0.1f;
    return p;
}

SPose longFallClip(const SClipTime& time) {
    const float c = time.cycle();
    SPose p = relaxedPose();
    // Arms wheeling beside her, elbows soft, legs running on air.
    p.joint[kLUpperArm] = {-kTwoPi * c, 0.0f, 1.45f};
    p.joint[kRUpperArm] = mirrored(SAngles{-kTwoPi * c - kPi, 0.0f, 1.45f});
    setBoth(p, kLForeArm, {0.0f, 0.5f, 0.0f});
    for (int32_t side = 0; side < 2; ++side) {
        const float ps = kTwoPi * c + kPi * static_cast<float>(side);
        p.joint[kLThigh + side].pitch = -0.6f * std::sin(ps) - 0.3f;
        p.joint[kLCalf + side].pitch = 0.8f + 0.4f * std::cos(ps);
    }
    p.joint[kSpine].pitch = -0.2f;
    p.joint[kHead].pitch = -0.3f;
    return p;
}

// kind sets how deep she sinks and how long she stays there: 0 is the light landing, 1 is deeper
// with a hand down, and 2 and 3 add the knee. crouch is full at 0.15 of the clip, holds until rise
// and is gone at the end.
SPose landPose(const SClipTime& time, const int32_t kind) {
    const float u = time.u();
    SPose p = readyPose();
    float depth = 0.7f;
    float rise = 0.3f;
    if (kind == 1) {
        depth = 1.1f;
        rise = 0.45f;
    } else if (kind >= 2) {
        depth = 1.2f;
        // The turning hard landing may leave once its first phase has passed.
        rise = kind == 3 && !time.phases.empty() ? time.phaseFrame(0) / static_cast<float>(time.frameCount - 1) : 0.7f;
    }
    const float crouch = ramp(u, 0.0f, 0.15f) * (1.0f - ramp(u, rise, 1.0f));
    p.hipY -= bendLegs(p, depth * crouch);
    p.joint[kSpine].pitch += 0.5f * crouch;
    p.joint[kHead].pitch -= 0.3f * crouch;
    if (kind >= 1) {
        // A hand to the ground.
        p.joint[kLUpperArm] = lerpAngles(p.joint[kLUpperArm], SAngles{-0.9f, 0.2f, 1.1f}, crouch);
        p.joint[kLForeArm] = lerpAngles(p.joint[kLForeArm], SAngles{0.0f, 0.1f, 0.0f}, crouch);
    }
    if (kind >= 2) {
        // Down on one knee.
        p.joint[kRThigh].pitch += 0.6f * crouch;
        p.joint[kRCalf].pitch += 0.5f * crouch;
    }
    return p;
}

SPose rollPose(const SClipTime& time, const float direction) {
    const float u = time.u();
    SPose p = readyPose();
    const float tuck = bump(u, 0.05f, 0.95f);
    // The returned drop is ignored on purpose. Rolled up she no longer stands on her feet, so the
    // next line lowers the hips by its own amount, down to about the height of a curled body.
    bendLegs(p, 1.3f * tuck);
    p.hipY -= (kHipHeight - 1.3f) * tuck;
    p.joint[kSpine].pitch += 0.6f * tuck;
    p.joint[kSpine1].pitch += 0.4f * tuck;
    p.joint[kHead].pitch += 0.5f * tuck;
    addBoth(p, kLUpperArm, SAngles{-0.4f, 0.6f, 0.0f} * tuck);
    // A direction of 1 rolls forward and -1 backward. The full turn is complete at 0.8, before she
    // has uncurled, so she opens up already upright; a fraction would leave her tilted.
    p.joint[kPelvis].pitch = direction * kTwoPi * ramp(u, 0.15f, 0.8f);
    return p;
}

SPose hopBackClip(const SClipTime& time) {
    const float u = time.u();
    SPose p = readyPose();
    const float tuck = bump(u, 0.1f, 0.7f);
    // The result is unused because this is a hop: the feet are drawn up under the hips instead of
    // the hips sinking to the feet.
    bendLegs(p, 0.9f * tuck);
    p.joint[kSpine].pitch -= 0.2f * tuck;
    addBoth(p, kLUpperArm, SAngles{0.0f, -0.3f, -0.8f} * tuck);
    return p;
}

SPose quickTurnPose(const SClipTime& time, const bool air) {
    const float u = time.u();
    SPose p = air ? relaxedPose() : readyPose();
    // The upper body twists into the turn from the clip's start to phase 1. The pelvis is never
    // yawed here, so the pose alone does not change which way she faces.
    const float turn = bump(time.between(-1, 1), 0.0f, 1.0f);
    p.hipY -= bendLegs(p, (air ? 1.0f : 0.4f) * bump(u, 0.0f, 1.0f));
    p.joint[kSpine1].yaw += 0.5f * turn;
    p.joint[kSpine2].yaw += 0.3f * turn;
    p.joint[kHead].yaw += 0.6f * turn;
    addBoth(p, kLUpperArm, SAngles{0.0f, 0.5f, 0.3f} * turn);
    return p;
}

SPose cartwheelPose(const SClipTime& time, const float direction) {
    const float u = time.u();
    SPose p = relaxedPose();
    const float spread = bump(u, 0.05f, 0.95f);
    // The arms swing from her sides, 1.25, to above her head, -1.4, where they can carry her while
    // she is upside down.
    setBoth(p, kLUpperArm, {0.0f, 0.0f, lerp(1.25f, -1.4f, spread)});
    addBoth(p, kLThigh, SAngles{0.0f, 0.0f, -0.7f} * spread);
    // With a direction of 1 she tips toward +x. The whole turn ends at 0.85, so she is upright
    // before the clip is over.
    p.joint[kPelvis].roll = -direction * kTwoPi * ramp(u, 0.1f, 0.85f);
    return p;
}

SPose spiralKickClip(const SClipTime& time) {
    const float u = time.u();
    SPose p = readyPose();
    const float out = bump(u, 0.0f, 1.0f);
    // Three times pi is one and a half turns, so she finishes facing opposite to where she
    // started. Whatever plays next has to allow for that half turn.
    p.joint[kPelvis].yaw = 3.0f * kPi * ramp(u, 0.0f, 0.9f);
    p.joint[kPelvis].roll = 0.5f * out;
    p.joint[kRThigh].pitch = lerp(p.joint[kRThigh].pitch, -1.4f, out);
    p.joint[kRCalf].pitch = lerp(p.joint[kRCalf].pitch, 0.1f, out);
    bendLeg(p, kLThigh, 0.6f * out);
    // Blending the left arm and mirroring it to the right works because the ready stance holds its
    // arms symmetrically.
    setBoth(p, kLUpperArm, lerpAngles(p.joint[kLUpperArm], SAngles{0.0f, 0.3f, 0.1f}, out));
    return p;
}

SPose recoilClip(const SClipTime& time) {
    const float e = envelope(time.u(), 0.2f, 0.4f);
    SPose p = readyPose();
    addBoth(p, kLUpperArm, SAngles{0.0f, -0.6f, -0.3f} * e);
    p.joint[kSpine].pitch -= 0.25f * e;
    p.joint[kHead].pitch -= 0.2f * e;
    p.joint[kRThigh].pitch += 0.3f * e;
    return p;
}

// Three phases split the clip into sneak, lunge, thrust and recovery, and each stretch starts from
// the pose the one before ended on. lunge is copied from sneak after its lean was added, so a
// change to sneak carries over.
SPose surpriseAttackClip(const SClipTime& time) {
    SPose ready = readyPose();
    SPose sneak = readyWithCrouch(0.6f);
    sneak.joint[kSpine].pitch += 0.2f;
    SPose lunge = sneak;
    lunge.joint[kSpine].pitch += 0.2f;
    setBoth(lunge, kLUpperArm, {0.0f, -0.6f, 0.3f});
    setBoth(lunge, kLForeArm, {0.0f, 1.4f, 0.0f});
    SPose thrust = readyWithCrouch(0.4f);
    thrust.joint[kSpine].pitch += 0.45f;
    setBoth(thrust, kLUpperArm, {0.0f, 1.45f, 0.1f});
    setBoth(thrust, kLForeArm, {0.0f, 0.05f, 0.0f});
    thrust.joint[kLThigh].pitch -= 0.4f;
    if (time.frame <= time.phaseFrame(0)) {
        return lerpPose(ready, sneak, ramp(time.between(-1, 0), 0.0f, 1.0f));
    }
    if (time.frame <= time.phaseFrame(1)) {
        return lerpPose(sneak, lunge, ramp(time.between(0, 1), 0.0f, 1.0f));
    }
    if (time.frame <= time.phaseFrame(2)) {
        // The thrust is complete halfway to phase 2 and then held. The recovery likewise waits for
        // the first half of its own stretch, so the blades stay out across the phase mark.
        return lerpPose(lunge, thrust, ramp(time.between(1, 2), 0.0f, 0.5f));
    }
    return lerpPose(thrust, ready, ramp(time.between(2, 3), 0.5f, 1.0f));
}

SPose kneeAttackClip(const SClipTime& time) {
    SPose ready = readyPose();
    SPose grab = ready;
    setBoth(grab, kLUpperArm, {0.0f, 1.2f, 0.2f});
    setBoth(grab, kLForeArm, {0.0f, 0.6f, 0.0f});
    SPose knee = grab;
    setBoth(knee, kLUpperArm, {0.0f, 1.0f, 1.0f});
    // These are assigned, replacing the stance's bend in the right leg; the left leg keeps it and
    // carries her.
    knee.joint[kRThigh].pitch = -1.7f;
    knee.joint[kRCalf].pitch = 2.3f;
    knee.joint[kRFoot].pitch = 0.3f;
    knee.joint[kSpine].pitch += 0.25f;
    if (time.frame <= time.phaseFrame(0)) {
        return lerpPose(ready, grab, ramp(time.between(-1, 0), 0.0f, 1.0f));
    }
    if (time.frame <= time.phaseFrame(1)) {
        // The knee lands at 0.6 of the stretch and stays up until phase 1.
        return lerpPose(grab, knee, ramp(time.between(0, 1), 0.0f, 0.6f));
    }
    return lerpPose(knee, ready, ramp(time.between(1, 2), 0.0f, 1.0f));
}

SPose grenadeWindUpPose(const SClipTime& time, const int32_t hand) {
    SPose p = readyPose();
    const SAngles cocked = {0.0f, -0.9f, -0.6f};
    const SAngles bent = {0.0f, 1.7f, 0.0f};
    const SAngles aim = {0.0f, 0.8f, 0.4f};
    const EJoint throwing = hand == 0 ? kLUpperArm : kRUpperArm;
    const EJoint other = hand == 0 ? kRUpperArm : kLUpperArm;
    const bool left = hand == 0;
    p.joint[throwing] = left ? cocked : mirrored(cocked);
    // In the joint order each forearm comes two places after the upper arm of its side, because
    // left and right alternate. grenadeThrowPose counts on this as well.
    p.joint[throwing + 2] = left ? bent : mirrored(bent);
    p.joint[other] = left ? mirrored(aim) : aim;
    const float twist = left ? -0.35f : 0.35f;
    p.joint[kSpine1].yaw += twist;
    p.joint[kSpine2].yaw += twist;
    p.joint[kHead].yaw -= twist;
    // Cooking the grenade: she bobs and breathes, the cocked arm pumping with the twist.
    const float pump = std::sin(kTwoPi * time.cycle());
    p.hipY -= 0.05f * pump;
    p.joint[kSpine1].yaw += 0.15f * twist * pump;
    p.joint[kSpine2].yaw += 0.15f * twist * pump;
    breathe(p, time.cycle(), 1.5f);
    return p;
}

SPose grenadeThrowPose(const SClipTime& time, const int32_t hand) {
    const float u = time.u();
    SClipTime held = time;
    // The throw starts from the wind-up's first frame, whatever its own clip time is, so the pose
    // it leaves does not pump while she throws.
    held.frame = 0.0f;
    const SPose windUp = grenadeWindUpPose(held, hand);
    SPose follow = readyPose();
    const bool left = hand == 0;
    const SAngles through = {0.0f, 1.6f, 0.5f};
    const SAngles straight = {0.0f, 0.2f, 0.0f};
    const EJoint throwing = left ? kLUpperArm : kRUpperArm;
    follow.joint[throwing] = left ? through : mirrored(through);
    follow.joint[throwing + 2] = left ? straight : mirrored(straight);
    // The opposite sign to the wind-up's twist, so the shoulders whip from one side to the other
    // along with the arm.
    const float twist = left ? 0.35f : -0.35f;
    follow.joint[kSpine1].yaw += twist;
    follow.joint[kSpine2].yaw += twist;
    follow.joint[kSpine].pitch += 0.2f;
    const SPose thrown = lerpPose(windUp, follow, ramp(u, 0.2f, 0.5f));
    return lerpPose(thrown, readyPose(), ramp(u, 0.6f, 1.0f));
}

SPose rageOnClip(const SClipTime& time) {
    const float u = time.u();
    SPose gather = readyWithCrouch(0.6f);
    setBoth(gather, kLUpperArm, {0.0f, 1.3f, 0.8f});
    setBoth(gather, kLForeArm, {0.0f, 1.5f, 0.0f});
    gather.joint[kHead].pitch = 0.5f;
    gather.joint[kSpine].pitch = 0.4f;
    SPose burst = readyWithCrouch(0.2f);
    setBoth(burst, kLUpperArm, {0.0f, -0.2f, -0.4f});
    setBoth(burst, kLForeArm, {0.0f, 0.1f, 0.0f});
    burst.joint[kHead].pitch = -0.5f;
    burst.joint[kSpine].pitch = -0.3f;
    // Each blend begins after the one before it has finished: gathered by 0.45, burst from 0.5 to
    // 0.65, held until 0.75, then back. The gaps are the short holds that give the burst its
    // punch.
    const SPose a = lerpPose(readyPose(), gather, ramp(u, 0.0f, 0.45f));
    const SPose b = lerpPose(a, burst, ramp(u, 0.5f, 0.65f));
    return lerpPose(b, readyPose(), ramp(u, 0.75f, 1.0f));
}

SPose rageOffClip(const SClipTime& time) {
    const float u = time.u();
    SPose p = readyPose();
    const float e = bump(u, 0.0f, 1.0f);
    p.joint[kHead].roll = 0.3f * wave(2.0f, u) * e;
    p.joint[kSpine].pitch += 0.3f * e;
    addBoth(p, kLUpperArm, SAngles{0.0f, -0.4f, 0.3f} * e);
    return p;
}

SPose swallowedClip(const SClipTime& time) {
    SPose p = relaxedPose();
    p.hipY = -bendLegs(p, 1.2f);
    p.joint[kSpine].pitch = 0.8f;
    setBoth(p, kLUpperArm, {0.0f, 1.5f, 0.6f});
    setBoth(p, kLForeArm, {0.0f, 1.2f, 0.0f});
    p.joint[kSpine1].roll = 0.15f * std::sin(kTwoPi * time.cycle());
    return p;
}

SPose harpoonPose(const SClipTime& time, const int32_t kind) {
    const float u = time.u();
    SPose ready = readyPose();
    if (kind == 6) {
        // The double-bladed strike is handed to strikePose with the default style, so this kind
        // needs the phases of a strike.
        SStrikeStyle both;
        both.limbs = kStrikeLeftBlade | kStrikeRightBlade;
        return strikePose(time, both);
    }
    if (kind == 4) {
        SPose brace = ready;
        setBoth(brace, kLUpperArm, {0.0f, 0.9f, 0.6f});
        if (time.frame <= time.phaseFrame(0)) {
            return lerpPose(ready, brace, ramp(time.between(-1, 0), 0.0f, 1.0f));
        }
        SPose p = brace;
        // kickLeg adds to the pose and brings the leg down again at q = 1, so the clip ends on the
        // braced pose, not on the ready stance.
        kickLeg(p, kRThigh, time.between(0, 1), false);
        return p;
    }
    SPose cocked = ready;
    cocked.joint[kLUpperArm] = {0.0f, -0.8f, -0.3f};
    cocked.joint[kLForeArm] = {0.0f, 1.2f, 0.0f};
    cocked.joint[kSpine1].yaw = -0.3f;
    SPose out = ready;
    out.joint[kLUpperArm] = armAhead(0.0f);
    out.joint[kLForeArm] = {0.0f, 0.1f, 0.0f};
    out.joint[kSpine1].yaw = 0.2f;
    out.joint[kLThigh].pitch -= 0.3f;
    if (kind == 5) {
        // From the air: legs tucked under.
        bendLegs(cocked, 0.8f);
        bendLegs(out, 0.8f);
        // bendLegs has tucked the legs, and the stance's hip drop is removed as well, since in the
        // air she has no ground to crouch toward.
        cocked.hipY = 0.0f;
        out.hipY = 0.0f;
    }
    switch (kind) {
    case 0:
    case 5: {
        // Cocked by 0.3, arm out by 0.45 and held there to the end. Kind 1 starts from the same
        // outstretched pose, so the pull can follow directly.
        const SPose a = lerpPose(ready, cocked, ramp(u, 0.0f, 0.3f));
        return lerpPose(a, out, ramp(u, 0.3f, 0.45f));
    }
    case 1: {
        SPose pull = out;
        pull.joint[kLUpperArm] = {0.0f, 0.4f, 0.2f};
        pull.joint[kLForeArm] = {0.0f, 1.5f, 0.0f};
        pull.joint[kSpine].pitch -= 0.3f;
        pull.joint[kLThigh].pitch += 0.3f;
        return lerpPose(out, pull, ramp(u, 0.1f, 0.7f));
    }
    case 2:
        out.joint[kLHand].roll = 0.8f * wave(2.0f, u);
        out.joint[kLForeArm].yaw += 0.3f * bump(u, 0.0f, 1.0f);
        return out;
    default:
        out.joint[kSpine].pitch -= 0.2f + 0.05f * std::sin(kTwoPi * time.cycle());
        out.hipY -= bendLegs(out, 0.2f);
        return out;
    }
}

SPose feedPose(const SClipTime& time, const int32_t kind) {
    const float u = time.u();
    const float c = time.cycle();
    switch (kind) {
    case 0:
    case 4: {
        // Reach, pull in, bite; from behind the arms reach higher round the shoulders.
        SPose p = lerpPose(readyPose(), clutchPose(0.0f, 0.0f), ramp(time.between(-1, 0), 0.0f, 1.0f));
        // Up to phase 0 she reaches out; then the arms close until phase 1, and the bite comes
        // between phases 1 and 2. It ends on clutchPose(1, 1), the pose that kinds 2 and 7 move
        // around and the releases start from.
        if (time.frame > time.phaseFrame(0)) {
            p = clutchPose(ramp(time.between(0, 1), 0.0f, 1.0f), ramp(time.between(1, 2), 0.0f, 1.0f));
        }
        if (kind == 4) {
            addBoth(p, kLUpperArm, SAngles{0.0f, 0.0f, -0.3f} * ramp(u, 0.0f, 0.3f));
        }
        return p;
    }
    case 1:
        return clutchPose(1.0f, 0.8f + 0.2f * bump(u, 0.0f, 1.0f));
    case 2:
    case 7: {
        SPose p = clutchPose(1.0f, 1.0f);
        p.joint[kHead].pitch += 0.1f * std::sin(kTwoPi * c);
        p.joint[kJaw].pitch += 0.1f * std::sin(kTwoPi * c);
        if (kind == 7) {
            // The victim held off the ground.
            addBoth(p, kLUpperArm, {0.0f, 0.0f, -0.35f});
            p.joint[kHead].pitch -= 0.4f;
        }
        return p;
    }
    default: {
        // Release: push away (3), up (5) or let fall (6), back to the stance.
        SPose push = readyPose();
        // Negative raises the arms: -0.6 pushes upward for kind 5, 1.0 drops them for kind 6, and
        // the plain push stays level.
        const float height = kind == 5 ? -0.6f : (kind == 6 ? 1.0f : 0.0f);
        setBoth(push, kLUpperArm, armAhead(height));
        setBoth(push, kLForeArm, {0.0f, 0.1f, 0.0f});
        const SPose a = lerpPose(clutchPose(1.0f, 1.0f), push, ramp(time.between(-1, 0), 0.0f, 1.0f));
        // No test on the frame is needed: this ramp stays at zero until phase 0 is reached, when
        // the push is complete.
        return lerpPose(a, readyPose(), ramp(time.between(0, 1), 0.0f, 1.0f));
    }
    }
}

SPose railPose(const SClipTime& time, const int32_t kind) {
    const float c = time.cycle();
    if (kind >= 2) {
        SLocoStyle careful;
        careful.stride = 0.3f;
        careful.kneeLift = 0.4f;
        // No swing, so the arms stay held out for balance while the legs take short steps.
        careful.armSwing = 0.0f;
        careful.armDrop = 0.75f;
        careful.elbow = 0.6f;
        careful.bob = 0.05f;
        careful.backward = kind == 3 ? 1.0f : 0.0f;
        return locomotionPose(c, careful);
    }
    // Balancing: arms out from her sides but low, elbows bent.
    SPose p = relaxedPose();
    setBoth(p, kLUpperArm, {0.0f, 0.35f, 0.7f});
    setBoth(p, kLForeArm, {0.0f, 0.6f, 0.0f});
    const float sway = std::sin(kTwoPi * c);
    p.joint[kSpine1].roll = 0.05f * sway;
    if (kind == 0) {
        // Side-on, knees soft, shoulders turned ahead.
        p.joint[kPelvis].yaw = 1.1f;
        p.joint[kSpine1].yaw = -0.6f;
        p.joint[kSpine2].yaw = -0.4f;
        p.joint[kLThigh].pitch = -0.35f;
        p.joint[kRThigh].pitch = 0.35f;
        // Comes after the thigh angles are assigned; the other way round, those assignments would
        // overwrite the bend.
        p.hipY = -bendLegs(p, 0.35f);
    }
    return p;
}

SPose railBalancePose(const SClipTime& time, const int32_t kind) {
    // The clip is a range of leans rather than a movement: its first frame is the full lean to one
    // side, s = -1, the middle one is level and the last is the full lean to the other.
    const float s = 2.0f * time.u() - 1.0f;
    SPose p = relaxedPose();
    if (kind == 1) {
        p.hipY = -bendLegs(p, 0.6f);
        p.joint[kSpine].pitch = 0.3f;
    }
    // The arms see-saw against the lean, low and bent; higher when she slides slowly, lower when
    // she crouches at speed.
    const float low = kind == 1 ? 0.95f : (kind == 2 ? 0.75f : 0.85f);
    // At s = 1 and low = 0.85 the left arm's roll is 1.15 and the right one's 0.55, so the left
    // hangs lower while the right lifts. At s = 0 they match.
    p.joint[kLUpperArm] = {0.0f, 0.4f, low + 0.3f * s};
    p.joint[kRUpperArm] = mirrored(SAngles{0.0f, 0.4f, low - 0.3f * s});
    setBoth(p, kLForeArm, {0.0f, 0.6f, 0.0f});
    p.joint[kSpine].roll = -0.5f * s;
    p.joint[kPelvis].roll = 0.15f * s;
    p.joint[kHead].roll = 0.2f * s;
    return p;
}

SPose railWobblePose(const SClipTime& time, const float side) {
    const float c = time.cycle();
    SPose p = relaxedPose();
    // A side of 1 leans her toward +x and -1 the other way. The sway of 0.1 is smaller than the
    // lean of 0.5, so she never swings past upright.
    p.joint[kSpine1].roll = -side * 0.5f + 0.1f * std::sin(kTwoPi * c);
    p.joint[kSpine2].roll = -side * 0.2f;
    // Arms wheeling beside her to win her balance back.
    p.joint[kLUpperArm] = {-kTwoPi * c, 0.0f, 1.3f};
    p.joint[kRUpperArm] = mirrored(SAngles{-kTwoPi * c - kPi, 0.0f, 1.3f});
    setBoth(p, kLForeArm, {0.0f, 0.5f, 0.0f});
    p.joint[kHead].roll = side * 0.3f;
    return p;
}

SPose wooPose(const SClipTime&) {
    SPose p = readyPose();
    setBoth(p, kLUpperArm, {0.0f, 1.45f, 0.05f});
    setBoth(p, kLForeArm, {0.0f, 0.05f, 0.0f});
    // Clears the slight bend the ready stance gives the hands, so arm and hand form one line.
    setBoth(p, kLHand, {});
    return p;
}

SPose phonemePose(const SClipTime& time) {
    SPose p = relaxedPose();
    // The frame number itself is the mouth value, rounded and limited to 0..15, so frames in
    // between snap to a step. Frame 6 opens the jaw by 0.35 x 6 / 15 = 0.14.
    const float value = std::clamp(std::round(time.frame), 0.0f, 15.0f);
    p.joint[kJaw].pitch = 0.35f * value / 15.0f;
    return p;
}

// The cases give angles for the left arm, and the right one gets their mirror image at the end.
// States without a case, such as 0 and 5 to 10, keep the ready stance's arms; legs and trunk are
// the stance's in every state.
SPose gunLayerPose(const int32_t layerState) {
    SPose p = readyPose();
    SAngles arm = p.joint[kLUpperArm];
    SAngles forearm = p.joint[kLForeArm];
    switch (layerState) {
    case 1:
        arm = {-0.3f, 0.0f, 1.15f};
        forearm = {0.0f, 0.3f, 0.0f};
        break;
    case 2:
        arm = {0.0f, 1.35f, 0.0f};
        forearm = {0.0f, 0.1f, 0.0f};
        break;
    case 3:
        arm = {0.0f, 1.35f, -0.05f};
        forearm = {0.0f, 0.05f, 0.0f};
        break;
    case 4:
        arm = {0.0f, 1.3f, -0.3f};
        forearm = {0.0f, 0.35f, 0.0f};
        break;
    case 11:
        arm = {0.0f, 2.2f, 0.7f};
        forearm = {0.0f, 0.9f, 0.0f};
        break;
    case 12:
        arm = {-0.9f, 0.2f, 1.0f};
        forearm = {0.0f, 1.5f, 0.0f};
        break;
    case 13:
    case 14:
        arm = {0.0f, -0.3f, -1.3f};
        forearm = {0.0f, 1.9f, 0.0f};
        break;
    case 15:
        arm = {-0.5f, 0.3f, 1.1f};
        forearm = {0.0f, 0.8f, 0.0f};
        break;
    case 16:
        arm = {0.0f, 1.2f, 0.15f};
        forearm = {0.0f, 0.5f, 0.0f};
        break;
    case 17:
        arm = {-0.8f, 0.6f, 0.9f};
        forearm = {0.0f, 1.3f, 0.0f};
        break;
    case 18:
        arm = {-0.4f, 0.2f, 1.1f};
        forearm = {0.0f, 0.6f, 0.0f};
        break;
    case 19:
        arm = {0.0f, 0.7f, -0.5f};
        forearm = {0.0f, 1.6f, 0.0f};
        break;
    default:
        break;
    }
    setBoth(p, kLUpperArm, arm);
    setBoth(p, kLForeArm, forearm);
    return p;
}

}  // namespace heroinegame
