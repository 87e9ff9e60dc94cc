// TGA images: reading and writing.
#include "engine/CTgaFileFormat.h"

#include "support/CInStream.h"
#include "support/COutStream.h"

#include <vector>

namespace {

// Converts between TGA data and CImageFile in both directions. Reading takes two steps: the header
// step checks the format, fills in the image's size and pixel kind and leaves notes in
// formatScratch, and the pixel step relies on those notes, so it must come second, with pixel
// storage provided in between. In memory an image becomes either 8-bit with a palette or 32-bit.
// Writing needs none of the scratch values and emits the header, an optional colour map and then
// the rows from the top down. Failures are reported through imageFailure.
constexpr int32_t kHeaderSize = 18;
constexpr int32_t kColourMapBytes = 256 * 3;
constexpr uint8_t kDescriptorTopFirst = 0x20;
constexpr uint8_t kDescriptorRightToLeft = 0x10;
constexpr const char* kCorrupt = "Error accessing file, or file is corrupt";

// Scratch values the header leaves for the pixel reader.
enum { kScratchRightToLeft, kScratchBottomUp, kScratchFileDepth, kScratchIdLength };

// Built from single bytes, so the host's byte order does not matter: 0x40, 0x01 gives 320.
uint16_t le16(const uint8_t* const p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Keeps the low 16 bits only, which is why write refuses dimensions above 65535.
void putLE16(uint8_t* const p, const int32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

const char* CTgaFileFormat::getExtension() const {
    return ".tga";
}

// Fields of the image are assigned only after all checks have passed, so a rejected header leaves
// it unchanged.
int32_t CTgaFileFormat::readHeader(CImageFile& image, CInStream& in, char* const message, const size_t messageSize) {
    uint8_t header[kHeaderSize];
    if (!readExactly(in, header, kHeaderSize)) {
        return imageFailure(message, messageSize, "%s", kCorrupt);
    }
    const int32_t colourMapType = header[1];
    const int32_t imageType = header[2];
    const int32_t depth = header[16];
    if (imageType == 2) {
        if (depth != 24 && depth != 32) {
            return imageFailure(message, messageSize, "%d-bit truecolor image not supported", depth);
        }
        if (colourMapType != 0) {
            return imageFailure(message, messageSize, "Truecolor image with colormap not supported");
        }
    } else if (imageType == 1) {
        // Only a full map is accepted: first index 0, 256 entries, 24 bits each. readPixels
        // depends on this when it reads a fixed 768 bytes.
        if (colourMapType != 1 || depth != 8 || le16(&header[3]) != 0 || le16(&header[5]) != 256 || header[7] != 24) {
            return imageFailure(message, messageSize, "Invalid colormapped image file format");
        }
    } else {
        return imageFailure(message, messageSize, ".TGA image type %d not supported", imageType);
    }
    const int32_t width = le16(&header[12]);
    const int32_t height = le16(&header[14]);
    if (width <= 0 || height <= 0) {
        return imageFailure(message, messageSize, "%s", kCorrupt);
    }
    image.formatScratch[kScratchRightToLeft] = (header[17] & kDescriptorRightToLeft) != 0 ? 1 : 0;
    // A clear bit means the file's first row is the bottom one: descriptor 0x20 stores 0 and
    // descriptor 0 stores 1.
    image.formatScratch[kScratchBottomUp] = (header[17] & kDescriptorTopFirst) != 0 ? 0 : 1;
    image.formatScratch[kScratchFileDepth] = depth;
    image.formatScratch[kScratchIdLength] = header[0];
    image.width = width;
    image.height = height;
    // 24-bit files are widened to 32 bits in memory, so the file's own depth has to travel
    // separately in the scratch values.
    image.bitsPerPixel = depth == 8 ? 8 : 32;
    image.alphaKind = depth == 8 ? CImageFile::kNoAlpha : CImageFile::kPixelAlpha;
    return 1;
}

int32_t CTgaFileFormat::readPixels(CImageFile& image, CInStream& in, char* const message, const size_t messageSize) {
    // The optional ID field sits between the header and the data. An ID length of 10 puts the next
    // read at byte 28.
    if (in.seek(kHeaderSize + image.formatScratch[kScratchIdLength], 0) == 0 || image.pixels == nullptr) {
        return imageFailure(message, messageSize, "%s", kCorrupt);
    }
    if (image.bitsPerPixel == 8) {
        uint8_t map[kColourMapBytes];
        if (!readExactly(in, map, kColourMapBytes)) {
            return imageFailure(message, messageSize, "%s", kCorrupt);
        }
        for (int32_t i = 0; i < 256; ++i) {
            // The file stores blue, green, red; the palette holds the reverse order.
            image.palette[i * 3 + 0] = map[i * 3 + 2];
            image.palette[i * 3 + 1] = map[i * 3 + 1];
            image.palette[i * 3 + 2] = map[i * 3 + 0];
        }
    }
    const bool bottomUp = image.formatScratch[kScratchBottomUp] != 0;
    const int32_t fileBytesPerPixel = image.formatScratch[kScratchFileDepth] / 8;
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * fileBytesPerPixel);
    for (int32_t i = 0; i < image.height; ++i) {
        // For a bottom-up image of height 4, file row 0 goes to y = 3 and file row 3 to y = 0.
        const int32_t y = bottomUp ? image.height - 1 - i : i;
        uint8_t* const destination = image.pixels + static_cast<size_t>(y) * image.pitch;
        if (!readExactly(in, row.data(), static_cast<int64_t>(row.size()))) {
            return imageFailure(message, messageSize, "%s", kCorrupt);
        }
        if (image.bitsPerPixel == 8) {
            std::copy(row.begin(), row.end(), destination);
            continue;
        }
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* const p = &row[static_cast<size_t>(x) * fileBytesPerPixel];
            destination[x * 4 + 0] = p[0];
            destination[x * 4 + 1] = p[1];
            destination[x * 4 + 2] = p[2];
            // 24-bit files carry no alpha byte, so those pixels become fully opaque.
            destination[x * 4 + 3] = fileBytesPerPixel == 4 ? p[3] : 255;
        }
    }
    return 1;
}

int32_t CTgaFileFormat::write(CImageFile& image, COutStream& out, char* const message, const size_t messageSize) {
    const bool paletted = image.bitsPerPixel == 8;
    // 24-bit images (built by callers) keep B, G, R per pixel, which getPixel does not read.
    const bool packed24 = image.bitsPerPixel == 24;
    if (!paletted && !packed24 && image.bitsPerPixel != 32) {
        return imageFailure(message, messageSize, "Can't save this format");
    }
    if (paletted && image.hasAlpha()) {
        return imageFailure(message, messageSize, "Cannot save paletted imaged with alpha");
    }
    // Besides the 16-bit size limit, the pitch is checked for the two formats whose rows are
    // copied raw; a shorter pitch would make a row copy run into the next row or past the end.
    if (image.width <= 0 || image.height <= 0 || image.width > 65535 || image.height > 65535 ||
        image.pixels == nullptr || (paletted && image.pitch < image.width) ||
        (packed24 && image.pitch < image.width * 3)) {
        return imageFailure(message, messageSize, "Error writing file");
    }
    // A 32-bit image without alpha is saved with 24 bits, dropping its fourth byte.
    const int32_t depth = paletted ? 8 : (packed24 || !image.hasAlpha() ? 24 : 32);
    uint8_t header[kHeaderSize] = {};
    header[1] = paletted ? 1 : 0;
    header[2] = paletted ? 1 : 2;
    putLE16(&header[5], paletted ? 256 : 0);
    header[7] = paletted ? 24 : 0;
    putLE16(&header[12], image.width);
    putLE16(&header[14], image.height);
    header[16] = static_cast<uint8_t>(depth);
    // Marks the rows as top first, matching the loop below; readHeader then sees the file as not
    // bottom-up.
    header[17] = kDescriptorTopFirst;
    if (out.write(header, kHeaderSize) != kHeaderSize) {
        return imageFailure(message, messageSize, "Error writing file");
    }
    if (paletted) {
        uint8_t map[kColourMapBytes];
        for (int32_t i = 0; i < 256; ++i) {
            map[i * 3 + 0] = image.palette[i * 3 + 2];
            map[i * 3 + 1] = image.palette[i * 3 + 1];
            map[i * 3 + 2] = image.palette[i * 3 + 0];
        }
        if (out.write(map, kColourMapBytes) != kColourMapBytes) {
            return imageFailure(message, messageSize, "Error writing file");
        }
    }
    const int32_t bytesPerPixel = depth / 8;
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * bytesPerPixel);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* const source = image.pixels + static_cast<size_t>(y) * image.pitch;
        if (paletted || packed24) {
            // Copies just the visible bytes of the row, leaving out any padding the pitch adds.
            std::copy(source, source + row.size(), row.begin());
        } else {
            for (int32_t x = 0; x < image.width; ++x) {
                const uint32_t pixel = image.getPixel(x, y);
                uint8_t* const p = &row[static_cast<size_t>(x) * bytesPerPixel];
                // Blue is the lowest byte of the pixel: 0x80FF4020 is written as 20 40 FF,
                // followed by 80 when alpha is kept.
                p[0] = static_cast<uint8_t>(pixel);
                p[1] = static_cast<uint8_t>(pixel >> 8);
                p[2] = static_cast<uint8_t>(pixel >> 16);
                if (bytesPerPixel == 4) {
                    p[3] = static_cast<uint8_t>(pixel >> 24);
                }
            }
        }
        const int32_t rowBytes = static_cast<int32_t>(row.size());
        // A short write counts as failure. Rows already sent stay in the stream.
        if (out.write(row.data(), rowBytes) != rowBytes) {
            return imageFailure(message, messageSize, "Error writing file");
        }
    }
    return 1;
}
