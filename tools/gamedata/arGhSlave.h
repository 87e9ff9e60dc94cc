#pragma once
#include "tools/gamedata/actMission.h"

#include <cstdint>

// Act 2's first mission, "ar_gh_slave": the labour camp in the Argentine hills under a storm sky.
// The jungle track, the guard post, the compound where the camp's engineer Gottleib stands with a
// slave guard, the slave pens where a vampire feeds, the quarry where an elite trooper with
// grenades and a jet pack trooper keep watch, and the loading shed beyond, where the mission ends.
// In world units, y up; the way runs north along +z on x = kRouteX.
namespace arghslave {

using actmission::Point;
using actmission::SRoomPlace;

constexpr const char* kRootName = "ar_gh_slave";
constexpr const char* kMissionFile = "ar_gh_slave.msn";

constexpr float kRouteX = 16.0f;
constexpr Point kStart = {16.0f, 0.0f, 6.0f};

constexpr SRoomPlace kRooms[] = {
    {"gh_track", 0.0f, 32.0f, 0.0f, 40.0f, 0.0f, 26.0f},
    {"gh_post", 10.0f, 22.0f, 40.0f, 52.0f, 0.0f, 14.0f},
    {"gh_compound", 0.0f, 32.0f, 52.0f, 116.0f, 0.0f, 30.0f},
    {"gh_pens", 4.0f, 28.0f, 116.0f, 148.0f, 0.0f, 12.0f},
    {"gh_quarry", -16.0f, 48.0f, 148.0f, 212.0f, 0.0f, 40.0f},
    {"gh_shed", 0.0f, 32.0f, 212.0f, 240.0f, 0.0f, 18.0f},
};
enum ERoom : int32_t { kTrack, kPost, kCompound, kPens, kQuarry, kShed };

constexpr float kOpeningWidth = 8.0f;
constexpr float kOpeningHeight = 10.0f;

// The track: a pistol on the way, a flask aside.
constexpr Point kGun = {16.0f, 0.0f, 22.0f};
constexpr const char* kGunName = "track_pistol";
constexpr Point kHealth = {6.0f, 0.0f, 30.0f};

// The compound: the engineer and the slave guard walking rounds beside him between four patrol
// points (navigation cells named "ghpat1" .. "ghpat4"); the pens' gate opens once the engineer is
// dead.
constexpr const char* kOfficerName = "gottleib";
// The roster's key of the engineer the script marks eliminated.
constexpr const char* kOfficerKey = "gottleib";
constexpr Point kOfficerStart = {16.0f, 0.0f, 80.0f};
constexpr const char* kGuardName = "slaveguard";
constexpr const char* kPatrolPrefix = "ghpat";
constexpr const char* kPatrolPattern = "ghpat*";
constexpr Point kGuardStart = {24.0f, 0.0f, 96.0f};
constexpr Point kPatrol[] = {{24.0f, 0.0f, 96.0f}, {24.0f, 0.0f, 108.0f}, {8.0f, 0.0f, 108.0f}, {8.0f, 0.0f, 96.0f}};
constexpr const char* kGateName = "pens_gate";
// The gate's hinge: the west edge of the compound's north opening, at its floor.
constexpr Point kGate = {12.0f, 0.0f, 116.0f};

// The pens' vampire in the east pen, off the way; the quarry's elite trooper with grenades and
// the jet pack trooper.
constexpr const char* kVampireName = "vampire1";
constexpr Point kVampire = {25.0f, 0.0f, 138.0f};
constexpr const char* kEliteName = "elite1";
constexpr int32_t kEliteGrenades = 3;
constexpr Point kElite = {28.0f, 0.0f, 176.0f};
constexpr const char* kJetpackName = "jetpack1";
// The jet pack trooper keeps watch over the far corner of the quarry by the shed only.
constexpr Point kJetpack = {44.0f, 0.0f, 208.0f};
constexpr float kJetpackWatch = 30.0f;

// Every soldier of the camp carries a pistol named after him with this ending.
constexpr const char* kSoldierGunSuffix = "_gun";
// The jet pack trooper's cells fly this high over the floor of every room of the camp, under the
// lowest ceiling, so that he finds his way to a point above anyone he hunts.
constexpr float kFlightHeight = 8.0f;

// The shed: reaching it ends the mission.
constexpr const char* kExitTrigger = "trgShed";
constexpr Point kExit = {16.0f, 0.0f, 228.0f};
constexpr Point kExitSize = {16.0f, 10.0f, 12.0f};

// Event flags the script raises and waits for.
constexpr const char* kOfficerDeadFlag = "gottleibDead";
constexpr const char* kExitFlag = "shedReached";
constexpr const char* kPensTrigger = "trgPens";
constexpr const char* kPensFlag = "pensEntered";
constexpr const char* kQuarryTrigger = "trgQuarry";
constexpr const char* kQuarryFlag = "quarryEntered";

// The objectives in order, by their text tags.
constexpr const char* kObjectiveOfficer = "gh_obj_officer";
constexpr const char* kObjectivePens = "gh_obj_pens";
constexpr const char* kObjectiveShed = "gh_obj_shed";

// The level's own pictures.
constexpr const char* kConcreteTexture = "gh_concrete.tif";
constexpr const char* kBrickTexture = "gh_brick.tif";
constexpr const char* kBoardTexture = "gh_boards.tif";
constexpr const char* kEarthTexture = "gh_earth.tif";
constexpr const char* kRockTexture = "gh_rock.tif";
constexpr const char* kGravelTexture = "gh_gravel.tif";
constexpr const char* kSkyBase = "gh_sky";

constexpr const char* kMusic = "music_ar_gh_slave.wav";
constexpr const char* kAmbient = "wind-eerie.wav";

// The mission's data, as the act maker makes its files from it.
actmission::SActMission mission();

}  // namespace arghslave
