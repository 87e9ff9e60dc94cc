// The training mission's pictures and its props' models.
#include "tools/gamedata/trainingArt.h"

#include "tools/gamedata/canvas.h"
#include "tools/gamedata/trainingArtModels.h"
#include "tools/gamedata/trainingArtPictures.h"

// Makes one file per row: rows in the "models" folder are built by name, all others are drawn by
// recipe on a square canvas. Either way an unknown request gives an empty list and a reason in
// error.
std::vector<SGeneratedFile> makeTrainingArt(const SFixedName& row, const SGenOptions& /*options*/, std::string& error) {
    if (row.folder == "models") {
        std::string bytes = trainingmodels::modelFile(row.name);
        if (bytes.empty()) {
            error = "no training model is built under the name " + row.name;
            return {};
        }
        return {SGeneratedFile{rowPath(row), row.archive, std::move(bytes), std::nullopt}};
    }
    const int32_t size = trainingpictures::pictureSize(row.recipe);
    // Size 0 marks an unknown recipe, caught before a canvas is made.
    if (size == 0) {
        error = "no training picture recipe \"" + row.recipe + "\" for " + row.name;
        return {};
    }
    CCanvas canvas(size, size, 0xFF000000u);
    trainingpictures::draw(row.recipe, canvas);
    return pictureFile(row, canvas, error);
}
