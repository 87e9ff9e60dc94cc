#pragma once
// A generated skeleton read as the motion controller plays it: the motion that shows a state, where
// a state's motion goes at its end, whether a motion moves at all, its signals and its phase marks
// (the normalised frame the classes read), and a bone's place at a frame of a looked rig.
#include "tools/creatures/creaturelook.h"
#include "tools/creatures/creaturerig.h"
#include "tools/skeleton/skeletonwriter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace rigwalk {

using skeletonwriter::SAnimationDesc;
using skeletonwriter::SSkeletonDesc;

// The first motion that shows the state (the one a jump to the state plays), or null.
inline const SAnimationDesc* motionOfState(const SSkeletonDesc& s, const int32_t state) {
    for (const SAnimationDesc& a : s.motions) {
        if (a.motion.state == state) {
            return &a;
        }
    }
    return nullptr;
}

// Whether any bone or the root leaves its rest place or turn in the motion.
inline bool moves(const SAnimationDesc& a) {
    for (const skeletonwriter::STrackDesc& track : a.tracks) {
        for (const skeletonwriter::SRotationKeyDesc& k : track.rotation) {
            if (k.a != 0 || k.b != 0 || k.c != 0) {
                return true;
            }
        }
        for (const skeletonwriter::SVectorKeyDesc& k : track.translation) {
            if (std::fabs(k.x) + std::fabs(k.y) + std::fabs(k.z) > 1e-5f) {
                return true;
            }
        }
    }
    for (const skeletonwriter::SVectorKeyDesc& k : a.root) {
        if (std::fabs(k.x) + std::fabs(k.y) + std::fabs(k.z) > 1e-5f) {
            return true;
        }
    }
    return false;
}

// Where the state's motion leaves for at its end: the state that then plays and is wanted. -1 when
// the motion comes back to its own state, or plays another whose state is not taken on (the
// controller, still wanting the first, goes back to it).
inline int32_t stateAfterEnd(const SSkeletonDesc& s, const int32_t state) {
    const SAnimationDesc* const a = motionOfState(s, state);
    if (a == nullptr) {
        return -1;
    }
    const skeletonwriter::STransitionDesc& end = a->motion.endTransition;
    if (end.targetMotion < 0 || end.targetMotion >= static_cast<int32_t>(s.motions.size())) {
        return -1;
    }
    const int32_t next = s.motions[static_cast<size_t>(end.targetMotion)].motion.state;
    return next != state && end.adoptState != 0 ? next : -1;
}

// The states the motions' ends lead through from the state, up to the first one accepted (true
// when one is reached) or until a state repeats or leads nowhere.
template <class Accept>
bool endsIn(const SSkeletonDesc& s, const int32_t state, const Accept& accept, std::vector<int32_t>* const path = nullptr) {
    int32_t at = state;
    for (size_t step = 0; step < s.motions.size(); ++step) {
        at = stateAfterEnd(s, at);
        if (at < 0 || at == state) {
            return false;
        }
        if (path != nullptr) {
            path->push_back(at);
        }
        if (accept(at)) {
            return true;
        }
    }
    return false;
}

inline bool hasSignal(const SAnimationDesc& a, const int32_t signal) {
    for (const auto& [frame, code] : a.motion.signals) {
        if (code == signal && frame >= 0 && frame < a.motion.endFrame) {
            return true;
        }
    }
    return false;
}

// The normalised frame the controller reports at a frame of the motion.
inline float normalizedFrame(const SAnimationDesc& a, const float x) {
    const auto count = static_cast<float>(a.motion.frameCount);
    const auto phases = static_cast<float>(a.motion.phases.size());
    if (x <= 0.0f) {
        return 0.0f;
    }
    if (x >= count) {
        return phases + 1.0f;
    }
    float prev = 0.0f;
    for (size_t i = 0; i < a.motion.phases.size(); ++i) {
        const auto p = static_cast<float>(a.motion.phases[i]);
        if (p > x) {
            return static_cast<float>(i) + (x - prev) / (p - prev);
        }
        prev = p;
    }
    return phases + (x - prev) / (count - prev);
}

// A track's vector at a frame, straight between its keys (zero without keys).
inline std::array<float, 3> sampleKeys(const std::vector<skeletonwriter::SVectorKeyDesc>& keys, const float frame) {
    if (keys.empty()) {
        return {0.0f, 0.0f, 0.0f};
    }
    if (frame <= static_cast<float>(keys.front().frame)) {
        return {keys.front().x, keys.front().y, keys.front().z};
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        const auto f0 = static_cast<float>(keys[i - 1].frame);
        const auto f1 = static_cast<float>(keys[i].frame);
        if (frame <= f1) {
            const float u = f1 > f0 ? (frame - f0) / (f1 - f0) : 1.0f;
            return {keys[i - 1].x + (keys[i].x - keys[i - 1].x) * u, keys[i - 1].y + (keys[i].y - keys[i - 1].y) * u,
                    keys[i - 1].z + (keys[i].z - keys[i - 1].z) * u};
        }
    }
    return {keys.back().x, keys.back().y, keys.back().z};
}

// Whether every bone and the root stand as they do at the other frame.
inline bool samePose(const SAnimationDesc& a, const float frame, const float other) {
    const auto same = [](const std::array<float, 3>& p, const std::array<float, 3>& q) {
        return std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]) < 1e-4f;
    };
    const auto turn = [](const std::vector<skeletonwriter::SRotationKeyDesc>& keys, const float at) {
        const skeletonwriter::SRotationKeyDesc* found = nullptr;
        for (const skeletonwriter::SRotationKeyDesc& k : keys) {
            if (static_cast<float>(k.frame) <= at) {
                found = &k;
            }
        }
        return found != nullptr ? std::array<int32_t, 3>{found->a, found->b, found->c} : std::array<int32_t, 3>{};
    };
    for (const skeletonwriter::STrackDesc& track : a.tracks) {
        if (!same(sampleKeys(track.translation, frame), sampleKeys(track.translation, other)) ||
            turn(track.rotation, frame) != turn(track.rotation, other)) {
            return false;
        }
    }
    return same(sampleKeys(a.root, frame), sampleKeys(a.root, other));
}

// A bone of a looked rig in the space of the model's place at the motion's start: its rest place,
// its key and the root's way so far.
inline std::array<float, 3> bonePlaceAt(const creaturerig::SCreatureRigDesc& rig, const SAnimationDesc& a,
                                        const std::string& bone, const float frame) {
    const int32_t b = creaturerig::rigBoneIndex(rig, bone);
    std::array<float, 3> at = creaturerig::lookRestPoint(rig, b);
    if (b >= 0 && static_cast<size_t>(b) < a.tracks.size()) {
        const std::array<float, 3> key = sampleKeys(a.tracks[static_cast<size_t>(b)].translation, frame);
        for (size_t axis = 0; axis < 3; ++axis) {
            at[axis] += key[axis];
        }
    }
    const std::array<float, 3> root = sampleKeys(a.root, frame);
    for (size_t axis = 0; axis < 3; ++axis) {
        at[axis] += root[axis];
    }
    return at;
}

}  // namespace rigwalk
