#pragma once
#include <array>
#include <cstdint>
#include <string>

// The rigid box's state text ("simBox" property block), written from a plain description.
namespace simboxwriter {

struct SBoxStateDesc {
    int32_t version = 1;
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    // Pitch, yaw, roll; the text holds pitch, roll, yaw.
    std::array<float, 3> angles = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> size = {1.0f, 1.0f, 1.0f};
    float weight = 32.0f;
    std::array<float, 3> bodyVelocity = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> angularVelocity = {0.0f, 0.0f, 0.0f};
    int32_t awake = 1;
};

std::string boxState(const SBoxStateDesc& desc, const std::string& indent = "");

}  // namespace simboxwriter
