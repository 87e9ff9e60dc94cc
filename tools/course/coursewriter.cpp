// Course text files for tests, fuzz seeds and demo data.
#include "tools/course/coursewriter.h"

#include <cstdio>

namespace coursewriter {

namespace {

// The quaternion goes out in its stored order, w first. The seventh value is written apart, comma
// included, so the short form ends cleanly after the sixth value.
std::string keyLine(const SKey& key, const bool shortLine) {
    char line[256];
    std::snprintf(line, sizeof line, "%.6f,%.6f,%.6f, %.6f,%.6f,%.6f", key.position[0], key.position[1],
                  key.position[2], key.orientation[0], key.orientation[1], key.orientation[2]);
    std::string out = line;
    if (!shortLine) {
        std::snprintf(line, sizeof line, ",%.6f", key.orientation[3]);
        out += line;
    }
    return out + "\n";
}

}  // namespace

// A count damage changes only the count line; the key lines still follow in full. The damages to
// the last key do nothing when there are no keys, as the loop never runs.
std::string courseText(const std::vector<SKey>& keys, const bool closed, const EDamage damage) {
    std::string out = "// course\n1\n// keys, closed\n";
    if (damage == EDamage::noCountLine) {
        return out;
    }
    long count = static_cast<long>(keys.size());
    if (damage == EDamage::zeroCount) {
        count = 0;
    } else if (damage == EDamage::negativeCount) {
        count = -3;
    } else if (damage == EDamage::hugeCount) {
        count = 2000000000L;
    }
    out += std::to_string(count) + "," + (closed ? "1" : "0") + "\n// x, y, z, qw, qx, qy, qz\n";
    for (size_t i = 0; i < keys.size(); ++i) {
        const bool last = i + 1 == keys.size();
        // The count line is already written with the full number: three keys give a count of 3
        // followed by two key lines.
        if (last && damage == EDamage::shortFile) {
            break;
        }
        if (last && damage == EDamage::badKeyLine) {
            out += "one,two,three, four,five,six,seven\n";
            continue;
        }
        out += keyLine(keys[i], last && damage == EDamage::shortKeyLine);
    }
    return out;
}

}  // namespace coursewriter
