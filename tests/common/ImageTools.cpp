// ImageMagick's and libtiff's tools run on written images, and their pixels read back.
#include "ImageTools.h"

#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace imagetools {

namespace {

// Gives "out" for "out/a.tif" and "." for a bare "a.tif", so the tools always get a working folder
// for such names.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

::testing::AssertionResult installed(const char* const tool) {
    if (::access(tool, X_OK) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << tool << " is missing: build.sh installs imagemagick and libtiff-tools";
}

// The path comes last, after the options, and is passed unchanged while the tool runs in the
// file's folder. A path with a folder part should therefore be absolute.
ProgramRun runOn(const char* const tool, const std::vector<std::string>& options, const std::string& path) {
    std::vector<std::string> argv = {tool};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(path);
    return runProgram(argv, {}, folderOf(path));
}

SMagickPixels readPixels(const std::string& path) {
    SMagickPixels result;
    // "txt:-" makes convert list the pixels as text on standard output, which is parsed below. A
    // failed run leaves the pixel map empty or short, and the run is kept in the result so that
    // the caller can see why.
    result.run = runProgram({kConvert, path, "-depth", "8", "txt:-"}, {}, folderOf(path));
    std::istringstream lines(result.run.output);
    std::string line;
    while (std::getline(lines, line)) {
        // "x,y: (r,g,b[,a])  #RRGGBB[AA]  name"; the header line starts with '#'.
        int32_t x = 0;
        int32_t y = 0;
        int consumed = 0;
        // %n is not counted in sscanf's result, so consumed staying 0 is what reveals a line that
        // has two numbers but no ": (" after them.
        if (std::sscanf(line.c_str(), "%d,%d: (%n", &x, &y, &consumed) != 2 || consumed == 0) {
            continue;
        }
        std::vector<int32_t> channels;
        // For "12,3: (255,0,0)" consumed is 7 and the closing bracket is at 14, so the 7
        // characters "255,0,0" are cut out.
        std::istringstream values(line.substr(static_cast<size_t>(consumed), line.find(')') - consumed));
        std::string value;
        while (std::getline(values, value, ',')) {
            // Read as a decimal number because a channel may be printed with a fraction, which the
            // cast drops.
            channels.push_back(static_cast<int32_t>(std::stod(value)));
        }
        result.pixels[{x, y}] = channels;
    }
    return result;
}

std::string pixelMismatches(const SMagickPixels& read, const int32_t width, const int32_t height, const bool withAlpha,
                            const std::function<uint32_t(int32_t x, int32_t y)>& expected) {
    std::string mismatches;
    if (read.pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        mismatches += "read " + std::to_string(read.pixels.size()) + " pixels\n";
    }
    // Walks the pixels that were read, so a missing one shows only in the count line above. The
    // map sorts by x first, so mismatches come out column by column.
    for (const auto& [at, channels] : read.pixels) {
        const uint32_t pixel = expected(at.first, at.second);
        // Unpacks 0xAARRGGBB: 0x80FF4020 becomes 255, 64, 32, and 128 is added when alpha is
        // wanted.
        std::vector<int32_t> wanted = {static_cast<int32_t>(pixel >> 16 & 255), static_cast<int32_t>(pixel >> 8 & 255),
                                       static_cast<int32_t>(pixel & 255)};
        if (withAlpha) {
            wanted.push_back(static_cast<int32_t>(pixel >> 24));
        }
        // The vectors must also agree in length, so an alpha channel that is present but not
        // expected counts as a mismatch.
        if (channels != wanted) {
            char line[128];
            std::snprintf(line, sizeof(line), "%d,%d: expected 0x%08X, read", at.first, at.second, pixel);
            mismatches += line;
            for (const int32_t value : channels) {
                mismatches += " " + std::to_string(value);
            }
            mismatches += "\n";
        }
    }
    return mismatches;
}

// A failure comes back as text, so a test comparing the value fails and shows the tool's output.
std::string identify(const std::string& format, const std::string& path) {
    const ProgramRun run = runProgram({kIdentify, "-format", format, path}, {}, folderOf(path));
    return run.exitCode == 0 ? run.output : "identify failed: " + run.output;
}

}  // namespace imagetools
