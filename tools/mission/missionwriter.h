#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace missionwriter {

// The lines of one actor block between its tag lines, property by property, as the game writes
// them: one tab per block level, "    // description" after a value.
class CBlock {
public:
    CBlock& floatValue(float value, const char* description);
    CBlock& intValue(int32_t value, const char* description);
    CBlock& boolValue(bool value, const char* description);
    CBlock& string(const std::string& value, const char* description);
    // The description gains " !LOCALIZE!".
    CBlock& localized(const std::string& value, const char* description);
    CBlock& vector(float x, float y, float z, const char* description);
    // In file order: pitch, bank, heading.
    CBlock& euler(float pitch, float bank, float heading, const char* description);
    CBlock& location(int32_t n, float x, float y, float z, const char* description);
    CBlock& quaternion(float w, float x, float y, float z, const char* description);
    // An actor by name; "(none)" for no actor.
    CBlock& actorRef(const std::string& name, const char* description);
    // A reserved reference: eight hex digits, unquoted.
    CBlock& reservedRef(uint32_t code, const char* description);
    // Braced blocks: the inside is one tab deeper.
    CBlock& open(const char* description);
    CBlock& close();
    // Part count and one flag per part; with a texture line as files before base version 9 have.
    CBlock& partStatus(const std::vector<int32_t>& shown, const char* description, const char* textureLine = nullptr);
    CBlock& clothList(const std::vector<std::string>& names, const char* description);
    CBlock& ruleList(const std::vector<std::pair<std::string, std::string>>& rules, const char* description);
    // Any text as one line at the current depth (the line feed is added).
    CBlock& line(const std::string& text);

    const std::string& text() const { return mText; }

private:
    CBlock& value(const std::string& text, const char* description);
    std::string indent() const { return std::string(static_cast<size_t>(mDepth), '\t'); }

    std::string mText;
    int32_t mDepth = 1;
};

// The base actor's lines for base version 5 to 14.
struct SBaseProps {
    int32_t setIndex = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float pitch = 0.0f;
    float heading = 0.0f;
    float bank = 0.0f;
    float fov = 0.0f;         // before version 7
    bool enabled = true;      // from version 6
    float createProb = 0.0f;  // versions 6 to 10
    std::string createEvent;  // versions 6 to 13
    std::string group;        // from version 13
    int32_t selfIlluminated = 0;         // from version 8
    std::vector<std::string> attached;  // from version 10
};
void baseProps(CBlock& block, int32_t version, const SBaseProps& props);

// The character block's lines for versions 1 to 16, after the base actor's lines; the rows an
// older version carries and the game discards get fixed values.
struct SCarryEntry {
    int32_t hand = 0;
    std::string actor;
    float position[3] = {0.0f, 0.0f, 0.0f};
    // Pitch, bank, heading as in the file.
    float orient[3] = {0.0f, 0.0f, 0.0f};
};
struct SCharacterProps {
    float hitPoints = 100.0f;
    std::vector<SCarryEntry> hands;
    std::vector<std::string> cloth;
    float sizeScale = 1.0f;
    float maxHitPoints = 100.0f;
    int32_t spectralFlag = 0;
    int32_t invulnerableFlag = 0;
    int32_t etheralFlag = 0;
    std::string scriptWalkDest = "(none)";
    float scriptWalkDist = 3.0f;
    float scriptRunDist = 1e30f;
    float scriptWalkTimer = -1.0f;
    int32_t scriptWalkState = 0;
    std::string scriptDoorToOpen = "(none)";
    std::string whoIsControllingMe = "(none)";
    int32_t canInfest = 1;
};
void characterProps(CBlock& block, int32_t version, const SCharacterProps& props);
// The hero block after the character's: the motion state line, the part flags and the control type.
void heroProps(CBlock& block, const std::string& motionLine, const std::vector<int32_t>& shownParts,
               int32_t controlType);

// The enemy block's lines for versions 1 to 19, after its parent's: the base actor's lines for
// versions 1 to 3, the character's from 4.
struct SEnemyProps {
    float speed = 1.0f;
    float hitPoints = 100.0f;  // versions 3 and below
    int32_t poolMe = 0;
    int32_t randomizeMe = 1;
    std::string scriptVictim = "(none)";
    std::string patrolNamePattern;
    float guardDistance = 100.0f;
    float victimHeight = 150.0f;
    std::string victim = "(none)";
    float smellDist = 10.0f;
    // loquaciousness, evasiveness, courage, loyalty, marksmanship (12), awareness (16),
    // perception (17), intelligence, aggression, valor (18).
    float persona[10] = {0.2f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    std::string ourPost = "(none)";
    int32_t postModeFlag = 0;
    std::string postModeCond = "none";
    int32_t holdPosFlag = 0;
    std::string holdPosCond = "none";
    int32_t largestPatrolPointIndex = -1;
    int32_t currentPatrolPointIndex = -1;
    std::string nextPatrolPoint = "(none)";
    int32_t spawnType = 1;
};
void enemyProps(CBlock& block, int32_t version, const SEnemyProps& props);
// The lines every enemy class's block starts with: the base actor's (version 14), the
// character's (16) and the enemy's (19), each with its default values.
void defaultEnemyLines(CBlock& block);

// The weapon block's lines for versions 1 to 11 after the base actor's, and the gun's after them
// (its own lines from gun version 2).
struct SWeaponProps {
    std::string modelName = "gat.smf";
    std::string carriedByActor = "(none)";
    int32_t weaponState = 0;
    int32_t ammoCount = 20;
    int32_t ammoType = 0;
    std::string descriptiveName;  // version 5 only
    float simTimer = 0.0f;
    float fireRate = 1.0f;
    float minDamage = 5.0f;
    float maxDamage = 10.0f;
    int32_t canAttachLight = 0;
    float effectiveRange = 200.0f;
};
void weaponProps(CBlock& block, int32_t version, const SWeaponProps& props);
void gunProps(CBlock& block, int32_t version, int32_t gunType, int32_t isCustomGun);

// The non-combat person's block after the character's: seven rows, the same at every class version.
struct SNpcProps {
    float speed = 1.0f;
    std::string modelName = "generic.dfm";
    std::string motionLine = "\"stand\",0";
    int32_t postMode = 0;
    std::string ourPost = "(none)";
    int32_t holdPosFlag = 0;
    std::string holdPosCond = "none";
};
void npcProps(CBlock& block, const SNpcProps& props);

// ---- props: ammunition, barrier, platform and conveyor, decal, flies, frog ----
// Each block's own lines after its parent's, at the class version.
struct SAmmoProps {
    std::string modelName = "question.smf";
    std::string weaponClassName = "CGun";
    int32_t ammoCount = 20;
    int32_t ammoType = 0;
};
void ammoProps(CBlock& block, const SAmmoProps& props);

struct SBarrierProps {
    float size[3] = {5.0f, 5.0f, 5.0f};
    std::string effectClassNameList;  // from version 2
    int32_t addToPathGrid = 1;        // from version 2
};
void barrierProps(CBlock& block, int32_t version, const SBarrierProps& props);

// The platform's lines for versions 1 to 21; the rows an old version carries and the game drops
// get fixed values.
struct SPlatformProps {
    std::string modelName = "question.smf";
    std::string toStartEvent;
    std::string toEndEvent;
    std::string stopEvent;
    std::string startSound;
    std::string stopSound;
    std::string activeSound;
    std::string courseFilename;
    float startPos[3] = {0.0f, 0.0f, 0.0f};
    float origOrient[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float endPos[3] = {0.0f, 0.0f, 0.0f};
    float endOrient[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    int32_t state = 0;
    float param = 0.0f;
    float travelTimeToStart = 2.0f;
    float travelTimeToEnd = 2.0f;
    int32_t groundType = 0;
    int32_t oneShot = 0;
    int32_t plotAsBoxInShadow = 0;
    float goalParam = 0.0f;
    float currentMovementRate = 0.0f;
    std::vector<std::string> attached;  // versions 8 to 13
    int32_t plotInShadowFlag = 1;
    std::string movingEvent;
    int32_t hasLight[2] = {0, 0};
    int32_t lightHaloFlag = 0;
    int32_t lightNoShadowFlag = 1;
    float lightZoom = 30.0f;
    float lightPosOffset[3] = {0.0f, 0.0f, 0.0f};
    float lightOrientOffset[3] = {0.0f, 0.0f, 0.0f};
    std::string lightTexture = "streetlite.tif";
    int32_t enableCollisionFlag = 1;
    int32_t goTransparentFlag = 0;
    std::string startEvent;
    float processRadius = 150.0f;
};
void platformProps(CBlock& block, int32_t version, const SPlatformProps& props);

// The rail's lines for versions 1 to 4. pointLines is the number of point lines written; below 0
// it follows pointCount.
struct SRailProps {
    int32_t type = 0;
    int32_t pointCount = 0;
    std::vector<std::vector<float>> points;
    int32_t pointLines = -1;
    float friction = 0.5f;               // from version 2
    float spiralRadius = 5.0f;           // from version 3
    float spiralUnitHeight = 5.0f;       // from version 3
    float spiralUnitCount = 4.0f;        // from version 3
    int32_t spiralClockwise = 0;         // from version 3
    float splineTension = 0.0f;          // from version 3
    int32_t renderMe = 0;                // from version 4
    std::string renderTexture = "bbwhite.raw";  // with renderMe
};
void railProps(CBlock& block, int32_t version, const SRailProps& props);

struct SConveyorProps {
    float size[3] = {1.0f, 0.1f, 1.0f};
    float direction[3] = {0.0f, 0.0f, 1.0f};
    std::string startEvent = "none";
    std::string stopEvent = "none";
    int32_t state = 0;
    std::string actorClass;  // from version 2
};
void conveyorProps(CBlock& block, int32_t version, const SConveyorProps& props);

struct SDecalProps {
    float size[3] = {4.0f, 4.0f, 0.1f};
    std::string texture = "HEADLITE.RAW";
    float opacity = 0.8f;
    int32_t transparentFlag = 0;  // from version 2
    int32_t doubleSided = 0;      // from version 3
};
void decalProps(CBlock& block, int32_t version, const SDecalProps& props);

struct SFliesProps {
    std::string loopWavName;
    std::string flyTex = "bzzzzt.tif";
    int32_t flyCount = 10;
    float size[3] = {2.5f, 2.5f, 2.5f};  // from version 2
};
void fliesProps(CBlock& block, int32_t version, const SFliesProps& props);

// The frog's one line after the character's.
void frogProps(CBlock& block, float homeRadius);
// The spinner's lines for versions 1 to 3; before version 3 the axis, its frame and the rate are
// one "rpm" vector of three turn rates.
struct SSpinnerProps {
    std::string modelName = "question.smf";
    float axisOfRotation[3] = {0.0f, 1.0f, 0.0f};  // from version 3
    int32_t axisOfRotationType = 0;                // from version 3
    float rpm = 0.0f;                              // from version 3
    float rpmVector[3] = {0.0f, 0.0f, 0.0f};       // before version 3
    std::string loopWavName;
    int32_t groundType = 0;
    int32_t plotInShadowFlag = 1;
    int32_t collisionFlag = 1;
    int32_t isTransparent = 0;
    std::string rotateItCondition;
    int32_t emitLight = 0;                       // from version 2
    std::string spotTex = "default_light.tif";  // from version 2
    float spotDir[3] = {1.0f, 0.0f, 0.0f};       // from version 2
    float spotFOV = 28.0f;                       // from version 2
};
void spinnerProps(CBlock& block, int32_t version, const SSpinnerProps& props);
void spotLightProps(CBlock& block, const std::string& postModelName, const std::string& topModelName);
struct STankProps {
    std::string hullModelName = "panzer_hull.smf";
    std::string turretModelName = "panzer_turret.smf";
    std::string mantletModelName = "panzer_mantlet.smf";
};
void tankProps(CBlock& block, const STankProps& props);
// The temple detail's two rows after the enemy's: the model and its motion state line.
void templeDetailProps(CBlock& block, const std::string& modelName, const std::string& motionLine);
// ---- end of the props ----

// A whole actor block: the tag lines around the lines.
std::string actorBlock(const std::string& className, const std::string& name, const CBlock& lines);

struct SMission {
    int32_t missionVersion = 8;
    int32_t actorFormat = 4;
    std::string rootName = "mission";
    std::vector<std::string> sets;
    // Class names with their format versions.
    std::vector<std::pair<std::string, int32_t>> classes;
    // Written only in mission version 7.
    int32_t inventoryCount = 0;
    // The name list: class and actor name.
    std::vector<std::pair<std::string, std::string>> names;
    // Whole actor blocks, in order.
    std::vector<std::string> blocks;
    // Counts to write instead of the lists' sizes (negative: the size), for damaged files.
    int32_t setCount = -1;
    int32_t classCount = -1;
    int32_t actorCount = -1;
};

// Adds a name-list row and its block.
void addActor(SMission& mission, const std::string& className, const std::string& name, const CBlock& lines);

// The file's text, with the comment lines the game writes.
std::string missionText(const SMission& mission);

}  // namespace missionwriter
