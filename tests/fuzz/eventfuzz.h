#pragma once
#include "core/character.h"
#include "core/event.h"
#include "core/mission.h"
#include "core/set.h"

#include <cstdio>

// A small mission for the event fuzz targets: a character "guard", the heroine "kessa" (also "$")
// and an enemy "wolf" after the guard, all active, with "@who" bound to the guard.
class CEventFuzzMission {
public:
    CEventFuzzMission() {
        name(guard, "guard");
        name(heroine, "kessa");
        name(enemy, "wolf");
        enemy.victim = &guard;
        gSet->enemies[0] = &enemy;
        gSet->enemyCount = 1;
        gHeroes[0] = &heroine;
        gNumHeroes = 1;
    }
    // Each input starts from the same state.
    void reset() {
        *gEventList = CEventList();
        gEventCheckOnly = 0;
        guard.createStatus = CREATE_LIVE;
        heroine.createStatus = CREATE_LIVE;
        gEventList->setActorVariable("@who", &guard);
        gEventList->setCounter("kills", 3);
        gEventList->setPersistentEvent("doorOpen", true);
    }

private:
    void name(CBraskActor& actor, const char* text) {
        std::snprintf(actor.name, sizeof actor.name, "%s", text);
        gMission.addActor(&actor);
        gSet->actors[gSet->actorCount++] = &actor;
    }

    CCharacter guard;
    CMainCharacter heroine;
    CEnemy enemy;
};
