// TIFF images: reading and writing.
#include "engine/CTiffFileFormat.h"

#include "support/CInStream.h"
#include "support/COutStream.h"
#include "support/fatal.h"

#include <vector>

namespace {

// Converts between uncompressed TIFF data and CImageFile. Reading follows the file's own offsets:
// the header step detects the byte order, walks the first directory, validates the tags and stores
// strip and colour map positions in formatScratch; the pixel step, which must come afterwards with
// the pixel buffers in place, uses them to seek to the data. The layout value, bits per pixel in
// the file, ties the two steps together: 8 and 16 are paletted, 24 and 32 true colour. Writing
// builds a little-endian file with a single strip at precomputed offsets.
constexpr const char* kCorrupt = "Error accessing file, or file is corrupt";
constexpr const char* kBadFile = "File is corrupt.";
// Bounds both the value array in STiffTag and the byte buffer in readTagValues; longer lists are
// cut off at this length.
constexpr int32_t kMaxTagValues = 16;
constexpr int32_t kColourMapValues = 768;

enum : uint16_t {
    kTagNewSubfileType = 254,
    kTagImageWidth = 256,
    kTagImageLength = 257,
    kTagBitsPerSample = 258,
    kTagCompression = 259,
    kTagPhotometric = 262,
    kTagStripOffsets = 273,
    kTagSamplesPerPixel = 277,
    kTagRowsPerStrip = 278,
    kTagStripByteCounts = 279,
    kTagPlanarConfiguration = 284,
    kTagColorMap = 320,
};

enum : uint16_t { kTypeByte = 1, kTypeShort = 3, kTypeLong = 4 };

// Scratch values the header leaves for the pixel reader.
enum { kScratchRowsPerStrip, kScratchStripOffsets, kScratchStripCount, kScratchColourMap, kScratchBigEndian, kScratchLayout };

// Carries the byte order found at the start of the file to the places that decode a number. Bytes
// 01 00 read as 256 when big is set and as 1 otherwise.
struct SByteOrder {
    bool big = false;

    uint32_t u16(const uint8_t* const p) const {
        return big ? static_cast<uint32_t>(p[0] << 8 | p[1]) : static_cast<uint32_t>(p[1] << 8 | p[0]);
    }
    uint32_t u32(const uint8_t* const p) const {
        // The casts come before the shifts because a byte promotes to signed int, and shifting a
        // value of 128 or more by 24 would not fit in one.
        return big ? (static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                      static_cast<uint32_t>(p[2]) << 8 | p[3])
                   : (static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
                      static_cast<uint32_t>(p[1]) << 8 | p[0]);
    }
};

// One directory entry with up to 16 of its values.
struct STiffTag {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t valueField = 0;  // the raw value field: an offset when the values do not fit
    uint32_t values[kMaxTagValues] = {};
};

// Reads the values of an entry from inside it or from where it points; the stream is put back.
bool readTagValues(CInStream& in, const SByteOrder order, const uint8_t* const entry, STiffTag& tag) {
    // Any type other than byte or short is treated as four bytes wide, so the caller must have
    // rejected other types first, as readHeader does.
    const int32_t size = tag.type == kTypeByte ? 1 : (tag.type == kTypeShort ? 2 : 4);
    const uint32_t wanted = std::min<uint32_t>(tag.count, kMaxTagValues);
    uint8_t bytes[kMaxTagValues * 4];
    // The product is taken in 64 bits: a count of 0x40000000 longs would wrap to 0 in 32 bits and
    // pass as fitting. Two shorts (4 bytes) lie in the entry itself, three (6 bytes) are stored
    // elsewhere.
    if (static_cast<uint64_t>(tag.count) * size <= 4) {
        std::copy(entry + 8, entry + 12, bytes);
    } else {
        // The directory loop reads its entries one after another, so the position has to be
        // restored once the distant values are read. On failure it is not restored, and readHeader
        // gives up.
        const int32_t back = in.tell();
        if (tag.valueField > 0x7FFFFFFFu || in.seek(static_cast<int32_t>(tag.valueField), 0) == 0 ||
            !readExactly(in, bytes, static_cast<int64_t>(wanted) * size) || in.seek(back, 0) == 0) {
            return false;
        }
    }
    for (uint32_t i = 0; i < wanted; ++i) {
        const uint8_t* const p = &bytes[i * size];
        tag.values[i] = size == 1 ? p[0] : (size == 2 ? order.u16(p) : order.u32(p));
    }
    return true;
}

void putLE16(std::vector<uint8_t>& out, const uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// The low half goes first, so 0x00010002 becomes 02 00 01 00.
void putLE32(std::vector<uint8_t>& out, const uint32_t value) {
    putLE16(out, value & 0xFFFF);
    putLE16(out, value >> 16);
}

// Appends exactly 12 bytes, which the fixed offsets in write depend on. The value is stored in the
// entry when it fits; for longer lists the caller passes a file offset instead.
void putEntry(std::vector<uint8_t>& out, const uint16_t tag, const uint16_t type, const uint32_t count,
              const uint32_t value) {
    putLE16(out, tag);
    putLE16(out, type);
    putLE32(out, count);
    // Shorts fill the value field from its start. Two of them come packed in one argument: 8 | 8
    // << 16 is written as 08 00 08 00. A single one is followed by two zero bytes.
    if (type == kTypeShort && count <= 2) {
        putLE16(out, value & 0xFFFF);
        putLE16(out, count == 2 ? value >> 16 : 0);
    } else {
        putLE32(out, value);
    }
}

bool writeAll(COutStream& out, const std::vector<uint8_t>& bytes) {
    return out.write(bytes.data(), static_cast<int32_t>(bytes.size())) == static_cast<int32_t>(bytes.size());
}

}  // namespace

const char* CTiffFileFormat::getExtension() const {
    return ".tif";
}

bool CTiffFileFormat::isExtension(const char* const extension) const {
    return compareExtensions(extension, ".tif") == 0 || compareExtensions(extension, ".tiff") == 0;
}

// Walks the directory once, collecting values in locals, and checks them together afterwards
// because tags may be absent. The image is changed only after that final check passes.
int32_t CTiffFileFormat::readHeader(CImageFile& image, CInStream& in, char* const message, const size_t messageSize) {
    uint8_t start[8];
    if (!readExactly(in, start, 8)) {
        return imageFailure(message, messageSize, "%s", kCorrupt);
    }
    SByteOrder order;
    if (start[0] == 'I' && start[1] == 'I') {
        order.big = false;
    } else if (start[0] == 'M' && start[1] == 'M') {
        order.big = true;
    } else {
        return imageFailure(message, messageSize, "%s", kBadFile);
    }
    const uint32_t directory = order.u32(&start[4]);
    if (order.u16(&start[2]) != 42) {
        return imageFailure(message, messageSize, "%s", kBadFile);
    }
    uint8_t countBytes[2];
    // The stream seeks with a signed 32-bit offset, so larger values are refused before the cast
    // could turn them negative.
    if (directory > 0x7FFFFFFFu || in.seek(static_cast<int32_t>(directory), 0) == 0 || !readExactly(in, countBytes, 2)) {
        return imageFailure(message, messageSize, "%s", kCorrupt);
    }
    const uint32_t entryCount = order.u16(countBytes);
    // 64-bit locals hold any unsigned 32-bit value from the file and leave -1 free to mark an
    // offset that was not given.
    int64_t width = 0;
    int64_t height = 0;
    int32_t layout = 0;
    int32_t samplesPerPixel = 0;
    int32_t photometric = 0;
    int64_t stripOffsets = -1;
    int64_t stripCount = 0;
    int64_t rowsPerStrip = 0;
    int64_t colourMap = -1;
    for (uint32_t e = 0; e < entryCount; ++e) {
        uint8_t entry[12];
        if (!readExactly(in, entry, 12)) {
            return imageFailure(message, messageSize, "%s", kCorrupt);
        }
        STiffTag tag;
        tag.tag = static_cast<uint16_t>(order.u16(&entry[0]));
        tag.type = static_cast<uint16_t>(order.u16(&entry[2]));
        tag.count = order.u32(&entry[4]);
        tag.valueField = order.u32(&entry[8]);
        // This first switch only filters. Tags that are not used skip the type and count checks
        // below, so an unfamiliar type in one of them does not reject the file.
        switch (tag.tag) {
        case kTagImageWidth:
        case kTagImageLength:
        case kTagBitsPerSample:
        case kTagCompression:
        case kTagPhotometric:
        case kTagStripOffsets:
        case kTagSamplesPerPixel:
        case kTagRowsPerStrip:
        case kTagPlanarConfiguration:
        case kTagColorMap:
            break;
        default:
            continue;  // other tags are not read, whatever their type
        }
        if (tag.type != kTypeByte && tag.type != kTypeShort && tag.type != kTypeLong) {
            return imageFailure(message, messageSize, "%s", kBadFile);
        }
        // With no values, values[0] would keep its default 0 and be taken for data from the file.
        if (tag.count == 0) {
            return imageFailure(message, messageSize, "%s", kBadFile);
        }
        // The colour map's 768 values exceed what a tag can hold, so just its offset is kept and
        // readPixels loads it later.
        if (tag.tag != kTagColorMap && !readTagValues(in, order, entry, tag)) {
            return imageFailure(message, messageSize, "%s", kCorrupt);
        }
        switch (tag.tag) {
        case kTagImageWidth:
            width = tag.values[0];
            break;
        case kTagImageLength:
            height = tag.values[0];
            break;
        case kTagBitsPerSample: {
            // The limit of 4 also keeps the index within the values that were read. Three samples
            // of 8 bits give layout 24; two give 16, an index plus an opacity byte.
            bool eights = tag.count <= 4;
            for (uint32_t i = 0; i < tag.count && eights; ++i) {
                eights = tag.values[i] == 8;
            }
            if (!eights) {
                return imageFailure(message, messageSize, "Unsupported BitsPerSample/count");
            }
            layout = static_cast<int32_t>(tag.count) * 8;
            break;
        }
        case kTagCompression:
            if (tag.values[0] != 1) {
                return imageFailure(message, messageSize, "Unsupported Compression: %d", static_cast<int32_t>(tag.values[0]));
            }
            break;
        case kTagPhotometric:
            photometric = static_cast<int32_t>(tag.values[0]);
            if (photometric != 2 && photometric != 3) {
                return imageFailure(message, messageSize, "Unsupported PhotometricInterpretation: %d", photometric);
            }
            break;
        case kTagStripOffsets:
            // readPixels steps through the offset table in four-byte entries, so a table of shorts
            // is refused. A single offset was already decoded and may have any accepted type.
            if (tag.count > 1 && tag.type != kTypeLong) {
                return imageFailure(message, messageSize, "%s", kBadFile);
            }
            // One strip: this is the position of the pixels. Several strips: it is the position of
            // the offset table. readPixels tells the two apart by the strip count.
            stripOffsets = tag.count == 1 ? tag.values[0] : tag.valueField;
            stripCount = tag.count;
            break;
        case kTagSamplesPerPixel:
            samplesPerPixel = static_cast<int32_t>(tag.values[0]);
            break;
        case kTagRowsPerStrip:
            rowsPerStrip = tag.values[0];
            break;
        case kTagPlanarConfiguration:
            if (tag.values[0] != 1) {
                return imageFailure(message, messageSize, "Unsupported PlanarConfiguration: %d",
                                    static_cast<int32_t>(tag.values[0]));
            }
            break;
        case kTagColorMap:
            if (tag.type != kTypeShort || tag.count != kColourMapValues) {
                return imageFailure(message, messageSize, "%s", kBadFile);
            }
            colourMap = tag.valueField;
            break;
        default:
            break;
        }
    }
    const bool paletted = layout == 8 || layout == 16;
    // True colour (2) needs 24 or 32 bits and palette colour (3) needs 8 or 16. A missing tag
    // leaves 0, which passes here, and the layout alone then decides.
    if ((photometric == 2 && paletted) || (photometric == 3 && !paletted)) {
        return imageFailure(message, messageSize, "Unsupported PhotometricInterpretation: %d", photometric);
    }
    // The sample count is the file's: its range comes before the multiplication.
    if (width <= 0 || height <= 0 || width > CImageFile::kMaxDimension || height > CImageFile::kMaxDimension ||
        layout == 0 || samplesPerPixel < 1 || samplesPerPixel > 4 ||
        samplesPerPixel * 8 != layout || stripOffsets < 0 || (paletted && colourMap < 0) ||
        rowsPerStrip <= 0 || stripCount * rowsPerStrip < height || stripOffsets > 0x7FFFFFFF ||
        colourMap > 0x7FFFFFFF) {
        return imageFailure(message, messageSize, "%s", kBadFile);
    }
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.bitsPerPixel = paletted ? 8 : 32;
    image.alphaKind = layout == 16 ? CImageFile::kOpacityPlane : (layout == 8 ? CImageFile::kNoAlpha : CImageFile::kPixelAlpha);
    // A file may state a huge row count, such as 0xFFFFFFFF, to mean one strip for everything.
    // Capping it at the height makes it fit the scratch value.
    image.formatScratch[kScratchRowsPerStrip] = static_cast<int32_t>(std::min<int64_t>(rowsPerStrip, height));
    image.formatScratch[kScratchStripOffsets] = static_cast<int32_t>(stripOffsets);
    image.formatScratch[kScratchStripCount] = static_cast<int32_t>(std::min<int64_t>(stripCount, height));
    image.formatScratch[kScratchColourMap] = static_cast<int32_t>(colourMap);
    image.formatScratch[kScratchBigEndian] = order.big ? 1 : 0;
    image.formatScratch[kScratchLayout] = layout;
    // Only a debug message: the 24-bit image still loads, expanded to 32 bits per pixel.
    if (layout == 24) {
        debugPrint("*************************************************\n");
        debugPrint("WARNING! You are flushing memory down the toilet!\n");
        debugPrintf("Please convert %s to an indexed texture.\n", image.fileInfo.path);
        debugPrint("*************************************************\n");
    }
    // Success clears the message, so text from an earlier failure does not linger in the caller's
    // buffer.
    if (message != nullptr && messageSize > 0) {
        message[0] = '\0';
    }
    return 1;
}

// Reads strip by strip, then the palette. Everything it knows about the file comes from the
// scratch values, and 16-bit layouts need the opacity plane allocated as well as the pixels.
int32_t CTiffFileFormat::readPixels(CImageFile& image, CInStream& in, char* const message, const size_t messageSize) {
    SByteOrder order;
    order.big = image.formatScratch[kScratchBigEndian] != 0;
    const int32_t rowsPerStrip = image.formatScratch[kScratchRowsPerStrip];
    const int32_t stripCount = image.formatScratch[kScratchStripCount];
    const int32_t layout = image.formatScratch[kScratchLayout];
    if (layout != 8 && layout != 16 && layout != 24 && layout != 32) {
        return imageFailure(message, messageSize, "Invalid bitsPerPixel: %d", layout);
    }
    if (image.pixels == nullptr || (layout == 16 && image.opacity == nullptr) || rowsPerStrip <= 0) {
        return imageFailure(message, messageSize, "%s", kCorrupt);
    }
    const int32_t samples = layout / 8;
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * samples);
    for (int32_t s = 0; s < stripCount; ++s) {
        int64_t offset = image.formatScratch[kScratchStripOffsets];
        if (stripCount > 1) {
            uint8_t word[4];
            // Each table entry is four bytes: with the table at 1000, the offset of strip 3 is
            // read at 1012.
            if (in.seek(static_cast<int32_t>(offset + 4LL * s), 0) == 0 || !readExactly(in, word, 4)) {
                return imageFailure(message, messageSize, "%s", kCorrupt);
            }
            offset = order.u32(word);
        }
        if (offset > 0x7FFFFFFF || in.seek(static_cast<int32_t>(offset), 0) == 0) {
            return imageFailure(message, messageSize, "%s", kCorrupt);
        }
        for (int32_t j = 0; j < rowsPerStrip; ++j) {
            const int64_t y = static_cast<int64_t>(s) * rowsPerStrip + j;
            // The last strip may be partly filled: a height of 10 with 4 rows per strip gives 4, 4
            // and 2 rows.
            if (y >= image.height) {
                break;
            }
            if (!readExactly(in, row.data(), static_cast<int64_t>(row.size()))) {
                return imageFailure(message, messageSize, "%s", kCorrupt);
            }
            uint8_t* const destination = image.pixels + static_cast<size_t>(y) * image.pitch;
            for (int32_t x = 0; x < image.width; ++x) {
                const uint8_t* const p = &row[static_cast<size_t>(x) * samples];
                if (layout == 8) {
                    destination[x] = p[0];
                } else if (layout == 16) {
                    destination[x] = p[0];
                    // The opacity plane has its own pitch, which need not equal that of the
                    // pixels.
                    image.opacity[static_cast<size_t>(y) * image.opacityPitch + x] = p[1];
                } else {
                    // The file stores red first while memory holds blue first, so the outer two
                    // channels trade places.
                    destination[x * 4 + 0] = p[2];
                    destination[x * 4 + 1] = p[1];
                    destination[x * 4 + 2] = p[0];
                    destination[x * 4 + 3] = layout == 32 ? p[3] : 255;
                }
            }
        }
    }
    if (image.bitsPerPixel == 8) {
        uint8_t map[kColourMapValues * 2];
        // The seek is absolute, so the map may lie before or after the pixels in the file.
        if (in.seek(image.formatScratch[kScratchColourMap], 0) == 0 || !readExactly(in, map, sizeof(map))) {
            return imageFailure(message, messageSize, "%s", kCorrupt);
        }
        for (int32_t channel = 0; channel < 3; ++channel) {
            for (int32_t i = 0; i < 256; ++i) {
                // The map holds all 256 reds, then the greens, then the blues. Green of entry 5 is
                // at byte (256 + 5) * 2 = 522.
                const uint32_t value = order.u16(&map[(channel * 256 + i) * 2]);
                // Scales 16 bits to 8, rounding down: 65535 gives 255 and 32768 gives 127. Values
                // made by write are multiples of 257 and come back exactly.
                image.palette[i * 3 + channel] = static_cast<uint8_t>(value * 255 / 65535);
            }
        }
    }
    return 1;
}

// Assembles the directory and the data in two memory buffers, then sends them in that order. The
// directory has a fixed size for each format, so the offsets in it are constants that must change
// whenever an entry is added or removed.
int32_t CTiffFileFormat::write(CImageFile& image, COutStream& out, char* const message, const size_t messageSize) {
    if (image.bitsPerPixel != 8 && image.bitsPerPixel != 32) {
        return imageFailure(message, messageSize, "Can't save this format");
    }
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) {
        return imageFailure(message, messageSize, "Error writing file");
    }
    const uint32_t width = static_cast<uint32_t>(image.width);
    const uint32_t height = static_cast<uint32_t>(image.height);
    std::vector<uint8_t> head = {'I', 'I'};
    putLE16(head, 42);
    putLE32(head, 8);
    std::vector<uint8_t> body;
    if (image.bitsPerPixel == 8) {
        // With alpha, every index byte is followed by its opacity byte, doubling the strip: a 4 by
        // 2 image takes 16 bytes instead of 8.
        const uint32_t a = image.hasAlpha() ? 1 : 0;
        const uint32_t pixelBytes = width * height * (1 + a);
        // Twelve entries make the header 8 + 2 + 12 * 12 + 4 = 158 bytes, the strip offset used
        // below. TIFF wants the entries in ascending tag order.
        putLE16(head, 12);
        putEntry(head, kTagNewSubfileType, kTypeLong, 1, 0);
        putEntry(head, kTagImageWidth, kTypeLong, 1, width);
        putEntry(head, kTagImageLength, kTypeLong, 1, height);
        putEntry(head, kTagBitsPerSample, kTypeShort, 1 + a, a != 0 ? (8u | 8u << 16) : 8u);
        putEntry(head, kTagCompression, kTypeShort, 1, 1);
        putEntry(head, kTagPhotometric, kTypeShort, 1, 3);
        putEntry(head, kTagStripOffsets, kTypeLong, 1, 158);
        putEntry(head, kTagSamplesPerPixel, kTypeShort, 1, 1 + a);
        putEntry(head, kTagRowsPerStrip, kTypeLong, 1, height);
        putEntry(head, kTagStripByteCounts, kTypeLong, 1, pixelBytes);
        putEntry(head, kTagPlanarConfiguration, kTypeShort, 1, 1);
        // The colour map follows the pixels directly: for 4 by 2 pixels without alpha it starts at
        // 158 + 8 = 166.
        putEntry(head, kTagColorMap, kTypeShort, kColourMapValues, 158 + pixelBytes);
        // A zero offset for the next directory ends the list; the file holds one image.
        putLE32(head, 0);
        body.reserve(pixelBytes + kColourMapValues * 2);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                body.push_back(image.pixels[static_cast<size_t>(y) * image.pitch + x]);
                if (a != 0) {
                    body.push_back(image.opacity[static_cast<size_t>(y) * image.opacityPitch + x]);
                }
            }
        }
        for (int32_t channel = 0; channel < 3; ++channel) {
            for (int32_t i = 0; i < 256; ++i) {
                // Multiplying by 65535 / 255 = 257 spreads a byte over the full 16-bit range: 255
                // becomes 65535 and 128 becomes 32896.
                putLE16(body, image.palette[i * 3 + channel] * 65535u / 255u);
            }
        }
    } else {
        // Eleven entries end at 8 + 2 + 11 * 12 + 4 = 146. The four sample sizes take the next 8
        // bytes, so the pixels start at 154.
        putLE16(head, 11);
        putEntry(head, kTagNewSubfileType, kTypeLong, 1, 0);
        putEntry(head, kTagImageWidth, kTypeLong, 1, width);
        putEntry(head, kTagImageLength, kTypeLong, 1, height);
        // Four shorts do not fit in the entry, so it carries the offset where they are written
        // after the directory.
        putEntry(head, kTagBitsPerSample, kTypeShort, 4, 146);
        putEntry(head, kTagCompression, kTypeShort, 1, 1);
        putEntry(head, kTagPhotometric, kTypeShort, 1, 2);
        putEntry(head, kTagStripOffsets, kTypeLong, 1, 154);
        putEntry(head, kTagSamplesPerPixel, kTypeShort, 1, 4);
        putEntry(head, kTagRowsPerStrip, kTypeLong, 1, height);
        putEntry(head, kTagStripByteCounts, kTypeLong, 1, width * height * 4);
        putEntry(head, kTagPlanarConfiguration, kTypeShort, 1, 1);
        putLE32(head, 0);
        for (int32_t i = 0; i < 4; ++i) {
            putLE16(head, 8);
        }
        body.reserve(static_cast<size_t>(width) * height * 4);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t pixel = image.getPixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
                // getPixel's value has red in bits 16 to 23 and blue lowest. The file gets red,
                // green, blue, alpha: 0x80FF4020 becomes FF 40 20 80.
                body.push_back(static_cast<uint8_t>(pixel >> 16));
                body.push_back(static_cast<uint8_t>(pixel >> 8));
                body.push_back(static_cast<uint8_t>(pixel));
                body.push_back(static_cast<uint8_t>(pixel >> 24));
            }
        }
    }
    // The head must go out first, since its offsets count from the start of the file. If it fails,
    // the body is not attempted.
    if (!writeAll(out, head) || !writeAll(out, body)) {
        return imageFailure(message, messageSize, "Error writing file");
    }
    return 1;
}
