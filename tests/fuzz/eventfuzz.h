#pragma once
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/world/set.h"
#include "tests/common/EventMission.h"

// The event fixture mission for the event fuzz targets, with the soldier after the guard and
// "@who" bound to the guard.
class CEventFuzzMission {
public:
    // Each input starts from a freshly loaded mission: commands delete, create and move actors.
    void reset() {
        loadEventMission();
        *gEventList = CEventList();
        gEventCheckOnly = 0;
        CBraskActor* const guard = gMission.findActor("guard");
        static_cast<CEnemy*>(gMission.findActor("soldier"))->victimInfo.victim = castActor<CCharacter>(guard);
        gEventList->setActorVariable("@who", guard);
        gEventList->setCounter("kills", 3);
        gEventList->setPersistentEvent("doorOpen", true);
    }
};
