// The acts' one maker: level plan, pictures, mission file and script from an act's data.
#include "tools/gamedata/actMaker.h"
#include "tools/gamedata/actPlacement.h"

#include "core/characters/character.h"
#include "core/characters/enemy.h"
#include "core/characters/gun.h"
#include "core/creatures/soldier/soldier.h"
#include "core/props/weapon.h"
#include "core/world/groundType.h"
#include "tools/creatures/creaturelook.h"
#include "tools/creatures/soldierrig.h"
#include "tools/gamedata/canvas.h"
#include "tools/gamedata/trainingArtNames.h"
#include "tools/mission/soldierwriter.h"

#include <cctype>
#include <cmath>
#include <variant>

namespace actmission {

namespace {

// A pool's water box hangs below its surface: its room's region reaches down to hold its centre.
constexpr float kPoolRegionBelow = 24.0f;
// The carry hand a soldier's gun is in: his right.
constexpr int32_t kRightHand = 1;
// One picture is made per index from 0 to 4, each named from the sky's base name with the index
// before ".tif".
constexpr int32_t kSkyFaces = 5;
// The side of a light map in pixels. Each one is filled with a single colour, so the size carries
// no detail.
constexpr int32_t kLightMapSize = 64;
// Raised when she tries the gate while it is shut, for the script's hint.
constexpr const char* kGateTriedFlag = "gateTried";

// The height goes in twice, once for each end of the piece, which keeps it level. In the pool
// layout the dry strips leave material and ground type at -1; only the pool's own piece names
// both.
levelbuilder::SFloorPiece flat(const float x0, const float x1, const float z0, const float z1, const float y,
                               const int32_t material = -1, const int32_t groundType = -1) {
    return levelbuilder::SFloorPiece{x0, x1, z0, z1, y, y, material, groundType};
}

// Both the room's plan and the picture list take the name from here, so the level asks for exactly
// the file that gets drawn. Rooms of one level need different names, or two light maps would share
// a file.
std::string lightMapName(const SActLevel& level, const SActRoom& room) {
    return level.lightMapPrefix + room.place.name + ".tif";
}

levelbuilder::SRoomPlan roomPlan(const SActLevel& level, const SActRoom& room) {
    const SRoomPlace& place = room.place;
    levelbuilder::SRoomPlan plan;
    plan.name = place.name;
    plan.box.min = {place.x0, place.floor, place.z0};
    plan.box.max = {place.x1, place.ceiling, place.z1};
    plan.outdoors = room.outdoors;
    plan.floorMaterial = room.floorMaterial;
    plan.wallMaterial = room.wallMaterial;
    plan.ceilingMaterial = room.ceilingMaterial;
    plan.groundType = room.groundType;
    plan.flightHeight = level.flightHeight;
    if (room.pool) {
        const SActPool& pool = *room.pool;
        // Four dry strips frame the pool and the fifth piece is its bed, with no overlap and no
        // gap. For a room 0..20 by 0..30 and a pool 6..14 by 10..20, the side strips cover 6 x 30
        // each, the two ends 8 x 10 each and the bed 8 x 10: 180 + 180 + 80 + 80 + 80 = 600, the
        // whole room. The pool has to lie inside the room for this to hold.
        plan.floor = {
            flat(place.x0, pool.x0, place.z0, place.z1, place.floor),
            flat(pool.x1, place.x1, place.z0, place.z1, place.floor),
            flat(pool.x0, pool.x1, place.z0, pool.z0, place.floor),
            flat(pool.x0, pool.x1, pool.z1, place.z1, place.floor),
            flat(pool.x0, pool.x1, pool.z0, pool.z1, pool.floor, pool.material, GROUND_WATER),
        };
        plan.regionBelow = kPoolRegionBelow;
    }
    plan.lights = room.lights;
    // Zero stands for no light map. pictures() makes the same test, and the two must agree, or the
    // level would name a picture that is not drawn.
    if (room.lightMap != 0) {
        plan.lightMap = lightMapName(level, room);
    }
    return plan;
}

// The soldier, and first the pistol in his right hand: the gun's block names him as its carrier
// and his carry hand names the gun, as the game writes a carried weapon.
void addSoldier(missionwriter::SMission& mission, const SPlaceSoldier& placed) {
    // An empty gun name means an unarmed soldier: no gun actor here and no hand entry below. Both
    // tests have to stay alike, since each of the two actors names the other.
    if (!placed.gun.empty()) {
        // His pose at the start holds the gun where it lies: at his right hand, facing his way.
        const Point hand = soldierRightHand(placed.model);
        // Turns the hand's offset about the vertical axis by his heading; the height is only
        // added. At heading 0 the offset stays as it is. At a quarter turn c is 0 and s is 1, so a
        // hand at (-1, 4, 2) lands at his feet plus (2, 4, 1).
        const float c = std::cos(placed.heading);
        const float s = std::sin(placed.heading);
        const Point at = {placed.at[0] + c * hand[0] + s * hand[2], placed.at[1] + hand[1],
                          placed.at[2] - s * hand[0] + c * hand[2]};
        // One block collects the gun's properties in a fixed order: placement, then weapon, then
        // gun. The version numbers are read from the game's classes instead of being repeated
        // here.
        missionwriter::CBlock block = placedAt(at, placed.heading);
        missionwriter::SWeaponProps weapon;
        weapon.modelName = trainingart::kGunModel;
        weapon.carriedByActor = placed.name;
        weapon.ammoCount = placed.gunRounds;
        missionwriter::weaponProps(block, CWeapon::actorType.currentVersion, weapon);
        missionwriter::gunProps(block, CGun::actorType.currentVersion, trainingart::kGunType, 0);
        missionwriter::addActor(mission, "CGun", placed.gun, block);
    }
    missionwriter::CBlock block = placedAt(placed.at, placed.heading);
    missionwriter::SCharacterProps character;
    // Both values come from the same number, so he starts at full health.
    character.hitPoints = placed.hitPoints;
    character.maxHitPoints = placed.hitPoints;
    if (!placed.gun.empty()) {
        missionwriter::SCarryEntry held;
        held.hand = kRightHand;
        held.actor = placed.gun;
        character.hands.push_back(held);
    }
    missionwriter::characterProps(block, CCharacter::actorType.currentVersion, character);
    missionwriter::SEnemyProps enemy;
    enemy.patrolNamePattern = placed.patrol;
    // The act's data sets only these two persona slots; the others keep the values SEnemyProps
    // starts with.
    enemy.persona[4] = placed.marksmanship;
    enemy.persona[8] = placed.aggression;
    enemy.guardDistance = placed.guardDistance;
    missionwriter::enemyProps(block, CEnemy::kVersion, enemy);
    missionwriter::SSoldierProps soldier;
    // The act's data gives the bare model name. The same name without the ending goes to
    // soldierRightHand, so it must be one that the soldier rig knows.
    soldier.modelName = placed.model + ".dfm";
    soldier.grenadeCount = placed.grenades;
    soldier.outfit = placed.outfit;
    missionwriter::soldierProps(block, CSoldier::kVersion, soldier);
    missionwriter::addActor(mission, "CSoldier", placed.name, block);
}

// Writes each kind of placement into the mission.
struct SPlacer {
    // Both are references: a placer is made for a single visit and must not outlive the level or
    // the mission it writes to. Only the entry trigger needs the level.
    const SActLevel& level;
    missionwriter::SMission& mission;

    // std::visit needs a call operator for each kind of placement, so a kind added to the variant
    // without one here does not compile.
    void operator()(const SPlaceHeroine& placed) const { addHeroine(mission, placed.at); }
    void operator()(const SPlacePistol& placed) const { addPistol(mission, placed.name, placed.at, placed.rounds); }
    void operator()(const SPlaceFlask& placed) const { addFlask(mission, placed.name, placed.at, placed.hitPoints); }
    void operator()(const SPlaceWayPoints& placed) const {
        for (const auto& [name, at] : placed.points) {
            addWayPoint(mission, name, at);
        }
    }
    // Two flags meet at the gate: the act's own flag opens it, and the shared one tells the
    // script's waiting loop that she tried it.
    void operator()(const SPlaceGate& placed) const {
        addFlagGate(mission, placed.name, placed.at, placed.openFlag.c_str(), kGateTriedFlag, placed.groundType);
    }
    void operator()(const SPlaceTrigger& placed) const {
        addFlagTrigger(mission, placed.name.c_str(), placed.at, placed.size[0], placed.size[1], placed.size[2],
                       placed.flag.c_str());
    }
    void operator()(const SPlaceEntryTrigger& placed) const {
        // The trigger is worked out from the room's near edge and the way through, so it follows
        // when the plan moves. With routeX 0, z0 40 and an opening 8 wide it is placed at z 44, 12
        // wide and 6 deep. The room is given by its index in level.rooms, which must exist.
        const SRoomPlace& room = level.rooms[placed.room].place;
        addFlagTrigger(mission, placed.name.c_str(), {level.routeX, 0.0f, room.z0 + 4.0f}, level.openingWidth + 4.0f,
                       level.openingHeight, 6.0f, placed.flag.c_str());
    }
    void operator()(const SPlaceSoldier& placed) const { addSoldier(mission, placed); }
    void operator()(const SPlaceEnemy& placed) const {
        missionwriter::CBlock block = enemyAt(placed.at, placed.heading, placed.hitPoints, "", placed.enabled);
        // The act's callback adds the properties of the particular enemy after the shared ones, so
        // what it writes has to suit className.
        placed.props(block);
        missionwriter::addActor(mission, placed.className, placed.name, block);
    }
    void operator()(const SPlaceWater& placed) const { addWater(mission, placed); }
};

}  // namespace

levelbuilder::SLevelPlan levelPlan(const SActMission& mission) {
    const SActLevel& level = mission.level;
    levelbuilder::SLevelPlan plan;
    levelwriter::SHeaderDesc& header = plan.header;
    header.ambient = level.ambient;
    const Point& sun = level.sun;
    // The act may give the sun's direction at any length but zero; it is scaled to length one
    // here. (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0).
    const float length = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    header.sunDirection = {sun[0] / length, sun[1] / length, sun[2] / length};
    header.sunColour = level.sunColour;
    header.fogEnabled = 1;
    header.fogColour = level.fogColour;
    header.fogNear = level.fogNear;
    header.fogFar = level.fogFar;
    // Water is a water actor's; the fog stays a colour, not particles.
    header.volumetricFog = 0;
    header.waterPresent = 0;

    // Materials keep the order of the surfaces, so material n is surface n. Reordering an act's
    // surfaces changes the number of each one moved.
    for (const SActPicture& surface : level.surfaces) {
        modelwriter::SMaterialDesc material;
        material.baseTexture = surface.name;
        plan.materials.push_back(material);
    }
    for (const SActRoom& room : level.rooms) {
        plan.rooms.push_back(roomPlan(level, room));
    }
    // Each room opens to the one after it, so three rooms give openings from 0 and 1. Adding one
    // to the index instead of subtracting from the size makes an empty list or a single room give
    // none. All openings share routeX, so the way runs straight through.
    for (int32_t from = 0; from + 1 < static_cast<int32_t>(level.rooms.size()); ++from) {
        plan.openings.push_back(opening(from, level.routeX, level.openingWidth, level.openingHeight));
    }
    // buildMissionLevel looks for a patrol point's cell within this same distance of 4. If the
    // cells are set wider apart, look at that limit too.
    plan.cellSpacing = 4.0f;
    plan.texelsPerUnit = 0.125f;
    return plan;
}

// Each entry holds a drawing function and not pixels, so addActRows can ask for the names without
// anything being painted.
std::vector<SActPicture> pictures(const SActMission& mission) {
    const SActLevel& level = mission.level;
    std::vector<SActPicture> all = level.surfaces;
    // The drawing functions run after this function has returned, so they capture copies of the
    // sky and the face number. References to these locals would dangle by then.
    const SActSky sky = level.sky;
    for (int32_t face = 0; face < kSkyFaces; ++face) {
        all.push_back({sky.base + std::to_string(face) + ".tif", 128, [sky, face](CCanvas& c) {
                           art::skyFace(c, face, sky.horizon, sky.zenith, sky.cloud, sky.seed);
                       }});
    }
    for (const SActRoom& room : level.rooms) {
        if (room.lightMap != 0) {
            const uint32_t colour = room.lightMap;
            all.push_back({lightMapName(level, room), kLightMapSize, [colour](CCanvas& c) { c.fill(colour); }});
        }
    }
    return all;
}

std::string missionText(const SActMission& mission) {
    missionwriter::SMission written = newMission(mission.root);
    for (const SActPlacement& placement : mission.placements) {
        std::visit(SPlacer{mission.level, written}, placement);
    }
    return missionwriter::missionText(written);
}

// Objectives and texts live in the body only: the check pass before the first frame restarts the
// script and drops what an init section would have set.
std::string scriptSource(const SActMission& mission) {
    // The script runs in one line: opening commands, a loop until the target is dead, the steps in
    // order, then the finish, with the hint's subroutine behind it. Its tags are the ones
    // textLines writes.
    const SActScript& script = mission.script;
    const std::vector<SActObjective>& objectives = script.objectives;
    CScriptSource s;
    // Index of the objective now open. The target's death closes the first, and each step marked
    // nextObjective closes one more, so an act needs at least one objective more than it has
    // marked steps. With three objectives, two marked steps close the last one.
    size_t current = 0;
    // The current objective marked done and the next one, if any, set.
    const auto nextObjective = [&] {
        s.objective(objectives[current].tag, objectives[current].icon, false);
        ++current;
        if (current < objectives.size()) {
            s.objective(objectives[current].tag, objectives[current].icon, true);
        }
    };
    // The label starts with a small letter: "Sentry" becomes "SentryDead", then "sentryDead",
    // while the loop's own label is "waitSentry". The cast is needed because tolower takes only
    // unsigned char values or EOF.
    std::string deadLabel = script.targetLabel + "Dead";
    deadLabel[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(deadLabel[0])));

    s.line("// " + script.summary);
    s.line("setSkyBoxTextureBaseName(" + mission.level.sky.base + ")");
    s.line("setMusic(" + mission.music + ")");
    s.line("setAmbientSound(" + script.ambient + ")");
    s.line("setWeather(" + script.weather + ")");
    s.line("setMissionDescription(" + script.tags + "_title)");
    s.line("dbTimedDisplay(" + script.tags + "_welcome)");
    s.objective(objectives[current].tag, objectives[current].icon, true);
    s.line("// Until " + script.target + " is dead the gate stays shut; a try at it earns a hint.");
    // The death test comes before the gate test, so a try at the gate in the same pass as the
    // death gives no hint that it is shut.
    s.line(":wait" + script.targetLabel);
    s.line("if (isDead(" + script.target + ", notAlive))");
    s.line("goto " + deadLabel);
    s.line(std::string("if (") + kGateTriedFlag + ")");
    s.line("gosub gateHint");
    s.line("idle");
    s.line("goto wait" + script.targetLabel);
    s.line(":" + deadLabel);
    // The gate opens on this only if its placement names the same flag as its openFlag.
    s.line("flagOn(" + script.deadFlag + ")");
    if (!script.officerKey.empty()) {
        s.eliminateOfficer(script.officerKey);
    }
    nextObjective();
    s.line("dbTimedDisplay(" + script.tags + "_gate_open)");
    // Steps are waited for strictly in the order of the data. Within a step its own lines come
    // first, then the change of objective, and its text last.
    for (const SActStep& step : script.steps) {
        s.line("waitFor(" + step.flag + ")");
        for (const std::string& line : step.lines) {
            s.line(line);
        }
        if (step.nextObjective) {
            nextObjective();
        }
        s.line("dbTimedDisplay(" + step.tag + ")");
    }
    s.line("wait(2)");
    s.finish(mission.next);
    // The subroutine stands behind the finishing command, so the main run does not fall into it;
    // the loop reaches it by gosub. It lowers the flag before showing the text, so one try gives
    // one hint and a later try can raise it again.
    s.line(":gateHint");
    s.line(std::string("flagOff(") + kGateTriedFlag + ")");
    s.line("dbTimedDisplay(" + script.tags + "_gate_shut)");
    s.line("return");
    return s.text();
}

// The four built tags must match the endings scriptSource uses, so change them in both places.
// Step and objective tags are taken as they stand, and equal tags are not merged: each gives its
// own line.
std::vector<scriptdata::SDbLine> textLines(const SActMission& mission) {
    const SActScript& script = mission.script;
    std::vector<scriptdata::SDbLine> lines = {
        {script.tags + "_title", "", script.title},
        {script.tags + "_welcome", "", script.welcome},
        {script.tags + "_gate_shut", "", script.gateShut},
        {script.tags + "_gate_open", "", script.gateOpen},
    };
    for (const SActStep& step : script.steps) {
        lines.push_back({step.tag, "", step.text});
    }
    for (const SActObjective& objective : script.objectives) {
        lines.push_back({objective.tag, "", objective.text});
    }
    return lines;
}

// The rig is a callback that builds it when asked, holding its own copy of the name. The two
// colours are used only for a creature whose rig has no look.
SActCreature soldierCreature(const std::string& base, const uint32_t skin, const uint32_t accent) {
    return {base, base,
            [base] { return creaturerig::withGameLook(playableRig(creaturerig::soldierRig(base)), base); }, skin,
            accent};
}

SActCreature plainSoldier() {
    return soldierCreature("soldier", argb(255, 92, 96, 62), argb(255, 60, 48, 34));
}

// Unlike soldierCreature, this takes the caller's rig as it is, without playableRig. The callback
// is copied, so the caller's own need not live on.
SActCreature lookCreature(const std::string& base, const std::function<creaturerig::SCreatureRigDesc()>& rig,
                          const uint32_t skin, const uint32_t accent) {
    return {base, base, [base, rig] { return creaturerig::withGameLook(rig(), base); }, skin, accent};
}

Point soldierRightHand(const std::string& model) {
    // Measured on the same rig the model is made from, look included, so the gun fits the hand he
    // is seen with. The colours play no part in that, hence the zeros.
    const creaturerig::SCreatureRigDesc rig = soldierCreature(model, 0u, 0u).rig();
    return creaturerig::lookRestPoint(rig, creaturerig::rigBoneIndex(rig, "Bip01 R Hand"));
}

// Names meant for patrol points must fit a cell's seven letters: the prefix "guard" leaves room
// for two digits, up to guard99.
std::vector<std::pair<std::string, Point>> numbered(const std::string& prefix, const std::span<const Point> points) {
    std::vector<std::pair<std::string, Point>> named;
    for (size_t i = 0; i < points.size(); ++i) {
        named.emplace_back(prefix + std::to_string(i + 1), points[i]);
    }
    return named;
}

}  // namespace actmission
