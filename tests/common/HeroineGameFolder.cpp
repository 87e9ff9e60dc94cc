// A game folder the mission loader reads from disk: a grid level, the heroine and her mission.
#include "HeroineGameFolder.h"

#include "FireModels.h"
#include "HudPictures.h"
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/characters/heroine/mainchar.h"
#include "engine/CImageFile.h"
#include "tools/heroine/heroinerig.h"
#include "tools/level/levelwriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/placeholderwriter.h"
#include "tools/script/scriptwriter.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// Stops the whole program on failure instead of failing one test, so a later load never runs
// against a picture that could not be written.
void writeArtPicture(const std::string& name) {
    CImageFile image;
    image.width = 4;
    image.height = 4;
    image.bitsPerPixel = 32;
    if (image.allocate() != 1) {
        std::fprintf(stderr, "no memory for %s\n", name.c_str());
        std::abort();
    }
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            image.setPixel(x, y, 0xFF808080u);
        }
    }
    // save() is given no path, so the name has to be set before it. "art" is relative, which puts
    // the picture below the current folder.
    image.setFileNameKeepImage("art", name.c_str());
    char message[256] = {};
    if (image.save(message, sizeof(message)) != 1) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), message);
        std::abort();
    }
}

// The test folder must also be the current one: levels and models go through folder.write, but the
// pictures are written to a relative "art".
void writeHeroineGameFolder(const TestFolder& folder) {
    levelwriter::SGridOptions grid;
    grid.rooms = 4;
    folder.write("models/grid.bst", levelwriter::levelBinary(levelwriter::generateGridLevel(grid)));
    writeFireModels(folder);
    heroinerig::SHeroRigOptions rig;
    // The rig's skin has to be among the pictures listed below, where "white.tga" appears.
    rig.texture = "white.tga";
    for (const auto& [path, bytes] : heroinerig::heroFiles("kessa", rig)) {
        folder.write(path, bytes);
    }
    // Loading a mission empties the texture cache: the level's textures come from "art".
    folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    std::vector<std::string> textures = {"floor.tga",  "moonface.tif",  "VOLFOG.TIF",
                                         "white.tga", "CHAINLINK.TIF", "HARPOON.TIF",
                                         "menu_background_ingame.tif"};
    // Two-digit names from "auraTexture00.tif" to "auraTexture15.tif": 9 gets a leading zero and
    // becomes "09", 10 stays as it is.
    for (int32_t i = 0; i < 16; ++i) {
        textures.push_back("auraTexture" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tif");
    }
    // The gore's textures, cached before play.
    textures.insert(textures.end(), {"GUTSTRIP1.TIF", "DUSTSTRIP1.TIF", "BLOOD.TIF", "BLOOD_POOL.TIF"});
    for (const std::string& texture : textures) {
        writeArtPicture(texture);
    }
    writeHudPictures();
}

// The root name ties the parts together: it is stored in the mission and names both the ".msn" and
// the ".scb" file. The level "grid" is the one writeHeroineGameFolder writes as "models/grid.bst".
void writeHeroineMission(const TestFolder& folder, const std::string& root, const std::string& scriptSource) {
    missionwriter::SMission mission;
    mission.rootName = root;
    mission.sets = {"grid"};
    // Names and versions are taken from the live registry, so the mission always states the
    // versions this program was built with and needs no edit when one is raised.
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        mission.classes.emplace_back(gActorRegistry.getType(i)->name, gActorRegistry.getType(i)->currentVersion);
    }
    missionwriter::SBaseProps base;
    base.x = 32.0f;
    base.y = 1.0f;
    base.z = 32.0f;
    // One block collects the actor's properties in sequence: the base part first, then the
    // placeholder's own part. Keep the two calls in this order.
    missionwriter::CBlock block;
    missionwriter::baseProps(block, kActorVersion, base);
    missionwriter::SHeroPlaceholderProps placeholder;
    placeholder.heroType = kHeroHeroine;
    missionwriter::heroPlaceholderProps(block, placeholder);
    missionwriter::addActor(mission, "CHeroPlaceholder", "Start", block);
    folder.write("world/" + root + ".msn", missionwriter::missionText(mission));
    folder.write("world/" + root + ".scb", scriptwriter::compile(scriptSource));
}
