#include "tools/gamedata/gameData.h"

#include "tools/gamedata/effectArtModels.h"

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
