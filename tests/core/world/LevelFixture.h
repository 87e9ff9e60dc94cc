#pragma once
#include "TestFolder.h"
#include "core/world/portal.h"
#include "core/world/weather.h"
#include "engine/texture.h"
#include "tools/level/levelwriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// A temporary game folder with the texture cache up, for loading levels into gPortalSet.
class LevelTest : public ::testing::Test {
protected:
    void SetUp() override { initTextureCache(64); }
    void TearDown() override {
        gPortalSet.free();
        // The level's switches outlive it: the fog, volumetric fog and level water as a fresh
        // program has them.
        gPortalSet.fogEnabled = 1;
        gPortalSet.volumetricFog = 0;
        gPortalSet.waterPresent = 0;
        killTextureCache();
        // A world pass drawn moves the weather's centre to its camera.
        gWeather->centre = CVector{0.0f, 0.0f, 0.0f};
    }

    // Writes models/<name>.bst in the current folder (a death test's own folder once made) and
    // loads it.
    void loadLevel(const levelwriter::SLevelDesc& level, const std::string& name = "grid") {
        writeLevel(levelwriter::levelBinary(level), name);
        gPortalSet.load(name.c_str());
    }
    static void writeLevel(const std::string& bytes, const std::string& name = "grid") {
        std::filesystem::create_directories("models");
        std::ofstream out("models/" + name + ".bst", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static levelwriter::SLevelDesc grid(int32_t rooms, bool split = false, int32_t bigPart = 0) {
        levelwriter::SGridOptions options;
        options.rooms = rooms;
        options.splitFirstRoom = split;
        options.bigPartTriangles = bigPart;
        return levelwriter::generateGridLevel(options);
    }
    static CVector centreOf(int32_t room, float y = 16.0f, int32_t rooms = 9) {
        levelwriter::SGridOptions options;
        options.rooms = rooms;
        const levelwriter::SBox box = levelwriter::gridRoomBox(options, room);
        return CVector{(box.min[0] + box.max[0]) * 0.5f, y, (box.min[2] + box.max[2]) * 0.5f};
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};
