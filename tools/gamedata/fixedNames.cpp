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
    // Recipes: "music <piece>" or "ambient <bed> [resident]"; a resident bed is made resident by
    // the code that plays it, which only a WAV can be.
    add(rows, "sound", "music_splash-44.wav", "core/soundMusic.cpp: CSound::playMenuMusic", EDataFamily::music,
        "music title");
    add(rows, "sound", "music_daembeatv2.wav", "core/soundMusic.cpp: CSound::startMusic", EDataFamily::music,
        "music level");
    add(rows, "sound", "music_butcheress-boss.wav", "core/credits.cpp: CGame::rollCredits", EDataFamily::music,
        "music boss");
    add(rows, "sound", "rain.wav", "core/weather.cpp: CWeather::update", EDataFamily::music, "ambient rain");
    add(rows, "sound", "wind-germany.wav", "core/weather.cpp: CWeather::selectAmbientSound", EDataFamily::music,
        "ambient germany resident");
    add(rows, "sound", "wind-eerie.wav", "core/weather.cpp: CWeather::update", EDataFamily::music, "ambient eerie");
    add(rows, "sound", "wind-lou.wav", "core/weather.cpp: CWeather::selectAmbientSound", EDataFamily::music,
        "ambient lou resident");
}

// Texts: message list, credits.
void addTexts(std::vector<SFixedName>& rows) {
    (void)rows;
}

// Made by the writer from the rows above: sample tables, archives.
void addDerived(std::vector<SFixedName>& rows) {
    (void)rows;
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
