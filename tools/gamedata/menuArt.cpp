// Making a menu picture from its recipe.
#include "tools/gamedata/menuArt.h"

#include "tools/gamedata/menuArtDrawing.h"

#include <cstdlib>
#include <optional>

namespace {

// The recipe's first words name the picture; a number or a mission stem may follow.
bool startsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix just compares unequal, because compare cuts its range at the
    // text's end.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Fixed recipes are matched whole; only the last two take an argument after a prefix. A recipe
// that fits none gives nullopt, which makeMenuArt turns into its error.
std::optional<CCanvas> drawRecipe(const std::string& recipe) {
    if (recipe == "title background") {
        return paintTitleBackground();
    }
    if (recipe == "title overlay") {
        return paintFilmOverlay(true);
    }
    if (recipe == "in-game background") {
        return paintInGameBackground();
    }
    if (recipe == "in-game overlay") {
        return paintFilmOverlay(false);
    }
    if (recipe == "sound logo") {
        return paintSoundLogo();
    }
    if (recipe == "town map") {
        return paintTownMap(false);
    }
    if (recipe == "town map later") {
        return paintTownMap(true);
    }
    if (recipe == "target list 2") {
        return paintTargetList(2);
    }
    if (recipe == "target list 3") {
        return paintTargetList(3);
    }
    if (recipe == "stamp") {
        return paintEliminatedStamp();
    }
    if (startsWith(recipe, "officer ")) {
        char* end = nullptr;
        const long index = std::strtol(recipe.c_str() + 8, &end, 10);
        // Refuses a missing number, trailing characters and indexes outside 0..30. "officer 7" is
        // parsed from offset 8 and gives 7, while "officer 7b" stops at the b and fails. A number
        // too large for long comes back as the type's limit, so the range test catches it.
        if (end == recipe.c_str() + 8 || *end != '\0' || index < 0 || index >= 31) {
            return std::nullopt;
        }
        return paintOfficerFile(static_cast<int32_t>(index));
    }
    // The length test refuses "loading " with no stem behind it.
    if (startsWith(recipe, "loading ") && recipe.size() > 8) {
        return paintLoadingScreen(recipe.substr(8));
    }
    return std::nullopt;
}

}  // namespace

// An unknown recipe sets error and returns an empty list.
std::vector<SGeneratedFile> makeMenuArt(const SFixedName& row, const SGenOptions& /*options*/, std::string& error) {
    const std::optional<CCanvas> picture = drawRecipe(row.recipe);
    if (!picture) {
        error = row.name + ": unknown menu picture recipe \"" + row.recipe + "\"";
        return {};
    }
    return pictureFile(row, *picture, error);
}
