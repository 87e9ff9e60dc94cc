// Skeleton files with their bones, motions, transitions and keys.
#include "tools/skeleton/skeletonwriter.h"

#include <bit>
#include <cstdio>

namespace skeletonwriter {

// Serializes skeleton descriptions to bytes, and single motions to text as well. The file writer
// puts bones and states first, then one animation record per motion; each record opens with the
// plain motion record and adds the keys. The put helpers append to a byte vector, so the order of
// calls is the file layout. Numbers are little-endian, and counts can be overridden without
// changing the entries that follow.
void putInt32(std::vector<uint8_t>& out, const int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int32_t shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(bits >> shift));
    }
}

void putFloat(std::vector<uint8_t>& out, const float value) {
    // Stores the float's bit pattern: 1.0f is 0x3F800000, written as 00 00 80 3F.
    putInt32(out, std::bit_cast<int32_t>(value));
}

void putName(std::vector<uint8_t>& out, const std::string& name, const int32_t size) {
    for (int32_t i = 0; i < size; ++i) {
        // Writes exactly size bytes: short names are padded with zeros, and a name of size or more
        // characters is cut and has no terminator.
        out.push_back(i < static_cast<int32_t>(name.size()) ? static_cast<uint8_t>(name[i]) : 0);
    }
}

namespace {

void putTransition(std::vector<uint8_t>& out, const STransitionDesc& t) {
    putInt32(out, t.state);
    putInt32(out, t.command);
    putInt32(out, t.targetMotion);
    putFloat(out, t.targetFrame);
    putFloat(out, t.duration);
    // Just the low byte is kept; the three zeros after it fill the transition up to 24 bytes.
    out.push_back(static_cast<uint8_t>(t.adoptState));
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
}

// An optional rather than a reserved number marks "no override", so any value, 0 and -1 included,
// can be written as a count.
int32_t countOf(const std::optional<int32_t>& override, const size_t real) {
    return override.value_or(static_cast<int32_t>(real));
}

std::string format(const char* const fmt, auto... args) {
    char buffer[512];
    // Text beyond 511 characters is cut.
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

}  // namespace

// The part before the first count is 70 bytes: a 30-byte name, four 4-byte values and the 24-byte
// end transition. A motion with empty lists adds three counts and takes 82 bytes.
std::vector<uint8_t> motionRecord(const SMotionDesc& m) {
    std::vector<uint8_t> out;
    putName(out, m.name, 30);
    putFloat(out, m.frameRate);
    putInt32(out, m.state);
    putInt32(out, m.frameCount);
    putInt32(out, m.endFrame);
    putTransition(out, m.endTransition);
    putInt32(out, countOf(m.transitionCountOverride, m.transitions.size()));
    for (const STransitionDesc& t : m.transitions) {
        putTransition(out, t);
    }
    putInt32(out, countOf(m.signalCountOverride, m.signals.size()));
    for (const auto& [frame, signal] : m.signals) {
        putInt32(out, frame);
        putInt32(out, signal);
    }
    putInt32(out, countOf(m.phaseCountOverride, m.phases.size()));
    for (const int32_t frame : m.phases) {
        putInt32(out, frame);
    }
    return out;
}

std::string motionText(const SMotionDesc& m) {
    std::string out = "; name, frame rate, state, frames\n";
    out += format("\"%s\",%g,%d,%d\n", m.name.c_str(), static_cast<double>(m.frameRate), m.state, m.frameCount);
    out += "; end frame, target motion, target frame\n";
    // The end transition is spread over this line and the next pair; its state is left out here,
    // though the binary record holds it.
    out += format("%d,%d,%g\n", m.endFrame, m.endTransition.targetMotion,
                  static_cast<double>(m.endTransition.targetFrame));
    out += "; end command, duration, adopt state\n";
    out += format("%d,%g,%d\n", m.endTransition.command, static_cast<double>(m.endTransition.duration),
                  m.endTransition.adoptState);
    out += "; transitions\n";
    out += format("%d\n", countOf(m.transitionCountOverride, m.transitions.size()));
    for (const STransitionDesc& t : m.transitions) {
        // Same field order as the binary transition, without its padding.
        out += format("%d,%d,%d,%g,%g,%d\n", t.state, t.command, t.targetMotion, static_cast<double>(t.targetFrame),
                      static_cast<double>(t.duration), t.adoptState);
    }
    out += "; signals\n";
    out += format("%d\n", countOf(m.signalCountOverride, m.signals.size()));
    for (const auto& [frame, signal] : m.signals) {
        out += format("%d,%d\n", frame, signal);
    }
    out += "; phases\n";
    out += format("%d\n", countOf(m.phaseCountOverride, m.phases.size()));
    for (const int32_t frame : m.phases) {
        out += format("%d\n", frame);
    }
    return out;
}

namespace {

void putVectorKey(std::vector<uint8_t>& out, const SVectorKeyDesc& k) {
    putInt32(out, k.frame);
    putFloat(out, k.x);
    putFloat(out, k.y);
    putFloat(out, k.z);
}

}  // namespace

// The key totals stand before the keys, so the keys are gathered in a separate block while they
// are counted. One track with 2 rotation keys and 1 translation key, plus 3 root keys, gives
// totals 2 and 4 and a block of 2 * 8 + 4 * 16 = 80 bytes.
std::vector<uint8_t> animationRecord(const SAnimationDesc& a) {
    std::vector<uint8_t> out = motionRecord(a.motion);
    int32_t rotationKeys = 0;
    // Root keys have the same form as scale and translation keys and count towards the same total.
    int32_t vectorKeys = static_cast<int32_t>(a.root.size());
    std::vector<uint8_t> block;
    for (const STrackDesc& t : a.tracks) {
        for (const SRotationKeyDesc& k : t.rotation) {
            // Rotation keys store the frame in 16 bits, so 65536 would wrap to 0. The cast also
            // gives the braced list below one element type, which the loop needs.
            const auto frame = static_cast<uint16_t>(k.frame);
            for (const uint16_t word : {frame, k.a, k.b, k.c}) {
                block.push_back(static_cast<uint8_t>(word));
                block.push_back(static_cast<uint8_t>(word >> 8));
            }
        }
        for (const SVectorKeyDesc& k : t.scale) {
            putVectorKey(block, k);
        }
        for (const SVectorKeyDesc& k : t.translation) {
            putVectorKey(block, k);
        }
        rotationKeys += static_cast<int32_t>(t.rotation.size());
        vectorKeys += static_cast<int32_t>(t.scale.size() + t.translation.size());
    }
    // Root keys close the block, after all the tracks' keys.
    for (const SVectorKeyDesc& k : a.root) {
        putVectorKey(block, k);
    }
    putInt32(out, a.rotationTotalOverride.value_or(rotationKeys));
    putInt32(out, a.vectorTotalOverride.value_or(vectorKeys));
    putInt32(out, countOf(a.trackCountOverride, a.tracks.size()));
    out.insert(out.end(), block.begin(), block.end());
    // The block has no separators; these counts, in track order and then the root's, tell where
    // each run of keys ends.
    for (const STrackDesc& t : a.tracks) {
        putInt32(out, countOf(t.rotationCountOverride, t.rotation.size()));
        putInt32(out, countOf(t.scaleCountOverride, t.scale.size()));
        putInt32(out, countOf(t.translationCountOverride, t.translation.size()));
    }
    putInt32(out, countOf(a.rootCountOverride, a.root.size()));
    return out;
}

// Nothing in the file gives a record's length or offset, so a motion is found by walking through
// the ones before it.
std::vector<uint8_t> skeletonFile(const SSkeletonDesc& s) {
    std::vector<uint8_t> out;
    putInt32(out, s.version);
    putInt32(out, countOf(s.boneCountOverride, s.bones.size()));
    for (const SBoneDesc& b : s.bones) {
        // Bone names take 32 bytes, while state and motion names take 30.
        putName(out, b.name, 32);
        putInt32(out, b.parent);
    }
    putInt32(out, countOf(s.stateCountOverride, s.states.size()));
    for (const std::string& state : s.states) {
        putName(out, state, 30);
    }
    putInt32(out, countOf(s.motionCountOverride, s.motions.size()));
    for (const SAnimationDesc& a : s.motions) {
        const std::vector<uint8_t> record = animationRecord(a);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

}  // namespace skeletonwriter
