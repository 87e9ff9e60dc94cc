// The training's mission file: her start, pick-ups, crates, pool, lever and gate, triggers, way points.
#include "core/props/breakable.h"
#include "core/props/lever.h"
#include "core/props/trigger.h"
#include "core/world/groundType.h"
#include "tools/gamedata/actPlacement.h"
#include "tools/gamedata/training.h"
#include "tools/gamedata/trainingArtNames.h"
#include "tools/gamedata/trainingLayout.h"
#include "tools/mission/breakablewriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/sensorwriter.h"

namespace training {

namespace {

using namespace traininglayout;
using actmission::addWayPoint;
using actmission::placedAt;
using missionwriter::CBlock;

// Hit points of a crate: two of the heroine's strikes break one.
constexpr float kCrateHitPoints = 8.0f;
constexpr float kHealthRestored = 50.0f;
constexpr int32_t kGunAmmo = 24;
// How far north of her start the hint's trigger begins: she is on her way to the corridor, far
// enough from the pistol to read the hint before she takes it.
constexpr float kHintTriggerAhead = 4.0f;
// How far beyond the pistol it reaches.
constexpr float kHintTriggerBeyondGun = 10.0f;

void addBox(missionwriter::SMission& mission, const char* const name, const Point& at) {
    CBlock block = placedAt(at);
    missionwriter::SBreakableProps box;
    box.modelName = trainingart::kCrateModel;
    box.groundType = GROUND_WOOD;
    // Solid until broken: the way through the hall opens as the crates break.
    box.collisionFlag = 2;
    box.canBreak = 1;
    box.hitPoints = kCrateHitPoints;
    box.anchored = 1;
    box.brokeEvent = std::string("flagOn(") + name + "Broken)";
    box.debrisColor[1] = 150;
    box.debrisColor[2] = 110;
    box.debrisColor[3] = 60;
    missionwriter::breakableProps(block, CBreakable::actorType.currentVersion, box);
    missionwriter::addActor(mission, "CBreakable", name, block);
}

// A trigger whose box stands on the point.
void addTrigger(missionwriter::SMission& mission, const char* const name, const Point& at,
                const missionwriter::STriggerProps& trigger) {
    CBlock block = placedAt(at);
    missionwriter::triggerProps(block, CTrigger::actorType.currentVersion, trigger);
    missionwriter::addActor(mission, "CTrigger", name, block);
}

}  // namespace

std::string missionText() {
    missionwriter::SMission mission = actmission::newMission(kSetName);

    // The heroine's start, facing north along the route.
    actmission::addHeroine(mission, kStart);
    addWayPoint(mission, "wpStart", {kRouteX, 0.0f, 12.0f});

    // The corridor: a pistol on the route, two flasks beside it, and a trigger on the way to it
    // that starts the hint about them.
    actmission::addPistol(mission, "gun", kGun, kGunAmmo);
    actmission::addFlask(mission, "health1", kHealth1, kHealthRestored);
    actmission::addFlask(mission, "health2", kHealth2, kHealthRestored);
    {
        missionwriter::STriggerProps trigger;
        // Across the start room, from a few steps north of her start to beyond the gun: far deeper
        // than she runs in the longest frame step, so no frame carries her over it unseen.
        const SRoomPlace& start = kRooms[0];
        const float nearEnd = kStart[2] + kHintTriggerAhead;
        const float farEnd = kGun[2] + kHintTriggerBeyondGun;
        trigger.triggerSize[0] = start.x1 - start.x0;
        trigger.triggerSize[1] = kOpeningHeight;
        trigger.triggerSize[2] = farEnd - nearEnd;
        trigger.whoTriggers = 0;
        trigger.triggerType = 2;
        trigger.onName = "flagOn(seenCorridor)";
        addTrigger(mission, kCorridorTrigger, {(start.x0 + start.x1) / 2.0f, 0.0f, (nearEnd + farEnd) / 2.0f},
                   trigger);
    }

    // The hall: two crates across the route, one aside, and the pool.
    addBox(mission, kBoxNames[0], kBox1);
    addBox(mission, kBoxNames[1], kBox2);
    addBox(mission, kBoxNames[2], kBox3);
    // A grid point every two units, a pale blue tint, still water that never rises.
    actmission::addWater(mission, {kPoolName, kPoolX0, kPoolX1, kPoolZ0, kPoolZ1, kPoolSurface, 10, 21, 0.6f,
                                   {170, 210, 230}});
    addWayPoint(mission, "wpHall", {kRouteX, 0.0f, 116.0f});

    // The lever room: a strike on the trigger around the lever throws it; the thrown lever raises
    // the flag that opens the gate. Until then walking into the gate only notes the try.
    {
        CBlock block = placedAt(kLever);
        missionwriter::SLeverProps lever;
        lever.modelName = trainingart::kLeverModel;
        lever.onEvent = std::string("flagOn(") + kLeverFlag + ")";
        missionwriter::leverProps(block, CLever::actorType.currentVersion, lever);
        missionwriter::addActor(mission, "CLever", kLeverName, block);
    }
    {
        missionwriter::STriggerProps trigger;
        trigger.triggerSize[0] = kLeverTriggerSize[0];
        trigger.triggerSize[1] = kLeverTriggerSize[1];
        trigger.triggerSize[2] = kLeverTriggerSize[2];
        trigger.whoTriggers = 7;
        trigger.triggerType = 1;
        // One strike does; no kick flag, so the box stops blades and bullets but not her feet.
        trigger.hitPoints = 1.0f;
        trigger.onName = std::string("setLeverState(") + kLeverName + ", true)";
        addTrigger(mission, kLeverTrigger, kLever, trigger);
    }
    actmission::addFlagGate(mission, kDoorName, kDoor, kLeverFlag, "doorTried", GROUND_WOOD);

    // The exit: reaching it ends the training.
    actmission::addFlagTrigger(mission, kExitTrigger, kExit, kExitSize[0], kExitSize[1], kExitSize[2], kExitFlag);
    addWayPoint(mission, "wpExit", {kRouteX, kUpperFloor, 282.0f});
    return missionwriter::missionText(mission);
}

}  // namespace training
