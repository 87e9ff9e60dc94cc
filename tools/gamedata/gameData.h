#pragma once
#include "tools/sound/CSoundWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The game's own data: every file the game loads at a fixed name, drawn, synthesized or written by
// code of our own and put into the game folder (or its language archive) at build time.

// Which maker draws, synthesizes or writes a name.
enum class EDataFamily {
    menuArt,    // front end, menus, pause pages, loading screens, roster, credits backdrops
    hudArt,     // heads-up display, compass, weapon panel, faces, controller icons
    worldArt,   // water, sky, moon, fog, aura, weather, lights
    effectArt,  // fire, debris strips, sparks, blood, splats, glass, props' pictures
    sound,      // interface and effect sounds
    music,      // music and ambient loops
    text,       // message list, credits and the other texts
    heroine,    // the heroine's skeleton and motions, model, hair and skin
    trainingArt,// the training mission's pictures and props' models
    training,   // the training mission's level, mission file, script and texts
    act,        // the acts' missions: levels, mission files, scripts, texts, pictures, creature rigs
    derived     // made by the writer from the other rows: sample tables, archives
};

// One fixed name: where it lives, which code loads it, who makes it and how.
struct SFixedName {
    std::string folder;   // "art", "sound", "data", "models", "world", or "" for the game folder itself
    std::string name;     // the file name as the game asks for it ("menu_overlay_title.tif")
    std::string archive;  // "" for a loose file, else the archive holding it ("ENGLISH.POD")
    std::string loader;   // the code that loads it ("menu pages: cacheMenuTextures")
    EDataFamily family = EDataFamily::menuArt;
    std::string recipe;   // the maker's own arguments
};

// One file a maker produced. A row may give several (a picture's palette and opacity files).
struct SGeneratedFile {
    std::string path;     // relative to the game folder with '/' ("art/x.tif"), or the member name
    std::string archive;  // "" loose, else the archive it goes into
    std::string bytes;
    std::optional<STableRow> sample;  // a sound's row of the sample table
};

struct SGenOptions {
    bool small = false;    // short music and loops, for tests
    bool encoder = true;   // false: music as WAV even when the MPEG encoder is there
};

// The table of every fixed name, patterns expanded, in a stable order.
const std::vector<SFixedName>& fixedNames();

class CCanvas;

// A row's path in the game folder ("art/x.tif", or the name alone at the top).
std::string rowPath(const SFixedName& row);
// The row's one file: the canvas encoded in the format of the row's name; empty on failure.
std::vector<SGeneratedFile> pictureFile(const SFixedName& row, const CCanvas& canvas, std::string& error);

// Makes a row's files through its family's maker; empty with the reason in error on failure.
std::vector<SGeneratedFile> makeFixedName(const SFixedName& row, const SGenOptions& options, std::string& error);
