// The heads-up display's and menus' flat placeholder pictures.
#include "tools/hud/hudart.h"

#include "engine/CImageFile.h"

#include <cstdio>

namespace hudart {

namespace {

// Builds fixed lists of placeholder pictures and turns them into image files. A picture is a
// background colour plus rectangles; texel() works out one colour from them, and writePicture()
// asks it for each pixel before saving. The lists are built on first use and then shared as
// constants, so a caller that wants to add entries works on its own copy.
std::vector<SPicture> makePictures() {
    std::vector<SPicture> list = {
        {"HUDfixed3.tif",
         256,
         0xFF000000u,
         {{18, 1, 110, 158, 0xFF00FF00u},
          {0, 1, 20, 159, 0xFFFF0000u},
          {105, 1, 232, 170, 0xFF0000FFu},
          {234, 78, 255, 97, 0xFFFFFF00u},
          {219, 170, 255, 214, 0xFF00FFFFu}}},
        {"objective.tif",
         128,
         0xFF202020u,
         {{1, 1, 32, 32, 0xFFFF0000u},
          {33, 1, 62, 32, 0xFF00FF00u},
          {1, 33, 32, 62, 0xFF0000FFu},
          {33, 33, 62, 62, 0xFFFFFF00u},
          {63, 1, 93, 32, 0xFFFF00FFu}}},
        {"kessaface2.tif", 128, 0xFF808080u, {}},
        {"visions.tif", 256, 0xFF404040u, {}},
        {"DUSTSTRIP1.tif", 256, 0xFF606060u, {}},
        {"Hud_compass_64.tif", 64, 0xFF305030u, {}},
        {"Hud_up_arrow.tif", 64, 0xFFC0C0C0u, {}},
    };
    // The eight frames of the heroine's face sheet, from ordinary to Dorid Ored.
    for (int32_t frame = 0; frame < 8; ++frame) {
        // The sheet holds four frames per row, each 32 texels wide and 64 high, starting at texel
        // 1. Frame 5 gives column 1, row 1, so its top left corner is (33, 65).
        const int32_t column = frame % 4;
        const int32_t row = frame / 4;
        // Runs from 0x1F for frame 0 to 0xFF for frame 7, so it still fits the red byte it is
        // shifted into below.
        const uint32_t shade = static_cast<uint32_t>(0x20 * (frame + 1) - 1);
        // Index 2 is kessaface2.tif by its place in the list above; inserting or reordering
        // entries before it would put the frames on another picture.
        list[2].rects.push_back(
            {1 + 32 * column, 1 + 64 * row, 32 + 32 * column, 64 + 64 * row, 0xFF000000u | shade << 16 | 0x40u});
    }
    const char* const faces[] = {"hud_face_mentor.tif",  "hud_face_butcheress.tif", "hud_face_kessa_mech.tif",
                                 "hud_face_gosler.tif",  "hud_face_queen.tif",      "hud_face_priest.tif",
                                 "hud_face_mauler.tif",  "hud_face_heinrich.tif",   "hud_face_twin.tif",
                                 "hud_face_daemite.tif", "hud_face_kommando.tif",   "hud_face_officer.tif",
                                 "hud_face_nest.tif",    "hud_face_hedrox.tif",     "hud_face_beliar.tif",
                                 "hud_face_daem_war.tif"};
    // Each face gets its own green value, 0x30 for the first up to 0xA8 for the sixteenth. Many
    // more faces would carry past 0xFF into the red byte.
    uint32_t shade = 0x30;
    for (const char* const face : faces) {
        list.push_back({face, 64, 0xFF000000u | shade << 8 | 0x80u, {}});
        shade += 8;
    }
    return list;
}

}  // namespace

const std::vector<SPicture>& pictures() {
    static const std::vector<SPicture> list = makePictures();
    return list;
}

const std::vector<SPicture>& menuPictures() {
    static const std::vector<SPicture> list = {
        flatPicture("menu_background_title_pc.tif", 0xFF302820u),
        flatPicture("menu_overlay_title.tif", 0x60A0A0A0u),
        flatPicture("menu_background_ingame.tif", 0xFF203028u),
        flatPicture("menu_overlay_ingame.tif", 0x60A0A0A0u),
        flatPicture("ob_LA_newtown_Map.tif", 0xFF605030u),
        flatPicture("ob_LA_newtown_Map_tazrelo.tif", 0xFF604030u),
        flatPicture("ob_AR_targetfile.tif", 0xFF706040u),
        flatPicture("ob_DE_targetfile.tif", 0xFF506070u),
        flatPicture("ob_stamp.tif", 0xC0A02020u),
        flatPicture("eax_logo.tif", 0xFF2040A0u),
        flatPicture("controller_icons.tif", 0xFF808080u),
    };
    return list;
}

SPicture flatPicture(const char* const name, const uint32_t background) {
    return {name, 256, background, {}};
}

uint32_t texel(const SPicture& picture, const int32_t x, const int32_t y) {
    // The loop runs through all rectangles without stopping, so where they overlap the later one
    // wins: in HUDfixed3.tif, (107, 50) lies in the first and third and comes out as the third's
    // 0xFF0000FF.
    uint32_t colour = picture.background;
    for (const SRect& r : picture.rects) {
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) {
            colour = r.colour;
        }
    }
    return colour;
}

bool writePicture(const SPicture& picture, const char* const folder, char* const message, const size_t messageSize) {
    CImageFile image;
    image.width = picture.size;
    image.height = picture.size;
    image.bitsPerPixel = 32;
    // Size and depth are set before the pixel memory is requested.
    if (image.allocate() != 1) {
        std::snprintf(message, messageSize, "no memory for %s", picture.name.c_str());
        return false;
    }
    for (int32_t y = 0; y < picture.size; ++y) {
        for (int32_t x = 0; x < picture.size; ++x) {
            image.setPixel(x, y, texel(picture, x, y));
        }
    }
    image.setFileNameKeepImage(folder, picture.name.c_str());
    return image.save(message, messageSize) == 1;
}

std::string whiteRaw() {
    return std::string(4096, '\xff');
}

}  // namespace hudart
