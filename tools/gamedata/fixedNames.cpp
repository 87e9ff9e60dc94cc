#include "tools/gamedata/gameData.h"

#include "core/game.h"
#include "core/officerRoster.h"
#include "tools/gamedata/effectArtModels.h"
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
    const EDataFamily f = EDataFamily::effectArt;
    const char* const fire = "core/fire.cpp: CFire::cacheTextures";
    // Debris sprites, a 4 x 4 grid of frames each (the file layer folds case: "gutstrip1.tif" and
    // "GUTSTRIP1.TIF", "DUSTSTRIP1.TIF" and "duststrip1.TIF" are one file each).
    add(rows, "art", "flak256.TIF", fire, f, "smoke");
    add(rows, "art", "WOODSTRIP1.TIF", fire, f, "chips:wood");
    add(rows, "art", "rockstrip1.tif", fire, f, "chips:rock");
    add(rows, "art", "feathstrip1.tif", fire, f, "feathers");
    add(rows, "art", "METALSTRIP1.TIF", fire, f, "chips:metal");
    add(rows, "art", "GLASSSTRIP1.TIF", fire, f, "chips:glass");
    add(rows, "art", "BRICKSTRIP1.TIF", fire, f, "chips:brick");
    add(rows, "art", "GUTSTRIP1.TIF", "core/gore.cpp: CGore::cacheTextures", f, "guts");
    add(rows, "art", "flameball.tif", fire, f, "flameball");
    add(rows, "art", "flameball2.tif", fire, f, "flameburst");
    add(rows, "art", "explosion4.tif", fire, f, "explosion");
    add(rows, "art", "DUSTSTRIP1.TIF", "core/gore.cpp: CGore::cacheTextures", f, "dust");
    add(rows, "art", "sparky.TIF", fire, f, "spark");
    add(rows, "art", "eyefx.TIF", fire, f, "glint");
    add(rows, "art", "stmpfstrip1.tif", fire, f, "stumpfire");
    add(rows, "art", "flak4256.TIF", fire, f, "smoke:dark");
    add(rows, "art", "fireball.tif", fire, f, "fireball");
    add(rows, "art", "splash.TIF", fire, f, "splash");
    add(rows, "art", "steamstrip1.TIF", fire, f, "steam");
    add(rows, "art", "BLAST1.TIF", fire, f, "blast");
    add(rows, "art", "BLASTCRACK.TIF", fire, f, "crack");
    add(rows, "art", "LBOLT2.TIF", fire, f, "bolt");
    // The flame prop's strips; the third is also the fire's debris strip "flamestrip3.tif".
    add(rows, "art", "FLAMESTRIP1.TIF", "core/flame.cpp: CFlame::setup", f, "flames:8");
    add(rows, "art", "FLAMESTRIP2.TIF", "core/flame.cpp: CFlame::setup", f, "flames:4a");
    add(rows, "art", "FLAMESTRIP3.TIF", "core/flame.cpp: CFlame::setup", f, "flames:4b");
    // Blood.
    add(rows, "art", "BLOOD.TIF", "core/goreSplats.cpp: CGore::renderSplats", f, "splats");
    add(rows, "art", "BLOOD_POOL.TIF", "core/goreSplats.cpp: CGore::renderSplats", f, "pool");
    // Props' default pictures.
    add(rows, "art", "CHAINLINK.TIF", "core/chain.cpp: CChain::setup", f, "chain");
    add(rows, "art", "SGLASS.RAW", "core/curtain.cpp: CCurtain::setup", f, "pane");
    add(rows, "art", "reflect.tif", "core/glass.cpp: CGlass::setup", f, "reflection");
    add(rows, "art", "bzzzzt.tif", "core/flies.cpp: CFlies::setup", f, "fly");
    add(rows, "art", "slit.tif", "core/boxActor.cpp: CBoxActor::setup", f, "slits");
    add(rows, "art", "HARPOON.TIF", "core/mainchar.cpp: CMainCharacter::setup", f, "harpoon");
    // The effects' models and the picture they are skinned from.
    add(rows, "art", effectmodels::kSkinName, "engine/SMaterial.cpp: SMaterial::cacheTextures", f, "modelskin");
    for (const std::string& name : effectmodels::modelNames()) {
        add(rows, "models", name, "core/dmodel.cpp: getKeyFramedModel", f, "model");
    }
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
