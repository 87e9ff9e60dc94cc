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
    constexpr auto hud = EDataFamily::hudArt;
    constexpr const char* kCache = "core/overlay.cpp: COverlay::cacheTextures";
    add(rows, "art", "HUDfixed3.tif", kCache, hud, "atlas");
    add(rows, "art", "kessaface2.tif", kCache, hud, "faceSheet");
    add(rows, "art", "visions.tif", kCache, hud, "visions");
    add(rows, "art", "objective.tif", kCache, hud, "objectives");
    add(rows, "art", "Hud_compass_64.tif", kCache, hud, "compass");
    // The menus cache the same file as "hud_up_arrow.tif"; the file layer folds case.
    add(rows, "art", "Hud_up_arrow.tif", kCache, hud, "arrow");
    add(rows, "art", "BBWHITE.RAW", "engine/texture.cpp: deselectTexture", hud, "white");
    add(rows, "art", "controller_icons.tif", "core/iconText.cpp: cacheControllerIcons", hud, "controllerIcons");
    // The health bars' faces, by the names the bar's face choice gives.
    for (const char* const who : {"mentor", "butcheress", "kessa_mech", "gosler", "queen", "priest", "mauler",
                                  "heinrich", "twin", "nest", "hedrox", "beliar", "daem_war", "daemite", "kommando",
                                  "officer"}) {
        add(rows, "art", std::string("hud_face_") + who + ".tif", "core/overlay.cpp: COverlay::addHealthBar", hud,
            std::string("face:") + who);
    }
}

// Water, sky, moon, fog, aura, weather, lights.
void addWorldArt(std::vector<SFixedName>& rows) {
    constexpr auto world = EDataFamily::worldArt;
    constexpr const char* kLevel = "core/portal.cpp: CPortalSet::cacheTextures";
    constexpr const char* kWeather = "core/weather.cpp: CWeather::cache";
    // The frames' two-digit numbers, as the code's "%02d" makes them.
    const auto number = [](const int32_t frame) { return (frame < 10 ? "0" : "") + std::to_string(frame); };
    for (int32_t frame = 0; frame < 16; ++frame) {
        add(rows, "art", "water" + number(frame) + ".tif", "core/wateract.cpp: CWaterActor::setup", world,
            "water:" + std::to_string(frame));
    }
    add(rows, "art", "moonface.tif", kLevel, world, "moon");
    add(rows, "art", "VOLFOG.TIF", kLevel, world, "fog");
    for (int32_t frame = 0; frame < 16; ++frame) {
        add(rows, "art", "auraTexture" + number(frame) + ".tif", kLevel, world, "aura:" + std::to_string(frame));
    }
    add(rows, "art", "RAINDRP1.TIF", kWeather, world, "rain");
    add(rows, "art", "SNOWFLKE.TIF", kWeather, world, "snow");
    add(rows, "art", "LBOLT.TIF", kWeather, world, "bolt");
    add(rows, "art", "streetlite.tif", "core/liteBulb.cpp: CLiteBulb::setup", world, "halo");
    add(rows, "art", "default_light.tif", "core/spinner.cpp: CSpinner::setup", world, "spot");
    add(rows, "art", "HEADLITE.RAW", "core/decal.cpp: CDecal::setup", world, "headlight");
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
