#pragma once
#include "core/game/game.h"
#include "engine/scratch.h"
#include "tests/core/world/LevelFixture.h"

#include <cmath>

// One 64 x 32 x 64 room from the level writer: floor (part 0, ground type 1) at y 0, ceiling
// (part 1) at y 32, a wall facing +x at x 32 for z 0..24 (part 2, ground type 3) and a 30 degree
// slope rising towards +z over x 0..16, z 40..56 (part 3, ground type 4). Outside the room there
// is nothing: a bottomless pit. Game frames of 1/30 s.
class ParticleWorld : public LevelTest {
protected:
    static constexpr float kStep = 1.0f / 30.0f;
    static constexpr int32_t kFloorPart = 0;
    static constexpr int32_t kWallPart = 2;
    static constexpr int32_t kSlopePart = 3;
    static inline const CVector kOverPit = {-500.0f, 10.0f, -500.0f};

    void SetUp() override {
        LevelTest::SetUp();
        initScratchMemory();
        savedStep = gGame->frameStep;
        gGame->frameStep = kStep;
        levelwriter::SLevelDesc level = grid(1);
        levelwriter::SRoomDesc& room = level.rooms[0];
        room.collisionParts.push_back(
            levelwriter::quadCollisionPart("wall", {{32, 0, 0, 32, 32, 0, 32, 32, 24, 32, 0, 24}}, 3));
        const float rise = 16.0f * std::tan(30.0f * 3.14159265f / 180.0f);
        room.collisionParts.push_back(
            levelwriter::quadCollisionPart("slope", {{0, 0, 40, 0, rise, 56, 16, rise, 56, 16, 0, 40}}, 4));
        loadLevel(level);
    }
    void TearDown() override {
        gGame->frameStep = savedStep;
        freeScratchMemory();
        LevelTest::TearDown();
    }

    static bool finite(const CVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    float savedStep = 0.0f;
};
