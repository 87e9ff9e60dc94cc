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

// Texts: message list, credits, the bitmap fonts (descriptor in "data", glyph page in "art").
void addTexts(std::vector<SFixedName>& rows) {
    rows.push_back(SFixedName{"", "msglist.txt", "ENGLISH.POD", "core/main.cpp: initProgram", EDataFamily::text,
                              "message list"});
    add(rows, "data", "credits.txt", "core/credits.cpp: CGame::rollCredits", EDataFamily::text, "credits");
    struct SFont {
        const char* name;
        const char* recipe;  // face file, pixel height, "mono" for ink without smoothing
    };
    static constexpr SFont kFonts[] = {
        {"zdfont", "DejaVuSans.ttf 16"},
        {"ZDBIGFont", "DejaVuSans-Bold.ttf 28"},
        {"fnte_pfd", "DejaVuSansMono.ttf 11 mono"},
    };
    for (const SFont& font : kFonts) {
        const std::string recipe = std::string("font ") + font.recipe;
        add(rows, "data", std::string(font.name) + ".fnt", "core/dfont.cpp: initFonts", EDataFamily::text, recipe);
        add(rows, "art", std::string(font.name) + ".tif", "engine/CBitFont.cpp: CBitFont::cacheTexture",
            EDataFamily::text, recipe);
    }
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
