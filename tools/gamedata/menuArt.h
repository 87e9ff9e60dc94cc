#pragma once
#include "tools/gamedata/gameData.h"

#include <cstdint>
#include <vector>

// The front end's, menus', loading screens' and roster's pictures.
std::vector<SGeneratedFile> makeMenuArt(const SFixedName& row, const SGenOptions& options, std::string& error);

// Every menu picture is this many texels a side, except the sound page's logo.
constexpr int32_t kMenuPictureSize = 256;
constexpr int32_t kSoundLogoWidth = 256;
constexpr int32_t kSoundLogoHeight = 64;

// A texel rectangle, right and bottom exclusive.
struct SMenuRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The dirt sprites the film specks cut from both overlay pictures, and the title logo's band.
constexpr int32_t kDirtSpriteCount = 14;
extern const SMenuRect kDirtSprites[kDirtSpriteCount];
constexpr SMenuRect kTitleLogoBand = {0, 45, 256, 124};

// The texels under one portrait cell of a target list (the cells are laid out in 512ths of the
// screen: 110 wide from 37, 93 high from 45).
SMenuRect targetCellTexels(int32_t row, int32_t column);

// A level named on the town map: its anchor in 512ths of the screen, how its label hangs from it,
// and whether it shows only on the map of the later visit.
struct STownMapPlace {
    int32_t x;
    int32_t y;
    int32_t hAlign;  // below 0 the label starts at the anchor, 0 centred, above 0 ends there
    int32_t vAlign;  // below 0 the label hangs below the anchor, 0 centred on it
    bool laterVisitOnly;
};
constexpr int32_t kTownMapPlaces = 5;
extern const STownMapPlace kTownMapPlaceList[kTownMapPlaces];
// Where a place's building is drawn on the map, clear of its label (texels).
void townMapBuilding(const STownMapPlace& place, float& x, float& y);

// A mission the code names, with the place its loading picture shows.
struct SLoadingPlace {
    const char* stem;    // the mission file's name without folder and extension
    const char* place;   // set in type on the picture
    const char* region;  // the act's country
};
const std::vector<SLoadingPlace>& loadingPlaces();
