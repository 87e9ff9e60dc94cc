#pragma once
// The emitters of the prop scenes: sparks switched by "go" and "stop", steam in half-second bursts,
// a type-19 spawner for the pooled "TestStalker" waiting far off, and a three-key camera path
// "flyby".
#include "core/characters/character.h"
#include "core/characters/enemy.h"
#include "core/props/emitter.h"
#include "tests/core/props/PropMission.h"
#include "tools/mission/camerapathwriter.h"
#include "tools/mission/emitterwriter.h"
#include "tools/mission/missionwriter.h"

#include <vector>

inline void addEmitterSceneActors(missionwriter::SMission& mission) {
    // Sparks while "go" holds until "stop" holds.
    missionwriter::SEmitterProps sparks;
    sparks.debrisType = 0;
    sparks.emitterActive = 0;
    sparks.eventOn = "go";
    sparks.eventOff = "stop";
    missionwriter::CBlock sparksLines = propBaseLines(2.0f, 0.0f, 6.0f);
    missionwriter::emitterProps(sparksLines, CEmitter::kVersion, sparks);
    missionwriter::addActor(mission, "CEmitter", "sparks", sparksLines);

    // Steam in half-second bursts with half-second pauses.
    missionwriter::SEmitterProps steam;
    steam.emitterType = 15;
    steam.periodicFlag = 1;
    steam.minEmitTime = steam.maxEmitTime = 0.5f;
    steam.minWaitTime = steam.maxWaitTime = 0.5f;
    missionwriter::CBlock steamLines = propBaseLines(-2.0f, 0.0f, 6.0f);
    missionwriter::emitterProps(steamLines, CEmitter::kVersion, steam);
    missionwriter::addActor(mission, "CEmitter", "steam", steamLines);

    // One enemy brought in once "spawn" holds.
    missionwriter::SEmitterProps spawner;
    spawner.emitterType = 19;
    spawner.emitterActive = 0;
    spawner.eventOn = "spawn";
    spawner.oneShot = 1;
    spawner.enemyClassName = "TestStalker";
    missionwriter::CBlock spawnerLines = propBaseLines(0.0f, 0.0f, 8.0f, 1.0f);
    missionwriter::emitterProps(spawnerLines, CEmitter::kVersion, spawner);
    missionwriter::addActor(mission, "CEmitter", "spawner", spawnerLines);

    // The waiting enemy, switched off and pooled while dormant.
    missionwriter::SBaseProps waitingBase;
    waitingBase.x = 40.0f;
    waitingBase.z = 40.0f;
    waitingBase.enabled = false;
    missionwriter::CBlock waiting;
    missionwriter::baseProps(waiting, kActorVersion, waitingBase);
    missionwriter::characterProps(waiting, CCharacter::actorType.currentVersion, {});
    missionwriter::SEnemyProps enemy;
    enemy.spawnType = 2;
    missionwriter::enemyProps(waiting, CEnemy::actorType.currentVersion, enemy);
    missionwriter::addActor(mission, "TestStalker", "waiting", waiting);

    // The camera path: three keys over two seconds.
    std::vector<missionwriter::SCameraKeyProps> keys(3);
    keys[0].position[0] = 0.0f, keys[0].position[1] = 5.0f, keys[0].position[2] = -5.0f;
    keys[1].position[0] = 6.0f, keys[1].position[1] = 6.0f, keys[1].position[2] = 0.0f;
    keys[1].orient[2] = 0.5f;
    keys[1].focalLength = 40.0f;
    keys[2].position[0] = 6.0f, keys[2].position[1] = 7.0f, keys[2].position[2] = 8.0f;
    keys[2].duration = 0.0f;
    missionwriter::CBlock path = propBaseLines(0.0f, 0.0f, 0.0f);
    missionwriter::cameraPathProps(path, keys);
    missionwriter::addActor(mission, "CCameraPathActor", "flyby", path);
}
