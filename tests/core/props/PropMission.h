#pragma once
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/characters/character.h"
#include "tools/mission/missionwriter.h"

// Base lines of an actor at the point.
inline missionwriter::CBlock propBaseLines(const float x, const float y, const float z, const float heading = 0.0f) {
    missionwriter::SBaseProps base;
    base.x = x;
    base.y = y;
    base.z = z;
    base.heading = heading;
    missionwriter::CBlock block;
    missionwriter::baseProps(block, kActorVersion, base);
    return block;
}

// A mission of the root name in the set "hall" listing every registered class at its version,
// with the heroine "kessa" (a TestHeroine) standing at the point.
inline missionwriter::SMission heroineMission(const char* const rootName, const float x, const float y,
                                              const float z) {
    missionwriter::SMission mission;
    mission.rootName = rootName;
    mission.sets = {"hall"};
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        mission.classes.emplace_back(gActorRegistry.getType(i)->name, gActorRegistry.getType(i)->currentVersion);
    }
    missionwriter::CBlock heroine = propBaseLines(x, y, z);
    missionwriter::characterProps(heroine, CCharacter::actorType.currentVersion, {});
    missionwriter::heroProps(heroine, "\"stand\",0", {}, 0);
    heroine.intValue(kHeroHeroine, "heroType");
    missionwriter::addActor(mission, "TestHeroine", "kessa", heroine);
    return mission;
}
