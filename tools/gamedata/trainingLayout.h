#pragma once
#include <array>
#include <cstdint>

// Where the training mission puts things, in world units (y up, the route runs north along +z).
// The level, the mission, the recorded route and the tests read these.
namespace traininglayout {

using Point = std::array<float, 3>;

constexpr const char* kMissionFile = "la_training.msn";
constexpr const char* kRootName = "la_training";
constexpr const char* kSetName = "la_training";

// The route's line: the heroine starts facing +z and walks straight along x = kRouteX.
constexpr float kRouteX = 16.0f;
constexpr Point kStart = {16.0f, 0.0f, 6.0f};

constexpr Point kGun = {16.0f, 0.0f, 44.0f};
constexpr Point kHealth1 = {14.0f, 0.0f, 56.0f};
constexpr Point kHealth2 = {18.0f, 0.0f, 60.0f};
constexpr Point kBox1 = {16.0f, 0.0f, 92.0f};
constexpr Point kBox2 = {16.0f, 0.0f, 104.0f};
constexpr Point kBox3 = {26.0f, 0.0f, 100.0f};
constexpr Point kLever = {16.0f, 8.0f, 244.0f};
constexpr Point kDoor = {16.0f, 8.0f, 256.0f};
constexpr Point kExit = {16.0f, 8.0f, 276.0f};

// Actor names the script and the tests use.
constexpr const char* kBoxNames[] = {"box1", "box2", "box3"};
constexpr const char* kLeverName = "lever";
constexpr const char* kDoorName = "gate";
constexpr const char* kExitTrigger = "trgExit";

// The script's objectives in order, by their text database tags.
constexpr const char* kObjectiveHall = "obj_hall";
constexpr const char* kObjectiveLever = "obj_lever";
constexpr const char* kObjectiveExit = "obj_exit";

}  // namespace traininglayout
