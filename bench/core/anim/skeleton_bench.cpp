// Pose sampling and key decoding from compressed keys beside keys decoded in advance.
#include "core/anim/skeleton.h"
#include "support/CInStreamMemory.h"
#include "tools/skeleton/skeletonwriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Pose sampling from compressed keys beside the same slerps and lerps on keys decoded in advance,
// and the table-driven key decoding beside the quaternion from std::sin and std::cos.

namespace {

// Both pose benchmarks size their output arrays by this count, so the skeleton built below must
// have exactly this many bones.
constexpr int32_t kBones = 60;
constexpr int32_t kFrames = 90;

// Each bone's parent is the one before it and bone 0 has parent -1, so the skeleton is a single
// unbranched chain. Each track has matching rotation and translation keys at frames 0, 3, up to 90
// inclusive, which makes 31 of each.
skeletonwriter::SSkeletonDesc sixtyBones() {
    skeletonwriter::SSkeletonDesc s;
    s.states = {"stand"};
    skeletonwriter::SAnimationDesc a;
    a.motion.frameCount = kFrames;
    for (int32_t b = 0; b < kBones; ++b) {
        s.bones.push_back({"bone" + std::to_string(b), b - 1});
        skeletonwriter::STrackDesc t;
        for (int32_t f = 0; f <= kFrames; f += 3) {
            // The casts wrap modulo 65536: bone 59 at frame 90 gives 58823 + 11790 = 70613, stored
            // as 5077.
            const auto word = static_cast<uint16_t>(b * 997 + f * 131);
            t.rotation.push_back({f, word, static_cast<uint16_t>(word * 3), static_cast<uint16_t>(word * 7)});
            t.translation.push_back({f, static_cast<float>(f), static_cast<float>(b), 1.0f});
        }
        a.tracks.push_back(t);
    }
    s.motions = {a};
    return s;
}

// Parallel arrays: index k is the same key in all three. One frame list serves both channels
// because the source keys share their frames.
struct SDecodedTrack {
    std::vector<int32_t> frames;
    std::vector<SQuat> rotations;
    std::vector<CVector> translations;
};

void BM_SkeletonPoseFrame(benchmark::State& state) {
    const std::vector<uint8_t> bytes = skeletonwriter::skeletonFile(sixtyBones());
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    CSkeleton skeleton;
    skeleton.loadStreamBinary(&in, "bench.skb");
    SPoseBone pose[kBones];
    float frame = 0.0f;
    for (auto _ : state) {
        skeleton.getPoseFrame(pose, 0, frame);
        benchmark::DoNotOptimize(pose);
        // Steps of 0.37 land mostly between keys. The last step reaches about 90.28, just past the
        // final key, before the wrap to 0. The plain loop must step the same way for the timings
        // to compare.
        frame = frame > kFrames ? 0.0f : frame + 0.37f;
    }
}
BENCHMARK(BM_SkeletonPoseFrame);

// The same work on keys decoded in advance: a linear key search, one slerp and two lerps per bone.
void BM_PlainPoseFrame(benchmark::State& state) {
    const skeletonwriter::SSkeletonDesc desc = sixtyBones();
    std::vector<SDecodedTrack> tracks;
    for (const skeletonwriter::STrackDesc& t : desc.motions[0].tracks) {
        SDecodedTrack d;
        for (size_t k = 0; k < t.rotation.size(); ++k) {
            d.frames.push_back(t.rotation[k].frame);
            d.rotations.push_back(decodeRotationKey({0, t.rotation[k].a, t.rotation[k].b, t.rotation[k].c}));
            CVector v;
            v.set(t.translation[k].x, t.translation[k].y, t.translation[k].z);
            d.translations.push_back(v);
        }
        tracks.push_back(d);
    }
    SPoseBone pose[kBones];
    float frame = 0.0f;
    for (auto _ : state) {
        for (int32_t b = 0; b < kBones; ++b) {
            const SDecodedTrack& d = tracks[static_cast<size_t>(b)];
            // Stops at the first key at or after the frame, or at the last key. Starting at 1
            // keeps lo valid and needs at least two keys per track. Frame 3.7 passes key 3 and
            // stops at key 6, so lo is 1, hi is 2 and u is 0.7 / 3, about 0.23.
            size_t hi = 1;
            while (hi + 1 < d.frames.size() && static_cast<float>(d.frames[hi]) < frame) {
                ++hi;
            }
            const size_t lo = hi - 1;
            // The clamp holds the last key when the frame runs past it: 90.28 would otherwise give
            // u of about 1.09.
            const float u = std::fmin(
                1.0f, std::fmax(0.0f, (frame - static_cast<float>(d.frames[lo])) /
                                          static_cast<float>(d.frames[hi] - d.frames[lo])));
            pose[b].rotation = quatSlerp(d.rotations[lo], d.rotations[hi], u);
            pose[b].translation = lerpVector(d.translations[lo], d.translations[hi], u);
            CVector one;
            one.set(1.0f, 1.0f, 1.0f);
            pose[b].scale = lerpVector(one, one, u);
        }
        benchmark::DoNotOptimize(pose);
        frame = frame > kFrames ? 0.0f : frame + 0.37f;
    }
}
BENCHMARK(BM_PlainPoseFrame);

void BM_DecodeRotationKey(benchmark::State& state) {
    uint16_t word = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeRotationKey({0, word, static_cast<uint16_t>(word * 3), static_cast<uint16_t>(word * 7)}));
        // 257 is odd, so the wrapping word takes all 65536 values before it repeats.
        word = static_cast<uint16_t>(word + 257);
    }
}
BENCHMARK(BM_DecodeRotationKey);

void BM_RotationFromSinCos(benchmark::State& state) {
    uint16_t word = 0;
    for (auto _ : state) {
        // Maps a word to half its angle, with 65536 as a full turn: 16384, a quarter turn, gives
        // pi / 4.
        const auto half = [](const uint16_t w) { return static_cast<float>(w) * 3.14159265f / 65536.0f; };
        const float a = half(word);
        const float b = half(static_cast<uint16_t>(word * 3));
        const float c = half(static_cast<uint16_t>(word * 7));
        const float sA = std::sin(a);
        const float cA = std::cos(a);
        const float sB = std::sin(b);
        const float cB = std::cos(b);
        const float sC = std::sin(c);
        const float cC = std::cos(c);
        // The result has unit length without normalising, because the cross terms of the four
        // squares cancel. Word 0 gives {1, 0, 0, 0}.
        const SQuat q{cA * cB * cC + sA * sB * sC, sA * cB * cC + cA * sB * sC, cA * cB * sC - sA * sB * cC,
                      cA * sB * cC - sA * cB * sC};
        benchmark::DoNotOptimize(q);
        word = static_cast<uint16_t>(word + 257);
    }
}
BENCHMARK(BM_RotationFromSinCos);

}  // namespace
