#pragma once
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/anim/bonesim.h"
#include "core/world/portal.h"
#include "tests/common/GameStateReset.h"
#include "tests/core/anim/RigFixture.h"
#include "tools/heroine/heroinerig.h"
#include "tools/level/levelwriter.h"

// The rig folder with the heroine's resident textures and no mission, level or cached resource
// of an earlier test; writeHeroes adds the three heroes' files.
class HeroineRigFixture : public RigFixture {
protected:
    void SetUp() override {
        RigFixture::SetUp();
        resetGameState();
        addHeroTextures();
        resetLoadedVersions();
    }
    void TearDown() override {
        resetGameState();
        RigFixture::TearDown();
    }

    // The heroine's resident textures beside the white one.
    static void addHeroTextures() {
        addColourTexture("white", 0xFFFFFFFF);
        addColourTexture("CHAINLINK.TIF", 0xFF808080);
        addColourTexture("HARPOON.TIF", 0xFF808080);
    }

    // Writes the level as "models/grid.bst" and loads it; loading empties the texture cache, so the
    // heroine's textures go back in.
    void loadHeroLevel(const levelwriter::SLevelDesc& level) {
        folder.write("models/grid.bst", levelwriter::levelBinary(level));
        gPortalSet.load("grid");
        addHeroTextures();
    }

    void writeHeroes(const heroinerig::SHeroRigOptions& options = {}) {
        for (const auto& [path, bytes] : heroinerig::allHeroFiles(options)) {
            folder.write(path, bytes);
        }
    }
};
