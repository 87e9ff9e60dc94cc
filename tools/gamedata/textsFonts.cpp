// The game fonts made from their recipes.
#include "tools/gamedata/texts.h"

#include "tools/fontmaker/fontmaker.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace {

// Turns a recipe line into font settings, and those settings into the two files of a bitmap font
// held in memory. The font maker writes to paths, so makeGameFont gives it a scratch folder, reads
// both files back and lets the folder's destructor clear up on every way out.
constexpr const char* kFaceFolder = "/usr/share/fonts/truetype/dejavu/";
// The largest height a recipe may give; 128 itself passes.
constexpr int32_t kMaxPixelHeight = 128;

bool readWhole(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A fresh folder of our own under the temporary folder, removed with its files when it goes.
class CScratchFolder {
public:
    CScratchFolder() {
        std::error_code code;
        // mkdtemp writes the chosen name over the X's, so the pattern must be a modifiable string.
        // mPath is set only on success; an empty path means there is no folder.
        std::string pattern = (std::filesystem::temp_directory_path(code) / "vyxgamedata-font-XXXXXX").string();
        if (!code && mkdtemp(pattern.data()) != nullptr) {
            mPath = pattern;
        }
    }
    ~CScratchFolder() {
        if (!mPath.empty()) {
            std::error_code code;
            std::filesystem::remove_all(mPath, code);
        }
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::filesystem::path& path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

}  // namespace

bool parseGameFontRecipe(const std::string& recipe, SGameFontRecipe& font, std::string& error) {
    std::istringstream words(recipe);
    std::string extra;
    font = SGameFontRecipe{};
    if (!(words >> font.faceFile >> font.pixelHeight) || font.pixelHeight <= 0 ||
        font.pixelHeight > kMaxPixelHeight || font.faceFile.find('/') != std::string::npos) {
        error = "bad font recipe '" + recipe + "'";
        return false;
    }
    if (words >> extra) {
        // Only the word "mono" may follow the height, and nothing after it: "A.ttf 24 mono"
        // passes, "A.ttf 24 bold" and "A.ttf 24 mono x" fail.
        if (extra != "mono" || (words >> extra)) {
            error = "bad font recipe '" + recipe + "'";
            return false;
        }
        font.mono = true;
    }
    return true;
}

bool makeGameFont(const SGameFontRecipe& font, std::string& descriptor, std::string& page, std::string& error) {
    const CScratchFolder scratch;
    if (scratch.path().empty()) {
        error = "can't make a temporary folder for the font";
        return false;
    }
    SFontMakerOptions options;
    options.fontFile = kFaceFolder + font.faceFile;
    options.pixelHeight = font.pixelHeight;
    options.smooth = !font.mono;
    options.descriptorPath = (scratch.path() / "font.fnt").string();
    options.pagePath = (scratch.path() / "font.tif").string();
    if (!makeBitmapFont(options, error)) {
        return false;
    }
    // Both files must be read before returning, as scratch deletes them then.
    if (!readWhole(options.descriptorPath, descriptor) || !readWhole(options.pagePath, page)) {
        error = "can't read the made font back";
        return false;
    }
    return true;
}
