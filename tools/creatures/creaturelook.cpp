// The game looks of the creature rigs: their bones, bodies, strides and measured motions.
#include "tools/creatures/creaturelook.h"

#include "tools/creatures/creaturelookbody.h"
#include "tools/creatures/creaturelookmesh.h"
#include "tools/creatures/creaturelookmotion.h"
#include "tools/creatures/soldierrig.h"

#include <algorithm>
#include <cmath>

namespace creaturerig {

using look::SVec;

namespace {

constexpr const char* kRootBone = "Bip01";

bool isListed(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// A bone's place in this list is its index in the looked model: the root is 0 and the rig's bones
// follow in order. Bones in withoutBones are left out, so the ones after them move down.
// placeMeasuredKeys and addStride pass indices from rigBoneIndex to lookRestPoint, which reads
// this list, so both must number the bones alike.
std::vector<std::string> lookBones(const SCreatureRigDesc& rig) {
    std::vector<std::string> bones = {kRootBone};
    for (const std::string& bone : rig.bones) {
        if (bone != kRootBone && !isListed(rig.withoutBones, bone)) {
            bones.push_back(bone);
        }
    }
    return bones;
}

bool isSoldierLook(const std::string& look) {
    return isListed(soldierModelBases(), look);
}

// The soldier's measuring motions: at the measured frame the bone reaches the rig's point in the
// model's space; the other keys go back to the rest pose. A hand drags its forearm half way; the
// pelvis carries the whole body.
void placeMeasuredKeys(SCreatureRigDesc& rig) {
    // A key at exactly this point does not name a target: it stands for the rest pose and gets a
    // zero offset below.
    const SVec elsewhere = {0.0f, 1.0f, 0.0f};
    for (SStateMotion& m : rig.extraMotions) {
        if (m.boneKeys.empty()) {
            continue;
        }
        // The new keys are gathered apart because one key may become several. They hold offsets
        // from the rest pose where the old ones held points in model space, so this conversion
        // must run only once on a rig; a second run would subtract the rest points again.
        std::vector<SBoneKey> keys;
        for (const SBoneKey& key : m.boneKeys) {
            const int32_t bone = rigBoneIndex(rig, key.bone);
            if (bone < 0) {
                continue;
            }
            SVec delta = {0.0f, 0.0f, 0.0f};
            if (key.at != elsewhere) {
                delta = look::sub(key.at, lookRestPoint(rig, bone));
            }
            // Each entry is a bone and its share of the offset. A left hand whose target lies 2
            // units from its rest point gives the forearm a key of 1 unit at the same frame.
            std::vector<std::pair<std::string, float>> moved = {{key.bone, 1.0f}};
            if (key.bone == "Bip01 L Hand") {
                moved.emplace_back("Bip01 L ForeArm", 0.5f);
            } else if (key.bone == "Bip01 R Hand") {
                moved.emplace_back("Bip01 R ForeArm", 0.5f);
            } else if (key.bone == "Bip01 Pelvis") {
                // The skeleton is flat, so moving the pelvis carries nothing with it. Each other
                // bone the rig lists gets the same full offset, which shifts the body without
                // bending it.
                for (const std::string& other : rig.bones) {
                    if (other != key.bone) {
                        moved.emplace_back(other, 1.0f);
                    }
                }
            }
            for (const auto& [name, share] : moved) {
                // The forearm names are fixed here and rig.bones may still list bones the rig goes
                // without, so each name is looked up before it gets a key.
                if (rigBoneIndex(rig, name) >= 0) {
                    keys.push_back({name, key.frame, look::scale(delta, share)});
                }
            }
        }
        m.boneKeys = keys;
    }
}

// A limb stepping: its bones from the body outward, which way round the cycle it starts, and
// whether it is a leg (its end stays level) or an arm.
struct SLimb {
    std::vector<std::string> chain;
    // Radians added to the cycle's angle; two limbs that differ by pi are half a cycle apart.
    float phase;
    bool leg;
};

// Turns about the x axis, leaving x alone; a positive angle takes +y towards +z, so (0, 1, 0)
// turned by a quarter circle becomes (0, 0, 1). A bone hanging down therefore swings towards -z
// for a positive angle and towards +z for a negative one.
SVec turnX(const SVec& v, const float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v[0], v[1] * c - v[2] * s, v[1] * s + v[2] * c};
}

// Adds a stepping cycle to the motion: the legs swing and bend at the knees, the arms swing
// against them. The skeleton is flat, so each bone's place follows its chain here: every bone
// takes its turn and the place its chain's turns carry it to.
void addStride(const SCreatureRigDesc& rig, SStateMotion& m, const std::vector<SLimb>& limbs, const float swing,
               const float bend) {
    // The cycle is keyed at its quarters, rounded to whole frames: 10 frames give 0, 3, 5, 8 and
    // 10. The last key is a full turn after the first, so the pose closes on itself. In very short
    // motions quarters fall on the same frame and are kept once: 2 frames give 0, 1 and 2.
    constexpr float kTwoPi = 6.28318531f;
    std::vector<int32_t> frames;
    for (int32_t q = 0; q <= 4; ++q) {
        const int32_t frame = (m.frames * q + 2) / 4;
        if (frames.empty() || frame != frames.back()) {
            frames.push_back(frame);
        }
    }
    for (const SLimb& limb : limbs) {
        std::vector<int32_t> bones;
        for (const std::string& name : limb.chain) {
            bones.push_back(rigBoneIndex(rig, name));
        }
        // One missing bone drops the whole limb, since each place is worked out from the bone
        // before it. Both branches below also need a second bone.
        if (bones.size() < 2 || std::find(bones.begin(), bones.end(), -1) != bones.end()) {
            continue;
        }
        const size_t n = bones.size();
        // poses[j][k] is bone j at the k-th key frame: its turn summed along the chain, and its
        // place in model space.
        std::vector<std::vector<std::pair<float, SVec>>> poses(n);
        for (const int32_t frame : frames) {
            // The max keeps a motion of no frames from dividing by zero.
            const float phi = kTwoPi * static_cast<float>(frame) / static_cast<float>(std::max(m.frames, 1)) + limb.phase;
            std::vector<float> angles(n, 0.0f);
            if (limb.leg) {
                // The thigh swings with the sine, and the knee bends only while the cosine is
                // positive, which is while the thigh moves towards +z. Joints between the knee and
                // the end bend back by 0.8 of the knee's angle. With a bend of 0.6, a four-bone
                // leg at phase 0 starts with angles 0, 0.6, -0.48 and -0.12.
                angles[0] = -swing * std::sin(phi);
                float total = angles[0];
                for (size_t j = 1; j + 1 < n; ++j) {
                    angles[j] = bend * std::max(0.0f, std::cos(phi)) * (j == 1 ? 1.0f : -0.8f);
                    total += angles[j];
                }
                // Undoing the sum of the turns before it leaves the end at its rest direction. In
                // a two-bone leg the loop above does not run, so the second bone is the level end
                // and there is no knee bend.
                angles[n - 1] = -total;
            } else {
                // The sign is opposite to the thigh's, so an arm swings against the leg of its own
                // side. The elbow is held bent by 0.3 and folds further in the other half of the
                // cycle. Bones past the elbow keep angle 0 and follow the forearm rigidly.
                angles[0] = 0.7f * swing * std::sin(phi);
                angles[1] = -0.3f - 0.3f * bend * std::max(0.0f, -std::cos(phi));
            }
            SVec place = lookRestPoint(rig, bones[0]);
            float turned = 0.0f;
            for (size_t j = 0; j < n; ++j) {
                if (j > 0) {
                    // The span from the previous bone is turned by the sum of the angles before
                    // this bone; its own angle is added only afterwards, as it moves just what
                    // comes after it. A shin 1 unit below a thigh turned by -0.45 ends up about
                    // 0.43 towards +z and 0.10 higher.
                    const SVec span = look::sub(lookRestPoint(rig, bones[j]), lookRestPoint(rig, bones[j - 1]));
                    place = look::add(place, turnX(span, turned));
                }
                turned += angles[j];
                poses[j].emplace_back(turned, place);
            }
        }
        for (size_t j = 0; j < n; ++j) {
            const std::string& name = limb.chain[j];
            const SVec rest = lookRestPoint(rig, bones[j]);
            for (size_t k = 0; k < frames.size(); ++k) {
                // The turn stored is the sum along the chain, not the joint's own angle, because
                // no parent bone passes its turn on. The first bone never leaves its rest point,
                // so it needs no position key.
                m.boneTurns.push_back({name, {frames[k], poses[j][k].first}});
                if (j > 0) {
                    m.boneKeys.push_back({name, frames[k], look::sub(poses[j][k].second, rest)});
                }
            }
        }
    }
}

// The demons' legs and arms; the fingers follow the hand.
void addDemonLimbs(std::vector<SLimb>& limbs, const std::string& look, const char s, const float phase) {
    const auto side = [s](const std::string& stem) { return std::string("Bip01 ") + s + " " + stem; };
    // These fingers are common to both hands of the demons handled here. The looks add their own
    // below, because a name the rig lacks would make addStride drop the whole arm.
    std::vector<std::string> fingers = {"Finger0", "Finger01", "Finger1", "Finger11", "Finger2", "Finger21"};
    if (look == "beliar") {
        limbs.push_back({{side("Thigh"), side("Calf"), side("HorseLink"), side("Foot"), side("Toe0")}, phase, true});
        if (s == 'L') {
            fingers.insert(fingers.end(), {"Finger02", "Finger03", "Finger04", "Finger05"});
        }
    } else if (look == "twin") {
        limbs.push_back({{side("Thigh"), side("Calf"), side("Foot"), side("Toe0")}, phase, true});
    } else {
        limbs.push_back({{side("Thigh"), side("Calf")}, phase, true});
        fingers.insert(fingers.end(), {"Finger12", "Finger22"});
    }
    // The fingers are not a real chain, but they can follow the hand in one list: with no angle
    // past the elbow, the spans between them add up to each finger's rest offset from the forearm,
    // turned as one piece.
    std::vector<std::string> arm = {side("UpperArm"), side("Forearm"), side("Hand")};
    for (const std::string& finger : fingers) {
        arm.push_back(side(finger));
    }
    limbs.push_back({arm, phase, false});
}

// Gives the limbs that step for a look, the right side half a cycle after the left. A look with no
// branch here, such as "nest" or "thule", gets an empty list, and addStrides then leaves its
// motions alone.
std::vector<SLimb> limbsOf(const std::string& look) {
    constexpr float kPi = 3.14159265f;
    const auto side = [](const char* const stem, const char s) { return std::string("Bip01 ") + s + " " + stem; };
    std::vector<SLimb> limbs;
    for (const char s : {'L', 'R'}) {
        const float phase = s == 'L' ? 0.0f : kPi;
        if (isSoldierLook(look)) {
            limbs.push_back({{side("Thigh", s), side("Calf", s), side("Foot", s)}, phase, true});
            limbs.push_back({{side("UpperArm", s), side("ForeArm", s), side("Hand", s)}, phase, false});
        } else if (look == "vampette" || look == "vamp" || look == "hedrox") {
            limbs.push_back({{side("Thigh", s), side("Calf", s), side("HorseLink", s), side("Foot", s)}, phase, true});
            limbs.push_back({{side("UpperArm", s), side("Forearm", s), side("Hand", s)}, phase, false});
        } else if (look == "mauler") {
            limbs.push_back({{side("Thigh", s), side("Calf", s), side("Foot", s), side("Toe0", s)}, phase, true});
        } else if (look == "daemite") {
            // The arms are entered as legs because this look walks on them; with two bones each,
            // the forearm keeps its rest direction while the upper arm swings.
            limbs.push_back({{s == 'L' ? "bip d larm" : "bip d rarm", s == 'L' ? "bip d lforearm" : "bip d rforearm"},
                             phase, true});
        } else if (look == "mutate" || look == "mutate_2") {
            limbs.push_back({{side("Thigh", s), side("Calf", s), side("Foot", s), side("Toe0", s)}, phase, true});
        } else if (look == "mech") {
            const auto mech = [s](const char* const stem) { return std::string("Bip02 ") + s + " " + stem; };
            limbs.push_back({{mech("Thigh"), mech("Calf"), mech("HorseLink"), mech("Foot"), mech("Toe0")}, phase, true});
        } else if (look == "Queen") {
            // Four legs a side, each out of step with its neighbours and with the other side's.
            const char letter = s == 'L' ? 'l' : 'r';
            // The question mark in the stem gives way to the side's letter: "mf?leg_" with joint
            // "1" on the left makes "Bip_mflleg_1".
            const auto leg = [letter](const std::string& stem, const std::vector<const char*>& joints) {
                std::vector<std::string> chain;
                for (const char* const joint : joints) {
                    chain.push_back("Bip_" + stem.substr(0, stem.find('?')) + letter + stem.substr(stem.find('?') + 1) +
                                    joint);
                }
                return chain;
            };
            limbs.push_back({leg("f?leg_", {"1", "2", "end"}), phase, true});
            limbs.push_back({leg("mf?leg_", {"1", "2", "3", "end"}), phase + kPi, true});
            limbs.push_back({leg("mb?leg_", {"1", "2", "end"}), phase, true});
            limbs.push_back({leg("b?leg_", {"1", "2", "end"}), phase + kPi, true});
        } else if (look == "beliar" || look == "twin" || look == "daem_war") {
            addDemonLimbs(limbs, look, s, phase);
        } else if (look == "marai3") {
            // Diagonal pairs step together.
            const std::string l = s == 'L' ? "l" : "r";
            limbs.push_back({{"bip_f" + l + "leg1", "bip_f" + l + "leg2", "bip_f" + l + "leg3"}, phase, true});
            limbs.push_back({{"bip_b" + l + "leg1", "bip_b" + l + "leg2"}, phase + kPi, true});
        } else if (look == "heinrich") {
            limbs.push_back({{side("Thigh", s), side("Calf", s), side("Foot", s), side("Toe0", s)}, phase, true});
            limbs.push_back({{side("UpperArm", s), side("Forearm", s), side("Hand", s)}, phase, false});
        }
    }
    return limbs;
}

// The motions that step: those whose root moves, the soldier's walk and runs.
bool steps(const std::string& look, const SStateMotion& m) {
    // Any root movement counts, backward strides included. For looks other than the soldiers this
    // is the only test.
    if (m.stride != 0.0f) {
        return true;
    }
    if (!isSoldierLook(look)) {
        return false;
    }
    // The rfind call with position 0 tests whether the name begins with "run".
    return m.state == kSoldierWalkState || m.state == kSoldierPistolRunState || m.state == kSoldierRifleRunState ||
           m.state == kSoldierFastRunState || m.name.rfind("run", 0) == 0;
}

void addStrides(SCreatureRigDesc& rig) {
    const std::vector<SLimb> limbs = limbsOf(rig.look);
    if (limbs.empty()) {
        return;
    }
    // The plain motion of a state that steps but has none of its own yet; the soldier's walks and
    // runs carry him by their root.
    if (isSoldierLook(rig.look)) {
        for (const int32_t state : {kSoldierWalkState, kSoldierSearchWalkState, kSoldierPatrolWalkState,
                                    kSoldierUnarmedWalkState, kSoldierPistolRunState, kSoldierRifleRunState,
                                    kSoldierFastRunState}) {
            // The first motion of the state is used, or a new one is added if there is none. The
            // reference is taken afresh for each state, because adding a motion can move the
            // vector's contents.
            const auto own = std::find_if(rig.motions.begin(), rig.motions.end(),
                                          [state](const SStateMotion& m) { return m.state == state; });
            SStateMotion& m = own != rig.motions.end() ? *own : rig.motions.emplace_back();
            m.state = state;
            // A stride the rig has already set is kept.
            if (m.stride == 0.0f) {
                const bool walk = state == kSoldierWalkState || state == kSoldierSearchWalkState ||
                                  state == kSoldierPatrolWalkState || state == kSoldierUnarmedWalkState;
                m.stride = walk ? kSoldierWalkStride : kSoldierRunStride;
            }
        }
    }
    for (std::vector<SStateMotion>* const list : {&rig.motions, &rig.extraMotions}) {
        for (SStateMotion& m : *list) {
            // A motion that already has keys or turns keeps its own pose. That is why withGameLook
            // places the special keys of a look before it calls addStrides.
            if (m.boneKeys.empty() && m.boneTurns.empty() && steps(rig.look, m)) {
                // The soldier's walks (those that carry him less far) swing as walks.
                const bool run = m.state != kSoldierWalkState && (m.name.rfind("run", 0) == 0 || m.stride > 2.5f ||
                                                                  (isSoldierLook(rig.look) && m.state != kSoldierWalkState &&
                                                                   m.stride != kSoldierWalkStride));
                // A run swings wider and bends the knees more than a walk. Beliar's strides of 2
                // and -2 both come out as walks.
                addStride(rig, m, limbs, run ? 0.7f : 0.45f, run ? 1.0f : 0.6f);
            }
        }
    }
}

}  // namespace

// Cells are numbered row by row in the order of the enum: cap is 9, so it lies in column 1 of row
// 1, at pixel (64, 64). Inserting a value in the enum moves each cell after it, so the painter and
// the models must be built from the same order.
std::array<int32_t, 2> lookCellOrigin(const ELookCell cell) {
    const int32_t index = static_cast<int32_t>(cell);
    return {(index % kLookColumns) * kLookCellSize, (index / kLookColumns) * kLookCellSize};
}

// The list is built once, on the first call, and shared from then on. Names are compared exactly,
// so "Queen" needs its capital.
const std::vector<std::string>& gameLooks() {
    static const std::vector<std::string> looks = [] {
        std::vector<std::string> out = soldierModelBases();
        for (const char* const other :
             {"vampette", "vamp", "hedrox", "bigbat", "nest", "mauler", "daemite", "pure_cluster"}) {
            out.emplace_back(other);
        }
        for (const char* const other : {"mech", "mutate", "mutate_2", "Queen"}) {
            out.emplace_back(other);
        }
        for (const char* const demon : {"beliar", "twin", "daem_war", "thule"}) {
            out.emplace_back(demon);
        }
        for (const char* const other : {"marai3", "heinrich", "bat"}) {
            out.emplace_back(other);
        }
        return out;
    }();
    return looks;
}

bool hasGameLook(const std::string& look) {
    return isListed(gameLooks(), look);
}

std::string lookSkinName(const std::string& look) {
    return look + "_skin.tif";
}

SCreatureRigDesc withGameLook(SCreatureRigDesc rig, const std::string& look) {
    if (!hasGameLook(look)) {
        return rig;
    }
    // The order of the steps from here matters. The look's name comes first because later steps
    // choose by it. The rest places follow, since the measured keys are turned into offsets from
    // them. The strides come after the special keys, as they skip motions that have keys.
    rig.look = look;
    // The rig's own places stay (the class measures reaches from them); the look places the rest.
    for (const auto& [name, at] : look::restPlaces(look)) {
        // The search also sees places added in this loop, so if a look names a bone twice the
        // first place stands.
        bool placed = false;
        for (const auto& [own, ownAt] : rig.boneOffsets) {
            placed = placed || own == name;
        }
        if (!placed) {
            rig.boneOffsets.emplace_back(name, at);
        }
    }
    if (isSoldierLook(look)) {
        placeMeasuredKeys(rig);
    }
    if (look == "mutate" || look == "mutate_2") {
        look::placeMutateStrikes(rig);
    }
    if (look == "heinrich") {
        look::placeHeinrichReaches(rig);
    }
    if (look == "Queen") {
        look::placeQueenKeys(rig);
    }
    if (look == "bat") {
        look::placeTvBatKeys(rig);
    }
    addStrides(rig);
    addLookMotions(rig);
    return rig;
}

std::array<float, 3> lookRestPoint(const SCreatureRigDesc& rig, const int32_t bone) {
    // The bone list is rebuilt on each call, so lookModel asks once for each bone and keeps the
    // answers.
    const std::vector<std::string> bones = lookBones(rig);
    // The root, a negative index and one past the end all give the origin, so a caller cannot tell
    // a missing bone from the root.
    if (bone <= 0 || bone >= static_cast<int32_t>(bones.size())) {
        return {0.0f, 0.0f, 0.0f};
    }
    // As the test rig places a bone that nothing places.
    std::array<float, 3> at = {0.0f, 1.0f + 0.25f * static_cast<float>(bone), 0.0f};
    // The loop runs on after a match, so the last offset given for a bone counts. A bone with none
    // stays on the column above: bone 4 sits at height 2.
    for (const auto& [name, offset] : rig.boneOffsets) {
        if (name == bones[static_cast<size_t>(bone)]) {
            at = offset;
        }
    }
    return at;
}

deformablewriter::SDeformableDesc lookModel(const SCreatureRigDesc& rig, const std::string& skeletonName) {
    const std::vector<std::string> bones = lookBones(rig);
    const int32_t count = static_cast<int32_t>(bones.size());
    std::vector<SVec> rest;
    // rest is indexed by bone, like the model's bone arrays filled below; the body, the part
    // bounds and the packets all measure from these same points.
    for (int32_t b = 0; b < count; ++b) {
        rest.push_back(lookRestPoint(rig, b));
    }
    look::CLookBody body(rig, rest);
    look::buildBody(body, rig.look);

    deformablewriter::SDeformableDesc m;
    m.skeletonName = skeletonName;
    m.material.baseTexture = lookSkinName(rig.look);
    for (int32_t b = 0; b < count; ++b) {
        m.boneOffsets.push_back(rest[static_cast<size_t>(b)]);
        // This empty box stays for a bone that carries no part; the others are replaced or widened
        // in the part loop.
        m.boneBounds.push_back({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
        m.boneWords.push_back(0);
        m.childBones.push_back(body.childOf(b));
    }
    std::vector<bool> boneHasBounds(static_cast<size_t>(count), false);
    // Counts only the parts written, not those skipped, so that a packet's index matches its
    // part's position in m.parts.
    int32_t index = 0;
    for (const std::string& part : rig.parts) {
        if (isListed(rig.withoutParts, part)) {
            continue;
        }
        look::SLookMesh mesh = body.meshOf(part);
        // For a part that has a shape, this must be a valid bone index, as it is used below
        // without a check.
        int32_t bone = body.boneOfPart(part);
        if (mesh.vertices.empty()) {
            // A part the look does not shape: a small knot on its bone, so it can still be hit.
            bone = bone > 0 ? bone : (count > 1 ? 1 + index % (count - 1) : 0);
            look::blob(mesh, rest[static_cast<size_t>(bone)], {0.15f, 0.15f, 0.15f}, {{bone, 1.0f}},
                       {body.fleshCell()}, 6, 4);
        }
        // The box holds three minimums and then three maximums. It starts inside out, so the first
        // vertex sets all six.
        deformablewriter::SBox bounds = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
        for (const look::SLookVertex& v : mesh.vertices) {
            // The vertices are in model space, while the bounds are measured from the bone's rest
            // point.
            const SVec local = look::sub(v.p, rest[static_cast<size_t>(bone)]);
            for (size_t axis = 0; axis < 3; ++axis) {
                bounds[axis] = std::min(bounds[axis], local[axis]);
                bounds[axis + 3] = std::max(bounds[axis + 3], local[axis]);
            }
        }
        m.parts.push_back({part, bone, bounds});
        deformablewriter::SBox& boneBox = m.boneBounds[static_cast<size_t>(bone)];
        // The first part on a bone replaces the zero box. Merging with it would stretch the bounds
        // to the bone's own origin even where no part reaches it. Later parts widen the box to
        // hold them all.
        if (!boneHasBounds[static_cast<size_t>(bone)]) {
            boneBox = bounds;
            boneHasBounds[static_cast<size_t>(bone)] = true;
        } else {
            for (size_t axis = 0; axis < 3; ++axis) {
                boneBox[axis] = std::min(boneBox[axis], bounds[axis]);
                boneBox[axis + 3] = std::max(boneBox[axis + 3], bounds[axis + 3]);
            }
        }
        m.packets.push_back({index, -1, look::meshPacket(mesh, rest)});
        ++index;
    }
    return m;
}

}  // namespace creaturerig
