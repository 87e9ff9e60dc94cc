#pragma once
#include "RigFixture.h"
#include "core/actorType.h"
#include "core/bonesim.h"
#include "core/event.h"
#include "tools/heroine/heroinerig.h"

// The rig folder with the heroine's resident textures, an empty bone-simulation cache and event
// list; writeHeroes adds the three heroes' files.
class HeroineRigFixture : public RigFixture {
protected:
    void SetUp() override {
        RigFixture::SetUp();
        addColourTexture("CHAINLINK.TIF", 0xFF808080);
        addColourTexture("HARPOON.TIF", 0xFF808080);
        flushJugCache();
        resetLoadedVersions();
        *gEventList = CEventList();
    }
    void TearDown() override {
        *gEventList = CEventList();
        flushJugCache();
        RigFixture::TearDown();
    }

    void writeHeroes(const heroinerig::SHeroRigOptions& options = {}) {
        for (const auto& [path, bytes] : heroinerig::allHeroFiles(options)) {
            folder.write(path, bytes);
        }
    }
};
