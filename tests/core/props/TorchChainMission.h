#pragma once
// The torch and the hung chain of the prop scenes: "torch", a flame lit by "torchOn" with its light
// and sound; "bearer", a walker; "chain", 15 links from a pin to the bearer's bone 2.
#include "core/characters/character.h"
#include "core/props/chain.h"
#include "core/props/flame.h"
#include "support/CVector.h"
#include "tests/core/props/PropMission.h"
#include "tools/mission/chainwriter.h"
#include "tools/mission/flamewriter.h"
#include "tools/mission/missionwriter.h"

inline void addTorchAndChain(missionwriter::SMission& mission, const CVector& flameAt, const CVector& bearerAt,
                             const CVector& pinAt) {
    missionwriter::CBlock torch = propBaseLines(flameAt.x, flameAt.y, flameAt.z);
    missionwriter::SFlameProps flame;
    flame.flameState = 0;
    flame.onEvent = "torchOn";
    flame.globeScalar = 2.0f;
    flame.playSound = 1;
    flame.perpetual = true;
    missionwriter::flameProps(torch, CFlame::kVersion, flame);
    missionwriter::addActor(mission, "CFlame", "torch", torch);

    missionwriter::CBlock bearer = propBaseLines(bearerAt.x, bearerAt.y, bearerAt.z);
    missionwriter::characterProps(bearer, CCharacter::actorType.currentVersion, {});
    missionwriter::addActor(mission, "TestWalker", "bearer", bearer);

    missionwriter::CBlock links = propBaseLines(pinAt.x, pinAt.y, pinAt.z);
    missionwriter::SChainProps chain;
    chain.vertexCount = 15;
    chain.chainLength = 7.0f;
    chain.target = "bearer";
    chain.targetBone = 2;
    missionwriter::chainProps(links, CChain::kVersion, chain);
    missionwriter::addActor(mission, "CChain", "chain", links);
}
