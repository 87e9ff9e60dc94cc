#pragma once
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// ImageMagick's and libtiff's command-line tools, which the build installs, reading files that the
// image writers wrote. A missing tool fails the test that needs it: it is never skipped.
namespace imagetools {

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kIdentify = "/usr/bin/identify";
constexpr const char* kTiffInfo = "/usr/bin/tiffinfo";
constexpr const char* kTiffDump = "/usr/bin/tiffdump";

::testing::AssertionResult installed(const char* tool);

// The pixels of an image file as ImageMagick reads it, 8 bits a channel.
struct SMagickPixels {
    ProgramRun run;
    // (x, y) -> red, green, blue and, when the file has it, alpha.
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> pixels;
};
SMagickPixels readPixels(const std::string& path);

// Where the pixels read differ from the expected 0xAARRGGBB values, one line a pixel; empty when all
// width x height pixels are there and match (alpha compared only when the file has it).
std::string pixelMismatches(const SMagickPixels& read, int32_t width, int32_t height, bool withAlpha,
                            const std::function<uint32_t(int32_t x, int32_t y)>& expected);

// A tool's run on one file, from the file's folder.
ProgramRun runOn(const char* tool, const std::vector<std::string>& options, const std::string& path);

// The value ImageMagick gives a property of the file, e.g. "%m %w %h %z %r".
std::string identify(const std::string& format, const std::string& path);

}  // namespace imagetools
