#pragma once
#include "tools/creatures/creaturerig.h"
#include "tools/gamedata/gameData.h"
#include "tools/level/levelbuilder.h"
#include "tools/mission/missionwriter.h"
#include "tools/script/scriptdata.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class CCanvas;

// The missions of the acts: each is a level, a mission file, a script and its text database, the
// rigs of the creatures it places, its own pictures and its music, all made at build time. An act's
// mission is one SActMission in actMissions(), its own data: the maker (actMaker.h) turns it into
// its files, and the rows of the game folder follow from it.
namespace actmission {

using Point = std::array<float, 3>;

// A creature model the mission places: "models/<base>.bfm" on "data/<skeleton>.skb" (and
// "models/<base>.jug" when the rig has a jug bone), from the rig the class reads, skinned with
// "art/<base>_skin.tif" drawn in its colours.
struct SActCreature {
    std::string base;
    std::string skeleton;
    std::function<creaturerig::SCreatureRigDesc()> rig;
    uint32_t skin = 0xFF808080u;
    uint32_t accent = 0xFF404040u;
};

// A picture of the mission's own, square, in "art".
struct SActPicture {
    std::string name;
    int32_t size = 128;
    std::function<void(CCanvas&)> draw;
};

// A room's place on the way by name and world box: x and z spans, floor and ceiling heights.
struct SRoomPlace {
    const char* name;
    float x0, x1, z0, z1;
    float floor, ceiling;
};

// A pool sunk into a room's floor: its span and its basin's floor of the material; the rest of the
// room's floor stays flat.
struct SActPool {
    float x0, x1, z0, z1;
    float floor;
    int32_t material;
};

// A room of the level: its place, its materials by the level's surface index, its ground and
// lights, a sunken pool and a light map where it has them.
struct SActRoom {
    SRoomPlace place;
    bool outdoors = false;
    int32_t floorMaterial = 0;
    int32_t wallMaterial = 0;
    int32_t ceilingMaterial = 0;
    int32_t groundType = 0;
    std::vector<levelbuilder::SRoomLight> lights = {};
    std::optional<SActPool> pool = std::nullopt;
    // The one colour of the room's light map; 0 for none.
    uint32_t lightMap = 0;
};

// The sky box's five faces "<base>0.tif" .. "<base>4.tif": from horizon to zenith, with clouds.
struct SActSky {
    std::string base;
    uint32_t horizon = 0;
    uint32_t zenith = 0;
    uint32_t cloud = 0;
    uint32_t seed = 0;
};

struct SActLevel {
    // The sun (its direction of any length), the ambient light and the fog.
    float ambient = 0.25f;
    Point sun = {0.0f, -1.0f, 0.0f};
    std::array<int32_t, 3> sunColour = {0, 0, 0};
    std::array<int32_t, 3> fogColour = {0, 0, 0};
    float fogNear = 0.0f;
    float fogFar = 255.0f;
    // The way runs north along +z on x = routeX, through an opening of this size from each room
    // into the next.
    float routeX = 0.0f;
    float openingWidth = 0.0f;
    float openingHeight = 0.0f;
    // Above 0: every room's cells for fliers, this high over its floor.
    float flightHeight = 0.0f;
    // The level's materials by index, each a picture of the mission's own.
    std::vector<SActPicture> surfaces;
    SActSky sky;
    // A room's light map is "<lightMapPrefix><room name>.tif".
    std::string lightMapPrefix;
    std::vector<SActRoom> rooms;
};

// What the mission file places, in its order.
struct SPlaceHeroine {
    Point at;
};
// The training's pistol lying on the floor, with its rounds.
struct SPlacePistol {
    std::string name;
    Point at;
    int32_t rounds = 0;
};
// The training's health flask, good for one use.
struct SPlaceFlask {
    std::string name;
    Point at;
    float hitPoints = 0.0f;
};
// Way points by name.
struct SPlaceWayPoints {
    std::vector<std::pair<std::string, Point>> points;
};
// The training's door as a gate of the ground type that opens once the flag is raised.
struct SPlaceGate {
    std::string name;
    Point at;
    std::string openFlag;
    int32_t groundType = 0;
};
// A trigger whose box of the size stands on the point, raising the flag as she walks in.
struct SPlaceTrigger {
    std::string name;
    Point at;
    Point size;
    std::string flag;
};
// A trigger filling the way into the room (by its index in the level) from the room before,
// raising the flag as she walks in.
struct SPlaceEntryTrigger {
    std::string name;
    int32_t room = 0;
    std::string flag;
};
// A soldier wearing "<model>.dfm"; the persona rows say how keenly he shoots and presses on. With a
// gun, he holds that pistol in his right hand from the start.
struct SPlaceSoldier {
    std::string name;
    Point at;
    float heading = 0.0f;
    float hitPoints = 0.0f;
    std::string patrol = {};
    std::string model = {};
    int32_t outfit = 0;
    int32_t grenades = 0;
    float marksmanship = 0.5f;
    float aggression = 0.5f;
    // How far he keeps watch.
    float guardDistance = 100.0f;
    std::string gun = {};
    int32_t gunRounds = 0;
};
// An enemy of another class: the rows every enemy starts with, then the class's own from props.
struct SPlaceEnemy {
    std::string className;
    std::string name;
    Point at;
    float heading = 0.0f;
    float hitPoints = 0.0f;
    std::function<void(missionwriter::CBlock&)> props;
    // False: asleep in the mission until the script brings it in.
    bool enabled = true;
};
// Still water over a pool's span: its surface, its grid of points, its tint.
struct SPlaceWater {
    std::string name;
    float x0, x1, z0, z1;
    float surface = 0.0f;
    int32_t gridX = 0;
    int32_t gridZ = 0;
    float opacity = 0.0f;
    std::array<int32_t, 3> colour = {0, 0, 0};
};
using SActPlacement = std::variant<SPlaceHeroine, SPlacePistol, SPlaceFlask, SPlaceWayPoints, SPlaceGate,
                                   SPlaceTrigger, SPlaceEntryTrigger, SPlaceSoldier, SPlaceEnemy, SPlaceWater>;

// An objective by its text tag, with its icon on the display and its text.
struct SActObjective {
    std::string tag;
    std::string icon;
    std::string text;
};

// A step of the script once the gate is open: it waits for the flag, runs the act's own lines,
// moves on to the next objective when asked, and shows the text of the tag.
struct SActStep {
    std::string flag;
    std::vector<std::string> lines;
    bool nextObjective = false;
    std::string tag;
    std::string text;
};

// The script every act mission runs and the texts it shows: the first objective is to kill the
// target, whose death opens the gate; then the steps, the last of which reaches the way out.
struct SActScript {
    // What the mission asks, for the script's first line.
    std::string summary;
    std::string ambient;
    std::string weather;
    // The tags of the four texts below are "<tags>_title", "_welcome", "_gate_shut", "_gate_open".
    std::string tags;
    std::string title;
    std::string welcome;
    // Shown when she tries the gate while the target lives, and when it opens.
    std::string gateShut;
    std::string gateOpen;
    std::vector<SActObjective> objectives;
    std::string target;
    // The labels waiting for the target: "Guard" makes ":waitGuard" and ":guardDead".
    std::string targetLabel;
    std::string deadFlag;
    // The roster's officer the target is, marked eliminated; empty for none.
    std::string officerKey;
    std::vector<SActStep> steps;
};

struct SActMission {
    // "la_church": "world/<root>.msn", ".scb", ".txt" and "models/<root>.bst".
    std::string root;
    SActLevel level;
    std::vector<SActPlacement> placements;
    SActScript script;
    std::vector<SActCreature> creatures;
    // The music the script plays ("sound/<name>") and the piece it is made from.
    std::string music;
    std::string musicPiece;
    // Patrol points by name (at most seven letters): the navigation cell nearest each takes the
    // name, for the enemies' patrol patterns.
    std::vector<std::pair<std::string, Point>> patrolPoints;
    // The root of the mission that follows; the script chains to it at its end once it is made.
    std::string next;
};

// The mission's level: the plan built, its patrol points named on the navigation cells; empty with
// the reason in error when the plan cannot be built or a patrol point has no cell within reach.
levelwriter::SLevelDesc buildMissionLevel(const SActMission& mission, std::string& error);

// Every act's missions, in act order.
const std::vector<SActMission>& actMissions();
// The mission of the root name; null when none has it.
const SActMission* findActMission(const std::string& root);

// The act missions' rows of the fixed-name table.
void addActRows(std::vector<SFixedName>& rows);
// A row of an act mission: recipe "<root> level|mission|script|texts|picture|music", or
// "<root> rig|skin <creature base>".
std::vector<SGeneratedFile> makeActData(const SFixedName& row, const SGenOptions& options, std::string& error);

// Whether the mission's start and play load the row: the mission's own rows, the heroine, the
// display, the world's and effects' pictures and models, the fonts and messages, the sounds, the
// in-game menu and the mission's loading picture.
bool startNeeds(const SActMission& mission, const SFixedName& row);
// Writes those rows into the folder, small and without the music encoder, as tests start the
// mission; false and the reason in error when a file cannot be written.
bool writeStartData(const SActMission& mission, const std::string& folder, std::string& error);

// A script's source built line by line, with the steps every act mission's script uses.
class CScriptSource {
public:
    void line(const std::string& text) { mText += text + "\n"; }
    // The objective's text tag added or removed, its icon shown on the display or marked done.
    void objective(const std::string& tag, const std::string& icon, bool add);
    // The roster's officer of the key marked eliminated, with the screen that says so.
    void eliminateOfficer(const std::string& key);
    // The script's last step: on to the next mission when it is one of the acts' missions (starting
    // it opens its act in "New Game"), else the end of the mission.
    void finish(const std::string& nextRoot);
    const std::string& text() const { return mText; }

private:
    std::string mText;
};

// Pictures shared by the acts' surfaces: each tiles over itself.
namespace art {
// Blocks of dressed stone in running bond, with mortar joints.
void stoneBlocks(CCanvas& canvas, uint32_t stone, uint32_t mortar, int32_t rows, uint32_t seed);
// Flag stones in a square grid, worn and stained.
void flagstones(CCanvas& canvas, uint32_t stone, uint32_t joint, int32_t cells, uint32_t seed);
// Boards running across the picture, with grain and dark joints.
void planks(CCanvas& canvas, uint32_t wood, int32_t boards, uint32_t seed);
// Wet ground: mud with puddle sheen and grass tufts.
void mud(CCanvas& canvas, uint32_t earth, uint32_t grass, uint32_t seed);
// Whitewashed plaster, flaking to brick below.
void plaster(CCanvas& canvas, uint32_t wash, uint32_t brick, uint32_t seed);
// Cloth or hide in a colour, with a weave or scales of the accent colour.
void skin(CCanvas& canvas, uint32_t colour, uint32_t accent, uint32_t seed);
// One of the sky box's five faces of a sky from horizon to zenith with clouds of the colour.
void skyFace(CCanvas& canvas, int32_t face, uint32_t horizon, uint32_t zenith, uint32_t cloud, uint32_t seed);
}  // namespace art

}  // namespace actmission
