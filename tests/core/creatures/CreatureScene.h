#pragma once
// Pieces the creature scenes share: a mission of every registered class, loaded the way the game
// loads one, and its actors set up where a scene wants them.
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "support/CInStreamMemory.h"
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace creaturescene {

// A mission on the set that lists every registered class at its current version.
inline missionwriter::SMission everyClassMission(const std::string& set) {
    missionwriter::SMission mission;
    mission.sets = {set};
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        const SActorType* const type = gActorRegistry.getType(i);
        mission.classes.emplace_back(type->name, type->currentVersion);
    }
    return mission;
}

// The mission's text through the mission loader, caches kept.
inline void loadMission(const missionwriter::SMission& mission) {
    const std::string text = missionwriter::missionText(mission);
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    gMission.loadFromStream(in, true);
}

// The mission's actor of the name as a T, set up at the point facing the yaw (0 looks along +z)
// and posed; null when the mission has none of that class.
template <class T>
T* setUpMissionActor(const char* const name, const CVector& at, const float yaw = 0.0f) {
    T* const actor = castActor<T>(gMission.findActor(name));
    if (actor == nullptr) {
        return nullptr;
    }
    actor->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
    actor->setup();
    actor->motion.updatePose();
    actor->updateBoundingBox();
    return actor;
}

}  // namespace creaturescene
