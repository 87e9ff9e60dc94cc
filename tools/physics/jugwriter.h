#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Bone-simulation (".jug") text files of every version, built from plain descriptions for tests,
// fuzz seeds and demo data. Counts are written as given so damaged files can be made too.
namespace jugwriter {

struct SJointDesc {
    int32_t bone = 0;
    float stiffness = 500.0f;
    float damping = 0.99f;
    float gravity = 32.0f;
    float inertiaWeight = 0.0f;
    int32_t collides = 0;
    std::array<float, 3> offset = {0.0f, 0.0f, 0.0f};
    int32_t extraValue = 0;
};

struct SCollideBoneDesc {
    std::string name;
    float radiusX = 1.0f;
    float radiusY = 1.0f;
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    // Stored in the file as pitch, roll, yaw.
    float pitch = 0.0f;
    float yaw = 0.0f;
    float roll = 0.0f;
    float lengthOverride = 0.0f;
};

struct SJugDesc {
    int32_t version = 7;
    std::vector<SJointDesc> joints;
    std::vector<SCollideBoneDesc> collideBones;
    // When not -1, written in place of the real counts.
    int32_t jointCountOverride = -1;
    int32_t collideCountOverride = -1;
};

std::string jugFile(const SJugDesc& desc);
// Two joints down the test rig's lower bone and one collide bone round its upper bone.
SJugDesc rigJug(int32_t version);

}  // namespace jugwriter
