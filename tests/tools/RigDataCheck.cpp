// A creature's skeleton and model read from the game data, and the questions a class asks of them.
#include "tests/tools/RigDataCheck.h"

#include "core/anim/skeleton.h"
#include "support/CInStreamMemory.h"
#include "support/xform.h"
#include "tools/creatures/creaturerig.h"
#include "tools/gamedata/actMission.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace rigdata {

namespace {

// Serves strikeReach twice: as the starting value of its maximum, which a measured frame replaces,
// and as its answer when nothing could be measured.
constexpr float kNoReach = -1e9f;
// Keys this close to the rest pose do not move the bone.
constexpr float kStill = 1e-4f;

bool contains(const std::vector<int32_t>& list, const int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The phase position the controller reports at the frame of the motion.
float phasePosition(const SMotion& m, const float x) {
    if (x <= 0.0f) {
        return 0.0f;
    }
    // The end counts as one more mark: with marks at frames 10 and 20 of 30, frame 30 gives 3.
    // Leaving here also keeps the divisor of the last line above zero.
    if (x >= static_cast<float>(m.frameCount)) {
        return static_cast<float>(m.phaseCount) + 1.0f;
    }
    // Each stretch between marks spans one whole unit, whatever its length in frames. With marks
    // at 10 and 20, frame 5 gives 0.5, frame 10 gives 1 and frame 15 gives 1.5.
    float prev = 0.0f;
    for (int32_t i = 0; i < m.phaseCount; ++i) {
        const auto p = static_cast<float>(m.phaseFrames[i]);
        // Strictly greater, so a frame right on a mark opens the next stretch, and p - prev cannot
        // be zero because prev <= x < p.
        if (p > x) {
            return static_cast<float>(i) + (x - prev) / (p - prev);
        }
        prev = p;
    }
    // Past the last mark the motion's end closes the stretch: with marks at 10 and 20 of 30, frame
    // 25 gives 2 + 5 / 10 = 2.5. Without marks the whole motion runs from 0 to 1.
    return static_cast<float>(m.phaseCount) + (x - prev) / (static_cast<float>(m.frameCount) - prev);
}

// Rest is the identity rotation with no translation, as pose translations are relative to the bone
// offsets that strikeReach adds. The size of w is compared because a quaternion and its negative
// are the same rotation. Scale is not looked at.
bool atRest(const SPoseBone& bone) {
    return std::fabs(bone.rotation.w) > 1.0f - kStill && std::fabs(bone.rotation.x) < kStill &&
           std::fabs(bone.rotation.y) < kStill && std::fabs(bone.rotation.z) < kStill &&
           std::fabs(bone.translation.x) < kStill && std::fabs(bone.translation.y) < kStill &&
           std::fabs(bone.translation.z) < kStill;
}

// The callers use only differences of z between two frames, so a constant offset in the track
// cancels out.
CVector rootAt(const CSkeletalAnimation& m, const float frame) {
    CVector zero;
    zero.set(0.0f, 0.0f, 0.0f);
    return sampleVectorTrack(m.rootTrack, frame, zero);
}

}  // namespace

// Defined here, not in the header, because the header only declares CSkeleton and
// CDeformableModel, and the unique_ptr members need the complete types to delete them.
CRigDataCheck::CRigDataCheck() = default;
CRigDataCheck::~CRigDataCheck() = default;

bool CRigDataCheck::read(const std::string& skeletonBytes, const std::string& modelBytes, std::string& error) {
    mSkeleton = std::make_unique<CSkeleton>();
    CInStreamMemory skb(skeletonBytes.data(), static_cast<int32_t>(skeletonBytes.size()));
    char text[kSkeletonErrorSize] = {};
    if (!mSkeleton->readStreamBinary(&skb, "rig.skb", text, sizeof text)) {
        error = text;
        // Without a skeleton stateCount gives 0 and motionOfState gives -1, so after a failed read
        // the queries answer as for a creature without motions.
        mSkeleton.reset();
        return false;
    }
    mModel = std::make_unique<CDeformableModel>();
    CInStreamMemory bfm(modelBytes.data(), static_cast<int32_t>(modelBytes.size()));
    mModel->loadStreamBinary(&bfm, "rig.bfm");
    // The model gets a plain pointer while mSkeleton stays the owner. mModel is declared after
    // mSkeleton and so is destroyed first; keep that order.
    mModel->setSkeletonPtr(mSkeleton.get());
    return true;
}

namespace {

// The first match in mission order wins when several missions ship the same base. The result
// points into the mission table and is not a copy.
const actmission::SActCreature* findActCreature(const std::string& base) {
    for (const actmission::SActMission& mission : actmission::actMissions()) {
        for (const actmission::SActCreature& creature : mission.creatures) {
            if (creature.base == base) {
                return &creature;
            }
        }
    }
    return nullptr;
}

}  // namespace

bool CRigDataCheck::readActCreature(const std::string& base, std::string& error) {
    const actmission::SActCreature* const creature = findActCreature(base);
    if (creature == nullptr) {
        error = "no act mission ships the creature " + base;
        return false;
    }
    const auto files = creaturerig::creatureFiles(creature->base, creature->rig(), creature->skeleton);
    std::string skb;
    std::string bfm;
    // Only the two files whose whole path matches are kept; the others made for the creature are
    // passed over.
    for (const auto& [path, bytes] : files) {
        if (path == "data/" + creature->skeleton + ".skb") {
            skb = bytes;
        } else if (path == "models/" + creature->base + ".bfm") {
            bfm = bytes;
        }
    }
    return read(skb, bfm, error);
}

bool CRigDataCheck::readGameFolder(const std::string& folder, const std::string& base, std::string& error) {
    const actmission::SActCreature* const creature = findActCreature(base);
    if (creature == nullptr) {
        error = "no act mission ships the creature " + base;
        return false;
    }
    std::string bytes[2];
    // The mission table supplies the skeleton's name, which can differ from the model's base.
    // Index 0 is the skeleton and 1 the model, the order read takes them in.
    const std::string paths[2] = {folder + "/data/" + creature->skeleton + ".skb",
                                  folder + "/models/" + creature->base + ".bfm"};
    for (int32_t i = 0; i < 2; ++i) {
        // Binary mode keeps the bytes as they are on platforms that translate line ends in text
        // mode.
        std::ifstream in(paths[i], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A file that did not open leaves the stream failed; one that opened but holds nothing is
        // caught by the empty text.
        if (!in || text.str().empty()) {
            error = "cannot read " + paths[i];
            return false;
        }
        bytes[i] = text.str();
    }
    return read(bytes[0], bytes[1], error);
}

int32_t CRigDataCheck::stateCount() const {
    return mSkeleton ? mSkeleton->stateCount : 0;
}

// The loop tests mSkeleton, so an index of 0 or more also proves that a skeleton is loaded. The
// other queries rely on this when they use mSkeleton->motions.
int32_t CRigDataCheck::motionOfState(const int32_t state) const {
    for (int32_t i = 0; mSkeleton && i < mSkeleton->motionCount; ++i) {
        if (mSkeleton->motions[i].state == state) {
            return i;
        }
    }
    return -1;
}

std::vector<int32_t> CRigDataCheck::statesWithoutMotion() const {
    std::vector<int32_t> out;
    for (int32_t state = 0; state < stateCount(); ++state) {
        if (motionOfState(state) < 0) {
            out.push_back(state);
        }
    }
    return out;
}

std::vector<int32_t> CRigDataCheck::frozen(const std::vector<int32_t>& states) const {
    std::vector<int32_t> out;
    std::vector<SPoseBone> pose(static_cast<size_t>(kMaxSkeletonBones));
    for (const int32_t state : states) {
        const int32_t index = motionOfState(state);
        // A state without a motion is not reported as frozen; statesWithoutMotion lists those.
        if (index < 0) {
            continue;
        }
        const CSkeletalAnimation& m = mSkeleton->motions[index];
        // The root's net travel is tested first, as it can settle the answer without posing any
        // frame.
        bool moves = std::fabs(rootAt(m, static_cast<float>(m.frameCount)).z - rootAt(m, 0.0f).z) > kStill;
        // Both end frames are included, and the search stops at the first bone found away from
        // rest.
        for (int32_t f = 0; f <= m.frameCount && !moves; ++f) {
            m.getPoseFrame(pose.data(), static_cast<float>(f));
            for (int32_t b = 0; b < m.trackCount && !moves; ++b) {
                moves = !atRest(pose[static_cast<size_t>(b)]);
            }
        }
        if (!moves) {
            out.push_back(state);
        }
    }
    return out;
}

std::vector<int32_t> CRigDataCheck::notHandingOver(const std::vector<int32_t>& states,
                                                   const std::vector<int32_t>& targets) const {
    std::vector<int32_t> out;
    for (const int32_t state : states) {
        int32_t motion = motionOfState(state);
        // The motion played and the state wanted are followed separately, since an end can change
        // the motion without adopting its state.
        int32_t desired = state;
        std::set<std::pair<int32_t, int32_t>> seen;
        bool handed = false;
        // A pair met twice means the chain has closed into a loop. Say state 5 ends in a motion
        // showing 9 without adopting it, and that motion's transition for 5 leads back: the pair
        // of the first motion and 5 returns, and 5 is reported unless it is a target itself.
        while (motion >= 0 && !handed && seen.insert({motion, desired}).second) {
            const SMotion& m = mSkeleton->motions[motion];
            const SMotionTransition& end = m.endTransition;
            if (end.targetMotion < 0 || end.targetMotion >= mSkeleton->motionCount) {
                break;
            }
            motion = end.targetMotion;
            if (end.adoptState != 0) {
                desired = mSkeleton->motions[motion].state;
            }
            handed = contains(targets, desired);
            // The controller asks the new motion for the desired state it does not show.
            const SMotion& now = mSkeleton->motions[motion];
            // This jump happens within the same pass, before the new motion's own end is followed.
            // If no transition fits, the motion plays on to its end.
            if (!handed && desired != now.state) {
                for (int32_t t = 0; t < now.transitionCount; ++t) {
                    if (now.transitions[t].state == desired) {
                        motion = now.transitions[t].targetMotion;
                        if (now.transitions[t].adoptState != 0 && motion >= 0 && motion < mSkeleton->motionCount) {
                            desired = mSkeleton->motions[motion].state;
                            handed = contains(targets, desired);
                        }
                        // The first transition for the desired state decides; later ones for the
                        // same state are not tried.
                        break;
                    }
                }
            }
        }
        if (!handed) {
            out.push_back(state);
        }
    }
    return out;
}

std::vector<int32_t> CRigDataCheck::notHeld(const std::vector<int32_t>& states) const {
    std::vector<int32_t> out;
    for (const int32_t state : states) {
        const int32_t index = motionOfState(state);
        // Unlike in frozen, a state without a motion is reported here.
        if (index < 0) {
            out.push_back(state);
            continue;
        }
        const SMotion& m = mSkeleton->motions[index];
        const int32_t next = m.endTransition.targetMotion;
        // A motion whose end leads back to itself passes, since its state is in the list. An end
        // without a valid target does not.
        bool held = next >= 0 && next < mSkeleton->motionCount && contains(states, mSkeleton->motions[next].state);
        for (int32_t t = 0; t < m.transitionCount && held; ++t) {
            const int32_t to = m.transitions[t].targetMotion;
            held = to >= 0 && to < mSkeleton->motionCount && contains(states, mSkeleton->motions[to].state);
        }
        if (!held) {
            out.push_back(state);
        }
    }
    return out;
}

std::vector<SSignal> CRigDataCheck::signals(const int32_t state) const {
    std::vector<SSignal> out;
    const int32_t index = motionOfState(state);
    if (index >= 0) {
        const SMotion& m = mSkeleton->motions[index];
        for (int32_t i = 0; i < m.signalCount; ++i) {
            out.push_back({m.signals[i].frame, m.signals[i].signal});
        }
    }
    return out;
}

float CRigDataCheck::strikeReach(const int32_t state, const std::string& bone, const float radius, const float from,
                                 const float to) const {
    const int32_t index = motionOfState(state);
    const int32_t target = mSkeleton ? mSkeleton->findBone(bone.c_str(), 0) : -1;
    if (index < 0 || target < 0) {
        return kNoReach;
    }
    const CSkeletalAnimation& m = mSkeleton->motions[index];
    std::vector<SPoseBone> pose(static_cast<size_t>(kMaxSkeletonBones));
    std::vector<SXform> world(static_cast<size_t>(mSkeleton->boneCount));
    float best = kNoReach;
    const float start = rootAt(m, 0.0f).z;
    // A quarter is exact in binary, so the steps add up without drift and the last sample falls on
    // the final frame.
    for (float f = 0.0f; f <= static_cast<float>(m.frameCount); f += 0.25f) {
        const float phase = phasePosition(m, f);
        if (phase < from || phase > to) {
            continue;
        }
        const SPoseBone rest = {{1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
        // Resetting each time keeps a bone that the motion does not write from carrying over the
        // previous sample's pose.
        std::fill(pose.begin(), pose.end(), rest);
        m.getPoseFrame(pose.data(), f);
        // Bones up to the target are enough as long as a parent's index is lower than its child's;
        // world[parent] must already be set for this sample.
        for (int32_t b = 0; b <= target; ++b) {
            SPoseBone local = pose[static_cast<size_t>(b)];
            const CVector& offset = mModel->boneOffsets[b];
            local.translation.set(local.translation.x + offset.x, local.translation.y + offset.y,
                                  local.translation.z + offset.z);
            SXform own;
            boneTransformToMatrix(local, own);
            const int32_t parent = mSkeleton->bones[b].parent;
            if (parent >= 0) {
                composeTransforms(world[static_cast<size_t>(b)], own, world[static_cast<size_t>(parent)]);
            } else {
                world[static_cast<size_t>(b)] = own;
            }
        }
        CVector zero;
        zero.set(0.0f, 0.0f, 0.0f);
        CVector at;
        transformPoint(at, zero, world[static_cast<size_t>(target)]);
        // With the bone at z 1.5, radius 0.5 and the root gone from 0.2 to 1.2, the reach is 1.5 +
        // 0.5 + 1.2 - 0.2 = 3.
        best = std::max(best, at.z + radius + rootAt(m, f).z - start);
    }
    return best;
}

float CRigDataCheck::travel(const int32_t state) const {
    const int32_t index = motionOfState(state);
    // Zero stands for a missing motion as well as for one that ends where it began.
    if (index < 0) {
        return 0.0f;
    }
    const CSkeletalAnimation& m = mSkeleton->motions[index];
    return rootAt(m, static_cast<float>(m.frameCount)).z - rootAt(m, 0.0f).z;
}

std::string listText(const std::vector<int32_t>& states) {
    std::string text;
    for (const int32_t s : states) {
        // The separator goes in front of each number but the first, so the text has no space at
        // either end and an empty list gives an empty text.
        text += (text.empty() ? "" : " ") + std::to_string(s);
    }
    return text;
}

std::vector<int32_t> range(const int32_t from, const int32_t to) {
    std::vector<int32_t> out;
    // Both ends are included, so range(6, 13) gives eight states; from above to gives an empty
    // list.
    for (int32_t s = from; s <= to; ++s) {
        out.push_back(s);
    }
    return out;
}

}  // namespace rigdata
