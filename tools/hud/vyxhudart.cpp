// vyxhudart: puts the heads-up display's and the menus' placeholder pictures into an art folder.
//   vyxhudart <art folder>
// A picture already there is kept, so real art is never overwritten.
#include "core/game.h"
#include "core/officerRoster.h"
#include "tools/hud/hudart.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Fills an art folder with whatever placeholders it lacks. The program gathers one list from the
// display's pictures, the menus' and one per officer with a picture key, then writes each that
// cannot be opened in the folder, and last the raw white picture. The first failure ends the run
// with exit code 1; files written before it stay, and a later run skips them.
bool exists(const std::string& path) {
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vyxhudart <art folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // A copy, because the shared list is constant and the menu and officer pictures are appended
    // here.
    std::vector<hudart::SPicture> all = hudart::pictures();
    const std::vector<hudart::SPicture>& menu = hudart::menuPictures();
    all.insert(all.end(), menu.begin(), menu.end());
    // The target file pages show each officer's picture, "ob_ar_<key>.tif" or "ob_de_<key>.tif".
    initOfficerRoster();
    for (const SOfficer& officer : gOfficerRoster) {
        if (officer.pictureKey == nullptr || officer.pictureKey[0] == '\0') {
            continue;
        }
        // Act 2 selects "ar_" and any other act "de_", so key "x" in act 2 gives "ob_ar_x.tif".
        const std::string name = std::string("ob_") + (officer.act == 2 ? "ar_" : "de_") + officer.pictureKey + ".tif";
        all.push_back(hudart::flatPicture(name.c_str(), 0xFF907860u));
    }
    for (const hudart::SPicture& picture : all) {
        if (exists(folder + "/" + picture.name)) {
            continue;
        }
        char message[256] = {};
        if (!hudart::writePicture(picture, folder.c_str(), message, sizeof message)) {
            std::fprintf(stderr, "vyxhudart: %s: %s\n", picture.name.c_str(), message);
            return 1;
        }
    }
    const std::string white = folder + "/" + hudart::kWhiteName;
    if (!exists(white)) {
        std::FILE* const file = std::fopen(white.c_str(), "wb");
        const std::string bytes = hudart::whiteRaw();
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            std::fprintf(stderr, "vyxhudart: cannot write %s\n", white.c_str());
            if (file != nullptr) {
                std::fclose(file);
            }
            return 1;
        }
        // Output is buffered, so a full disk may only show up when closing flushes it.
        if (std::fclose(file) != 0) {
            std::fprintf(stderr, "vyxhudart: cannot write %s\n", white.c_str());
            return 1;
        }
    }
    return 0;
}
