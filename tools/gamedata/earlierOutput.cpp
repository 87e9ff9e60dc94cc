// Recognises the files earlier builds put into the game folder before the manifest.
#include "tools/gamedata/earlierOutput.h"

#include "core/game/game.h"
#include "core/game/officerRoster.h"
#include "engine/CImageFile.h"
#include "engine/podwriter.h"
#include "support/COutStreamMemory.h"
#include "tools/hud/hudart.h"

#include <cstdint>
#include <map>
#include <vector>

namespace {

// Earlier builds copied the repository's credits into the game folder and made the language
// archive with a message list of no entries.
struct SEarlierFile {
    const char* path;
    size_t size;
    uint32_t crc;
};
constexpr SEarlierFile kEarlierFiles[] = {
    {"data/credits.txt", 433, 0x2ACB0D1Au},
    {"ENGLISH.POD", 435, 0x7C7A606Cu},
};

// A placeholder's bytes as the placeholder writer saved them.
std::string placeholderBytes(const hudart::SPicture& picture) {
    CImageFile image;
    image.width = picture.size;
    image.height = picture.size;
    image.bitsPerPixel = 32;
    if (image.allocate() != 1) {
        return {};
    }
    for (int32_t y = 0; y < picture.size; ++y) {
        for (int32_t x = 0; x < picture.size; ++x) {
            image.setPixel(x, y, hudart::texel(picture, x, y));
        }
    }
    image.setFileNameKeepImage(picture.name.c_str());
    COutStreamMemory out;
    char message[256] = {};
    if (image.saveTo(&out, message, sizeof message) != 1) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

// Every placeholder picture the build used to put into "art", by path.
std::map<std::string, hudart::SPicture> placeholders() {
    std::map<std::string, hudart::SPicture> all;
    for (const hudart::SPicture& picture : hudart::pictures()) {
        all["art/" + picture.name] = picture;
    }
    for (const hudart::SPicture& picture : hudart::menuPictures()) {
        all["art/" + picture.name] = picture;
    }
    initOfficerRoster();
    for (const SOfficer& officer : gOfficerRoster) {
        if (officer.pictureKey == nullptr || officer.pictureKey[0] == '\0') {
            continue;
        }
        const std::string name = std::string("ob_") + (officer.act == 2 ? "ar_" : "de_") + officer.pictureKey + ".tif";
        all["art/" + name] = hudart::flatPicture(name.c_str(), 0xFF907860u);
    }
    return all;
}

}  // namespace

bool isEarlierBuildOutput(const std::string& path, const std::string& bytes) {
    for (const SEarlierFile& file : kEarlierFiles) {
        if (path == file.path && bytes.size() == file.size && podChecksum(bytes, 0, bytes.size()) == file.crc) {
            return true;
        }
    }
    if (path == std::string("art/") + hudart::kWhiteName) {
        return bytes == hudart::whiteRaw();
    }
    static const std::map<std::string, hudart::SPicture> pictures = placeholders();
    const auto found = pictures.find(path);
    return found != pictures.end() && bytes == placeholderBytes(found->second);
}
