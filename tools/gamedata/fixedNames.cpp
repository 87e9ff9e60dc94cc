// Every file the game loads at a fixed name, with the code that loads it.
#include "tools/gamedata/gameData.h"

#include "core/characters/character.h"
#include "core/characters/gun.h"
#include "core/game/game.h"
#include "core/game/officerRoster.h"
#include "core/world/groundType.h"
#include "tools/gamedata/actMission.h"
#include "tools/gamedata/effectArtModels.h"
#include "tools/gamedata/menuArt.h"
#include "tools/gamedata/trainingArtModels.h"
#include "tools/gamedata/trainingArtNames.h"

#include <algorithm>

// Every file the game loads at a fixed name, with the code that loads it. A name added to the
// game is added here, in its group, and nowhere else.

namespace {

// Appends one row to the list without looking for an earlier row of the same name; callers that
// derive names from tables, such as the ground codes, taunts and gun stems, drop repeats
// themselves first. The folder and name say where the file goes, the loader is a descriptive label
// and not something called, and the recipe is the text that says what the content shall be.
void add(std::vector<SFixedName>& rows, const char* folder, const std::string& name, const char* loader,
         const EDataFamily family, const std::string& recipe = {}) {
    // The third field stays empty for rows made here. The message list needs it to name its
    // archive, so addTexts pushes that row directly instead of going through this helper.
    rows.push_back(SFixedName{folder, name, "", loader, family, recipe});
}

// Front end, menus, pause pages, loading screens, roster and target files.
void addMenuArt(std::vector<SFixedName>& rows) {
    // These labels are only text copied into the rows. They name the file and function that load
    // the picture, so they have to be updated by hand when that code moves.
    constexpr const char* kTitleCache = "core/game/gameRequests.cpp: cacheMenuTextures";
    constexpr const char* kInGameCache = "core/game/gameRequests.cpp: cacheInGameMenuTextures";
    constexpr const char* kPagePictures = "core/game/menu.cpp: switchMenuPictures";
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
    // The loop reads gOfficerRoster, so initOfficerRoster has to stay ahead of it; otherwise the
    // acts and picture keys would be read before they are set up.
    for (int32_t i = 0; i < kOfficerRosterSize; ++i) {
        const SOfficer& officer = gOfficerRoster[i];
        // Act 2 gives "ar" and any other act gives "de". The file name uses the officer's
        // pictureKey while the recipe uses the roster index, so moving an officer within the
        // roster changes the recipe but not the file name.
        add(rows, "art", std::string("ob_") + (officer.act == 2 ? "ar" : "de") + "_" + officer.pictureKey + ".tif",
            kPagePictures, menu, "officer " + std::to_string(i));
    }
    // "loadscreen_%s.tif" for every mission the code names.
    for (const SLoadingPlace& place : loadingPlaces()) {
        // The stem goes into both the file name and the recipe, so a place added to loadingPlaces
        // gets its picture row without a change here.
        add(rows, "art", std::string("loadscreen_") + place.stem + ".tif", "core/game/loadingBar.cpp: chooseLoadingPicture",
            menu, std::string("loading ") + place.stem);
    }
}

// Heads-up display, compass, weapon panel, faces, controller icons.
void addHudArt(std::vector<SFixedName>& rows) {
    constexpr auto hud = EDataFamily::hudArt;
    constexpr const char* kCache = "core/game/overlay.cpp: COverlay::cacheTextures";
    // The recipe, not the file name, is the key that says which picture is wanted. The name can
    // therefore follow the loader's spelling freely, while the recipe word has to stay one that
    // the maker of this family understands.
    add(rows, "art", "HUDfixed3.tif", kCache, hud, "atlas");
    add(rows, "art", "kessaface2.tif", kCache, hud, "faceSheet");
    add(rows, "art", "visions.tif", kCache, hud, "visions");
    add(rows, "art", "objective.tif", kCache, hud, "objectives");
    add(rows, "art", "Hud_compass_64.tif", kCache, hud, "compass");
    // The menus cache the same file as "hud_up_arrow.tif"; the file layer folds case.
    add(rows, "art", "Hud_up_arrow.tif", kCache, hud, "arrow");
    add(rows, "art", "BBWHITE.RAW", "engine/texture.cpp: deselectTexture", hud, "white");
    add(rows, "art", "controller_icons.tif", "core/actors/iconText.cpp: cacheControllerIcons", hud, "controllerIcons");
    // The health bars' faces, by the names the bar's face choice gives.
    for (const char* const who : {"mentor", "butcheress", "kessa_mech", "gosler", "queen", "priest", "mauler",
                                  "heinrich", "twin", "nest", "hedrox", "beliar", "daem_war", "daemite", "kommando",
                                  "officer"}) {
        // The same word builds the file name and the recipe: "twin" gives "hud_face_twin.tif" with
        // the recipe "face:twin". A new face needs just one new word in the list above.
        add(rows, "art", std::string("hud_face_") + who + ".tif", "core/game/overlay.cpp: COverlay::addHealthBar", hud,
            std::string("face:") + who);
    }
}

// Water, sky, moon, fog, aura, weather, lights.
void addWorldArt(std::vector<SFixedName>& rows) {
    constexpr auto world = EDataFamily::worldArt;
    constexpr const char* kLevel = "core/world/portal.cpp: CPortalSet::cacheTextures";
    constexpr const char* kWeather = "core/world/weather.cpp: CWeather::cache";
    // The frames' two-digit numbers, as the code's "%02d" makes them.
    const auto number = [](const int32_t frame) { return (frame < 10 ? "0" : "") + std::to_string(frame); };
    // Sixteen frames, 0 to 15. The file name carries the padded number and the recipe the plain
    // one: frame 3 gives "water03.tif" with "water:3", frame 12 gives "water12.tif" with
    // "water:12". The helper pads correctly for numbers from zero up, as it puts a zero before
    // anything below ten.
    for (int32_t frame = 0; frame < 16; ++frame) {
        add(rows, "art", "water" + number(frame) + ".tif", "core/world/wateract.cpp: CWaterActor::setup", world,
            "water:" + std::to_string(frame));
    }
    add(rows, "art", "moonface.tif", kLevel, world, "moon");
    add(rows, "art", "VOLFOG.TIF", kLevel, world, "fog");
    // Numbered like the water, so frame 0 is "auraTexture00.tif" with the recipe "aura:0". The
    // moving picture is a set of separate files, and a change in the frame count has to be matched
    // by the code that loads them.
    for (int32_t frame = 0; frame < 16; ++frame) {
        add(rows, "art", "auraTexture" + number(frame) + ".tif", kLevel, world, "aura:" + std::to_string(frame));
    }
    add(rows, "art", "RAINDRP1.TIF", kWeather, world, "rain");
    add(rows, "art", "SNOWFLKE.TIF", kWeather, world, "snow");
    add(rows, "art", "LBOLT.TIF", kWeather, world, "bolt");
    add(rows, "art", "streetlite.tif", "core/props/liteBulb.cpp: CLiteBulb::setup", world, "halo");
    add(rows, "art", "default_light.tif", "core/props/spinner.cpp: CSpinner::setup", world, "spot");
    add(rows, "art", "HEADLITE.RAW", "core/props/decal.cpp: CDecal::setup", world, "headlight");
}

// The heroine: skeleton and motions, model, hair, skin.
void addHeroine(std::vector<SFixedName>& rows) {
    constexpr auto hero = EDataFamily::heroine;
    // The heroine is spread over three folders: the skeleton lies in "data", the model and hair in
    // "models" and the skin in "art". They share one family, so they can be made together although
    // their folders differ.
    add(rows, "data", "kessa.skb", "core/anim/skeleton.cpp: getSkeleton", hero, "skeleton");
    add(rows, "models", "kessa.bfm", "core/characters/heroine/mainchar.cpp: CMainCharacter::setup", hero, "model");
    add(rows, "models", "kessa.jug", "core/anim/bonesim.cpp: cacheJugFile", hero, "hair");
    add(rows, "art", "kessa_body.tif", "core/anim/skeleton.cpp: CDeformableModel::bindSkeleton", hero, "skin");
}

// Fire, debris strips, sparks, blood, splats, glass, props.
void addEffectArt(std::vector<SFixedName>& rows) {
    // Most rows of this group go through the label kept in "fire"; the blood, the props and the
    // models name their own loaders. The family is the same for each, whichever code loads the
    // file.
    const EDataFamily f = EDataFamily::effectArt;
    const char* const fire = "core/effects/fire.cpp: CFire::cacheTextures";
    // Debris sprites, a 4 x 4 grid of frames each (the file layer folds case: "gutstrip1.tif" and
    // "GUTSTRIP1.TIF", "DUSTSTRIP1.TIF" and "duststrip1.TIF" are one file each).
    add(rows, "art", "flak256.TIF", fire, f, "smoke");
    // The part after the colon tells variants of one kind of picture apart. Wood, rock, metal,
    // glass and brick are all "chips", so their strips differ by that word alone.
    add(rows, "art", "WOODSTRIP1.TIF", fire, f, "chips:wood");
    add(rows, "art", "rockstrip1.tif", fire, f, "chips:rock");
    add(rows, "art", "feathstrip1.tif", fire, f, "feathers");
    add(rows, "art", "METALSTRIP1.TIF", fire, f, "chips:metal");
    add(rows, "art", "GLASSSTRIP1.TIF", fire, f, "chips:glass");
    add(rows, "art", "BRICKSTRIP1.TIF", fire, f, "chips:brick");
    add(rows, "art", "GUTSTRIP1.TIF", "core/effects/gore.cpp: CGore::cacheTextures", f, "guts");
    add(rows, "art", "flameball.tif", fire, f, "flameball");
    add(rows, "art", "flameball2.tif", fire, f, "flameburst");
    add(rows, "art", "explosion4.tif", fire, f, "explosion");
    add(rows, "art", "DUSTSTRIP1.TIF", "core/effects/gore.cpp: CGore::cacheTextures", f, "dust");
    add(rows, "art", "sparky.TIF", fire, f, "spark");
    add(rows, "art", "eyefx.TIF", fire, f, "glint");
    add(rows, "art", "stmpfstrip1.tif", fire, f, "stumpfire");
    // Same kind as the "smoke" row above, with a variant word added. The two files have similar
    // names, so the recipe is the clearer way to tell which is which.
    add(rows, "art", "flak4256.TIF", fire, f, "smoke:dark");
    add(rows, "art", "fireball.tif", fire, f, "fireball");
    add(rows, "art", "splash.TIF", fire, f, "splash");
    add(rows, "art", "steamstrip1.TIF", fire, f, "steam");
    add(rows, "art", "BLAST1.TIF", fire, f, "blast");
    add(rows, "art", "BLASTCRACK.TIF", fire, f, "crack");
    add(rows, "art", "LBOLT2.TIF", fire, f, "bolt");
    // The flame prop's strips; the third is also the fire's debris strip "flamestrip3.tif".
    add(rows, "art", "FLAMESTRIP1.TIF", "core/props/flame.cpp: CFlame::setup", f, "flames:8");
    // This strip and the next share the number in their recipes and differ by the letter, which
    // keeps them two distinct pictures rather than one picture under two names.
    add(rows, "art", "FLAMESTRIP2.TIF", "core/props/flame.cpp: CFlame::setup", f, "flames:4a");
    add(rows, "art", "FLAMESTRIP3.TIF", "core/props/flame.cpp: CFlame::setup", f, "flames:4b");
    // Blood.
    add(rows, "art", "BLOOD.TIF", "core/effects/goreSplats.cpp: CGore::renderSplats", f, "splats");
    add(rows, "art", "BLOOD_POOL.TIF", "core/effects/goreSplats.cpp: CGore::renderSplats", f, "pool");
    // Props' default pictures.
    add(rows, "art", "CHAINLINK.TIF", "core/props/chain.cpp: CChain::setup", f, "chain");
    add(rows, "art", "SGLASS.RAW", "core/props/curtain.cpp: CCurtain::setup", f, "pane");
    add(rows, "art", "reflect.tif", "core/props/glass.cpp: CGlass::setup", f, "reflection");
    add(rows, "art", "bzzzzt.tif", "core/props/flies.cpp: CFlies::setup", f, "fly");
    add(rows, "art", "slit.tif", "core/props/boxActor.cpp: CBoxActor::setup", f, "slits");
    add(rows, "art", "HARPOON.TIF", "core/characters/heroine/mainchar.cpp: CMainCharacter::setup", f, "harpoon");
    // The effects' models and the picture they are skinned from.
    add(rows, "art", effectmodels::kSkinName, "engine/SMaterial.cpp: SMaterial::cacheTextures", f, "modelskin");
    // The recipe is the same for each of these rows, so the name alone chooses the mesh.
    // effectmodels::model compares it exactly, case included, and returns a model without parts
    // for an unknown name, which modelFile turns into an empty string. A name added to modelNames
    // therefore also needs its branch in model.
    for (const std::string& name : effectmodels::modelNames()) {
        add(rows, "models", name, "core/anim/dmodel.cpp: getKeyFramedModel", f, "model");
    }
}

// A sound name with its run of '?' wildcards filled by the variant number, zero-padded.
std::string soundVariant(const std::string& pattern, const int32_t variant) {
    // A pattern without a wildcard comes back unchanged, whatever the variant number is, so plain
    // names can pass through the same path as numbered ones.
    const size_t first = pattern.find('?');
    if (first == std::string::npos) {
        return pattern;
    }
    // The width of the first run of '?'. Some other character must follow the run, since
    // find_first_not_of returns npos when the marks reach the end of the name; the wildcard
    // patterns in this file end in ".wav", which meets that.
    const size_t marks = pattern.find_first_not_of('?', first) - first;
    std::string digits = std::to_string(variant);
    // Pads with zeros up to the width of the run. The comparison comes before the subtraction
    // because both sides are unsigned and the difference would wrap when the number is longer than
    // the run. Two marks and variant 2 give "02"; one mark and variant 12 keep "12" whole.
    digits.insert(0, marks > digits.size() ? marks - digits.size() : 0, '0');
    // Puts the text before and after the run back around the digits, so the wildcard may stand in
    // the middle of a name: "44-sh?c.wav" with variant 3 becomes "44-sh3c.wav". A second, separate
    // run of marks would be left as it is.
    return pattern.substr(0, first) + digits + pattern.substr(first + marks);
}

// A sound of the game, with variants 1..count where its name holds '?' wildcards.
void addSound(std::vector<SFixedName>& rows, const std::string& pattern, const char* loader, const std::string& recipe,
              const int32_t count = 1) {
    // Numbers start at 1. A name without '?' makes exactly one row whatever the count says,
    // because each further pass would repeat the same file name. "swipe?.wav" with a count of 3
    // makes "swipe1.wav", "swipe2.wav" and "swipe3.wav", all with the same recipe, so only the
    // name tells the variants apart.
    for (int32_t variant = 1; variant <= (pattern.find('?') == std::string::npos ? 1 : count); ++variant) {
        add(rows, "sound", soundVariant(pattern, variant), loader, EDataFamily::sound, recipe);
    }
}

// The ground codes the surface sounds are named by, in the order of the ground types.
std::vector<std::string> groundSoundCodes() {
    std::vector<std::string> codes;
    // Goes through the ground types in numeric order, so the codes come out in the order in which
    // they first appear, and the sound rows built from them keep a stable order from run to run.
    for (int32_t type = 0; type <= kGroundTypeCount; ++type) {
        const std::string code = groundTypeSoundCode(type);
        // Different ground types may share a code. Keeping only the first occurrence matters
        // because addSounds and addCreatureSounds build file names from each code, and a repeated
        // code would add the same files twice.
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
            codes.push_back(code);
        }
    }
    return codes;
}

// How a gun type's shot sounds, from the gun's own type groups and stats: launchers, shotguns
// (the short-range types), automatics by their fire rate, one-handed guns, rifles.
std::string gunSoundKind(const int32_t type) {
    const SGunStats& stats = gunStats(type);
    // The tests run from the most special kind to the most general, and the first match wins.
    // Explosive types are taken out first, so neither a short range nor a high fire rate can turn
    // a launcher into something else.
    if (CGun::isExplosiveType(type)) {
        return "launcher";
    }
    // The lower bound keeps a gun whose range is zero from counting as short-range. A range of 60
    // gives "shotgun", while 0 and 100 both go on to the tests below.
    if (stats.range > 0.0f && stats.range < 100.0f) {
        return "shotgun";
    }
    // Has to come before the test for 4 and above, which would otherwise claim these guns too. A
    // rate of 12 or more gives "heavy" for every carry kind.
    if (stats.fireRate >= 12.0f) {
        return "heavy";
    }
    // Carry kind 4 is held back here so that a fast one still reaches the pistol test. At a rate
    // of 5, kind 4 ends as "pistol" but kind 1 ends as "auto"; at a rate of 2 both end as
    // "pistol".
    if (stats.fireRate >= 4.0f && stats.carryKind != 4) {
        return "auto";
    }
    if (stats.carryKind == 1 || stats.carryKind == 4) {
        return "pistol";
    }
    // What is left fires fewer than 4 in the rate's unit, is of neither carry kind 1 nor 4, is not
    // explosive and has no range between 0 and 100.
    return "rifle";
}

// The taunt kinds the heroine's victims report (CCharacter::tauntSoundCode covers 0..23).
constexpr int32_t kTauntKindCount = 24;

// The voices of the heroes (CMainCharacter::speakLine and the hero table).
constexpr const char* kHeroVoices[][2] = {{"Kessa", "kessa"}, {"Mentor", "mentor"}, {"Butcheress", "butcheress"}};

// The category words CEnemy::playSpeech puts into speech file names, categories 1 to 19 in order.
constexpr const char* kSpeechCategoryWords[] = {
    "ambient", "ambientresponse", "alert", "alertresponse", "attacksuccess", "attacksuccessresponse", "missed",
    "attackfailresponse", "hurt", "hurtresponse", "die", "dieresponse", "curious", "curiousresponse", "panic",
    "panicresponse", "lostBodyPart", "fedon", "feedresponse",
};
// The words the creatures give CEnemy::playSpeech as their voice; soldiers also speak the
// variants whose category words start with "g" and "o".
constexpr const char* kCreatureVoices[] = {"soldier", "daemite", "warrior", "twin", "maraisreq",
                                           "mutant",  "queen",   "batcreature"};

// The creatures' own sounds; their modules play them through the actor's sound calls.
void addCreatureSounds(std::vector<SFixedName>& rows, const std::vector<std::string>& grounds) {
    // One label serves the whole table, since these sounds are played through the actor's common
    // call and not from one place each.
    constexpr const char* kPlay = "core/actors/actor.cpp: CBraskActor::playSound";
    struct SCreatureSound {
        const char* name;
        const char* recipe;
        // The count handed to addSound: the highest number put in place of the '?'. For a name
        // without a wildcard it has no effect, and such entries carry 1.
        int32_t variants;
    };
    static constexpr SCreatureSound kSounds[] = {
        // Beliar
        {"beliar-walk?.wav", "surface step dt", 2}, {"beliar-attack?.wav", "voice beliar attack", 2},
        {"beliar-fall-dead.wav", "surface jump dt", 1}, {"beliar-stomp.wav", "surface jump ct", 1},
        {"beliar-die.wav", "voice beliar die", 1}, {"beliar-hurt?.wav", "voice beliar hurt", 2},
        {"beliar-yell?.wav", "voice beliar alert", 2}, {"beliar-grows.wav", "mode bloodrage", 1},
        {"beliar-firebreath.wav", "blast rocket", 1},
        {"batcreature-attack-a-?.wav", "voice batcreature alert", 2},
        // Daemites and their warriors
        {"daemite-move.wav", "surface step gr", 1}, {"daemite-out?.wav", "hit limb", 2},
        {"infest?.wav", "hit dismember", 2}, {"warrior-move.wav", "surface roll gr", 1},
        {"warrior-attack?.wav", "voice warrior alert", 2},
        // The twins and their discs
        {"blade-loop1.wav", "loop disc", 1}, {"blade-rico.wav", "surface ric mt", 1},
        {"twin-throw.wav", "swish 0.4 800 3000", 1}, {"glaives-ripping?.wav", "swish 0.5 1500 4500", 2},
        {"sigmund-hurt?.wav", "voice twin hurt", 2}, {"simon-hurt?.wav", "voice twin hurt", 2},
        // Melee moves and blows
        {"kick.wav", "hit punch", 1}, {"soldier-punch?.wav", "hit punch", 2}, {"box-punch?.wav", "hit punch", 2},
        {"block?.wav", "hit blade", 2}, {"kick_lev2_N.wav", "swish 0.3 700 2500", 1},
        {"backhand_lev1H_N.wav", "swish 0.25 900 3000", 1}, {"elbo_lev1H_N.wav", "swish 0.2 600 2000", 1},
        {"flipleg_lev2_N.wav", "swish 0.45 500 2200", 1}, {"flipsmash_lev3H_N.wav", "swish 0.5 400 1800", 1},
        {"kickpunch_lev3_N.wav", "swish 0.4 800 3500", 1}, {"bodyfall-conc.wav", "surface jump ct", 1},
        // Heinrich, the mauler, the priest and the vampire
        {"heinrich-firebreath.wav", "blast rocket", 1}, {"Heinrich-hurt?.wav", "voice heinrich hurt", 2},
        {"Heinrich-Die-impale.wav", "voice heinrich die", 1}, {"mauler_hit?.wav", "hit punch", 2},
        {"bust-door.wav", "thing splinter", 1}, {"light1.wav", "thing glass", 1},
        {"stone_wall.wav", "thing splinter", 1}, {"slow_attack.wav", "swish 0.8 300 1200", 1},
        {"mauler_laugh.wav", "voice mauler taunt", 1}, {"priest_die?.wav", "voice priest die", 2},
        {"priest_hurt?.wav", "voice priest hurt", 2}, {"priest_laugh1.wav", "voice priest taunt", 1},
        {"pulpit-slide1.wav", "thing servo", 1}, {"pulpit-stop.wav", "thing lever", 1},
        {"vamp-foot?.wav", "surface step ct", 2}, {"vamp-hit?.wav", "hit flesh", 2},
        {"vamp-leap?.wav", "swish 0.3 500 2000", 2}, {"vamp-limb.wav", "hit limb", 1},
        {"vampire-attack-?.wav", "voice vampire attack", 2},
        // The maraisreq, the queen, the nest and the mutants
        {"mar_birth-scream?.wav", "voice maraisreq die", 2}, {"mar_attack?.wav", "voice maraisreq alert", 2},
        {"mar-limb.wav", "hit limb", 1}, {"mar-out?.wav", "hit limb", 2}, {"mar-cut?.wav", "hit cut", 2},
        {"queen-birth?.wav", "voice queen alert", 2}, {"queen-limb.wav", "hit limb", 1},
        {"queen-foot-mud?.wav", "surface step dt", 2}, {"queen-foot-water?.wav", "surface step wt", 2},
        {"queen_attack?.wav", "voice queen alert", 2}, {"mutant-s??.wav", "voice mutant hurt", 2},
        {"nest-die.wav", "voice nest die", 1}, {"nest_birth?.wav", "hit dismember", 2},
        {"nest_sak.wav", "hit limb", 1}, {"cut-nest?.wav", "hit cut", 2},
        // Soldiers' gear
        {"soldier-gas-mask1.wav", "voice soldier ambient", 1}, {"soldier-gas-mask2.wav", "voice soldier curious", 1},
        {"soldier-gas-mask3.wav", "voice soldier ambientresponse", 1},
        {"soldier-grenade-?.wav", "voice soldier alert", 2}, {"soldier-ggrenade-?.wav", "voice soldier galert", 2},
        {"harpoon-scream?.wav", "voice soldier die", 2}, {"chain-feed.wav", "thing chain-pull", 1},
        {"jet_start.wav", "blast rocket", 1}, {"jet_loop.wav", "loop rocket", 1},
        {"jet_off.wav", "thing powerdown", 1}, {"jetPack-damage.wav", "thing sizzle", 1},
        // The mech
        {"mech-foot-??.wav", "surface jump mt", 2}, {"mech-leg-?.wav", "thing lever", 2},
        {"mech-engine-loop.wav", "loop engine", 1}, {"mech-engine-off.wav", "thing powerdown", 1},
        {"mech-rotate-torso.wav", "thing servo", 1}, {"cattle-prod.wav", "thing zap", 1},
        {"mech-grenade-launcher.wav", "gun launcher shot", 1}, {"rocket2-single.wav", "gun launcher shot", 1},
        {"chaingun-start.wav", "gun heavy shot", 1}, {"chaingun-loop.wav", "loop chaingun", 1},
        {"chaingun-end.wav", "gun heavy tail", 1}, {"P38-load.wav", "gun pistol load", 1},
        {"MP34-LOAD.WAV", "gun auto load", 1}, {"rocket-load.wav", "gun launcher load", 1},
        {"sg44-load.wav", "gun auto load", 1},
        {"mech-gun-rotate.wav", "thing servo", 1}, {"mech-gun-rotate-lock.wav", "thing lever", 1},
        {"rocketarm-up.wav", "thing servo", 1}, {"rocketarm-up-lock.wav", "thing lever", 1},
        {"rocketarm-down.wav", "thing servo", 1}, {"rocketarm-down-lock.wav", "thing lever", 1},
    };
    for (const SCreatureSound& sound : kSounds) {
        addSound(rows, sound.name, kPlay, sound.recipe, sound.variants);
    }
    // The maraisreq's steps, by ground code.
    for (const std::string& code : grounds) {
        // Uses the caller's list of ground codes, so a new code gets these steps together with the
        // heroine's. For a code "ct" the rows are "mar-ct-f1.wav" and "mar-ct-f2.wav", both with
        // the recipe "surface step ct", which is also the recipe of the ordinary footsteps on that
        // ground.
        addSound(rows, "mar-" + code + "-f?.wav", kPlay, "surface step " + code, 2);
    }
}

// Interface and effect sounds.
void addSounds(std::vector<SFixedName>& rows) {
    // Menus, the roster's stamp and typewriter, cheats.
    addSound(rows, "ui-confirm.wav", "core/game/menuInput.cpp: playMenuSound", "ui confirm");
    addSound(rows, "ui-cancel.wav", "core/game/menuInput.cpp: playMenuSound", "ui cancel");
    addSound(rows, "ui-slider.wav", "core/game/menuInput.cpp: playMenuSound", "ui slider");
    // The spelling of a name is part of the agreement with the code that loads it. Changing a
    // letter here alone would make a file at a name nobody asks for.
    addSound(rows, "taget-type.wav", "core/game/officerRoster.cpp: updateTypingSound", "typing");
    addSound(rows, "target-whoosh.wav", "core/game/menuCommands.cpp: handleMenuFrame", "whoosh");
    addSound(rows, "cheat-1.wav", "core/game/cheatCodes.cpp: play", "ui cheat");
    addSound(rows, "were1.wav", "core/game/cheatCodes.cpp: onCode", "ui were");

    // View modes: the activations and the loops kept playing while a mode lasts.
    addSound(rows, "normal_activate.wav", "core/game/viewModes.cpp: updateViewModeSounds", "mode normal");
    addSound(rows, "aura_activate.wav", "core/game/viewModes.cpp: activationSound", "mode aura");
    addSound(rows, "zoom_activate.wav", "core/game/viewModes.cpp: activationSound", "mode zoom");
    addSound(rows, "slowMo_activate.wav", "core/game/viewModes.cpp: activationSound", "mode slowmo");
    addSound(rows, "bloodrage_activate.wav", "core/characters/heroine/mainProcess.cpp: CMainCharacter::process", "mode bloodrage");
    // The loops use the recipe word "modeloop" where the activations use "mode". The two need
    // different words because "aura", "slowmo" and "bloodrage" exist in both forms: a short sound
    // at the start and one that has to repeat while the mode lasts.
    addSound(rows, "auraVision.wav", "core/game/viewModes.cpp: updateViewModeSounds", "modeloop aura");
    addSound(rows, "slowMo.wav", "core/game/viewModes.cpp: updateViewModeSounds", "modeloop slowmo");
    addSound(rows, "bloodrage-loop.wav", "core/game/viewModes.cpp: updateViewModeSounds", "modeloop bloodrage");

    // Surfaces, by ground code.
    const std::vector<std::string> grounds = groundSoundCodes();
    for (const std::string& code : grounds) {
        // Each ground code makes five files: three numbered footsteps, one jump and one roll. The
        // code is placed in the name and at the end of the recipe, so the sound made always
        // belongs to the ground its name speaks of.
        addSound(rows, "footstep-str-0-" + code + "-?.wav", "core/actors/actor.cpp: CBraskActor::playFootstepSound",
                 "surface step " + code, 3);
        addSound(rows, "jump-" + code + ".wav", "core/characters/heroine/mainStates.cpp: fallRule", "surface jump " + code);
        addSound(rows, "bodyroll-" + code + ".wav", "core/characters/heroine/mainStates.cpp: fallRule", "surface roll " + code);
    }
    // These lists are written out rather than taken from the ground codes, because each of these
    // sounds exists for a chosen set of grounds: "mb" and "gr" appear for body parts only, and
    // "gl" for ricochets only. A new ground code does not reach them by itself.
    for (const char* const code : {"ct", "dt", "mt", "wd", "mb", "gr"}) {
        addSound(rows, std::string("bodypart-") + code + ".wav", "core/effects/bodyPart.cpp: CBodyPart::onHit",
                 std::string("surface part ") + code);
    }
    for (const char* const code : {"ct", "dt", "mt", "wd", "gl"}) {
        // The zero before the wildcard is a fixed part of the name, and the single mark adds one
        // digit: "ct" gives "ric-ct01.wav" to "ric-ct03.wav". This works up to variant 9; a tenth
        // would come out as "ric-ct010.wav".
        addSound(rows, std::string("ric-") + code + "0?.wav", "core/effects/bullet.cpp: createBulletImpact",
                 std::string("surface ric ") + code, 3);
    }
    for (const char* const code : {"ct", "dt", "mt", "wd"}) {
        addSound(rows, std::string("harpoon-") + code + "?.wav", "core/characters/heroine/mainHarpoon.cpp: CMainCharacter::flyHarpoon",
                 std::string("surface harpoon ") + code, 2);
    }
    addSound(rows, "grend-bounce-ct-?.wav", "core/effects/grenade.cpp: CGrenade::onHit", "surface bounce ct", 3);
    addSound(rows, "water-splash.wav", "core/characters/charMove.cpp: CCharacter::moveWithCollision", "thing splash");

    // The heroes' moves and blows.
    addSound(rows, "swipe?.wav", "core/characters/heroine/mainMoves.cpp: strikeRow", "swish 0.25 900 4000", 3);
    // The numbers 2, 4 and 5 have gaps, and a wildcard counts without gaps from 1, so these names
    // are listed in full.
    for (const char* const name : {"kessa-attack-n2.wav", "kessa-attack-n4.wav", "kessa-attack-n5.wav"}) {
        addSound(rows, name, "core/characters/heroine/mainMoves.cpp: strikeRow", "voice kessa attack");
    }
    // Writes the numbers 1 to 5 into the name directly. With no '?' left in it, each call to
    // addSound makes a single row.
    for (int32_t n = 1; n <= 5; ++n) {
        addSound(rows, "brage-attack" + std::to_string(n) + ".wav", "core/characters/heroine/mainMoves.cpp: strikeRow",
                 "swish 0.4 500 2500");
    }
    addSound(rows, "powermove-high.wav", "core/characters/heroine/mainMoves.cpp: CMainCharacter::meleeAttack", "swish 0.45 1200 5000");
    addSound(rows, "powermove-mid.wav", "core/characters/heroine/mainMoves.cpp: CMainCharacter::meleeAttack", "swish 0.45 600 3000");
    addSound(rows, "quickturn-ground.wav", "core/characters/heroine/mainMoves.cpp: CMainCharacter::quickTurn", "swish 0.2 700 1800");
    addSound(rows, "quickturn-air.wav", "core/characters/heroine/mainMoves.cpp: CMainCharacter::quickTurn", "swish 0.3 1500 3500");
    addSound(rows, "spiral_kick.wav", "core/characters/heroine/mainRails.cpp: CMainCharacter::handleJumpButton", "swish 0.6 500 3000");
    addSound(rows, "cartwheel.wav", "core/characters/heroine/mainRails.cpp: CMainCharacter::handleJumpButton", "swish 0.5 400 1500");
    addSound(rows, "swing?.wav", "core/characters/heroine/mainHarpoon.cpp: CMainCharacter::updateHarpoon", "swish 0.35 400 1600", 2);
    addSound(rows, "blade-hit?.wav", "core/characters/heroine/mainStrikes.cpp: CMainCharacter::limbStrike", "hit blade", 3);
    // The marks and the last argument are independent: two marks mean two digits, and the 2 means
    // two files, "hit-cloth01.wav" and "hit-cloth02.wav". The row before it has one mark and three
    // files, "blade-hit1.wav" to "blade-hit3.wav".
    addSound(rows, "hit-cloth??.wav", "core/characters/heroine/mainStrikes.cpp: CMainCharacter::limbStrike", "hit cloth", 2);
    addSound(rows, "bodyhit-boot?.wav", "core/characters/heroine/mainStrikes.cpp: CMainCharacter::limbStrike", "hit punch", 3);
    addSound(rows, "blade-cut??.wav", "core/characters/heroine/mainStrikes.cpp: CMainCharacter::playSliceSound", "hit cut", 3);
    addSound(rows, "blade-dismember??.wav", "core/characters/heroine/mainStrikes.cpp: CMainCharacter::playSliceSound", "hit dismember", 2);
    addSound(rows, "bodyhit-bullet?.wav", "core/characters/charDamage.cpp: CCharacter::takeDamage", "hit flesh", 3);
    addSound(rows, "bodyhit-mangler?.wav", "core/characters/charSever.cpp: CCharacter::burstIntoParts", "hit dismember", 2);
    addSound(rows, "bodyhit-fangs?.wav", "core/characters/heroine/mainEvents.cpp: CMainCharacter::handleMotionEvent", "hit flesh", 2);
    addSound(rows, "kick1.wav", "core/characters/heroine/mainEvents.cpp: CMainCharacter::handleMotionEvent", "hit punch");
    addSound(rows, "chain-out.wav", "core/characters/heroine/mainEvents.cpp: CMainCharacter::handleMotionEvent", "thing chain-out");
    addSound(rows, "chain-in.wav", "core/characters/heroine/mainEvents.cpp: CMainCharacter::handleMotionEvent", "thing chain-in");
    addSound(rows, "grenade-cook.wav", "core/characters/heroine/mainEvents.cpp: CMainCharacter::handleMotionEvent", "thing cook");
    addSound(rows, "kessa-scissor.wav", "core/characters/heroine/mainEvents.cpp: CMainCharacter::handleMotionEvent", "thing scissor");
    addSound(rows, "limb?.wav", "core/game/gameMission.cpp: CGame::cacheTextures", "hit limb", 3);
    addSound(rows, "glass-1.wav", "core/characters/charDamage.cpp: CCharacter::takeDamage", "thing glass");
    addSound(rows, "sizzle5.wav", "core/characters/charDamage.cpp: CCharacter::applyWaterDamage", "thing sizzle");

    // The heroes' voices.
    for (const auto& voice : kHeroVoices) {
        // The first word of a pair is the file prefix with its capital letter, the second the
        // lower-case speaker word for the recipe. Keep the two apart: "Kessa-grunt_01.wav" is made
        // by "voice kessa grunt".
        const std::string prefix = voice[0];
        const std::string speaker = voice[1];
        // Three voices, three moods and three variants make 27 files. A hero added to kHeroVoices
        // adds nine more.
        for (const char* const mood : {"grunt", "hurt", "die"}) {
            addSound(rows, prefix + "-" + mood + "_??.wav", "core/characters/heroine/mainEvents.cpp: CMainCharacter::speakLine",
                     "voice " + speaker + " " + mood, 3);
        }
    }
    std::vector<std::string> taunts;
    for (int32_t kind = 0; kind < kTauntKindCount; ++kind) {
        const std::string code = CCharacter::tauntSoundCode(kind);
        // Several taunt kinds can report the same code. Only the first kind with a code adds its
        // two files; without this test the later kinds would add the same names again.
        if (std::find(taunts.begin(), taunts.end(), code) == taunts.end()) {
            taunts.push_back(code);
            addSound(rows, "Kessa_taunt_" + code + "_??.wav", "core/characters/heroine/mainProcess.cpp: CMainCharacter::process",
                     "voice kessa taunt", 2);
        }
    }
    addSound(rows, "kessa-feed_??.wav", "core/characters/heroine/mainStates.cpp: CMainCharacter::playFeedSound", "voice kessa feed", 2);
    addSound(rows, "kessa-surprise.wav", "core/characters/heroine/mainStates.cpp: surpriseAttackRule", "voice kessa surprise");
    addSound(rows, "a2s12_Butcheress19.wav", "core/characters/heroine/mainFight.cpp: CMainCharacter::updateScriptedFight",
             "voice butcheress taunt");

    // The creatures' speech: voice word, category word (soldiers' with their variant letter),
    // voice letter 'a'.
    for (const char* const voice : kCreatureVoices) {
        // Only the soldiers use the prefixed category words, so the other voices must be cut down
        // to the empty prefix in the loop below.
        const bool soldier = std::string(voice) == "soldier";
        for (const char* const letter : {"", "g", "o"}) {
            // For any other voice the "g" and "o" passes are skipped before a row is made. The
            // soldier thus gets 3 times 19 files and each of the other seven voices 19, which
            // makes 190 in all.
            if (!soldier && letter[0] != '\0') {
                continue;
            }
            for (const char* const category : kSpeechCategoryWords) {
                const std::string word = std::string(letter) + category;
                // No count is given, so the two marks become "01" and each word has one file:
                // prefix "g" and category "alert" give "soldier-galert-a-01.wav" with the recipe
                // "voice soldier galert". The category words are therefore part of both the file
                // names and the recipes.
                addSound(rows, std::string(voice) + "-" + word + "-a-??.wav", "core/characters/enemySpeech.cpp: CEnemy::playSpeech",
                         std::string("voice ") + voice + " " + word);
            }
        }
    }

    // The vampires' speech: every category, plain and in the boss's "o" form.
    for (const char* const letter : {"", "o"}) {
        // The vampires are not in kCreatureVoices because they use the plain and the "o" words but
        // not "g", a mix the loop above does not offer. The two passes over 19 words make 38
        // files.
        for (const char* const category : kSpeechCategoryWords) {
            const std::string word = std::string(letter) + category;
            addSound(rows, "vampire-" + word + "-a-??.wav", "core/characters/enemySpeech.cpp: CEnemy::playSpeech",
                     "voice vampire " + word);
        }
    }

    // Guns: every stem of the gun table, its shot and its load, and the empty click.
    std::vector<std::string> stems;
    for (int32_t type = 0; type < kGunTypeCount; ++type) {
        // A gun object with nothing but its type set, used to ask CGun itself for the stem. The
        // names then follow the gun code and need no second table here.
        CGun gun;
        gun.gunType = type;
        const std::string stem = gun.getSoundStem();
        // Types that share a stem share their sound files, so only the first of them adds rows.
        // That first type also decides the kind: if two types with one stem would be classed
        // differently by gunSoundKind, the lower type number wins.
        if (std::find(stems.begin(), stems.end(), stem) != stems.end()) {
            continue;
        }
        stems.push_back(stem);
        // The shot and the load of a stem take the same kind from gunSoundKind and differ in the
        // last word, as in "gun rifle shot" and "gun rifle load".
        addSound(rows, stem + "-single.wav", "core/characters/gun.cpp: CGun::playSound", "gun " + gunSoundKind(type) + " shot");
        addSound(rows, stem + "-load.wav", "core/characters/gun.cpp: CGun::playSound", "gun " + gunSoundKind(type) + " load");
    }
    addSound(rows, "45-dry-0.wav", "core/characters/gun.cpp: CGun::fire", "gun pistol dry");
    addSound(rows, "44-sh?c.wav", "core/effects/shell.cpp: CShell::onHit", "thing clink", 3);
    // Uses the ricochet recipe with "no" where the impact sounds put a ground code, as a bullet
    // flying past has struck no surface.
    addSound(rows, "bullet-by?.wav", "core/effects/bullet.cpp: CBullet::startFlyBy", "surface ric no", 3);
    addSound(rows, "rocket-loop.wav", "core/effects/bullet.cpp: CBullet::updateMissile", "loop rocket");
    addSound(rows, "dynomite-fuse.wav", "core/effects/grenade.cpp: CGrenade::update", "thing fuse");
    addSound(rows, "explode?.wav", "core/effects/explosion.cpp: CFire::createExplosion", "blast explode", 3);
    // The sound test screen's buttons.
    addSound(rows, "grease-end.wav", "core/game/soundTest.cpp: CSoundTestScreen::takeButtonEvents", "gun auto tail");
    addSound(rows, "45.wav", "core/game/soundTest.cpp: CSoundTestScreen::takeButtonEvents", "gun pistol shot");
    addSound(rows, "mp34-end.wav", "core/game/soundTest.cpp: CSoundTestScreen::takeButtonEvents", "gun auto tail");
    addSound(rows, "sg44-end.wav", "core/game/soundTest.cpp: CSoundTestScreen::takeButtonEvents", "gun heavy tail");
    addSound(rows, "shotgun-x3.wav", "core/game/soundTest.cpp: CSoundTestScreen::takeButtonEvents", "gun shotgun shot");
    addSound(rows, "rocket?.wav", "core/game/soundTest.cpp: CSoundTestScreen::takeButtonEvents", "blast rocket", 2);

    // Weather, fire and props.
    addSound(rows, "light-thunder?.wav", "core/world/weather.cpp: CWeather::strike", "blast thunder", 3);
    addSound(rows, "torch.wav", "core/props/flame.cpp: CFlame::startTorchSound", "loop torch");
    // The metal hits have two marks and the wooden ones below have one, so the files are
    // "hit-metal01.wav" but "hit-wood1.wav". The difference belongs to the names and should not be
    // evened out.
    addSound(rows, "hit-metal??.wav", "core/props/breakable.cpp: groundSounds", "hit metal", 3);
    addSound(rows, "hit-wood?.wav", "core/props/breakable.cpp: groundSounds", "hit wood", 3);
    addSound(rows, "shat_wood?.wav", "core/props/breakable.cpp: groundSounds", "thing splinter", 2);
    addSound(rows, "shat_glass??.wav", "core/props/glass.cpp: CGlass::shatter", "thing shatter", 3);
    addSound(rows, "lever-metal.wav", "core/props/lever.cpp: CLever::setParam", "thing lever");
    addSound(rows, "chain-pull.wav", "core/props/chain.cpp: CChain::exchangeProperties", "thing chain-pull");
    addSound(rows, "chain-move.wav", "core/props/chain.cpp: CChain::exchangeProperties", "thing chain-move");
    addSound(rows, "frog1.wav", "core/props/frog.cpp: CFrog::process", "thing frog");
    addSound(rows, "temple-eye-alert?.wav", "core/props/templeDetail.cpp: CTempleDetail::watchAsEye", "ui alert", 2);

    // Passes on the list of codes built above, so the creature steps and the heroine's footsteps
    // cover the same grounds and the list is built only once.
    addCreatureSounds(rows, grounds);
}

// Music and ambient loops.
void addMusic(std::vector<SFixedName>& rows) {
    // Recipes: "music <piece>" or "ambient <bed> [resident]"; a resident bed is made resident by
    // the code that plays it, which only a WAV can be.
    add(rows, "sound", "music_splash-44.wav", "core/game/soundMusic.cpp: CSound::playMenuMusic", EDataFamily::music,
        "music title");
    // These rows call add directly because addSound always sets the family to sound, while music
    // and ambient beds have a family of their own. They still lie in the "sound" folder.
    add(rows, "sound", "music_daembeatv2.wav", "core/game/soundMusic.cpp: CSound::startMusic", EDataFamily::music,
        "music level");
    add(rows, "sound", "music_butcheress-boss.wav", "core/game/credits.cpp: CGame::rollCredits", EDataFamily::music,
        "music boss");
    add(rows, "sound", "rain.wav", "core/world/weather.cpp: CWeather::update", EDataFamily::music, "ambient rain");
    add(rows, "sound", "wind-germany.wav", "core/world/weather.cpp: CWeather::selectAmbientSound", EDataFamily::music,
        "ambient germany resident");
    add(rows, "sound", "wind-eerie.wav", "core/world/weather.cpp: CWeather::update", EDataFamily::music, "ambient eerie");
    add(rows, "sound", "wind-lou.wav", "core/world/weather.cpp: CWeather::selectAmbientSound", EDataFamily::music,
        "ambient lou resident");
}

// Texts: message list, credits, the bitmap fonts (descriptor in "data", glyph page in "art").
void addTexts(std::vector<SFixedName>& rows) {
    // Pushed without the helper, which would leave the third field empty. Here that field names
    // "ENGLISH.POD", the archive that carries the list and has its own row in addDerived; the two
    // spellings have to agree.
    rows.push_back(SFixedName{"", "msglist.txt", "ENGLISH.POD", "core/game/main.cpp: initProgram", EDataFamily::text,
                              "message list"});
    add(rows, "data", "credits.txt", "core/game/credits.cpp: CGame::rollCredits", EDataFamily::text, "credits");
    struct SFont {
        const char* name;
        // The fields are separated by spaces and the last one is optional, so a face file name
        // must not contain a space itself.
        const char* recipe;  // face file, pixel height, "mono" for ink without smoothing
    };
    static constexpr SFont kFonts[] = {
        {"zdfont", "DejaVuSans.ttf 16"},
        {"ZDBIGFont", "DejaVuSans-Bold.ttf 28"},
        {"fnte_pfd", "DejaVuSansMono.ttf 11 mono"},
    };
    for (const SFont& font : kFonts) {
        // One recipe text is built for both files of a font. The descriptor and the glyph page
        // describe the same glyphs, so they must come from the same face, height and smoothing,
        // and a change to only one of them would put the glyphs out of step.
        const std::string recipe = std::string("font ") + font.recipe;
        // The two files share a base name and differ in folder and ending: "zdfont" gives
        // "zdfont.fnt" in "data" and "zdfont.tif" in "art", both from "font DejaVuSans.ttf 16".
        add(rows, "data", std::string(font.name) + ".fnt", "core/game/dfont.cpp: initFonts", EDataFamily::text, recipe);
        add(rows, "art", std::string(font.name) + ".tif", "engine/CBitFont.cpp: CBitFont::cacheTexture",
            EDataFamily::text, recipe);
    }
}

// Made by the writer from the rows above: sample tables, archives.
// The training mission's pictures and props' models.
void addTrainingArt(std::vector<SFixedName>& rows) {
    constexpr auto art = EDataFamily::trainingArt;
    constexpr const char* kLevel = "core/world/portal.cpp: CPortalSet::cacheTextures";
    constexpr const char* kModels = "engine/SMaterial.cpp: SMaterial::cacheTextures";
    // The names come from the constants in trainingart, so a picture renamed there is renamed here
    // as well. The recipe word is fixed here and does not follow such a change.
    add(rows, "art", trainingart::kFloorTexture, kLevel, art, "floor");
    add(rows, "art", trainingart::kWallTexture, kLevel, art, "wall");
    add(rows, "art", trainingart::kCeilingTexture, kLevel, art, "ceiling");
    add(rows, "art", trainingart::kWoodTexture, kLevel, art, "wood");
    add(rows, "art", trainingart::kBasinTexture, kLevel, art, "basin");
    // The sky box's faces, "%s%d.tif" of the base name the script sets.
    for (int32_t face = 0; face < trainingart::kSkyPictureCount; ++face) {
        // The face number is written without padding, unlike the water and aura frames: face 0 is
        // the base name followed by "0.tif", with the recipe "sky:0". Faces run from 0 to one
        // below kSkyPictureCount.
        add(rows, "art", std::string(trainingart::kSkyBase) + std::to_string(face) + ".tif", kLevel, art,
            "sky:" + std::to_string(face));
    }
    add(rows, "art", trainingart::kCrateTexture, kModels, art, "crate");
    add(rows, "art", trainingart::kLeverTexture, kModels, art, "lever");
    add(rows, "art", trainingart::kDoorTexture, kModels, art, "door");
    add(rows, "art", trainingart::kHealthTexture, kModels, art, "health");
    add(rows, "art", trainingart::kGunTexture, kModels, art, "gun");
    // As with the effect models, the recipe is just "model" and the name picks the mesh. The
    // family tells the two sets apart, since both use the same recipe word and the same folder.
    for (const std::string& name : trainingmodels::modelNames()) {
        add(rows, "models", name, "core/anim/dmodel.cpp: getKeyFramedModel", art, "model");
    }
}

// The training mission: level, mission file, script, texts.
void addTraining(std::vector<SFixedName>& rows) {
    constexpr auto training = EDataFamily::training;
    // The four files share the stem "la_training" and are told apart by their endings. The level
    // lies in "models" and the other three in "world", so a change of the stem has to be made in
    // all four rows.
    add(rows, "models", "la_training.bst", "core/world/portal.cpp: CPortalSet::load", training, "level");
    add(rows, "world", "la_training.msn", "core/actors/mission.cpp: CBraskMission::load", training, "mission");
    add(rows, "world", "la_training.scb", "core/actors/script.cpp: CScript::load", training, "script");
    add(rows, "world", "la_training.txt", "core/actors/scriptText.cpp: CScript::dbLoad", training, "texts");
}

// Adds the files whose content depends on other rows: the sample table lists the sounds, and the
// language archive holds the message list. Their rows therefore come after those of every other
// group.
void addDerived(std::vector<SFixedName>& rows) {
    // Every sound the rows make, for the sound strings to match against.
    add(rows, "sound", "samplelist.txt", "core/game/sound.cpp: CSound::init", EDataFamily::derived, "sample table");
    // There are no recorded voices: a valid table without rows.
    add(rows, "sound", "voxsamplelist.txt", "core/game/sound.cpp: CSound::init", EDataFamily::derived,
        "empty sample table");
    // The language archive with its message list; the voice archive, empty.
    add(rows, "", "ENGLISH.POD", "core/game/podmain.cpp: CBraskPod::mountDefaultPodFiles", EDataFamily::derived,
        "language archive");
    add(rows, "", "PCENGVOX.POD", "core/game/podmain.cpp: CBraskPod::mountDefaultPodFiles", EDataFamily::derived,
        "archive");
}

}  // namespace

// Builds the list once, on the first call, and returns the same vector on later calls. The
// reference stays valid until the program ends, so callers may keep it or pointers to its rows.
// The first call also runs initOfficerRoster through addMenuArt. Initialisation of a local static
// is thread-safe, so two threads calling at once still build only one list.
const std::vector<SFixedName>& fixedNames() {
    static const std::vector<SFixedName> rows = [] {
        // Each group appends to the same vector, so the order of the calls is the order of the
        // rows. A new group needs its call here, or its names never reach the list.
        std::vector<SFixedName> all;
        addMenuArt(all);
        addHudArt(all);
        addWorldArt(all);
        addEffectArt(all);
        addHeroine(all);
        addTrainingArt(all);
        addTraining(all);
        // The act missions' rows are appended by their own module instead of a helper in this
        // file, but they join the same list and must not repeat a name added by another group.
        actmission::addActRows(all);
        addSounds(all);
        addMusic(all);
        addTexts(all);
        // Stays last, so that the sounds and the message list which these files are made from
        // already stand in the list ahead of them.
        addDerived(all);
        return all;
    }();
    return rows;
}
