// The credits roll's text.
#include "tools/gamedata/texts.h"

// The credits roll, in the title font: short lines so that each fits the narrowest screen.

namespace {

// Holds the credits roll as an array with one entry per row and joins it into a single text on
// first use. creditsText walks the array in order, so adding, removing or moving a row here is the
// whole change, and no count has to be kept in step.
const char* const kCreditsLines[] = {
    "/bVeltmoor",
    "/",
    "/iA night in the old town",
    "/",
    "/",
    "/bThe engine",
    "Rendering and textures",
    "Rooms, portals and streaming",
    "Models, skeletons and skins",
    "Physics and collision",
    "Sound mixing and music",
    "Scripts, events and missions",
    "Menus, fonts and the display",
    "/",
    "/bThe game",
    "The heroine and her powers",
    "Creatures, officers and guns",
    "Fire, blood, glass and water",
    "Weather, sky and lights",
    "/",
    "/bThe game's own data",
    "Pictures drawn by code",
    "Sounds made by synthesis",
    "Music encoded at build time",
    "Texts and fonts set by code",
    "/",
    "/bMade with free tools",
    "SDL",
    "FreeType and Fontconfig",
    "The DejaVu fonts",
    "LAME",
    "Mesa",
    "GCC, CMake and Ninja",
    "GoogleTest and Benchmark",
    "/",
    "/bThanks",
    "To all who keep them free",
    "And to you, for playing",
    "/",
    "/",
    "/bThe end",
};

}  // namespace

const std::string& creditsText() {
    // Built once, on the first call; later calls return a reference to the same string.
    static const std::string text = [] {
        std::string all;
        for (const char* const line : kCreditsLines) {
            all += line;
            // Every row ends in CR LF, the last one included, so "/" becomes three bytes.
            all += "\r\n";
        }
        return all;
    }();
    return text;
}
