// The looked rigs' motions beyond the strides: attacks, hit reactions, falls and lying dead.
#include "tools/creatures/creaturelookmotion.h"

#include "tools/creatures/creaturelook.h"
#include "tools/creatures/creaturelookmesh.h"
#include "tools/creatures/soldierrig.h"
#include "tools/creatures/vampirerig.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <initializer_list>

namespace creaturerig {

using look::SVec;

namespace {

using J = ELookJoint;

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.57079633f;
// Lying bodies rest on their backs or fronts this far above the ground.
constexpr float kLyingRise = 0.45f;
// How far a bone may sink below the lowest bone at rest (a limb pressed to the ground).
constexpr float kGroundGive = 0.3f;
// A bat turned over lies this far up: its back, the highest at rest, comes down to the ground.
constexpr float kBatOverRise = 4.4f;

// ---------------------------------------------------------------------------------------------
// The body's joints

std::string lowered(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool contains(const std::string& text, const char* const piece) {
    return text.find(piece) != std::string::npos;
}

bool hasBone(const SCreatureRigDesc& rig, const std::string& bone) {
    return rigBoneIndex(rig, bone) > 0;
}

std::string firstBone(const SCreatureRigDesc& rig, const std::initializer_list<std::string> names) {
    for (const std::string& name : names) {
        if (hasBone(rig, name)) {
            return name;
        }
    }
    return "";
}

// "Bip01 L Hand" is on side 'L'; the daemite's "bip d larm" on 'l'.
char sideOf(const std::string& bone) {
    if (bone.size() > 7 && bone.compare(0, 6, "Bip01 ") == 0 && (bone[6] == 'L' || bone[6] == 'R') && bone[7] == ' ') {
        return bone[6];
    }
    if (bone.size() > 6 && bone.compare(0, 6, "bip d ") == 0 && (bone[6] == 'l' || bone[6] == 'r')) {
        return bone[6];
    }
    return 0;
}

std::string sided(const char side, const char* const stem) {
    return std::string("Bip01 ") + side + " " + stem;
}

std::string chestOf(const SCreatureRigDesc& rig) {
    return firstBone(rig, {"Bip01 Spine2", "bip d spine3", "Bip01 Spine1", "Bip01 Spine"});
}

std::string headOf(const SCreatureRigDesc& rig) {
    return firstBone(rig, {"Bip01 Head", "bip01 head"});
}

std::string pelvisOf(const SCreatureRigDesc& rig) {
    return firstBone(rig, {"Bip01 Pelvis", "bip d waist"});
}

// The parent by the bone's name: limbs hang from the chest and pelvis, the face from the head.
std::string parentName(const SCreatureRigDesc& rig, const std::string& bone) {
    const std::string n = lowered(bone);
    const char side = sideOf(bone);
    if (side == 'l' || side == 'r') {
        // The daemite's legs: the upper bone on the chest, the lower on the upper.
        const std::string rest = n.substr(7);
        return rest == "forearm" ? std::string("bip d ") + side + "arm" : chestOf(rig);
    }
    if (side != 0) {
        if (contains(n, "finger")) {
            return firstBone(rig, {sided(side, "Hand")});
        }
        if (contains(n, "hand")) {
            return firstBone(rig, {sided(side, "ForeArm"), sided(side, "Forearm")});
        }
        if (contains(n, "forearm")) {
            return firstBone(rig, {sided(side, "UpperArm")});
        }
        if (contains(n, "upperarm")) {
            return firstBone(rig, {sided(side, "Clavicle"), chestOf(rig)});
        }
        if (contains(n, "clavicle")) {
            return chestOf(rig);
        }
        if (contains(n, "thigh")) {
            return pelvisOf(rig);
        }
        if (contains(n, "calf")) {
            return firstBone(rig, {sided(side, "Thigh")});
        }
        if (contains(n, "horselink")) {
            return firstBone(rig, {sided(side, "Calf")});
        }
        if (contains(n, "foot")) {
            return firstBone(rig, {sided(side, "HorseLink"), sided(side, "Calf")});
        }
        if (contains(n, "toe")) {
            return firstBone(rig, {sided(side, "Foot")});
        }
        return pelvisOf(rig);
    }
    if (n == "bip01 pelvis" || n == "bip d waist") {
        return "";
    }
    if (n == "bip01 spine" || n == "bip d spine1" || n == "bip d tail1" || n == "bip01 tail") {
        return pelvisOf(rig);
    }
    if (n == "bip01 spine1") {
        return firstBone(rig, {"Bip01 Spine", pelvisOf(rig)});
    }
    if (n == "bip01 spine2") {
        return firstBone(rig, {"Bip01 Spine1", "Bip01 Spine", pelvisOf(rig)});
    }
    if (n == "bip d spine2" || n == "bip d spine3") {
        return firstBone(rig, {n == "bip d spine2" ? "bip d spine1" : "bip d spine2"});
    }
    if (n == "bip d tail") {
        return "bip d tail1";
    }
    if (n == "bip d tail3") {
        return "bip d tail";
    }
    if (n == "bip d tail4") {
        return "bip d tail3";
    }
    if (n == "bip01 neck" || n == "bip d neck") {
        return chestOf(rig);
    }
    if (n == "bip01 head") {
        return firstBone(rig, {"Bip01 Neck", "bip d neck", chestOf(rig)});
    }
    if (contains(n, "lip") || contains(n, "jaw") || contains(n, "ear") || contains(n, "nose") || contains(n, "eye") ||
        contains(n, "brow") || contains(n, "face")) {
        return headOf(rig);
    }
    if (contains(n, "tit") || contains(n, "nip")) {
        return chestOf(rig);
    }
    // The nest's crown and tentacles bend with its body.
    if (n == "bip01 crown" || n == "bip01 tent") {
        return pelvisOf(rig);
    }
    return "";
}

// The bone a joint turns, where the body has one.
std::string jointBone(const SCreatureRigDesc& rig, const J joint) {
    const auto limb = [&rig](const char side, std::initializer_list<const char*> stems, const char* const daemite) {
        for (const char* const stem : stems) {
            if (hasBone(rig, sided(side, stem))) {
                return sided(side, stem);
            }
        }
        const std::string own = daemite != nullptr ? std::string("bip d ") + static_cast<char>(std::tolower(side)) +
                                                         daemite
                                                   : std::string();
        return hasBone(rig, own) ? own : std::string();
    };
    switch (joint) {
        case J::spine:
            // The nest bends at its base.
            return firstBone(rig, {"Bip01 Spine", "bip d spine1", "Bip01 Pelvis"});
        case J::chest:
            return firstBone(rig, {"Bip01 Spine2", "bip d spine3"});
        case J::neck:
            return firstBone(rig, {"Bip01 Neck", "bip d neck"});
        case J::head:
            return firstBone(rig, {"Bip01 Head", "bip01 head", "Bip01 Crown"});
        case J::leftArm:
            return limb('L', {"UpperArm"}, "arm");
        case J::leftElbow:
            return limb('L', {"ForeArm", "Forearm"}, "forearm");
        case J::leftHand:
            return limb('L', {"Hand"}, nullptr);
        case J::rightArm:
            return limb('R', {"UpperArm"}, "arm");
        case J::rightElbow:
            return limb('R', {"ForeArm", "Forearm"}, "forearm");
        case J::rightHand:
            return limb('R', {"Hand"}, nullptr);
        case J::leftLeg:
            return limb('L', {"Thigh"}, nullptr);
        case J::leftKnee:
            return limb('L', {"Calf"}, nullptr);
        case J::leftFoot:
            return limb('L', {"HorseLink", "Foot"}, nullptr);
        case J::rightLeg:
            return limb('R', {"Thigh"}, nullptr);
        case J::rightKnee:
            return limb('R', {"Calf"}, nullptr);
        case J::rightFoot:
            return limb('R', {"HorseLink", "Foot"}, nullptr);
        case J::tail:
            return firstBone(rig, {"Bip01 Tail", "bip d tail1"});
        case J::count:
            break;
    }
    return "";
}

SVec turnX(const SVec& v, const float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v[0], v[1] * c - v[2] * s, v[1] * s + v[2] * c};
}

// ---------------------------------------------------------------------------------------------
// Poses

struct STurn {
    J joint;
    float turn;
};

size_t slot(const J joint) {
    return static_cast<size_t>(joint);
}

SLookPose pose(const std::initializer_list<STurn> turns, const float tilt = 0.0f, const float rise = 0.0f,
               const float slide = 0.0f) {
    SLookPose p;
    p.tilt = tilt;
    p.rise = rise;
    p.slide = slide;
    for (const STurn& t : turns) {
        p.turns[slot(t.joint)] += t.turn;
    }
    return p;
}

SLookPose with(SLookPose p, const std::initializer_list<STurn> turns) {
    for (const STurn& t : turns) {
        p.turns[slot(t.joint)] += t.turn;
    }
    return p;
}

SLookPose blend(const SLookPose& a, const SLookPose& b, const float u) {
    SLookPose p;
    p.tilt = a.tilt + (b.tilt - a.tilt) * u;
    p.rise = a.rise + (b.rise - a.rise) * u;
    p.slide = a.slide + (b.slide - a.slide) * u;
    for (size_t j = 0; j < p.turns.size(); ++j) {
        p.turns[j] = a.turns[j] + (b.turns[j] - a.turns[j]) * u;
    }
    return p;
}

J arm(const char s) {
    return s == 'L' ? J::leftArm : J::rightArm;
}
J elbow(const char s) {
    return s == 'L' ? J::leftElbow : J::rightElbow;
}
J leg(const char s) {
    return s == 'L' ? J::leftLeg : J::rightLeg;
}
J knee(const char s) {
    return s == 'L' ? J::leftKnee : J::rightKnee;
}
J foot(const char s) {
    return s == 'L' ? J::leftFoot : J::rightFoot;
}
char other(const char s) {
    return s == 'L' ? 'R' : 'L';
}

using Beats = std::vector<SLookBeat>;

// Beats at fractions of the motion.
Beats over(const int32_t frames, const std::initializer_list<std::pair<float, SLookPose>> at) {
    Beats beats;
    for (const auto& [share, p] : at) {
        beats.push_back({share * static_cast<float>(frames), p});
    }
    return beats;
}

Beats held(const int32_t frames, const SLookPose& p) {
    return {{0.0f, p}, {static_cast<float>(frames), p}};
}

// A limb's strike: wound up before the peak, reaching out at it, back to the stand by the end.
// The arms swing forward from the shoulder with the elbow opening; the legs kick from a cocked
// knee. Peaks are frames (inside the class's strike windows).
struct SStrike {
    float peak;
    char side;
    bool kick;
};

SLookPose windUp(const SStrike& s) {
    if (s.kick) {
        return pose({{leg(s.side), -0.6f}, {knee(s.side), 1.5f}, {J::chest, -0.1f}, {arm(s.side), 0.3f}});
    }
    return pose({{arm(s.side), 0.7f}, {elbow(s.side), -1.4f}, {J::chest, -0.12f}, {arm(other(s.side)), -0.3f}});
}

SLookPose reach(const SStrike& s) {
    if (s.kick) {
        return pose({{leg(s.side), -1.45f}, {knee(s.side), 0.1f}, {foot(s.side), 0.4f}, {J::chest, -0.25f},
                     {arm(s.side), 0.4f}, {arm(other(s.side)), -0.4f}});
    }
    return pose({{arm(s.side), -1.5f}, {elbow(s.side), -0.05f}, {J::chest, 0.22f}, {arm(other(s.side)), 0.35f},
                 {leg(other(s.side)), -0.25f}, {knee(other(s.side)), 0.3f}});
}

Beats strikes(const int32_t frames, const std::vector<SStrike>& list) {
    const auto end = static_cast<float>(frames);
    Beats beats = {{0.0f, SLookPose{}}};
    for (const SStrike& s : list) {
        const float wind = std::max(beats.back().frame + 0.5f, s.peak - 2.0f);
        beats.push_back({std::min(wind, s.peak - 0.25f), windUp(s)});
        beats.push_back({s.peak, reach(s)});
    }
    const float last = beats.back().frame;
    if (last + 1.0f < end) {
        beats.push_back({std::min(last + 2.0f, (last + end) * 0.5f), blend(beats.back().pose, SLookPose{}, 0.5f)});
    }
    beats.push_back({end, SLookPose{}});
    return beats;
}

// A flinch: thrown back (or forward, from behind) at a third of the motion, steady again by the end.
Beats flinch(const int32_t frames, const bool back, const float strength = 1.0f) {
    const float sign = back ? -1.0f : 1.0f;
    const SLookPose hit = pose({{J::spine, sign * 0.25f * strength},
                                {J::chest, sign * 0.25f * strength},
                                {J::head, sign * 0.35f * strength},
                                {J::leftArm, -sign * 0.4f * strength},
                                {J::rightArm, -sign * 0.3f * strength},
                                {J::leftElbow, -0.5f * strength},
                                {J::rightElbow, -0.6f * strength},
                                {J::leftKnee, 0.3f * strength},
                                {J::rightKnee, 0.3f * strength},
                                {J::leftLeg, -0.15f * strength},
                                {J::rightLeg, -0.15f * strength}},
                               0.0f, -0.12f * strength, -sign * 0.2f * strength);
    return over(frames, {{0.0f, SLookPose{}}, {0.3f, hit}, {0.65f, blend(hit, SLookPose{}, 0.6f)}, {1.0f, SLookPose{}}});
}

// A limb hit: that arm thrown back or that knee giving way, the body bent over it.
Beats limbFlinch(const int32_t frames, const char side, const bool isLeg) {
    const SLookPose hit = isLeg ? pose({{leg(side), 0.35f}, {knee(side), 1.1f}, {J::chest, 0.35f}, {J::head, 0.2f},
                                        {arm(side), -0.5f}, {leg(other(side)), -0.3f}, {knee(other(side)), 0.4f}},
                                       0.0f, -0.4f)
                                : pose({{arm(side), 0.8f}, {elbow(side), -0.9f}, {J::chest, 0.25f}, {J::head, 0.2f},
                                        {arm(other(side)), -0.6f}, {elbow(other(side)), -0.8f}});
    return over(frames, {{0.0f, SLookPose{}}, {0.3f, hit}, {0.7f, blend(hit, SLookPose{}, 0.5f)}, {1.0f, SLookPose{}}});
}

// Lying still: on the back (the feet where they stood) or on the face, or over the root.
SLookPose lying(const bool onBack, const int32_t variant = 0) {
    const float v = static_cast<float>(variant % 3);
    // Arms and legs turn toward the body's front: up off the ground on the back, down on the face.
    if (onBack) {
        return pose({{J::head, 0.25f},
                     {J::leftArm, -0.15f - 0.1f * v},
                     {J::rightArm, -0.05f},
                     {J::leftElbow, -0.25f},
                     {J::rightElbow, -0.1f - 0.2f * v},
                     {J::leftLeg, -0.25f + 0.1f * v},
                     {J::leftKnee, 0.45f - 0.1f * v},
                     {J::rightKnee, 0.1f + 0.2f * v}},
                    -kHalfPi, kLyingRise);
    }
    return pose({{J::head, -0.35f},
                 {J::leftArm, v > 0.5f ? -3.0f : 0.1f},
                 {J::rightArm, 0.15f},
                 {J::leftElbow, 0.2f},
                 {J::rightElbow, 0.1f},
                 {J::leftLeg, 0.15f},
                 {J::rightLeg, -0.1f * v},
                 {J::rightKnee, 0.5f},
                 {J::leftFoot, 0.6f},
                 {J::rightFoot, 0.6f}},
                kHalfPi, kLyingRise);
}

// Dragging the body on the face, one arm reaching ahead over the ground.
SLookPose crawling(const char side) {
    SLookPose p = lying(false);
    p.turns[slot(arm(side))] = -2.7f;
    p.turns[slot(elbow(side))] = 0.3f;
    p.turns[slot(arm(other(side)))] = -1.4f;
    p.turns[slot(elbow(other(side)))] = 1.2f;
    return p;
}

// Falls over the motion: the knees give, the body topples from the feet and lands lying.
Beats fall(const int32_t frames, const bool onBack, const int32_t variant = 0) {
    const float sign = onBack ? -1.0f : 1.0f;
    const SLookPose buckle =
        pose({{J::leftLeg, -0.5f}, {J::rightLeg, -0.4f}, {J::leftKnee, 1.0f}, {J::rightKnee, 0.9f},
              {J::leftFoot, -0.3f}, {J::rightFoot, -0.3f}, {J::chest, -sign * 0.3f}, {J::head, -sign * 0.4f},
              {J::leftArm, -sign * 0.7f}, {J::rightArm, -sign * 0.5f}, {J::leftElbow, -0.6f}, {J::rightElbow, -0.4f}},
             sign * 0.25f, -0.8f);
    const SLookPose toppling = with(pose({{J::leftArm, -sign * 0.9f}, {J::rightArm, -sign * 0.9f},
                                          {J::leftKnee, 0.5f}, {J::rightKnee, 0.4f}, {J::head, -sign * 0.3f}},
                                         sign * 1.05f, -0.5f),
                                    {});
    const SLookPose down = lying(onBack, variant);
    const SLookPose bounce = with(down, {{J::head, -sign * 0.2f}, {J::leftArm, -sign * 0.2f}});
    // The last frame but one already lies still, so that a motion held there stays down.
    const auto last = static_cast<float>(frames);
    return {{0.0f, SLookPose{}},
            {0.3f * last, buckle},
            {0.55f * last, toppling},
            {0.75f * last, bounce},
            {std::max(0.8f * last, last - 1.0f), down},
            {last, down}};
}

// Getting up from lying: the reverse of a fall.
Beats getUp(const int32_t frames, const bool fromBack) {
    Beats beats = fall(frames, fromBack);
    const auto end = static_cast<float>(frames);
    for (SLookBeat& b : beats) {
        b.frame = end - b.frame;
    }
    std::reverse(beats.begin(), beats.end());
    return beats;
}

// Sagging to the knees (drained, struck down by feeding), the head hanging.
SLookPose kneeling(const float droop) {
    return pose({{J::leftLeg, -0.2f},
                 {J::rightLeg, -0.2f},
                 {J::leftKnee, 1.75f},
                 {J::rightKnee, 1.75f},
                 {J::leftFoot, -0.2f},
                 {J::rightFoot, -0.2f},
                 {J::spine, 0.2f * droop},
                 {J::chest, 0.3f * droop},
                 {J::head, 0.5f * droop},
                 {J::leftArm, 0.1f},
                 {J::rightArm, 0.1f}},
                0.0f, -1.35f);
}

SLookPose crouch(const float depth) {
    return pose({{J::leftLeg, -0.9f * depth},
                 {J::rightLeg, -0.9f * depth},
                 {J::leftKnee, 1.7f * depth},
                 {J::rightKnee, 1.7f * depth},
                 {J::leftFoot, -0.8f * depth},
                 {J::rightFoot, -0.8f * depth},
                 {J::spine, 0.45f * depth},
                 {J::head, -0.3f * depth}},
                0.0f, -1.0f * depth);
}

// The rifle raised to the shoulder: the right hand at the trigger, the left under the barrel.
SLookPose aiming(const SLookPose& base) {
    return with(base, {{J::rightArm, -0.9f},
                       {J::rightElbow, -1.1f},
                       {J::leftArm, -1.15f},
                       {J::leftElbow, -0.7f},
                       {J::head, 0.1f},
                       {J::chest, 0.05f}});
}

// The recoil of a shot: the arms kick up and back at the shot and settle.
Beats firing(const int32_t frames, const SLookPose& base) {
    const SLookPose aim = aiming(base);
    const SLookPose kick = with(aim, {{J::rightArm, -0.12f}, {J::leftArm, -0.1f}, {J::chest, -0.08f}, {J::head, -0.05f}});
    return over(frames, {{0.0f, aim}, {0.2f, kick}, {0.55f, aim}, {1.0f, aim}});
}

Beats reloading(const int32_t frames, const SLookPose& base) {
    const SLookPose low = with(base, {{J::rightArm, -0.5f}, {J::rightElbow, -1.2f}, {J::leftArm, -0.7f},
                                      {J::leftElbow, -1.3f}, {J::head, 0.4f}, {J::chest, 0.15f}});
    const SLookPose pull = with(low, {{J::leftArm, 0.4f}, {J::leftElbow, 0.3f}});
    return over(frames, {{0.0f, aiming(base)}, {0.25f, low}, {0.5f, pull}, {0.75f, low}, {1.0f, aiming(base)}});
}

// The overarm throw: the arm wound back over the head, swung forward through the release.
Beats throwing(const int32_t frames, const char side, const float release) {
    const auto end = static_cast<float>(frames);
    const SLookPose back = pose({{arm(side), -3.0f}, {elbow(side), -1.1f}, {J::chest, -0.3f}, {J::head, -0.1f},
                                 {arm(other(side)), -1.0f}, {leg(other(side)), -0.4f}, {knee(side), 0.3f}});
    const SLookPose overhead = pose({{arm(side), -2.0f}, {elbow(side), -0.1f}, {J::chest, 0.1f},
                                 {arm(other(side)), -0.3f}, {leg(other(side)), -0.4f}});
    const SLookPose follow = pose({{arm(side), -0.9f}, {elbow(side), -0.2f}, {J::chest, 0.35f}, {J::head, 0.15f},
                                   {arm(other(side)), 0.3f}, {leg(other(side)), -0.3f}, {knee(other(side)), 0.3f}});
    return {{0.0f, SLookPose{}},
            {std::max(1.0f, release - 2.5f), back},
            {release, overhead},
            {std::min(end - 1.0f, release + 1.5f), follow},
            {end, SLookPose{}}};
}

// A walking cycle for the walks that move no limbs yet: each leg swings and bends at the knee,
// its foot kept level; each arm swings against its leg.
Beats walking(const int32_t frames, const float swing, const float bend) {
    constexpr float kTwoPi = 2.0f * kPi;
    Beats beats;
    for (int32_t k = 0; k <= 8; ++k) {
        const float phi = kTwoPi * static_cast<float>(k) / 8.0f;
        SLookPose p;
        for (const char side : {'L', 'R'}) {
            const float at = side == 'L' ? phi : phi + kPi;
            const float thigh = -swing * std::sin(at);
            const float knees = bend * std::max(0.0f, std::cos(at));
            p.turns[slot(leg(side))] = thigh;
            p.turns[slot(knee(side))] = knees;
            p.turns[slot(foot(side))] = -thigh - knees;
            p.turns[slot(arm(side))] = 0.7f * swing * std::sin(at);
            p.turns[slot(elbow(side))] = -0.3f - 0.3f * bend * std::max(0.0f, -std::cos(at));
        }
        beats.push_back({static_cast<float>(frames) * static_cast<float>(k) / 8.0f, p});
    }
    return beats;
}

// Arms up against the attacker (afraid), or covering the head (cowering).
SLookPose shielding(const bool cower) {
    if (cower) {
        return with(crouch(0.9f), {{J::leftArm, -2.6f}, {J::rightArm, -2.6f}, {J::leftElbow, -1.6f},
                                   {J::rightElbow, -1.6f}, {J::head, 0.5f}, {J::chest, 0.3f}});
    }
    return pose({{J::leftArm, -1.9f}, {J::rightArm, -1.7f}, {J::leftElbow, -1.2f}, {J::rightElbow, -1.3f},
                 {J::spine, -0.15f}, {J::head, -0.2f}, {J::leftKnee, 0.3f}, {J::rightKnee, 0.3f}},
                0.0f, -0.1f, -0.15f);
}

// Struggling while held: the body writhes between two poses.
Beats writhe(const int32_t frames, const SLookPose& a, const SLookPose& b) {
    return over(frames, {{0.0f, a}, {0.25f, b}, {0.5f, a}, {0.75f, b}, {1.0f, a}});
}

// ---------------------------------------------------------------------------------------------
// The soldiers

bool inside(const int32_t s, const int32_t lo, const int32_t hi) {
    return s >= lo && s <= hi;
}

Beats soldierMotion(const SStateMotion& m) {
    const int32_t s = m.state;
    const int32_t n = m.frames;
    // Strikes peak in the middle of their windows: normalised frames 1..2 (and 3..4 for the doubles).
    const auto middle = [&m](const size_t window) {
        const size_t at = 2 * window;
        return m.phases.size() > at + 1 ? 0.5f * static_cast<float>(m.phases[at] + m.phases[at + 1])
                                        : (1.5f + 2.0f * static_cast<float>(window)) * kSoldierStrikePhaseStep;
    };
    const float first = middle(0);
    const float second = middle(1);
    switch (s) {
        case 128:
            return strikes(n, {{first, 'L', true}});
        case 129:
            return strikes(n, {{first, 'R', true}});
        case 130:
        case 131:
        case 138:
        case 139:
        case 160:
        case 165:
            return strikes(n, {{first, 'L', false}});
        case 132:
        case 133:
        case 134:
        case 135:
        case 140:
        case 157:
            return strikes(n, {{first, 'R', false}});
        case 136:
            return strikes(n, {{first, 'R', true}});
        case 137:
        case 141:
            return strikes(n, {{first, 'R', true}, {second, 'L', false}});
        case 142:
            return strikes(n, {{first, 'L', true}, {second, 'R', true}});
        case 143:
        case 144:
        case 145:
            return strikes(n, {{first, 'L', false}});
        case 158:
        case 162:
            return strikes(n, {{first, 'L', true}});
        case 161:
        case 163:
        case 164:
            return strikes(n, {{first, 'R', false}});
        case 329:
            return strikes(n, {{first, 'R', true}});
        case kSoldierThrowState:
            return throwing(n, 'L', static_cast<float>(kSoldierReleaseFrame));
        case 159:
            return throwing(n, 'L', 0.6f * static_cast<float>(n));
        default:
            break;
    }
    // The walks the strides leave still: the search and patrol walks, the unarmed walk, a host's.
    if (s == 31 || s == 34 || s == 65 || inside(s, 97, 104)) {
        const bool run = s == 100 || s == 104;
        return walking(n, run ? 0.7f : 0.45f, run ? 1.0f : 0.6f);
    }
    // Aiming and firing, standing, as a host, crouched and hovering.
    if (inside(s, 146, 148) || s == 170 || s == 171) {
        return over(n, {{0.0f, SLookPose{}}, {0.6f, aiming(SLookPose{})}, {1.0f, aiming(SLookPose{})}});
    }
    if (inside(s, 149, 154) || inside(s, 166, 169) || s == 123) {
        return firing(n, SLookPose{});
    }
    if (inside(s, 114, 122)) {
        return held(n, aiming(pose({{J::leftKnee, 0.4f}, {J::rightKnee, 0.6f}, {J::leftLeg, -0.2f}})));
    }
    if (inside(s, 172, 174)) {
        return firing(n, crouch(0.8f));
    }
    if (s == 29 || s == 30 || inside(s, 285, 294)) {
        return held(n, crouch(0.8f));
    }
    if (inside(s, 175, 177)) {
        return reloading(n, SLookPose{});
    }
    if (inside(s, 178, 179)) {
        return reloading(n, crouch(0.8f));
    }
    // Blocking: the forearms up before the face and chest.
    if (inside(s, 36, 59)) {
        const SLookPose guard = pose({{J::leftArm, -1.3f}, {J::rightArm, -1.1f}, {J::leftElbow, -1.5f},
                                      {J::rightElbow, -1.6f}, {J::chest, 0.1f}, {J::head, 0.15f}, {J::leftLeg, -0.25f},
                                      {J::leftKnee, 0.35f}, {J::rightKnee, 0.25f}},
                                     0.0f, -0.15f);
        return held(n, guard);
    }
    // Jumping: the spring, the knees drawn up in the air, the landing taken in the knees.
    const SLookPose tucked = pose({{J::leftLeg, -0.9f}, {J::rightLeg, -0.7f}, {J::leftKnee, 1.4f}, {J::rightKnee, 1.2f},
                                   {J::leftArm, -0.9f}, {J::rightArm, -0.7f}, {J::leftElbow, -0.6f},
                                   {J::rightElbow, -0.6f}, {J::chest, 0.15f}});
    if (s == 92) {
        return over(n, {{0.0f, crouch(0.4f)}, {0.3f, pose({{J::leftArm, -1.2f}, {J::rightArm, -1.2f}}, 0.0f, 0.2f)},
                        {0.7f, tucked}, {1.0f, tucked}});
    }
    if (s == 93) {
        return held(n, tucked);
    }
    if (s == 94) {
        return over(n, {{0.0f, crouch(0.2f)}, {0.35f, crouch(0.7f)}, {1.0f, SLookPose{}}});
    }
    // Picking something up: bent over, a hand to the ground.
    if (s == 180 || s == 186) {
        const SLookPose down = pose({{J::spine, 0.6f}, {J::chest, 0.4f}, {J::head, -0.3f}, {J::rightArm, -0.5f},
                                     {J::leftLeg, -0.9f}, {J::rightLeg, -0.9f}, {J::leftKnee, 1.4f}, {J::rightKnee, 1.4f},
                                     {J::leftFoot, -0.5f}, {J::rightFoot, -0.5f}},
                                    0.0f, -0.9f);
        return over(n, {{0.0f, SLookPose{}}, {0.5f, down}, {1.0f, SLookPose{}}});
    }
    // On the harpoon's line: braced against it, pulled off the feet, dragged, slammed down, flung.
    if (s == 61 || s == 62) {
        const float sign = s == 62 ? -1.0f : 1.0f;
        return held(n, pose({{J::leftArm, -1.2f}, {J::rightArm, -1.2f}, {J::spine, -sign * 0.35f},
                             {J::leftLeg, -0.4f * sign}, {J::leftKnee, 0.5f}, {J::rightKnee, 0.3f}},
                            0.0f, -0.3f));
    }
    if (s == 321 || s == 322) {
        return flinch(n, s == 321, 1.5f);
    }
    if (s == 323 || s == 324) {
        return held(n, with(lying(s == 324), {{J::leftArm, -0.6f}, {J::rightArm, -0.6f}}));
    }
    if (s == 325 || s == 326) {
        return fall(n, s == 326);
    }
    if (s == 327 || s == 328) {
        const SLookPose flung = pose({{J::leftArm, -2.4f}, {J::rightArm, -2.0f}, {J::leftKnee, 0.9f}, {J::rightKnee, 0.5f},
                                      {J::head, -0.4f}},
                                     s == 327 ? 0.5f : -0.5f);
        return writhe(n, flung, with(flung, {{J::leftArm, 0.5f}, {J::rightArm, -0.5f}, {J::leftKnee, -0.5f}}));
    }
    // Hit reactions.
    if (inside(s, 187, 191) || inside(s, 209, 212) || s == 203 || s == 204 || s == 205 || s == 206) {
        return flinch(n, s % 2 == 1);
    }
    if (s == 192 || inside(s, 197, 200)) {
        return flinch(n, s != 198, 1.3f);
    }
    if (s == 193 || s == 195) {
        return limbFlinch(n, 'L', false);
    }
    if (s == 194 || s == 196) {
        return limbFlinch(n, 'R', false);
    }
    if (s == 201 || s == 202) {
        return limbFlinch(n, s == 201 ? 'L' : 'R', true);
    }
    if (s == 207 || s == 208) {
        const SLookPose low = crouch(0.8f);
        const SLookPose hit = with(low, {{J::chest, s == 207 ? -0.4f : 0.4f}, {J::head, s == 207 ? -0.4f : 0.3f},
                                         {J::leftArm, -0.4f}, {J::rightArm, -0.4f}});
        return over(n, {{0.0f, low}, {0.3f, hit}, {1.0f, low}});
    }
    if (inside(s, 124, 127)) {
        return flinch(n, s % 2 == 0, 0.8f);
    }
    // Knocked down: the fall, the lying, the getting up (by quadrant: behind, in front, left, right).
    if (s == 213 || s == 217 || s == 221 || s == 225) {
        return fall(n, s == 217 || s == 221);
    }
    if (s == 214 || s == 218 || s == 222 || s == 226) {
        return held(n, lying(s == 218 || s == 222));
    }
    if (inside(s, 215, 216) || inside(s, 219, 220) || inside(s, 223, 224) || inside(s, 227, 228)) {
        return getUp(n, inside(s, 219, 220) || inside(s, 223, 224));
    }
    // Crawling without legs.
    if (s == 90 || s == 91) {
        return writhe(n, crawling('L'), crawling('R'));
    }
    // Dying and dead.
    if (s == 230) {
        const SLookPose shake = with(SLookPose{}, {{J::chest, -0.3f}, {J::head, -0.5f}, {J::leftArm, -0.6f},
                                                   {J::rightArm, -0.5f}, {J::leftElbow, -1.0f}});
        // Drained to the knees, then over on the face as his dead lies.
        const SLookPose down = lying(soldierLiesOnBack(s), soldierLyingVariant(s));
        return over(n, {{0.0f, SLookPose{}}, {0.25f, shake}, {0.5f, kneeling(0.3f)}, {0.7f, kneeling(1.0f)},
                        {0.95f, down}, {1.0f, down}});
    }
    if (s == 255 || s == 257) {
        const SLookPose flail = pose({{J::leftArm, -2.6f}, {J::rightArm, -2.2f}, {J::leftLeg, -0.6f},
                                      {J::leftKnee, 0.9f}, {J::rightKnee, 0.3f}, {J::head, -0.3f}});
        const SLookPose other = pose({{J::leftArm, -2.1f}, {J::rightArm, -2.7f}, {J::rightLeg, -0.6f},
                                      {J::rightKnee, 0.9f}, {J::leftKnee, 0.3f}, {J::head, -0.2f}});
        return writhe(n, flail, other);
    }
    if (s == 231 || s == 232 || s == 229 || s == 267 || inside(s, 248, 251) || s == 253) {
        // Crumpling forward where the soldier stands (or lies).
        Beats beats = fall(n, soldierLiesOnBack(s), soldierLyingVariant(s));
        beats.insert(beats.begin() + 1, {0.15f * static_cast<float>(n), kneeling(0.4f)});
        return beats;
    }
    if (soldierDying(s)) {
        return fall(n, soldierLiesOnBack(s), soldierLyingVariant(s));
    }
    if (soldierDead(s)) {
        return held(n, lying(soldierLiesOnBack(s), soldierLyingVariant(s)));
    }
    // Standing: the idles breathe, the fidgets stretch, look about, rub the neck, shift the weight
    // and look at the watch; a daemite's host twitches in its grip.
    const SLookPose breath = pose({{J::chest, -0.05f}, {J::head, 0.04f}, {J::leftArm, 0.04f}, {J::rightArm, 0.04f},
                                   {J::leftElbow, -0.06f}, {J::rightElbow, -0.06f}},
                                  0.0f, 0.03f);
    if (s == 0 || s == 1 || s == kSoldierHostStandState || s == kSoldierHostLimpState) {
        const SLookPose stand = s == kSoldierHostLimpState ? pose({{J::leftKnee, 0.35f}, {J::leftLeg, -0.1f}}, 0.0f, -0.08f)
                                                           : SLookPose{};
        return over(n, {{0.0f, stand}, {0.5f, with(breath, {{J::leftKnee, stand.turns[slot(J::leftKnee)]},
                                                            {J::leftLeg, stand.turns[slot(J::leftLeg)]}})},
                        {1.0f, stand}});
    }
    const auto fidget = [n](const SLookPose& p) {
        return over(n, {{0.0f, SLookPose{}}, {0.3f, p}, {0.7f, p}, {1.0f, SLookPose{}}});
    };
    switch (s) {
        case 26:
            return over(n, {{0.0f, SLookPose{}}, {0.3f, pose({{J::head, -0.4f}, {J::chest, 0.2f}})},
                            {0.6f, pose({{J::head, 0.3f}, {J::chest, -0.1f}})}, {1.0f, SLookPose{}}});
        case 27:
            return over(n, {{0.0f, SLookPose{}}, {0.3f, pose({{J::leftArm, -0.8f}, {J::leftElbow, -1.0f}})},
                            {0.6f, pose({{J::rightArm, -0.8f}, {J::rightElbow, -1.0f}})}, {1.0f, SLookPose{}}});
        case 28:
            return fidget(pose({{J::spine, 0.4f}, {J::head, 0.3f}, {J::leftKnee, 0.3f}, {J::rightKnee, 0.3f}}, 0.0f, -0.2f));
        case 32:
            return over(n, {{0.0f, SLookPose{}}, {0.35f, pose({{J::head, 0.35f}, {J::chest, 0.1f}})},
                            {0.7f, pose({{J::head, -0.25f}})}, {1.0f, SLookPose{}}});
        case 33:
            return fidget(with(crouch(0.4f), {{J::head, -0.25f}}));
        case 299:
            return fidget(pose({{J::leftArm, -2.8f}, {J::rightArm, -2.8f}, {J::leftElbow, -0.3f}, {J::rightElbow, -0.3f},
                                {J::chest, -0.2f}, {J::head, -0.2f}}));
        case 305:
            return fidget(pose({{J::head, 0.5f}, {J::chest, 0.15f}}));
        case 306:
            return fidget(pose({{J::rightArm, -2.3f}, {J::rightElbow, -2.0f}, {J::head, 0.3f}}));
        case 309:
            return over(n, {{0.0f, SLookPose{}}, {0.3f, pose({{J::leftKnee, 0.4f}, {J::leftLeg, -0.1f}}, 0.0f, -0.08f)},
                            {0.7f, pose({{J::rightKnee, 0.4f}, {J::rightLeg, -0.1f}}, 0.0f, -0.08f)}, {1.0f, SLookPose{}}});
        case 311:
            return fidget(pose({{J::leftArm, -1.2f}, {J::leftElbow, -1.4f}, {J::head, 0.45f}}));
        default:
            break;
    }
    // A counter from behind: the elbow driven back.
    if (s == 60) {
        return over(n, {{0.0f, SLookPose{}}, {0.3f, pose({{J::rightArm, -0.5f}, {J::rightElbow, -1.4f}})},
                        {0.5f, pose({{J::rightArm, 1.0f}, {J::rightElbow, -0.3f}, {J::chest, -0.2f}})}, {1.0f, SLookPose{}}});
    }
    // Dodge rolls: down and tucked while the root carries him aside, up again; the crouched
    // shuffles step aside in the crouch.
    if (s == 63 || s == 64 || s == 105 || s == 106) {
        const SLookPose tuck = with(crouch(0.9f), {{J::leftArm, -0.9f}, {J::rightArm, -0.9f}, {J::leftElbow, -1.4f},
                                                   {J::rightElbow, -1.4f}, {J::head, 0.4f}});
        return over(n, {{0.0f, SLookPose{}}, {0.2f, crouch(0.6f)}, {0.5f, tuck}, {0.8f, crouch(0.5f)}, {1.0f, SLookPose{}}});
    }
    if (inside(s, 107, 110)) {
        const SLookPose low = crouch(0.8f);
        return over(n, {{0.0f, low}, {0.5f, with(low, {{J::leftLeg, -0.3f}, {J::leftKnee, -0.3f}, {J::rightKnee, 0.2f}})},
                        {1.0f, low}});
    }
    // Falling, and landing in the knees.
    if (s == 95) {
        const SLookPose flail = pose({{J::leftArm, -1.8f}, {J::rightArm, -1.4f}, {J::leftKnee, 0.6f}, {J::head, -0.2f}});
        return writhe(n, flail, pose({{J::leftArm, -1.3f}, {J::rightArm, -1.9f}, {J::rightKnee, 0.6f}, {J::head, -0.1f}}));
    }
    if (s == 96) {
        return over(n, {{0.0f, crouch(0.7f)}, {0.4f, crouch(0.8f)}, {1.0f, SLookPose{}}});
    }
    // The jet: the spring into the air, the landing, the reload in flight.
    const SLookPose hover = pose({{J::leftKnee, 0.4f}, {J::rightKnee, 0.6f}, {J::leftLeg, -0.2f}});
    if (s == kSoldierTakeOffState) {
        return over(n, {{0.0f, SLookPose{}}, {0.4f, crouch(0.5f)}, {0.8f, aiming(hover)}, {1.0f, aiming(hover)}});
    }
    if (s == kSoldierJetsOffState) {
        return over(n, {{0.0f, aiming(hover)}, {0.5f, crouch(0.6f)}, {1.0f, SLookPose{}}});
    }
    if (s == 113) {
        return reloading(n, hover);
    }
    // The stalker's drop, and the knife drawn from the left boot or put back.
    const SLookPose toBoot = pose({{J::spine, 0.5f}, {J::chest, 0.3f}, {J::head, -0.2f}, {J::leftKnee, 0.7f},
                                   {J::rightKnee, 0.3f}, {J::leftLeg, -0.3f}, {J::leftArm, 0.1f}, {J::leftElbow, -0.3f}},
                                  0.0f, -0.4f);
    const SLookPose knifeUp = pose({{J::leftArm, -0.8f}, {J::leftElbow, -1.0f}});
    if (s == 181) {
        return over(n, {{0.0f, SLookPose{}}, {0.5f, with(toBoot, {{J::leftArm, -0.6f}})}, {1.0f, SLookPose{}}});
    }
    if (s == 182 || s == 184) {
        return over(n, {{0.0f, SLookPose{}}, {0.4f, toBoot}, {0.75f, knifeUp}, {1.0f, SLookPose{}}});
    }
    if (s == 183 || s == 185) {
        return over(n, {{0.0f, SLookPose{}}, {0.25f, knifeUp}, {0.6f, toBoot}, {1.0f, SLookPose{}}});
    }
    // A daemite latched on: the soldier fights it, hunches as it feeds, and is thrown back as it
    // bursts out.
    if (s == 332) {
        return writhe(n, pose({{J::leftArm, -2.0f}, {J::rightArm, -1.2f}, {J::head, -0.4f}}),
                      pose({{J::leftArm, -1.2f}, {J::rightArm, -2.2f}, {J::head, 0.3f}}));
    }
    if (s == 335) {
        const SLookPose hunch = pose({{J::spine, 0.5f}, {J::chest, 0.4f}, {J::head, 0.4f}, {J::leftArm, -0.5f},
                                      {J::rightArm, -0.5f}, {J::leftKnee, 0.4f}, {J::rightKnee, 0.4f}},
                                     0.0f, -0.3f);
        return writhe(n, hunch, with(hunch, {{J::chest, -0.3f}, {J::head, -0.5f}}));
    }
    if (s == 336) {
        return flinch(n, true, 1.8f);
    }
    // Being fed on: afraid, held standing, drained on the ground.
    if (s == 312) {
        return held(n, shielding(false));
    }
    if (s == 330 || s == 331) {
        return held(n, shielding(true));
    }
    if (s == 313) {
        return writhe(n, pose({{J::head, -0.5f}, {J::chest, -0.2f}, {J::leftArm, -1.2f}, {J::leftElbow, -1.4f},
                               {J::rightArm, -0.4f}}),
                      pose({{J::head, -0.6f}, {J::chest, -0.25f}, {J::leftArm, -0.9f}, {J::leftElbow, -1.2f},
                            {J::rightArm, -0.7f}, {J::rightElbow, -0.6f}}));
    }
    if (s == 314) {
        return over(n, {{0.0f, pose({{J::head, -0.6f}, {J::chest, -0.25f}})}, {1.0f, kneeling(1.0f)}});
    }
    if (inside(s, 315, 317) || inside(s, 318, 320)) {
        // Lying over the root as the mounting motions lay the pelvis.
        const bool back = s <= 317;
        const SLookPose still = lying(back, s % 3);
        SLookPose overRoot = still;
        overRoot.slide = back ? 3.2f : -3.2f;
        return writhe(n, overRoot, with(overRoot, {{J::leftArm, -0.4f}, {J::rightArm, -0.3f}, {J::head, 0.2f}}));
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// The vampires

// The vampire's hands hang wide of its body: a claw or kick steps in with the blow, so that the
// limb meets what stands before it.
Beats steppingIn(Beats beats) {
    for (size_t k = 1; k + 1 < beats.size(); ++k) {
        beats[k].pose.slide = std::max(beats[k].pose.slide, 1.0f);
    }
    return beats;
}

Beats vampireMotion(const SStateMotion& m) {
    const int32_t s = m.state;
    const int32_t n = m.frames;
    const auto step = [](const float k) { return k * 2.0f; };
    switch (s) {
        case 85:
        case 87:
            return strikes(n, {{step(1.5f), 'R', false}});
        case 86:
            return strikes(n, {{step(1.5f), 'R', false}, {step(3.5f), 'L', false}});
        case 88:
            return steppingIn(strikes(n, {{step(1.5f), 'R', false}, {step(3.5f), 'L', false}}));
        case 89:
            return steppingIn(strikes(n, {{step(1.5f), 'R', true}, {step(3.5f), 'L', true}}));
        case 90:
            return steppingIn(strikes(n, {{step(1.5f), 'L', false}, {step(3.5f), 'R', false}}));
        case 91: {
            Beats beats = strikes(n, {{step(1.5f), 'R', false}});
            for (SLookBeat& b : beats) {
                if (b.frame == step(1.5f)) {
                    b.pose = with(b.pose, {{J::spine, 0.3f}, {J::leftLeg, -0.6f}, {J::leftKnee, 0.6f}});
                    b.pose.slide = 0.6f;
                }
            }
            return beats;
        }
        case 92:
        case 93: {
            // The grabs (normalised 0..1 and 2..3), then the victim pulled to the mouth.
            const SLookPose grabR = pose({{J::rightArm, -1.5f}, {J::rightElbow, -0.2f}, {J::chest, 0.3f}});
            const SLookPose grabL = with(grabR, {{J::leftArm, -1.5f}, {J::leftElbow, -0.2f}});
            const SLookPose bite = pose({{J::rightArm, -1.2f}, {J::rightElbow, -1.3f}, {J::leftArm, -1.2f},
                                         {J::leftElbow, -1.3f}, {J::chest, 0.45f}, {J::neck, 0.3f}, {J::head, 0.4f}});
            return over(n, {{0.0f, pose({{J::rightArm, -0.8f}})},
                            {0.1f, grabR},
                            {0.5f, grabL},
                            {0.75f, bite},
                            {1.0f, pose({{J::rightArm, -0.5f}, {J::rightElbow, -0.6f}})}});
        }
        case 41: {
            // Down into the crouch until the launch, then up, arms thrown forward.
            const SLookPose spring = pose({{J::leftArm, -2.4f}, {J::rightArm, -2.4f}, {J::spine, -0.2f},
                                           {J::leftFoot, 0.5f}, {J::rightFoot, 0.5f}, {J::head, -0.2f}},
                                          0.0f, 0.4f);
            return {{0.0f, SLookPose{}},
                    {static_cast<float>(kVampireLaunchFrame) - 1.0f, with(crouch(1.0f), {{J::leftArm, 0.7f}, {J::rightArm, 0.7f}})},
                    {static_cast<float>(kVampireLaunchFrame) + 1.0f, spring},
                    {static_cast<float>(n), pose({{J::leftArm, -1.6f}, {J::rightArm, -1.6f}, {J::leftKnee, 0.8f},
                                                  {J::rightKnee, 0.8f}, {J::leftLeg, -0.6f}, {J::rightLeg, -0.6f}},
                                                 0.5f)}};
        }
        case 42: {
            // In flight: stretched forward, claws out ahead.
            const SLookPose fly = pose({{J::leftArm, -2.2f}, {J::rightArm, -2.2f}, {J::leftElbow, -0.2f},
                                        {J::rightElbow, -0.2f}, {J::head, -0.5f}, {J::leftKnee, 1.0f},
                                        {J::rightKnee, 1.3f}, {J::leftLeg, 0.2f}},
                                       0.5f);
            return writhe(n, fly, with(fly, {{J::leftKnee, 0.3f}, {J::rightKnee, -0.3f}, {J::leftArm, 0.15f}}));
        }
        case 43:
        case 44:
        case 46:
        case 47:
            // Landing: the knees take the fall.
            return over(n, {{0.0f, crouch(0.3f)}, {0.3f, with(crouch(1.0f), {{J::leftArm, -0.8f}, {J::rightArm, -0.8f}})},
                            {1.0f, SLookPose{}}});
        case 50:
            // Both feet into the wall ahead.
            return over(n, {{0.0f, SLookPose{}},
                            {0.3f, pose({{J::leftLeg, -1.4f}, {J::rightLeg, -1.4f}, {J::leftKnee, 0.2f},
                                         {J::rightKnee, 0.2f}, {J::spine, -0.4f}, {J::leftArm, 0.6f},
                                         {J::rightArm, 0.6f}},
                                        -0.3f, 1.0f)},
                            {1.0f, SLookPose{}}});
        case 51:
            // The cry: head back, arms spread high.
            return over(n, {{0.0f, SLookPose{}},
                            {0.4f, pose({{J::head, -0.7f}, {J::neck, -0.3f}, {J::chest, -0.35f}, {J::leftArm, -2.5f},
                                         {J::rightArm, -2.5f}, {J::leftElbow, -0.5f}, {J::rightElbow, -0.5f}})},
                            {0.8f, pose({{J::head, -0.6f}, {J::chest, -0.3f}, {J::leftArm, -2.3f}, {J::rightArm, -2.3f}})},
                            {1.0f, SLookPose{}}});
        case 22:
            return held(n, with(crouch(0.9f), {{J::head, 0.9f}, {J::chest, 0.5f}, {J::leftArm, -0.6f},
                                               {J::rightArm, -0.6f}, {J::leftElbow, -1.0f}, {J::rightElbow, -1.0f}}));
        case 3:
        case 67:
        case 72:
            return flinch(n, true, s == 72 ? 1.5f : 1.0f);
        case 68:
        case 71:
            return flinch(n, false, s == 71 ? 1.5f : 1.0f);
        case 69:
            return limbFlinch(n, 'R', false);
        case 70:
            return limbFlinch(n, 'L', false);
        case 13:
        case 14:
        case 96:
        case 97:
            // Hooked by the harpoon and pulled: thrown toward the line.
            return flinch(n, s == 14 || s == 96, 1.5f);
        case 98:
        case 99:
            return flinch(n, s == 98, 0.7f);
        case kVampireHealState:
            // Regrowing: bent double, shuddering.
            return writhe(n, with(kneeling(0.8f), {{J::leftArm, -0.8f}, {J::rightArm, -0.6f}}),
                          with(kneeling(1.0f), {{J::leftArm, -0.5f}, {J::rightArm, -0.9f}, {J::chest, -0.2f}}));
        case 79:
        case 80:
        case 81:
        case 82:
        case 83:
            return flinch(n, s != 79 && s != 81, 1.2f);
        case 52:
        case 53:
        case 58:
        case 59:
            return fall(n, true, s % 3);
        case 54:
        case 55:
            return fall(n, false, s % 3);
        case 56: {
            // Headless, staggering on.
            const SLookPose a = pose({{J::leftArm, -1.4f}, {J::rightArm, -0.3f}, {J::rightKnee, 0.6f},
                                      {J::rightLeg, -0.3f}, {J::chest, 0.2f}},
                                     0.1f, -0.15f);
            const SLookPose b = pose({{J::leftArm, -0.4f}, {J::rightArm, -1.6f}, {J::leftKnee, 0.6f},
                                      {J::leftLeg, -0.3f}, {J::chest, -0.2f}},
                                     -0.1f, -0.15f);
            return writhe(n, a, b);
        }
        case 60:
        case 61:
        case 65:
        case 66:
            return held(n, lying(true, s % 3));
        case 62:
        case 63:
        case 64:
            return held(n, lying(false, s % 3));
        case kVampireBloodStormState: {
            const SLookPose arch = pose({{J::head, -0.7f}, {J::chest, -0.4f}, {J::leftArm, -0.8f}, {J::rightArm, -0.7f}});
            return over(n, {{0.0f, SLookPose{}}, {0.3f, arch}, {0.6f, with(kneeling(0.2f), {{J::head, -0.5f}})},
                            {1.0f, kneeling(1.0f)}});
        }
        case 101:
        case 102:
            return writhe(n, pose({{J::head, -0.6f}, {J::neck, -0.2f}, {J::leftArm, -1.0f}, {J::leftElbow, -1.2f}}),
                          pose({{J::head, -0.7f}, {J::neck, -0.3f}, {J::leftArm, -0.7f}, {J::rightArm, -0.6f}}));
        case 103:
        case 104:
        case 105:
        case 106:
        case 107:
        case 108: {
            const bool back = s <= 105;
            SLookPose down = lying(back, s % 3);
            down.slide = back ? 2.5f : -2.5f;
            if (s == 103 || s == 106) {
                // Dragged down from the standing drink onto the ground, where the feed goes on.
                Beats beats = fall(n, back, s % 3);
                for (SLookBeat& b : beats) {
                    b.pose.slide += down.slide * b.frame / static_cast<float>(n);
                }
                beats.back().pose = down;
                return beats;
            }
            return writhe(n, down, with(down, {{J::leftArm, -0.3f}, {J::head, 0.2f}}));
        }
        case 75:
        case 76:
        case 77:
        case 78: {
            return writhe(n, crawling('L'), crawling('R'));
        }
        default:
            break;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// The mauler, the bat, the daemite and the nest. Their strikes land where the rigs place the
// striking bones, so each swing passes through the rest pose at its window.

struct SWindow {
    float from;
    float to;
    SLookPose wound;
};

// Wound up before each window, at rest through it.
Beats windBack(const int32_t frames, const std::vector<SWindow>& windows) {
    Beats beats = {{0.0f, SLookPose{}}};
    for (const SWindow& w : windows) {
        beats.push_back({std::max(beats.back().frame + 0.5f, w.from - 2.5f), w.wound});
        beats.push_back({w.from, SLookPose{}});
        beats.push_back({w.to, SLookPose{}});
    }
    if (beats.back().frame < static_cast<float>(frames)) {
        beats.push_back({static_cast<float>(frames), SLookPose{}});
    }
    return beats;
}

// The mauler's long arms reach ahead of it: as it tips over they turn to lie along the ground.
Beats armsAlongTheGround(Beats beats) {
    constexpr float kOnBack = 1.35f;
    constexpr float kOnFace = -1.8f;
    for (SLookBeat& b : beats) {
        const float k = b.pose.tilt / kHalfPi;
        const float turn = k < 0.0f ? -k * kOnBack : k * kOnFace;
        b.pose.turns[slot(J::leftArm)] += turn;
        b.pose.turns[slot(J::rightArm)] += turn;
    }
    return beats;
}

Beats maulerMotion(const SStateMotion& m) {
    const int32_t s = m.state;
    const int32_t n = m.frames;
    const auto raised = [](const char side) {
        return pose({{arm(side), -0.9f}, {J::chest, -0.2f}, {arm(other(side)), 0.2f}});
    };
    if (inside(s, 19, 23) && m.phases.size() == 4) {
        // The strike windows lie between the first two phase marks and the last two.
        const auto at = [&m](const size_t k) { return static_cast<float>(m.phases[k]); };
        return windBack(n, {{at(0), at(1), raised('R')}, {at(2), at(3), raised('L')}});
    }
    if (inside(s, 36, 47)) {
        return flinch(n, s % 2 == 0, s >= 42 ? 1.4f : 1.0f);
    }
    if (inside(s, 48, 51)) {
        return armsAlongTheGround(fall(n, s % 2 == 0, s % 3));
    }
    if (inside(s, 52, 55)) {
        return armsAlongTheGround(held(n, lying(s % 2 == 0, s % 3)));
    }
    return {};
}

Beats batMotion(const SStateMotion& m) {
    const int32_t s = m.state;
    const int32_t n = m.frames;
    if (!m.phases.empty() && m.phases.size() == 4 && m.phases[0] == 3) {
        // Wings raised over the back before each strike window, the head drawn back.
        const SLookPose wound = pose({{J::leftArm, -0.9f}, {J::rightArm, -0.9f}, {J::head, -0.4f}, {J::chest, -0.2f}});
        const auto at = [&m](const size_t k) { return static_cast<float>(m.phases[k]); };
        return windBack(n, {{at(0), at(1), wound}, {at(2), at(3), wound}});
    }
    if (inside(s, 17, 20)) {
        return flinch(n, s % 2 == 1);
    }
    // On its back, its hunched body turned over, the wings spread on the ground.
    const SLookPose upturned = pose({{J::leftArm, 0.4f}, {J::rightArm, 0.3f}, {J::head, 0.3f}}, -kPi, kBatOverRise);
    if (inside(s, 22, 25) || s == 27) {
        // Dying (or landing from the fall dead): the bat topples over backward.
        const SLookPose tipping = pose({{J::leftArm, -1.0f}, {J::rightArm, -1.0f}, {J::head, -0.3f}}, -1.3f, 1.2f);
        return {{0.0f, SLookPose{}},
                {0.4f * static_cast<float>(n), tipping},
                {0.8f * static_cast<float>(n), upturned},
                {static_cast<float>(n), upturned}};
    }
    if (s == 26) {
        // Falling: the wings beat at nothing.
        const SLookPose up = pose({{J::leftArm, -2.4f}, {J::rightArm, -2.4f}, {J::head, -0.4f}});
        return writhe(n, up, pose({{J::leftArm, -1.2f}, {J::rightArm, -1.2f}, {J::head, -0.2f}}));
    }
    if (inside(s, 28, 32)) {
        return held(n, upturned);
    }
    return {};
}

Beats daemiteMotion(const SStateMotion& m) {
    const int32_t n = m.frames;
    if (m.phases.size() == 4 && m.phases[0] == 4) {
        // The head and forelegs drawn back and up before the bite.
        const SLookPose wound = pose({{J::chest, -0.5f}, {J::head, -0.4f}, {J::leftArm, -0.5f}, {J::rightArm, -0.5f}},
                                     0.0f, 0.2f, -0.3f);
        return windBack(n, {{static_cast<float>(m.phases[0]), static_cast<float>(m.phases[1]), wound}});
    }
    const int32_t s = m.state;
    const SLookPose belly = pose({{J::leftArm, -1.2f}, {J::rightArm, -1.2f}, {J::leftElbow, -1.0f},
                                  {J::rightElbow, -1.0f}, {J::tail, 0.6f}},
                                 -kPi * 0.95f, 2.0f, -1.2f);
    if (inside(s, 32, 35)) {
        // Dying: rolled over onto its back, the legs curling.
        return over(n, {{0.0f, SLookPose{}}, {0.5f, pose({{J::leftArm, -0.8f}}, -kHalfPi, 1.0f, -0.5f)},
                        {0.8f, belly}, {1.0f, belly}});
    }
    if (inside(s, 36, 39)) {
        return held(n, belly);
    }
    if (inside(s, 52, 58)) {
        return flinch(n, s % 2 == 0);
    }
    return {};
}

Beats nestMotion(const SStateMotion& m) {
    const int32_t n = m.frames;
    switch (m.state) {
        case 4:
            // The hurt: the body shrinks back and shudders.
            return over(n, {{0.0f, SLookPose{}}, {0.2f, pose({{J::spine, -0.3f}, {J::head, -0.3f}})},
                            {0.45f, pose({{J::spine, 0.15f}, {J::head, 0.2f}})}, {1.0f, SLookPose{}}});
        case 5:
            // Dying: the body slumps over and the crown droops.
            return over(n, {{0.0f, SLookPose{}}, {0.4f, pose({{J::spine, 0.4f}, {J::head, 0.3f}})},
                            {0.85f, pose({{J::spine, 1.1f}, {J::head, 0.6f}})}, {1.0f, pose({{J::spine, 1.1f}, {J::head, 0.6f}})}});
        case 6:
            return held(n, pose({{J::spine, 1.1f}, {J::head, 0.6f}}));
        default:
            break;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// The states the shipped creatures' motions above leave still: Heinrich's, the maraisreq's and the
// tethered bat's, the daemite's, the vampire's and the nest's other states, and an idle breath
// for whatever a look's class only stands or waits in.

// Breathing in place: the chest swells, the head lifts, the body rises a little and settles.
Beats breathing(const int32_t frames, const int32_t state) {
    const float k = 1.0f + 0.2f * static_cast<float>(state % 4);
    const SLookPose in =
        pose({{J::spine, -0.04f * k}, {J::chest, -0.06f * k}, {J::head, 0.06f * k}, {J::tail, 0.12f * k}}, 0.0f,
             0.05f * k);
    return over(frames, {{0.0f, SLookPose{}}, {0.5f, in}, {1.0f, SLookPose{}}});
}

// The middle of the strike window k (phase positions 2k+1..2k+2) of a motion with four phase frames.
float windowMiddle(const SStateMotion& m, const size_t k) {
    return 0.5f * static_cast<float>(m.phases[2 * k] + m.phases[2 * k + 1]);
}

Beats heinrichMotion(const SStateMotion& m) {
    const int32_t s = m.state;
    const int32_t n = m.frames;
    if ((s == 4 || inside(s, 56, 94)) && m.phases.size() == 4) {
        // A claw, punch or kick swung through the first window, and a second blow through the
        // second window for the attacks that hit twice.
        const bool kicks = s == 69 || s == 75 || s == 76 || s == 78;
        const char side = s == 67 || s == 68 ? 'R' : 'L';
        std::vector<SStrike> blows = {{windowMiddle(m, 0), kicks ? 'R' : side, kicks}};
        if (s == 4 || s == 58 || s == 69 || inside(s, 79, 82)) {
            blows.push_back({windowMiddle(m, 1), kicks ? 'L' : other(side), false});
        }
        return strikes(n, blows);
    }
    if (inside(s, 108, 123)) {
        const int32_t kind = s % 4;
        return kind < 2 ? flinch(n, kind == 0, s >= 116 ? 1.4f : 1.0f)
                        : limbFlinch(n, s % 8 < 4 ? 'L' : 'R', kind == 3);
    }
    if (inside(s, 133, 144)) {
        return fall(n, s % 2 == 0, s % 3);
    }
    if (inside(s, 145, 156)) {
        // Lying as the dying state twelve before it ended.
        return held(n, lying((s - 12) % 2 == 0, (s - 12) % 3));
    }
    if (inside(s, 95, 100)) {
        return over(n, {{0.0f, SLookPose{}}, {0.5f, aiming(SLookPose{})}, {1.0f, aiming(SLookPose{})}});
    }
    if (inside(s, 101, 103)) {
        return firing(n, SLookPose{});
    }
    if (inside(s, 104, 107)) {
        // Down to the ground for the gun (dropped or picked up) and up again.
        const SLookPose low = with(crouch(0.8f), {{J::rightArm, -0.9f}, {J::rightElbow, -0.3f}});
        return over(n, {{0.0f, SLookPose{}}, {0.45f, low}, {1.0f, SLookPose{}}});
    }
    if (s == 3 || s == 6) {
        return throwing(n, 'R', 6.0f);
    }
    if (s == 51) {
        const SLookPose sprung = pose({{J::leftArm, -0.8f}, {J::rightArm, -0.8f}}, 0.0f, 0.6f);
        return over(n, {{0.0f, SLookPose{}}, {0.4f, crouch(0.6f)}, {0.7f, sprung}, {1.0f, SLookPose{}}});
    }
    if (m.stride != 0.0f) {
        return walking(n, m.stride > 1.5f ? 0.7f : 0.45f, m.stride > 1.5f ? 1.0f : 0.6f);
    }
    return {};
}

// The maraisreq's body has no joints the poses turn: it moves as a whole, rearing, lunging,
// recoiling and sinking.
Beats maraisreqMotion(const SStateMotion& m) {
    const int32_t s = m.state;
    const int32_t n = m.frames;
    if (inside(s, 26, 30) && m.phases.size() == 4) {
        // Reared back before the window, the head driven in through it.
        const SLookPose reared = pose({}, -0.2f, 0.4f, -0.6f);
        return windBack(n, {{static_cast<float>(m.phases[0]), static_cast<float>(m.phases[1]), reared}});
    }
    if (inside(s, 39, 46) || s == 56) {
        const float sign = s % 2 == 0 ? 1.0f : -1.0f;
        const SLookPose recoil = pose({}, -0.15f * sign, -0.2f, -0.5f * sign);
        return over(n, {{0.0f, SLookPose{}}, {0.3f, recoil}, {1.0f, SLookPose{}}});
    }
    const SLookPose slumped = pose({}, 0.3f, -0.3f, 0.2f);
    if (inside(s, 31, 34)) {
        return over(n, {{0.0f, SLookPose{}}, {0.4f, pose({}, -0.15f, 0.2f)}, {0.85f, slumped}, {1.0f, slumped}});
    }
    if (inside(s, 35, 38)) {
        return held(n, slumped);
    }
    if (inside(s, 64, 70) || s == 8 || s == 5 || s == 6) {
        // Struggling: on the harpoon's line, bursting out, tearing at itself.
        return writhe(n, pose({}, 0.12f, 0.2f, -0.3f), pose({}, -0.12f, 0.1f, -0.5f));
    }
    if (s == 23 || s == 47 || s == 63) {
        return over(n, {{0.0f, SLookPose{}}, {0.5f, pose({}, -0.25f, 0.5f)}, {1.0f, SLookPose{}}});
    }
    if (s == 25 || s == 48 || s == 52 || s == 58 || s == 60 || s == 62) {
        return over(n, {{0.0f, pose({}, 0.1f, -0.3f)}, {1.0f, SLookPose{}}});
    }
    if (m.stride != 0.0f || s == 21 || s == 22) {
        // Striding: the body bobs with its steps and sways as it turns.
        const float sway = s == 21 ? 0.1f : (s == 22 ? -0.1f : 0.0f);
        return over(n, {{0.0f, SLookPose{}}, {0.25f, pose({}, 0.05f + sway, 0.15f)}, {0.5f, SLookPose{}},
                        {0.75f, pose({}, 0.05f - sway, 0.15f)}, {1.0f, SLookPose{}}});
    }
    return {};
}

Beats daemiteOtherMotion(const SStateMotion& m) {
    const int32_t s = m.state;
    const int32_t n = m.frames;
    const SLookPose flat =
        pose({{J::leftArm, -0.6f}, {J::rightArm, -0.6f}, {J::head, 0.3f}, {J::tail, -0.3f}}, 0.0f, -0.6f);
    const SLookPose stretched = pose({{J::leftArm, -1.0f}, {J::rightArm, -1.0f}, {J::head, -0.3f}, {J::tail, -0.3f}});
    if (s == 40 || s == 41 || s == 46 || s == 47) {
        return over(n, {{0.0f, SLookPose{}}, {0.7f, flat}, {1.0f, flat}});
    }
    if (s == 42 || s == 43 || s == 48 || s == 49) {
        return held(n, flat);
    }
    if (s == 44 || s == 45 || s == 50 || s == 51) {
        return over(n, {{0.0f, flat}, {1.0f, SLookPose{}}});
    }
    if (s == 20 || s == 23) {
        // Crouched, then sprung off the ground.
        return over(n, {{0.0f, SLookPose{}}, {0.4f, pose({{J::chest, 0.3f}, {J::head, 0.2f}}, 0.15f, -0.4f)},
                        {1.0f, stretched}});
    }
    if (s == 21 || s == 24) {
        return writhe(n, stretched, with(stretched, {{J::tail, 0.4f}}));
    }
    if (s == 22 || s == 63) {
        return over(n, {{0.0f, stretched}, {0.4f, pose({{J::chest, 0.3f}}, 0.1f, -0.4f)}, {1.0f, SLookPose{}}});
    }
    if (s == 30 || s == 31) {
        // Tumbling off and righting itself.
        return over(n, {{0.0f, SLookPose{}}, {0.4f, pose({{J::leftArm, -0.8f}}, -0.9f, 0.8f)}, {1.0f, SLookPose{}}});
    }
    if (s == 29) {
        return held(n, pose({{J::leftArm, -1.2f}, {J::rightArm, -1.2f}, {J::tail, 0.6f}}, -kPi * 0.95f, 2.0f, -1.2f));
    }
    if (s == 3 || s == 5 || inside(s, 18, 19) || inside(s, 25, 28) || inside(s, 59, 62) || inside(s, 64, 71)) {
        // Clinging, burrowing, bursting out and caught: the body writhes, the tail lashes.
        return writhe(n, pose({{J::chest, 0.2f}, {J::head, -0.3f}, {J::tail, 0.5f}, {J::leftArm, -0.4f}}),
                      pose({{J::chest, -0.2f}, {J::head, 0.2f}, {J::tail, -0.5f}, {J::rightArm, -0.4f}}));
    }
    return {};
}

Beats vampireOtherMotion(const SStateMotion& m) {
    const int32_t s = m.state;
    const int32_t n = m.frames;
    if (inside(s, 4, 9) || s == 20 || inside(s, 79, 84)) {
        return s % 3 == 2 ? limbFlinch(n, s % 2 == 0 ? 'L' : 'R', s >= 79) : flinch(n, s % 2 == 0);
    }
    if (s == 10 || s == 48) {
        return writhe(n, pose({{J::leftArm, -2.2f}, {J::rightArm, -2.0f}, {J::leftKnee, 0.5f}}),
                      pose({{J::leftArm, -1.6f}, {J::rightArm, -2.4f}, {J::rightKnee, 0.5f}}));
    }
    if (s == 11 || s == 49) {
        return over(n, {{0.0f, crouch(0.7f)}, {1.0f, SLookPose{}}});
    }
    if (s == 73 || s == 74) {
        return getUp(n, s == 73);
    }
    if (s == 45) {
        return over(n, {{0.0f, crouch(0.8f)}, {0.5f, pose({{J::leftArm, -1.2f}, {J::rightArm, -1.2f}}, 0.0f, 0.4f)},
                        {1.0f, SLookPose{}}});
    }
    if (m.stride != 0.0f) {
        return walking(n, m.stride > 3.0f ? 0.7f : 0.45f, m.stride > 3.0f ? 1.0f : 0.6f);
    }
    return {};
}

Beats nestOtherMotion(const SStateMotion& m) {
    if (m.state == 1) {
        // The birth: the body heaves, its opening thrust forward, and settles.
        return over(m.frames, {{0.0f, SLookPose{}}, {0.3f, pose({{J::spine, -0.25f}, {J::head, -0.3f}}, 0.0f, 0.2f)},
                               {0.6f, pose({{J::spine, 0.2f}, {J::head, 0.25f}}, 0.0f, -0.1f)}, {1.0f, SLookPose{}}});
    }
    return {};
}

bool isSoldierLook(const std::string& look) {
    const std::vector<std::string>& bases = soldierModelBases();
    return std::find(bases.begin(), bases.end(), look) != bases.end();
}

// The rig's bones as the poses read them: names, parents, rest places and the joints' bones.
struct SBody {
    std::vector<std::string> names;
    std::vector<int32_t> parents;
    std::vector<SVec> rest;
    std::array<int32_t, static_cast<size_t>(J::count)> joints = {};
};

SBody bodyOf(const SCreatureRigDesc& rig) {
    SBody body;
    int32_t count = 1;
    for (const std::string& name : rig.bones) {
        count = std::max(count, rigBoneIndex(rig, name) + 1);
    }
    body.names.assign(static_cast<size_t>(count), std::string());
    for (const std::string& name : rig.bones) {
        const int32_t b = rigBoneIndex(rig, name);
        if (b >= 0) {
            body.names[static_cast<size_t>(b)] = name;
        }
    }
    for (int32_t b = 0; b < count; ++b) {
        const std::string& name = body.names[static_cast<size_t>(b)];
        const std::string parent = b > 0 ? parentName(rig, name) : std::string();
        const int32_t up = parent.empty() || parent == name ? -1 : rigBoneIndex(rig, parent);
        body.parents.push_back(up > 0 ? up : -1);
        body.rest.push_back(lookRestPoint(rig, b));
    }
    for (size_t j = 0; j < body.joints.size(); ++j) {
        body.joints[j] = rigBoneIndex(rig, jointBone(rig, static_cast<J>(j)));
    }
    return body;
}

SLookBonePose poseBody(const SBody& body, const SLookPose& p) {
    const size_t count = body.names.size();
    std::vector<float> own(count, 0.0f);
    for (size_t j = 0; j < body.joints.size(); ++j) {
        if (body.joints[j] > 0) {
            own[static_cast<size_t>(body.joints[j])] += p.turns[j];
        }
    }
    SLookBonePose out;
    out.places.assign(count, {0.0f, 0.0f, 0.0f});
    out.turns.assign(count, 0.0f);
    std::vector<int32_t> done(count, 0);
    const SVec shift = {0.0f, p.rise, p.slide};
    // Parents first; a chain longer than the body (a loop) is cut at the root.
    const std::function<void(size_t, size_t)> place = [&](const size_t b, const size_t depth) {
        if (done[b] != 0) {
            return;
        }
        const int32_t parent = depth < count ? body.parents[b] : -1;
        if (parent > 0 && static_cast<size_t>(parent) != b) {
            const auto up = static_cast<size_t>(parent);
            place(up, depth + 1);
            const SVec span = look::sub(body.rest[b], body.rest[up]);
            out.places[b] = look::add(out.places[up], turnX(span, out.turns[up]));
            out.turns[b] = out.turns[up] + own[b];
        } else {
            out.places[b] = look::add(turnX(body.rest[b], p.tilt), shift);
            out.turns[b] = p.tilt + own[b];
        }
        done[b] = 1;
    };
    for (size_t b = 1; b < count; ++b) {
        place(b, 0);
    }
    return out;
}

// Samples the beats at every frame and writes each moving bone's turn and place.
void writeMotion(const SBody& body, SStateMotion& m, const Beats& beats) {
    std::vector<SLookBonePose> frames;
    for (int32_t f = 0; f <= m.frames; ++f) {
        const auto at = static_cast<float>(f);
        size_t k = 0;
        while (k + 1 < beats.size() && beats[k + 1].frame <= at) {
            ++k;
        }
        SLookPose p = beats[k].pose;
        if (k + 1 < beats.size() && beats[k + 1].frame > beats[k].frame && at > beats[k].frame) {
            const float u = (at - beats[k].frame) / (beats[k + 1].frame - beats[k].frame);
            p = blend(beats[k].pose, beats[k + 1].pose, u * u * (3.0f - 2.0f * u));
        }
        frames.push_back(poseBody(body, p));
    }
    // No bone sinks far below the lowest one at rest: a bent body is lifted off the ground.
    float lowest = 1e9f;
    for (size_t b = 1; b < body.rest.size(); ++b) {
        lowest = std::min(lowest, body.rest[b][1]);
    }
    const float floor = lowest - kGroundGive;
    for (SLookBonePose& f : frames) {
        float low = 1e9f;
        for (size_t b = 1; b < f.places.size(); ++b) {
            low = std::min(low, f.places[b][1]);
        }
        if (low < floor) {
            for (size_t b = 1; b < f.places.size(); ++b) {
                f.places[b][1] += floor - low;
            }
        }
    }
    for (size_t b = 1; b < body.names.size(); ++b) {
        bool moves = false;
        for (const SLookBonePose& f : frames) {
            const SVec d = look::sub(f.places[b], body.rest[b]);
            moves = moves || std::fabs(f.turns[b]) > 1e-5f || std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) > 1e-5f;
        }
        if (!moves) {
            continue;
        }
        for (int32_t f = 0; f <= m.frames; ++f) {
            const SLookBonePose& p = frames[static_cast<size_t>(f)];
            m.boneTurns.push_back({body.names[b], {f, p.turns[b]}});
            m.boneKeys.push_back({body.names[b], f, look::sub(p.places[b], body.rest[b])});
        }
    }
}

}  // namespace

int32_t lookBoneParent(const SCreatureRigDesc& rig, const int32_t bone) {
    const SBody body = bodyOf(rig);
    return bone > 0 && bone < static_cast<int32_t>(body.parents.size()) ? body.parents[static_cast<size_t>(bone)] : -1;
}

SLookBonePose poseBones(const SCreatureRigDesc& rig, const SLookPose& pose) {
    return poseBody(bodyOf(rig), pose);
}

std::vector<SLookBeat> lookMotionBeats(const SCreatureRigDesc& rig, const SStateMotion& motion) {
    if (isSoldierLook(rig.look)) {
        return soldierMotion(motion);
    }
    Beats beats;
    if (rig.look == "vampette" || rig.look == "vamp" || rig.look == "hedrox") {
        beats = vampireMotion(motion);
        beats = beats.empty() ? vampireOtherMotion(motion) : beats;
    } else if (rig.look == "mauler") {
        return maulerMotion(motion);
    } else if (rig.look == "bigbat") {
        return batMotion(motion);
    } else if (rig.look == "daemite") {
        beats = daemiteMotion(motion);
        beats = beats.empty() ? daemiteOtherMotion(motion) : beats;
    } else if (rig.look == "nest") {
        beats = nestMotion(motion);
        beats = beats.empty() ? nestOtherMotion(motion) : beats;
    } else if (rig.look == "heinrich") {
        beats = heinrichMotion(motion);
    } else if (rig.look == "marai3") {
        beats = maraisreqMotion(motion);
    } else if (rig.look != "bat" && rig.look != "pure_cluster") {
        return {};
    }
    // What the class only stands, hangs or waits in breathes.
    return beats.empty() ? breathing(motion.frames, motion.state) : beats;
}

void addLookMotions(SCreatureRigDesc& rig) {
    if (rig.look.empty()) {
        return;
    }
    // The states the look moves in that play the plain motion so far get one of their own.
    std::vector<bool> has(static_cast<size_t>(std::max(rig.stateCount, 0)), false);
    for (const SStateMotion& m : rig.motions) {
        if (m.state >= 0 && m.state < rig.stateCount) {
            has[static_cast<size_t>(m.state)] = true;
        }
    }
    for (int32_t state = 0; state < rig.stateCount; ++state) {
        SStateMotion plain;
        plain.state = state;
        if (!has[static_cast<size_t>(state)] && !lookMotionBeats(rig, plain).empty()) {
            rig.motions.push_back(plain);
        }
    }
    const SBody body = bodyOf(rig);
    for (SStateMotion& m : rig.motions) {
        if (!m.boneKeys.empty() || !m.boneTurns.empty()) {
            continue;
        }
        const Beats beats = lookMotionBeats(rig, m);
        if (beats.empty()) {
            continue;
        }
        writeMotion(body, m, beats);
    }
}

}  // namespace creaturerig
