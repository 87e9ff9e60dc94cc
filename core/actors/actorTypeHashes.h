/*
 * Hashes a fixed set of class names at compile time, ready to pass to castActor, isActorOfType or
 * typeHasHash. A constant matches only while its string has the same letters and digits as the
 * name the class registers under.
 */
#pragma once
// Type-name hashes of the actor classes other classes test for.

#include <cstdint>

#include "core/actors/actorType.h"

constexpr uint32_t kBreakableHash = hashActorTypeName("CBreakable");
constexpr uint32_t kCharacterHash = hashActorTypeName("CCharacter");
constexpr uint32_t kDaemiteClusterHash = hashActorTypeName("CDaemiteCluster");
constexpr uint32_t kEnemyHash = hashActorTypeName("CEnemy");
constexpr uint32_t kGlassHash = hashActorTypeName("CGlass");
constexpr uint32_t kLiteBulbHash = hashActorTypeName("CLiteBulb");
constexpr uint32_t kMainCharacterHash = hashActorTypeName("CMainCharacter");
constexpr uint32_t kMechHash = hashActorTypeName("CMech");
constexpr uint32_t kWaterActorHash = hashActorTypeName("CWaterActor");
constexpr uint32_t kWayPointHash = hashActorTypeName("CWayPoint");
constexpr uint32_t kWeaponHash = hashActorTypeName("CWeapon");
