/*
 * Puts recorders in place of the game's sound listener, debris maker and rumble hook while a test
 * runs, then puts the hooks back. A test loads a room if it needs walls, sets up a hero, forces
 * her into a motion state, and reads what reached the recorders. The recorders are fixture
 * members, so they still exist when teardown unhooks them.
 */
#pragma once
// The heroine on the state-machine rig (with her rail poses) in a one-room level whose walls the
// test chooses, with her sounds, debris and rumble recorded.
#include "core/characters/heroine/mainchar.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/props/rail.h"
#include "core/world/portal.h"
#include "tests/core/characters/heroine/HeroineRigFixture.h"
#include "tools/heroine/heroinerig.h"
#include "tools/level/levelwriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class HeroActionTest : public HeroineRigFixture {
protected:
    struct SPlay {
        std::string sound;
        CVector position;
        bool follows;
    };
    struct SDebris {
        CVector position;
        CVector velocity;
        int32_t type;
        float size;
    };

    // Every play by sound string (handles count up from 100) and every stop.
    class Sounds : public CSoundCallListener {
    public:
        int32_t play(const void*, const char* sound, const CVector& position, const CVector* follow,
                     float) override {
            plays.push_back({sound, position, follow != nullptr});
            // Raised before it is returned, so the first play gets 101. Both play methods share
            // the count, so until plays is cleared, handle h belongs to plays[h - 101].
            return ++lastHandle;
        }
        int32_t playWithoutPosition(const void*, const char* sound) override {
            // A sound without a place is logged at the origin and as not following.
            plays.push_back({sound, {0.0f, 0.0f, 0.0f}, false});
            return ++lastHandle;
        }
        void stopOwnerSounds(const void*) override {}
        void killSfx(const int32_t handle) override { killed.push_back(handle); }
        bool isNearListener(const CVector&, float) override { return true; }
        void lock() override {}
        void unlock() override {}
        std::vector<std::string> names() const {
            std::vector<std::string> out;
            for (const SPlay& p : plays) {
                out.push_back(p.sound);
            }
            return out;
        }
        std::vector<SPlay> plays;
        std::vector<int32_t> killed;
        int32_t lastHandle = 100;
    };

    class Debris : public CFire {
    public:
        void createDebris(const CVector* position, const CVector* velocity, const int32_t type, const float size,
                          int32_t, float, uint32_t, float, int32_t) override {
            // Copies both vectors, so the record outlives the caller's; neither pointer may be
            // null.
            made.push_back({*position, *velocity, type, size});
        }
        std::vector<SDebris> made;
    };

    // Static because the rumble hook is a plain function pointer and carries no fixture. The list
    // therefore outlasts a test, and SetUp has to empty it.
    static inline std::vector<int32_t> rumbles;
    static void recordRumble(const int32_t type, int32_t, float, float) { rumbles.push_back(type); }

    void SetUp() override {
        HeroineRigFixture::SetUp();
        setSoundCallListener(&sounds);
        savedFire = gFire;
        gFire = &debris;
        savedRumble = gHeroineRumble;
        gHeroineRumble = recordRumble;
        rumbles.clear();
        // Saved so that a test may make its own hero the player without leaving a pointer to her
        // behind.
        savedPlayer = gGame->playerControl.character;
        gRailFinder = nullptr;
    }
    void TearDown() override {
        gRailFinder = nullptr;
        gGame->playerControl.character = savedPlayer;
        gHeroineRumble = savedRumble;
        gFire = savedFire;
        setSoundCallListener(nullptr);
        gPortalSet.free();
        // The base goes last, as it came first in SetUp.
        HeroineRigFixture::TearDown();
    }

    // One wall across +z at the depth, facing back toward smaller z, of the ground type.
    struct SWall {
        float z;
        int32_t groundType;
    };

    // One room (x and z 0..64) with the walls.
    void loadRoom(const std::vector<SWall>& walls = {}) {
        levelwriter::SGridOptions grid;
        grid.rooms = 1;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(grid);
        for (const SWall& wall : walls) {
            // Corners as x, y, z, going up and then across: (0, 30.5, 0) x (56, 0, 0) points to
            // -z, toward the heroine if wall.z is beyond her 12. Reversing the order would flip
            // that normal.
            const std::array<float, 12> quad = {4.0f, 0.5f, wall.z, 4.0f, 31.0f, wall.z, 60.0f, 31.0f, wall.z,
                                                60.0f, 0.5f, wall.z};
            // One part per wall, since the ground type belongs to the part; walls in one room can
            // thus differ.
            level.rooms[0].collisionParts.push_back(levelwriter::quadCollisionPart("wall", {quad}, wall.groundType));
        }
        loadHeroLevel(level);
    }

    // The heroine at kHeroAt facing +z on the state-machine rig with the rail poses (state 54).
    void setUpHero(CMainCharacter& hero) {
        heroinerig::SHeroRigOptions options;
        options.stateMachine = true;
        writeHeroes(options);
        // Built from the same options as the files just written, so the skeleton matches them. The
        // poses are appended, which keeps the indices of the earlier motions, and the result must
        // replace her file before setup.
        skeletonwriter::SSkeletonDesc s = heroinerig::heroSkeleton(options);
        for (const char* const name : {"rail_n", "rail_fast_n", "rail_slow_n"}) {
            skeletonwriter::SAnimationDesc a;
            a.motion.name = name;
            // The three poses share this state, so they are told apart by name.
            a.motion.state = 54;
            a.motion.frameCount = 20;
            a.motion.endFrame = 20;
            a.motion.endTransition.command = 2;
            s.motions.push_back(a);
        }
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(s);
        folder.write("data/kessa.skb", std::string(skb.begin(), skb.end()));
        hero.heroType = kHeroHeroine;
        hero.position = kHeroAt;
        hero.setup();
    }

    // Puts her current motion into the state at once.
    static void setState(CMainCharacter& hero, const int32_t state) {
        char name[16];
        std::snprintf(name, sizeof name, "state_%03d", static_cast<int>(state));
        // State 7 becomes "state_007"; the jump state's motion goes by its own name.
        hero.motion.setMotionByName(state == heroinerig::kStateJump ? "jump" : name, 0.0f);
        // A failure here leaves this helper, not the test that called it.
        ASSERT_EQ(hero.currentMotionState(), state);
    }

    static CVector leftHand(CMainCharacter& hero) {
        CVector local;
        // This position is still in her own space, hence the step to world space below.
        hero.motion.getBoneAbsolutePosition(local, hero.bodyBones[kBodyLeftHand]);
        CVector world;
        return hero.localToWorld(world, local);
    }

    // x is the middle of a wall's span from 4 to 60.
    static inline const CVector kHeroAt = {32.0f, 1.0f, 12.0f};

    Sounds sounds;
    Debris debris;
    CFire* savedFire = nullptr;
    void (*savedRumble)(int32_t, int32_t, float, float) = nullptr;
    CBraskActor* savedPlayer = nullptr;
};
