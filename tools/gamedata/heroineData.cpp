// The heroine's files: skeleton with motions, model, hair and the skin picture.
#include "tools/gamedata/heroineData.h"

#include "tools/heroine/heroinebody.h"
#include "tools/heroine/heroinegame.h"

#include <cmath>
#include <functional>
#include <utility>

namespace {

using heroinegame::ESkinCell;
// Cells are drawn in pixels from 0 to kCell. The drawings below also use plain numbers such as 32
// for the middle, so they fit a 64-pixel cell and do not scale with this constant.
constexpr int32_t kCell = heroinegame::kSkinCellSize;
constexpr float kSize = static_cast<float>(kCell);

constexpr uint32_t kSkinTone = 0xFFE8C2A8u;
constexpr uint32_t kHairColour = 0xFF6A1E14u;
constexpr uint32_t kCoatColour = 0xFF3A2320u;

// Cloth or leather: a base colour with soft noise and the seams of a panel.
CCanvas material(const uint32_t colour, const uint32_t seed, const float grain, const float amount) {
    // Each caller passes a fixed seed of its own, so no two materials share a noise pattern, apart
    // from the face and the open eye, which start from the bare skin.
    CCanvas cell(kCell, kCell, colour);
    cell.addNoise(seed, grain, amount);
    return cell;
}

CCanvas coat() {
    CCanvas cell = material(kCoatColour, 11, 6.0f, 0.25f);
    // Vertical seams and a row of stitches beside each.
    for (const float x : {6.0f, 32.0f, 58.0f}) {
        cell.line(x, 0.0f, x, kSize, 1.5f, 0xFF1E1210u);
        // The stitches start at y 3, 9 and so on up to 63, eleven beside each seam.
        for (float y = 3.0f; y < kSize; y += 6.0f) {
            cell.line(x + 2.5f, y, x + 2.5f, y + 2.5f, 0.8f, 0xFF6E4A3Eu);
        }
    }
    return cell;
}

CCanvas coatTrim() {
    CCanvas cell = material(0xFF1C1212u, 12, 4.0f, 0.2f);
    cell.frameRect(2, 2, kCell - 2, kCell - 2, 2, 0xFF8C6A3Au);
    return cell;
}

CCanvas bareSkin() {
    return material(kSkinTone, 13, 10.0f, 0.06f);
}

// Her face from the top of the head to the chin, her right on the left. The eyes and mouth are
// parts of their own laid over the face, so the face shows only their sockets.
CCanvas face() {
    CCanvas cell = bareSkin();
    // The face's proportions come from heroinegame as fractions of the cell, so the hairline, eyes
    // and mouth move together with those constants.
    const float hairline = heroinegame::kFaceHairline * kSize;
    cell.fillRect(0, 0, kCell, static_cast<int32_t>(hairline), kHairColour);
    // Fringe locks over the brow.
    for (const float x : {8.0f, 20.0f, 44.0f, 56.0f}) {
        // Each lock starts one pixel above the hairline so that it joins the hair without a gap,
        // and ends in a point seven pixels below it.
        cell.polygon({x - 7.0f, hairline - 1.0f, x + 7.0f, hairline - 1.0f, x + 2.0f, hairline + 7.0f}, kHairColour);
    }
    // This second noise goes over skin and hair alike. The features drawn after it stay free of
    // grain.
    cell.addNoise(14, 3.0f, 0.08f);
    const float eyes = heroinegame::kFaceEyeLine * kSize;
    for (const float x : {18.0f, 46.0f}) {
        // The top byte of a colour is its alpha: 0x50 lets the skin show through, so sockets,
        // cheeks and the shadow at the mouth only shade it.
        cell.softSpot(x, eyes, 9.0f, 0x50603828u);
        cell.line(x - 8.0f, eyes - 7.0f, x + 8.0f, eyes - 8.0f, 2.0f, 0xFF4A1810u);
    }
    // Nose and its shadow.
    cell.line(32.0f, eyes + 2.0f, 30.0f, eyes + 12.0f, 1.5f, 0x60805040u);
    cell.softSpot(32.0f, eyes + 13.0f, 4.0f, 0x50704030u);
    // Cheeks.
    for (const float x : {12.0f, 52.0f}) {
        cell.softSpot(x, eyes + 10.0f, 7.0f, 0x40E07060u);
    }
    const float mouth = heroinegame::kFaceMouthLine * kSize;
    cell.softSpot(32.0f, mouth, 8.0f, 0x40903030u);
    return cell;
}

CCanvas hair() {
    CCanvas cell = material(kHairColour, 15, 2.0f, 0.15f);
    // Strands running down the cell.
    for (int32_t i = 0; i < 24; ++i) {
        // The 24 strands start 2.7 pixels apart, from x 1 to about 63. The sine moves each lower
        // end by up to three pixels, and every third strand is the lighter one.
        const float x = 1.0f + static_cast<float>(i) * 2.7f;
        cell.line(x, 0.0f, x + 3.0f * std::sin(static_cast<float>(i)), kSize, 0.8f,
                  (i % 3) == 0 ? 0xFF8A3422u : 0xFF4A140Eu);
    }
    return cell;
}

CCanvas boots() {
    CCanvas cell = material(0xFF141416u, 16, 8.0f, 0.15f);
    cell.line(0.0f, 10.0f, kSize, 10.0f, 2.0f, 0xFF3A3A40u);
    for (const float y : {24.0f, 36.0f, 48.0f}) {
        cell.fillCircle(16.0f, y, 1.8f, 0xFFA0A0A8u);
        cell.fillCircle(48.0f, y, 1.8f, 0xFFA0A0A8u);
    }
    return cell;
}

CCanvas gloves() {
    CCanvas cell = material(0xFF2A1C18u, 17, 5.0f, 0.2f);
    for (const float x : {16.0f, 32.0f, 48.0f}) {
        cell.line(x, 20.0f, x, kSize, 1.0f, 0xFF140C0Au);
    }
    return cell;
}

CCanvas blade() {
    CCanvas cell(kCell, kCell);
    // The gradient covers the whole cell, which starts without a colour of its own. The bright
    // edge replaces its last eight rows, and the noise comes last so that it grains both.
    cell.linearGradient(0.0f, 0.0f, 0xFFE8ECF2u, 0.0f, kSize, 0xFF7A808Cu);
    // The honed edge along one side.
    cell.fillRect(0, kCell - 8, kCell, kCell, 0xFFF8FAFFu);
    cell.addNoise(18, 12.0f, 0.05f);
    return cell;
}

CCanvas eyeOpen() {
    CCanvas cell = bareSkin();
    // Painted from the outside in: white, iris, its dark rim, pupil, then a highlight up and to
    // the left. Each layer covers the middle of the one before, so the order matters.
    cell.fillCircle(32.0f, 32.0f, 26.0f, 0xFFF4F2EEu);
    cell.fillCircle(32.0f, 32.0f, 15.0f, 0xFF3C7A3Cu);
    cell.ring(32.0f, 32.0f, 15.0f, 2.0f, 0xFF1E3C1Eu);
    cell.fillCircle(32.0f, 32.0f, 7.0f, 0xFF080808u);
    cell.fillCircle(27.0f, 27.0f, 3.0f, 0xFFFFFFFFu);
    // Lashes along the top.
    cell.line(4.0f, 14.0f, 60.0f, 14.0f, 4.0f, 0xFF140A08u);
    return cell;
}

CCanvas eyeClosed() {
    CCanvas cell = material(0xFFD8AE94u, 19, 8.0f, 0.05f);
    cell.line(4.0f, 36.0f, 32.0f, 42.0f, 3.0f, 0xFF2A140Eu);
    cell.line(32.0f, 42.0f, 60.0f, 36.0f, 3.0f, 0xFF2A140Eu);
    return cell;
}

CCanvas mouth() {
    CCanvas cell = material(0xFFA8383Cu, 20, 6.0f, 0.08f);
    cell.line(0.0f, 32.0f, kSize, 32.0f, 3.0f, 0xFF4A1014u);
    cell.softSpot(32.0f, 20.0f, 14.0f, 0x40FFC0C0u);
    return cell;
}

CCanvas mouthEvil() {
    CCanvas cell = material(0xFF280808u, 21, 6.0f, 0.1f);
    for (const float x : {16.0f, 48.0f}) {
        // The fangs hang from the top edge and end in a point at y 40; the claws in evilHand rise
        // from the bottom edge in the same way.
        cell.polygon({x - 5.0f, 0.0f, x + 5.0f, 0.0f, x, 40.0f}, 0xFFF0ECE0u);
    }
    return cell;
}

CCanvas evilHand() {
    CCanvas cell = material(0xFF5A6650u, 22, 4.0f, 0.3f);
    for (const float x : {12.0f, 32.0f, 52.0f}) {
        cell.polygon({x - 4.0f, kSize, x + 4.0f, kSize, x, 30.0f}, 0xFFD8D0B8u);
    }
    return cell;
}

CCanvas trousers() {
    CCanvas cell = material(0xFF26262Cu, 23, 3.0f, 0.18f);
    cell.line(32.0f, 0.0f, 32.0f, kSize, 1.0f, 0xFF141418u);
    return cell;
}

CCanvas belt() {
    CCanvas cell = material(0xFF4A2A18u, 24, 5.0f, 0.2f);
    cell.frameRect(24, 14, 40, 50, 3, 0xFFC8A040u);
    return cell;
}

// Red and black, laced up the middle.
CCanvas corset() {
    CCanvas cell = material(0xFF6E1418u, 25, 5.0f, 0.2f);
    // The dark panel goes first because the laces lie on it: crosses from x 27 to 37, starting at
    // y 4, 12 and so on to 60, eight in all.
    cell.fillRect(26, 0, 38, kCell, 0xFF180A0Au);
    for (float y = 4.0f; y < kSize; y += 8.0f) {
        cell.line(27.0f, y, 37.0f, y + 6.0f, 1.2f, 0xFFD8C8B0u);
        cell.line(37.0f, y, 27.0f, y + 6.0f, 1.2f, 0xFFD8C8B0u);
    }
    return cell;
}

// heroineSkin draws just the cells listed here, so a new ESkinCell needs its entry or its place in
// the picture stays unpainted.
const std::pair<ESkinCell, std::function<CCanvas()>> kCells[] = {
    {ESkinCell::coat, coat},         {ESkinCell::coatTrim, coatTrim},   {ESkinCell::skin, bareSkin},
    {ESkinCell::face, face},         {ESkinCell::hair, hair},           {ESkinCell::boots, boots},
    {ESkinCell::gloves, gloves},     {ESkinCell::blade, blade},         {ESkinCell::eyeOpen, eyeOpen},
    {ESkinCell::eyeClosed, eyeClosed}, {ESkinCell::mouth, mouth},       {ESkinCell::mouthEvil, mouthEvil},
    {ESkinCell::evilHand, evilHand}, {ESkinCell::trousers, trousers},   {ESkinCell::belt, belt},
    {ESkinCell::corset, corset},
};

// Her files are made together once: every row of hers takes its own.
const std::vector<std::pair<std::string, std::string>>& heroFiles() {
    // The static is built on the first call and lives until the program ends, so the returned
    // reference stays valid. If the set lacks a file, makeHeroine reports it for each row that
    // asks.
    static const std::vector<std::pair<std::string, std::string>> files = heroinegame::gameHeroFiles("kessa");
    return files;
}

}  // namespace

CCanvas heroineSkin() {
    CCanvas skin(heroinegame::kSkinSize, heroinegame::kSkinSize);
    for (const auto& [cell, draw] : kCells) {
        const CCanvas picture = draw();
        const std::array<int32_t, 2> origin = heroinegame::skinCellOrigin(cell);
        for (int32_t y = 0; y < kCell; ++y) {
            for (int32_t x = 0; x < kCell; ++x) {
                // The alpha is forced to full, so a cell pixel such as 0x50603828 would be stored
                // as 0xFF603828 and no part of the skin can turn see-through.
                skin.setPixel(origin[0] + x, origin[1] + y, picture.pixel(x, y) | 0xFF000000u);
            }
        }
    }
    return skin;
}

// The skin is the one file drawn here. For every other row the recipe is not looked at: the file
// is found by comparing its path with rowPath, so both must be spelled exactly alike.
std::vector<SGeneratedFile> makeHeroine(const SFixedName& row, const SGenOptions&, std::string& error) {
    if (row.recipe == "skin") {
        return pictureFile(row, heroineSkin(), error);
    }
    for (const auto& [path, bytes] : heroFiles()) {
        if (path == rowPath(row)) {
            // The empty archive name makes this a loose file, and nullopt means that it is not a
            // sample.
            return {SGeneratedFile{path, "", bytes, std::nullopt}};
        }
    }
    error = "no heroine file " + rowPath(row);
    return {};
}
