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
// The gate's hinge: the west edge of the lever room's north opening, at its floor.
constexpr Point kDoor = {12.0f, 8.0f, 256.0f};
constexpr Point kExit = {16.0f, 8.0f, 276.0f};

// The rooms in route order, by name and world box: x and z spans, floor (the lowest floor piece)
// and ceiling heights. Neighbours share a wall; the openings between them lie on the route.
struct SRoomPlace {
    const char* name;
    float x0, x1, z0, z1;
    float floor, ceiling;
};
constexpr SRoomPlace kRooms[] = {
    {"tr_start", 0.0f, 32.0f, 0.0f, 32.0f, 0.0f, 16.0f},
    {"tr_corridor", 12.0f, 20.0f, 32.0f, 72.0f, 0.0f, 12.0f},
    {"tr_hall", -16.0f, 48.0f, 72.0f, 136.0f, -4.0f, 24.0f},
    {"tr_passage", 12.0f, 20.0f, 136.0f, 160.0f, 0.0f, 12.0f},
    {"tr_ramp", 0.0f, 32.0f, 160.0f, 224.0f, 0.0f, 20.0f},
    {"tr_lever", 0.0f, 32.0f, 224.0f, 256.0f, 8.0f, 24.0f},
    {"tr_exit", 0.0f, 32.0f, 256.0f, 288.0f, 8.0f, 24.0f},
};
constexpr int32_t kRoomCount = static_cast<int32_t>(sizeof kRooms / sizeof kRooms[0]);
// The corridor with the pistol and the flasks, in kRooms.
constexpr int32_t kCorridorRoom = 1;

// Every opening is this wide across the route and this high above the lower room's floor.
constexpr float kOpeningWidth = 8.0f;
constexpr float kOpeningHeight = 10.0f;

// The ramp room: flat at 0 up to kRampStartZ, a ramp (and steps beside it) up to kRampEndZ, flat
// at kUpperFloor beyond.
constexpr float kRampStartZ = 176.0f;
constexpr float kRampEndZ = 200.0f;
constexpr float kUpperFloor = 8.0f;

// The hall's sunken pool: the basin's span, its floor, and the water's surface.
constexpr float kPoolX0 = -12.0f;
constexpr float kPoolX1 = 6.0f;
constexpr float kPoolZ0 = 84.0f;
constexpr float kPoolZ1 = 124.0f;
constexpr float kPoolFloor = -4.0f;
constexpr float kPoolSurface = -0.5f;

// Actor names the script and the tests use.
constexpr const char* kBoxNames[] = {"box1", "box2", "box3"};
constexpr const char* kLeverName = "lever";
constexpr const char* kDoorName = "gate";
constexpr const char* kExitTrigger = "trgExit";
constexpr const char* kLeverTrigger = "trgLever";
constexpr const char* kCorridorTrigger = "trgCorridor";
constexpr const char* kPoolName = "pool";
constexpr const char* kStartName = "Start";

// The exit trigger's box: kExit is the middle of its floor.
constexpr Point kExitSize = {16.0f, 10.0f, 12.0f};

// The strike trigger's box around the lever, standing on kLever. Its depth along the route holds
// the heroine where the lever's handle stops her, 3.5 before the post, so every blade sweep she
// makes there starts inside the box and crosses its side.
constexpr Point kLeverTriggerSize = {4.0f, 6.0f, 10.0f};

// The script's objectives in order, by their text database tags.
constexpr const char* kObjectiveHall = "obj_hall";
constexpr const char* kObjectiveLever = "obj_lever";
constexpr const char* kObjectiveExit = "obj_exit";

// The heads-up display's icon of each objective, by its image name in "displayObjective".
struct SObjectiveIcon {
    const char* tag;
    const char* image;
};
constexpr SObjectiveIcon kObjectiveIcons[] = {
    {kObjectiveHall, "Explosive"},
    {kObjectiveLever, "Turnkey"},
    {kObjectiveExit, "Document"},
};

// The event flags the props raise and the script waits for.
constexpr const char* kLeverFlag = "leverPulled";
constexpr const char* kExitFlag = "exitReached";

}  // namespace traininglayout
