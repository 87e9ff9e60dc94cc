// The rigid box's state text.
#include "tools/physics/simboxwriter.h"

#include <cstdio>

namespace simboxwriter {

namespace {

// Writes a rigid box's state as indented text lines: version, position, angles, size, weight, the
// two velocities and the awake flag, in that order. Vectors share one helper that puts three
// numbers on a line.
std::string triple(const std::string& indent, const float a, const float b, const float c) {
    char line[160];
    std::snprintf(line, sizeof(line), "%s%f,%f,%f\n", indent.c_str(), a, b, c);
    return line;
}

}  // namespace

std::string boxState(const SBoxStateDesc& d, const std::string& indent) {
    std::string out = indent + "boxVersion\n" + indent + std::to_string(d.version) + "\n" + indent + "boxStateInfo\n";
    out += triple(indent, d.position[0], d.position[1], d.position[2]);
    // Swaps the last two angles for the file's order: {10, 20, 30} is written as 10, 30, 20.
    out += triple(indent, d.angles[0], d.angles[2], d.angles[1]);
    out += triple(indent, d.size[0], d.size[1], d.size[2]);
    char weight[80];
    std::snprintf(weight, sizeof(weight), "%s%f\n", indent.c_str(), d.weight);
    out += weight;
    out += triple(indent, d.bodyVelocity[0], d.bodyVelocity[1], d.bodyVelocity[2]);
    out += triple(indent, d.angularVelocity[0], d.angularVelocity[1], d.angularVelocity[2]);
    // Written as the plain integer, so values other than 0 and 1 pass through unchanged.
    out += indent + std::to_string(d.awake) + "\n";
    return out;
}

}  // namespace simboxwriter
