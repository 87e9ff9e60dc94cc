#pragma once
#include "tools/creatures/creaturerig.h"
#include "tools/gamedata/gameData.h"
#include "tools/level/levelbuilder.h"
#include "tools/script/scriptdata.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CCanvas;

// The missions of the acts: each is a level, a mission file, a script and its text database, the
// rigs of the creatures it places, its own pictures and its music, all made at build time. An act's
// mission is one SActMission in actMissions(); the rows of the game folder follow from it.
namespace actmission {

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

struct SActMission {
    // "la_church": "world/<root>.msn", ".scb", ".txt" and "models/<root>.bst".
    std::string root;
    std::function<levelbuilder::SLevelPlan()> levelPlan;
    std::function<std::string()> missionText;
    std::function<std::string()> scriptSource;
    std::function<std::vector<scriptdata::SDbLine>()> textLines;
    std::vector<SActCreature> creatures;
    std::vector<SActPicture> pictures;
    // The music the script plays ("sound/<name>") and the piece it is made from.
    std::string music;
    std::string musicPiece;
    // The root of the mission that follows; the script chains to it at its end once it is made.
    std::string next;
};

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
