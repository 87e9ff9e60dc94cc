#include "tools/gamedata/gameData.h"

// Every file the game loads at a fixed name, with the code that loads it. A name added to the
// game is added here, in its group, and nowhere else.

namespace {

[[maybe_unused]] void add(std::vector<SFixedName>& rows, const char* folder, const std::string& name, const char* loader,
         const EDataFamily family, const std::string& recipe = {}) {
    rows.push_back(SFixedName{folder, name, "", loader, family, recipe});
}

// Front end, menus, pause pages, loading screens, roster and target files.
void addMenuArt(std::vector<SFixedName>& rows) {
    (void)rows;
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
