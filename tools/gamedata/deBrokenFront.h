#pragma once
#include "tools/gamedata/actMission.h"

#include <cstdint>

// Act 3's first mission, "de_c1brokenfront_a": a snowbound trench of the broken front line, the
// dugout behind it where Leutnant Von Haber keeps his post with a sentry, the shelled cellar below
// where a nest breathes among its bats, the ruined village beyond it where Heinrich waits, and the
// road out, where the mission ends. In world units, y up; the way runs north along +z on x = kRouteX.
namespace debrokenfront {

using actmission::Point;
using actmission::SRoomPlace;

constexpr const char* kRootName = "de_c1brokenfront_a";
constexpr const char* kMissionFile = "de_c1brokenfront_a.msn";

constexpr float kRouteX = 16.0f;
constexpr Point kStart = {16.0f, 0.0f, 6.0f};

constexpr SRoomPlace kRooms[] = {
    {"bf_trench", 0.0f, 32.0f, 0.0f, 40.0f, 0.0f, 20.0f},
    {"bf_dugout", 0.0f, 32.0f, 40.0f, 96.0f, 0.0f, 12.0f},
    {"bf_cellar", 2.0f, 30.0f, 96.0f, 140.0f, 0.0f, 16.0f},
    {"bf_ruins", -16.0f, 48.0f, 140.0f, 204.0f, 0.0f, 30.0f},
    {"bf_road", 0.0f, 32.0f, 204.0f, 232.0f, 0.0f, 20.0f},
};
enum ERoom : int32_t { kTrench, kDugout, kCellar, kRuins, kRoad };

constexpr float kOpeningWidth = 8.0f;
constexpr float kOpeningHeight = 10.0f;

// The trench: a pistol on the duckboards, a flask in a dug-in niche.
constexpr Point kGun = {16.0f, 0.0f, 20.0f};
constexpr const char* kGunName = "trench_pistol";
constexpr Point kHealth = {4.0f, 0.0f, 30.0f};

// The dugout: the officer walks his rounds between four patrol points (navigation cells named
// "bfpat1" .. "bfpat4") with a sentry at his post, both watching the way in from the trench; the
// gate in the north wall opens once the officer is dead. The officer is the roster's "haber".
constexpr const char* kOfficerName = "haber";
constexpr const char* kOfficerKey = "haber";
constexpr const char* kPatrolPrefix = "bfpat";
constexpr const char* kPatrolPattern = "bfpat*";
// Where she comes into the dugout: the middle of the opening from the trench, at its floor.
constexpr Point kDugoutEntrance = {kRouteX, 0.0f, 40.0f};
constexpr Point kOfficerStart = {16.0f, 0.0f, 70.0f};
constexpr Point kPatrol[] = {{16.0f, 0.0f, 56.0f}, {24.0f, 0.0f, 72.0f}, {16.0f, 0.0f, 88.0f}, {8.0f, 0.0f, 72.0f}};
constexpr const char* kSentryName = "sentry";
constexpr Point kSentry = {22.0f, 0.0f, 84.0f};
constexpr const char* kGateName = "dugout_gate";
// The gate's hinge: the west edge of the dugout's north opening, at its floor.
constexpr Point kGate = {12.0f, 0.0f, 96.0f};

// The cellar's nest against the west wall, and its bats tied to the air above it.
constexpr const char* kNestName = "nest1";
constexpr Point kNest = {7.0f, 0.0f, 118.0f};
constexpr const char* kBatNames[] = {"bat1", "bat2", "bat3"};
constexpr Point kBatHomes[] = {{10.0f, 8.0f, 108.0f}, {8.0f, 9.0f, 122.0f}, {12.0f, 7.0f, 132.0f}};

// The ruins: Heinrich steps out of the broken walls behind her as she comes out of the cellar (the
// script brings him in), with the points he runs off to.
constexpr const char* kHeinrichName = "heinrich";
constexpr Point kHeinrich = {-12.0f, 0.0f, 144.0f};
constexpr Point kHeinrichFlee[] = {{40.0f, 0.0f, 150.0f}, {-8.0f, 0.0f, 196.0f}, {40.0f, 0.0f, 198.0f}};

// The road: reaching it ends the mission.
constexpr const char* kExitTrigger = "trgRoad";
constexpr Point kExit = {16.0f, 0.0f, 218.0f};
constexpr Point kExitSize = {16.0f, 10.0f, 12.0f};

// Event flags the script raises and waits for.
constexpr const char* kOfficerDeadFlag = "officerDead";
constexpr const char* kExitFlag = "roadReached";
constexpr const char* kCellarTrigger = "trgCellar";
constexpr const char* kCellarFlag = "cellarEntered";
constexpr const char* kRuinsTrigger = "trgRuins";
constexpr const char* kRuinsFlag = "ruinsEntered";

// The objectives in order, by their text tags.
constexpr const char* kObjectiveOfficer = "bf_obj_officer";
constexpr const char* kObjectiveCellar = "bf_obj_cellar";
constexpr const char* kObjectiveRoad = "bf_obj_road";

// The level's own pictures.
constexpr const char* kDuckboardTexture = "bf_duckboards.tif";
constexpr const char* kRevetmentTexture = "bf_revetment.tif";
constexpr const char* kSnowMudTexture = "bf_snowmud.tif";
constexpr const char* kBrickTexture = "bf_brick.tif";
constexpr const char* kCellarTexture = "bf_cellarstone.tif";
constexpr const char* kRubbleTexture = "bf_rubble.tif";
constexpr const char* kSkyBase = "bf_sky";

// The next mission of the act; the script ends the mission until it is made.
constexpr const char* kNextMission = "de_c1brokenfront_b";

constexpr const char* kMusic = "music_de_c1brokenfront_a.wav";
constexpr const char* kAmbient = "wind-germany.wav";

// The mission's data, as the act maker makes its files from it.
actmission::SActMission mission();

}  // namespace debrokenfront
