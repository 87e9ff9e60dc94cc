// The loading pictures: each mission's landscape with the place's name.
#include "tools/gamedata/menuArt.h"
#include "tools/gamedata/menuArtDrawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The loading pictures: one a mission the code names, a landscape of its act's country with the
// place's name set in type.

const std::vector<SLoadingPlace>& loadingPlaces() {
    // Built on the first call and kept, so callers may hold the reference. paintLoadingScreen
    // looks a mission up by its stem; the region string must match the spelling tested in
    // regionLook and drawLandmarks, and "Louisiana" is tested in neither, since it takes their
    // default branch.
    static const std::vector<SLoadingPlace> places = {
        {"la_training", "Training Grounds", "Louisiana"},
        {"la_church", "The Church", "Louisiana"},
        {"la_ghetto", "The Ghetto", "Louisiana"},
        {"la_court", "Town Hall", "Louisiana"},
        {"la_hill", "The Hill", "Louisiana"},
        {"la_beau", "The Beauregard House", "Louisiana"},
        {"la_power", "Colonial Power", "Louisiana"},
        {"la_graveyard", "The Graveyard", "Louisiana"},
        {"la_swamp", "The Swamp", "Louisiana"},
        {"ar_gh_slave", "The Labour Camp", "Argentina"},
        {"ar_mb_rooftop", "The Rooftops", "Argentina"},
        {"ar_mb_rooftophall", "The Rooftop Hall", "Argentina"},
        {"ar_mine_south", "The South Mine", "Argentina"},
        {"de_c1brokenfront_a", "The Broken Front", "Germany"},
    };
    return places;
}

namespace {

// One country's palette. The near colour serves both the front skyline and the landmarks, so the
// two read as a single silhouette against the far band.
struct SRegionLook {
    uint32_t skyTop;
    uint32_t skyLow;
    uint32_t far;
    uint32_t near;
    uint32_t glow;
    // It multiplies the noise in drawSkyline, so it is a height in pixels: 60 for Argentina
    // against 12 for the default country.
    float roughness;  // how jagged the far skyline is
};

// Any region other than the two tested, the empty string of an unknown mission included, gets the
// last set of colours.
SRegionLook regionLook(const std::string& region) {
    if (region == "Argentina") {
        return {argb(255, 40, 18, 10), argb(255, 170, 90, 40), argb(255, 96, 44, 24), argb(255, 26, 12, 8),
                argb(120, 250, 170, 90), 60.0f};
    }
    if (region == "Germany") {
        return {argb(255, 14, 18, 26), argb(255, 92, 100, 112), argb(255, 50, 54, 62), argb(255, 12, 14, 18),
                argb(90, 200, 210, 230), 24.0f};
    }
    return {argb(255, 10, 22, 20), argb(255, 70, 96, 70), argb(255, 34, 52, 40), argb(255, 8, 14, 10),
            argb(100, 190, 220, 160), 12.0f};
}

// A skyline band from the left edge to the right: heights by noise around the base line.
void drawSkyline(CCanvas& canvas, const float base, const float roughness, const uint32_t colour,
                 const uint32_t seed) {
    // Since y grows downwards, subtracting the noise raises the land above the base line. Dividing
    // x by 48 stretches the noise, so 48 pixels across move one unit along it.
    fillSkyline(
        canvas, [&](const float x) { return base - fractalNoise(x / 48.0f, 0.5f, seed) * roughness; }, colour);
}

// Trees hung with moss, towers of a mine, or a castle: the country's own shapes on the near line.
void drawLandmarks(CCanvas& canvas, const std::string& region, const uint32_t colour, const uint32_t seed) {
    // Four shapes stand 64 pixels apart before the noise shifts them: the third starts from x =
    // 148. The shift depends on the index and the seed, so the row isn't evenly spaced.
    for (int32_t i = 0; i < 4; ++i) {
        const float x = 20.0f + 64.0f * static_cast<float>(i) + 30.0f * valueNoise(static_cast<float>(i), 0.2f, seed);
        // The feet stand close to the near skyline's base line of 204, which is painted first and
        // in the same colour.
        const float base = 200.0f;
        if (region == "Argentina") {
            // A tower 20 pixels wide at the foot and 8 at the top, with a crossbar and a wheel
            // above it.
            canvas.polygon({x - 10.0f, base, x - 4.0f, base - 60.0f, x + 4.0f, base - 60.0f, x + 10.0f, base}, colour);
            canvas.line(x - 12.0f, base - 52.0f, x + 12.0f, base - 52.0f, 2.0f, colour);
            canvas.ring(x, base - 64.0f, 6.0f, 2.0f, colour);
        } else if (region == "Germany") {
            canvas.fillRect(static_cast<int32_t>(x) - 8, static_cast<int32_t>(base) - 44, static_cast<int32_t>(x) + 8,
                            static_cast<int32_t>(base), colour);
            // k takes -8, -3, 2 and 7, which gives four battlements 3 pixels wide with gaps of 2,
            // standing 6 pixels above the wall.
            for (int32_t k = -8; k < 8; k += 5) {
                canvas.fillRect(static_cast<int32_t>(x) + k, static_cast<int32_t>(base) - 50,
                                static_cast<int32_t>(x) + k + 3, static_cast<int32_t>(base) - 44, colour);
            }
        } else {
            canvas.line(x, base, x + 2.0f, base - 70.0f, 4.0f, colour);
            // A ragged crown of moss-hung boughs.
            for (int32_t k = 0; k < 6; ++k) {
                // The noise here depends on k and the seed but not on i, so the trees of one
                // picture share the same crown shape. Taking off 0.5 spreads the boughs to both
                // sides of the trunk.
                const float bx = x + 2.0f + 22.0f * (valueNoise(static_cast<float>(k), 1.5f, seed) - 0.5f);
                const float by = base - 70.0f - 14.0f * valueNoise(static_cast<float>(k), 2.5f, seed);
                canvas.fillCircle(bx, by, 6.0f + 6.0f * valueNoise(static_cast<float>(k), 3.5f, seed), colour);
            }
            for (int32_t k = 0; k < 5; ++k) {
                const float hx = x - 14.0f + static_cast<float>(k) * 7.0f;
                // The strands hang from 14 pixels left of the trunk to 14 right of it. Their
                // length comes from hx, so unlike the crown it differs from tree to tree.
                canvas.line(hx, base - 66.0f, hx + 1.0f, base - 40.0f - 8.0f * valueNoise(hx, 0.0f, seed), 1.2f,
                            colour);
            }
        }
    }
}

}  // namespace

CCanvas paintLoadingScreen(const std::string& stem) {
    const auto& places = loadingPlaces();
    const auto found = std::find_if(places.begin(), places.end(),
                                    [&](const SLoadingPlace& p) { return stem == p.stem; });
    // A stem that isn't in the table still gives a picture: the stem itself becomes the title, and
    // the empty region selects the default look and leaves out the country's line.
    const std::string place = found != places.end() ? found->place : stem;
    const std::string region = found != places.end() ? found->region : "";
    const SRegionLook look = regionLook(region);
    // The seed comes from the stem, so it ties the variations to the mission. The layers below add
    // 1, 2 and 3 to it to avoid repeating one another's noise.
    const uint32_t seed = textSeed(stem);
    CCanvas canvas(kMenuPictureSize, kMenuPictureSize);
    canvas.linearGradient(0.0f, 0.0f, look.skyTop, 0.0f, 170.0f, look.skyLow);
    // The remainder puts the centre of the glow somewhere from x = 60 to x = 199.
    canvas.softSpot(60.0f + static_cast<float>(seed % 140u), 120.0f, 60.0f, look.glow);
    // The layers go from back to front: the far band, the near band, then the landmarks. Another
    // order would let the far land cover the near shapes.
    drawSkyline(canvas, 170.0f, look.roughness, look.far, seed);
    drawSkyline(canvas, 204.0f, 10.0f, look.near, seed + 1u);
    drawLandmarks(canvas, region, look.near, seed + 2u);
    // A dark band behind the name keeps it readable over the land.
    for (int32_t y = 100; y < 160; ++y) {
        // t is 1 on row 130 and falls to 0 at row 100, so the band has no hard edge. Row 115 gives
        // t = 0.5 and an alpha of 75.
        const float t = 1.0f - std::fabs(static_cast<float>(y - 130)) / 30.0f;
        canvas.fillRect(0, y, kMenuPictureSize, y + 1, argb(static_cast<int32_t>(150.0f * t), 0, 0, 0), true);
    }
    const int32_t height = fitTextHeight(place, 228, 26, 10, CCanvas::EFace::bold);
    // The extra sixth lifts the name a little above centre: a height of 26 gives 128 - 13 - 4 =
    // 111.
    const int32_t top = 128 - height / 2 - height / 6;
    // The dark copy, one pixel right and down, must come first so that the light name lies over it
    // as over a shadow.
    canvas.drawTextCentred(place, 129, top + 1, height, argb(220, 0, 0, 0), CCanvas::EFace::bold);
    canvas.drawTextCentred(place, 128, top, height, argb(255, 240, 226, 210), CCanvas::EFace::bold);
    if (!region.empty()) {
        canvas.drawTextCentred(region, 128, top + height + 4, 11, argb(255, 210, 170, 150));
    }
    // Grain and vignette come last so that they cover the lettering as well as the land.
    addFilmGrain(canvas, seed + 3u, 0.14f);
    addVignette(canvas, 0.6f);
    return canvas;
}
