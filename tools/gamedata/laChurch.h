#pragma once
#include "tools/gamedata/actMission.h"

#include <cstdint>

// Act 1's first mission, "la_church": a churchyard in the rain, the church's nave where a soldier
// walks his rounds, the crypt below with a daemite, the bayou behind with a maraisreq by the water,
// and the boat landing beyond, where the mission ends. In world units, y up; the way runs north
// along +z on x = kRouteX.
namespace lachurch {

using actmission::Point;
using actmission::SRoomPlace;

constexpr const char* kRootName = "la_church";
constexpr const char* kMissionFile = "la_church.msn";

constexpr float kRouteX = 16.0f;
constexpr Point kStart = {16.0f, 0.0f, 6.0f};

constexpr SRoomPlace kRooms[] = {
    {"ch_yard", 0.0f, 32.0f, 0.0f, 40.0f, 0.0f, 24.0f},
    {"ch_porch", 10.0f, 22.0f, 40.0f, 52.0f, 0.0f, 14.0f},
    {"ch_nave", 0.0f, 32.0f, 52.0f, 116.0f, 0.0f, 28.0f},
    {"ch_crypt", 10.0f, 22.0f, 116.0f, 148.0f, 0.0f, 12.0f},
    {"ch_bayou", -16.0f, 48.0f, 148.0f, 212.0f, 0.0f, 30.0f},
    {"ch_landing", 0.0f, 32.0f, 212.0f, 240.0f, 0.0f, 18.0f},
};
enum ERoom : int32_t { kYard, kPorch, kNave, kCrypt, kBayou, kLanding };

constexpr float kOpeningWidth = 8.0f;
constexpr float kOpeningHeight = 10.0f;

// The yard: a pistol on the way, a flask aside.
constexpr Point kGun = {16.0f, 0.0f, 22.0f};
constexpr const char* kGunName = "yard_pistol";
constexpr Point kHealth = {6.0f, 0.0f, 30.0f};

// The nave: the guard walks his rounds between four patrol points (navigation cells named
// "chpat1" .. "chpat4"); the gate in the north wall opens
// once he is dead.
constexpr const char* kGuardName = "guard";
constexpr const char* kPatrolPrefix = "chpat";
constexpr const char* kPatrolPattern = "chpat*";
constexpr Point kGuardStart = {16.0f, 0.0f, 84.0f};
constexpr Point kPatrol[] = {{16.0f, 0.0f, 72.0f}, {24.0f, 0.0f, 92.0f}, {16.0f, 0.0f, 106.0f}, {8.0f, 0.0f, 92.0f}};
constexpr const char* kGateName = "nave_gate";
// The gate's hinge: the west edge of the nave's north opening, at its floor.
constexpr Point kGate = {12.0f, 0.0f, 116.0f};

// The crypt's daemite, and the bayou's maraisreq on the bank by the water.
constexpr const char* kDaemiteName = "daemite1";
constexpr Point kDaemite = {16.0f, 0.0f, 138.0f};
constexpr const char* kMaraisreqName = "marai1";
constexpr Point kMaraisreq = {16.0f, 0.0f, 182.0f};

// The bayou's water: a sunken pool west of the way.
constexpr float kPoolX0 = -12.0f;
constexpr float kPoolX1 = 6.0f;
constexpr float kPoolZ0 = 156.0f;
constexpr float kPoolZ1 = 204.0f;
constexpr float kPoolFloor = -4.0f;
constexpr float kPoolSurface = -0.5f;
constexpr const char* kPoolName = "bayou_water";

// The landing: reaching it ends the mission.
constexpr const char* kExitTrigger = "trgLanding";
constexpr Point kExit = {16.0f, 0.0f, 228.0f};
constexpr Point kExitSize = {16.0f, 10.0f, 12.0f};

// Event flags the script raises and waits for.
constexpr const char* kGuardDeadFlag = "guardDead";
constexpr const char* kExitFlag = "landingReached";
constexpr const char* kCryptTrigger = "trgCrypt";
constexpr const char* kCryptFlag = "cryptEntered";
constexpr const char* kBayouTrigger = "trgBayou";
constexpr const char* kBayouFlag = "bayouEntered";

// The objectives in order, by their text tags, and their icons on the display.
constexpr const char* kObjectiveGuard = "ch_obj_guard";
constexpr const char* kObjectiveCrypt = "ch_obj_crypt";
constexpr const char* kObjectiveLanding = "ch_obj_landing";

// The level's own pictures.
constexpr const char* kFlagstoneTexture = "ch_flagstone.tif";
constexpr const char* kStoneTexture = "ch_stone.tif";
constexpr const char* kBeamTexture = "ch_beams.tif";
constexpr const char* kMudTexture = "ch_mud.tif";
constexpr const char* kPlasterTexture = "ch_plaster.tif";
constexpr const char* kSiltTexture = "ch_silt.tif";
constexpr const char* kSkyBase = "ch_sky";
// Each room's light map: "ch_light_<room name>.tif", one colour, the light of the night there.
constexpr const char* kLightMapPrefix = "ch_light_";

// Act 2's first mission, chained to at the end once it is made.
constexpr const char* kNextMission = "ar_gh_slave";

constexpr const char* kMusic = "music_la_church.wav";
constexpr const char* kAmbient = "wind-lou.wav";

// The mission's data, as the act maker makes its files from it.
actmission::SActMission mission();

}  // namespace lachurch
