// Bone-simulation files of every version, and a rig's file.
#include "tools/physics/jugwriter.h"

#include <cstdarg>
#include <cstdio>

namespace jugwriter {

namespace {

// Writes bone-simulation text in the layout that the description's version calls for, and supplies
// a small sample description. Every version has the joint list; versions from 6 up add the collide
// bones. The formatted pieces pass through one helper that appends to the output, and the
// attribute lets the compiler check its arguments against the format.
void append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string& out, const char* const format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // Bounded by the buffer: a piece longer than 511 characters is cut.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    out += line;
}

}  // namespace

std::string jugFile(const SJugDesc& d) {
    std::string out;
    out += "Bone simulation\n";
    append(out, "%d\n", d.version);
    out += "Joint count\n";
    // Only -1 selects the real size; 0 and other negatives such as -2 are written as given.
    append(out, "%d\n", d.jointCountOverride >= 0 || d.jointCountOverride < -1 ? d.jointCountOverride
                                                                               : static_cast<int32_t>(d.joints.size()));
    out += "Joints\n";
    // The number in the file stays as given, but the layout is clamped to 1 to 7: version 9 is
    // written as 9 with joints laid out as in version 7.
    const int32_t v = d.version < 1 ? 1 : (d.version > 7 ? 7 : d.version);
    for (const SJointDesc& j : d.joints) {
        if (v > 1) {
            // The column line is repeated before each joint, not written once for the list.
            out += "bone,stiffness,damping...\n";
        }
        if (v <= 2) {
            // Versions 1 and 2 hold the same three values and differ in the column line above.
            // Later versions add gravity (3), the offset (4), the inertia weight (5), the collide
            // flag (6) and the extra value (7).
            append(out, "%d,%g,%g\n", j.bone, j.stiffness, j.damping);
        } else if (v == 3) {
            append(out, "%d,%g,%g,%g\n", j.bone, j.stiffness, j.damping, j.gravity);
        } else if (v == 4) {
            append(out, "%d,%g,%g,%g,%g,%g,%g\n", j.bone, j.stiffness, j.damping, j.gravity, j.offset[0], j.offset[1],
                   j.offset[2]);
        } else if (v == 5) {
            // The inertia weight goes in ahead of the offset, so the offset's columns shift from
            // those of version 4.
            append(out, "%d,%g,%g,%g,%g,%g,%g,%g\n", j.bone, j.stiffness, j.damping, j.gravity, j.inertiaWeight,
                   j.offset[0], j.offset[1], j.offset[2]);
        } else if (v == 6) {
            append(out, "%d,%g,%g,%g,%g,%d,%g,%g,%g\n", j.bone, j.stiffness, j.damping, j.gravity, j.inertiaWeight,
                   j.collides, j.offset[0], j.offset[1], j.offset[2]);
        } else {
            append(out, "%d,%g,%g,%g,%g,%d,%g,%g,%g,%d\n", j.bone, j.stiffness, j.damping, j.gravity, j.inertiaWeight,
                   j.collides, j.offset[0], j.offset[1], j.offset[2], j.extraValue);
        }
    }
    if (v >= 6) {
        out += "Collide bones\n";
        append(out, "%d\n", d.collideCountOverride >= 0 || d.collideCountOverride < -1
                                ? d.collideCountOverride
                                : static_cast<int32_t>(d.collideBones.size()));
        for (const SCollideBoneDesc& c : d.collideBones) {
            // Added directly rather than through append, so the name's length is not bound by the
            // line buffer.
            out += "\"" + c.name + "\"";
            append(out, ",%g,%g, %g,%g,%g, %g,%g,%g, %g\n", c.radiusX, c.radiusY, c.position[0], c.position[1],
                   c.position[2], c.pitch, c.roll, c.yaw, c.lengthOverride);
        }
    }
    return out;
}

// The values are the same for every version; jugFile leaves out those the chosen layout has no
// column for. Damping keeps its default of 0.99.
SJugDesc rigJug(const int32_t version) {
    SJugDesc d;
    d.version = version;
    SJointDesc tip;
    tip.bone = 2;
    tip.stiffness = 50.0f;
    tip.gravity = 32.0f;
    tip.inertiaWeight = 0.5f;
    tip.collides = 1;
    tip.offset = {0.0f, 2.0f, 0.0f};
    tip.extraValue = 3;
    d.joints.push_back(tip);
    // Copies the first joint, so gravity, inertia weight, collide flag and extra value stay equal
    // unless changed below.
    SJointDesc side = tip;
    side.bone = 1;
    side.stiffness = 20.0f;
    side.offset = {1.5f, 2.0f, 0.0f};
    d.joints.push_back(side);
    SCollideBoneDesc body;
    body.name = "Root";
    body.radiusX = 0.5f;
    body.radiusY = 0.75f;
    body.roll = 0.25f;
    body.yaw = 0.5f;
    d.collideBones.push_back(body);
    return d;
}

}  // namespace jugwriter
