#include "tools/gamedata/gameData.h"

#include "core/game.h"
#include "core/officerRoster.h"
#include "tools/gamedata/menuArt.h"

// Every file the game loads at a fixed name, with the code that loads it. A name added to the
// game is added here, in its group, and nowhere else.

namespace {

[[maybe_unused]] void add(std::vector<SFixedName>& rows, const char* folder, const std::string& name, const char* loader,
         const EDataFamily family, const std::string& recipe = {}) {
    rows.push_back(SFixedName{folder, name, "", loader, family, recipe});
}

// Front end, menus, pause pages, loading screens, roster and target files.
void addMenuArt(std::vector<SFixedName>& rows) {
    constexpr const char* kTitleCache = "core/gameRequests.cpp: cacheMenuTextures";
    constexpr const char* kInGameCache = "core/gameRequests.cpp: cacheInGameMenuTextures";
    constexpr const char* kPagePictures = "core/menu.cpp: switchMenuPictures";
    const EDataFamily menu = EDataFamily::menuArt;
    add(rows, "art", "menu_background_title_pc.tif", kTitleCache, menu, "title background");
    add(rows, "art", "menu_overlay_title.tif", kTitleCache, menu, "title overlay");
    add(rows, "art", "menu_background_ingame.tif", kInGameCache, menu, "in-game background");
    add(rows, "art", "menu_overlay_ingame.tif", kInGameCache, menu, "in-game overlay");
    add(rows, "art", "eax_logo.tif", kPagePictures, menu, "sound logo");
    add(rows, "art", "ob_LA_newtown_Map.tif", kPagePictures, menu, "town map");
    add(rows, "art", "ob_LA_newtown_Map_tazrelo.tif", kPagePictures, menu, "town map later");
    add(rows, "art", "ob_AR_targetfile.tif", kPagePictures, menu, "target list 2");
    add(rows, "art", "ob_DE_targetfile.tif", kPagePictures, menu, "target list 3");
    add(rows, "art", "ob_stamp.tif", kPagePictures, menu, "stamp");
    // One file page per officer of the roster: "ob_%s_%s.tif" with the act's "ar" or "de".
    initOfficerRoster();
    for (int32_t i = 0; i < kOfficerRosterSize; ++i) {
        const SOfficer& officer = gOfficerRoster[i];
        add(rows, "art", std::string("ob_") + (officer.act == 2 ? "ar" : "de") + "_" + officer.pictureKey + ".tif",
            kPagePictures, menu, "officer " + std::to_string(i));
    }
    // "loadscreen_%s.tif" for every mission the code names.
    for (const SLoadingPlace& place : loadingPlaces()) {
        add(rows, "art", std::string("loadscreen_") + place.stem + ".tif", "core/loadingBar.cpp: chooseLoadingPicture",
            menu, std::string("loading ") + place.stem);
    }
}

// Heads-up display, compass, weapon panel, faces, controller icons.
void addHudArt(std::vector<SFixedName>& rows) {
    (void)rows;
}

// Water, sky, moon, fog, aura, weather, lights.
void addWorldArt(std::vector<SFixedName>& rows) {
    (void)rows;
}

// Fire, debris strips, sparks, blood, splats, glass, props.
void addEffectArt(std::vector<SFixedName>& rows) {
    (void)rows;
}

// Interface and effect sounds.
void addSounds(std::vector<SFixedName>& rows) {
    (void)rows;
}

// Music and ambient loops.
void addMusic(std::vector<SFixedName>& rows) {
    (void)rows;
}

// Texts: message list, credits.
void addTexts(std::vector<SFixedName>& rows) {
    (void)rows;
}

// Made by the writer from the rows above: sample tables, archives.
void addDerived(std::vector<SFixedName>& rows) {
    // Every sound the rows make, for the sound strings to match against.
    add(rows, "sound", "samplelist.txt", "core/sound.cpp: CSound::init", EDataFamily::derived, "sample table");
    // There are no recorded voices: a valid table without rows.
    add(rows, "sound", "voxsamplelist.txt", "core/sound.cpp: CSound::init", EDataFamily::derived,
        "empty sample table");
    // The language archive with its message list; the voice archive, empty.
    add(rows, "", "ENGLISH.POD", "core/podmain.cpp: CBraskPod::mountDefaultPodFiles", EDataFamily::derived,
        "language archive");
    add(rows, "", "PCENGVOX.POD", "core/podmain.cpp: CBraskPod::mountDefaultPodFiles", EDataFamily::derived,
        "archive");
}

}  // namespace

const std::vector<SFixedName>& fixedNames() {
    static const std::vector<SFixedName> rows = [] {
        std::vector<SFixedName> all;
        addMenuArt(all);
        addHudArt(all);
        addWorldArt(all);
        addEffectArt(all);
        addSounds(all);
        addMusic(all);
        addTexts(all);
        addDerived(all);
        return all;
    }();
    return rows;
}
