// Image files: finding their format, loading, saving and pixel access.
#include "engine/CImageFile.h"

#include "engine/CRawFileFormat.h"
#include "engine/CTgaFileFormat.h"
#include "engine/CTiffFileFormat.h"
#include "support/CInStreamFile.h"
#include "support/COutStreamFile.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Holds one image in memory and moves it between buffers and files through a format picked by the
// file's extension. Format objects enter this list from their base constructor, and
// findImageFormat searches it in that order. A load looks the file up, chooses the format, opens a
// stream, reads the header, allocates and then reads the pixels, with width, height and depth
// passed along in the image's own fields. A save makes the same choice of format and calls its
// write. The list has constant initialisers, so it is ready before the format objects are
// constructed.
SImageFormatList imageFormatList;

// One object of each format, registered in this order.
static CTgaFileFormat gTgaFileFormat;
static CTiffFileFormat gTiffFileFormat;
static CRawFileFormat gRawFileFormat;

// Returning 0 lets a caller report a failure and return it in one statement. A message that is too
// long is cut by vsnprintf and still ends with a zero byte.
int32_t imageFailure(char* const message, const size_t messageSize, const char* const format, ...) {
    if (message != nullptr && messageSize > 0) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, messageSize, format, args);
        va_end(args);
    }
    return 0;
}

bool readExactly(CInStream& in, void* const buffer, const int64_t n) {
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t left = n;
    while (left > 0) {
        // The stream's read returns a 32-bit count, so a large request goes out in pieces of at
        // most 1 << 30 bytes: 2.5 GiB is read as 1 GiB, 1 GiB and 0.5 GiB. A count of zero or less
        // reads nothing and succeeds.
        const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(left, 1 << 30));
        const int32_t got = in.read(out, chunk);
        if (got != chunk) {
            return false;
        }
        out += chunk;
        left -= chunk;
    }
    return true;
}

// Only the address is kept and nothing here removes it, so a format object has to live as long as
// the list is searched. Once kMaxImageFormats entries are taken, a further format is left out
// without a message.
CImageFileFormat::CImageFileFormat() {
    if (imageFormatList.count < kMaxImageFormats) {
        imageFormatList.formats[imageFormatList.count++] = this;
    }
}

bool CImageFileFormat::isExtension(const char* const extension) const {
    return compareExtensions(extension, getExtension()) == 0;
}

// The fallback for formats that only load: without an override, save and saveTo fail with this
// message.
int32_t CImageFileFormat::write(CImageFile& image, COutStream& out, char* const message, const size_t messageSize) {
    (void)image;
    (void)out;
    return imageFailure(message, messageSize, "Can't save this file format");
}

CImageFileFormat* findImageFormat(const char* const extension) {
    for (int32_t i = 0; i < imageFormatList.count; ++i) {
        if (imageFormatList.formats[i]->isExtension(extension)) {
            return imageFormatList.formats[i];
        }
    }
    return nullptr;
}

CImageFile::CImageFile() {
    reset();
}

CImageFile::~CImageFile() {
    freeImage();
    clearDescription();
}

// Nulls the buffer pointers without freeing them, so owned buffers have to go through freeImage
// first, as the destructor and setFileName do. The depth of 0 also tells loadFrom that the header
// is still to be read.
void CImageFile::clearDescription() {
    width = 0;
    height = 0;
    bitsPerPixel = 0;
    alphaKind = kNoAlpha;
    pixels = nullptr;
    opacity = nullptr;
    ownsBuffers = 0;
    pitch = 0;
    opacityPitch = 0;
}

void CImageFile::reset() {
    fileInfo = SFileInfo{};
    format = nullptr;
    clearDescription();
}

void CImageFile::setFileName(const char* const path) {
    freeImage();
    reset();
    std::snprintf(fileInfo.path, sizeof(fileInfo.path), "%s", path != nullptr ? path : "");
}

void CImageFile::setFileName(const char* const directory, const char* const name) {
    freeImage();
    reset();
    combinePath(fileInfo.path, directory, name);
}

// The format has to be cleared because chooseFormat keeps one that is set, whatever the new
// extension says. The fresh fileInfo likewise drops the result of an earlier lookUp.
void CImageFile::setFileNameKeepImage(const char* const path) {
    fileInfo = SFileInfo{};
    format = nullptr;
    std::snprintf(fileInfo.path, sizeof(fileInfo.path), "%s", path != nullptr ? path : "");
}

void CImageFile::setFileNameKeepImage(const char* const directory, const char* const name) {
    fileInfo = SFileInfo{};
    format = nullptr;
    combinePath(fileInfo.path, directory, name);
}

void CImageFile::copyFileInfo(const CImageFile& other) {
    freeImage();
    fileInfo = other.fileInfo;
}

int32_t CImageFile::checkFile(char* const message, const size_t messageSize) {
    if (fileInfo.path[0] == '\0') {
        return imageFailure(message, messageSize, "No filename specified");
    }
    // The search works on a copy that holds just the path, so whatever getFileInfo writes there,
    // fileInfo and its containerPath stay as they were.
    SFileInfo info{};
    std::memcpy(info.path, fileInfo.path, sizeof(info.path));
    if (getFileInfo(&info) == 0) {
        return imageFailure(message, messageSize, "File not found");
    }
    return 1;
}

int32_t CImageFile::findFormat() {
    char extension[kMaxPath];
    splitPath(fileInfo.path, nullptr, nullptr, nullptr, extension);
    format = findImageFormat(extension);
    return format != nullptr ? 1 : 0;
}

int32_t CImageFile::lookUp(char* const message, const size_t messageSize) {
    // A non-empty containerPath counts as already looked up, and the search is skipped.
    if (fileInfo.containerPath[0] != '\0') {
        return 1;
    }
    if (fileInfo.path[0] == '\0') {
        return imageFailure(message, messageSize, "No filename specified");
    }
    if (getFileInfo(&fileInfo) == 0) {
        // Whatever the failed search left in the record, an empty containerPath makes the next
        // call search again instead of succeeding.
        fileInfo.containerPath[0] = '\0';
        return imageFailure(message, messageSize, "File not found");
    }
    return 1;
}

int32_t CImageFile::chooseFormat(char* const message, const size_t messageSize) {
    // A format that is already set wins over the extension, so a caller can assign one itself, and
    // repeated calls cost no search.
    if (format == nullptr && findFormat() == 0) {
        return imageFailure(message, messageSize, "Unknown file format");
    }
    return 1;
}

int32_t CImageFile::readFromFile(const bool pixelsToo, char* const message, const size_t messageSize) {
    // The look-up comes first because openFileInfo opens from the record it leaves. An unknown
    // extension fails here before the file is opened; the second check in loadFrom or
    // readHeaderFrom then finds the format set.
    if (lookUp(message, messageSize) == 0 || chooseFormat(message, messageSize) == 0) {
        return 0;
    }
    CInStreamFile in;
    if (in.openFileInfo(fileInfo, 1) == 0) {
        return imageFailure(message, messageSize, "Can't open file");
    }
    return pixelsToo ? loadFrom(&in, message, messageSize) : readHeaderFrom(&in, message, messageSize);
}

int32_t CImageFile::readHeader(char* const message, const size_t messageSize) {
    return readFromFile(false, message, messageSize);
}

int32_t CImageFile::readHeaderFrom(CInStream* const in, char* const message, const size_t messageSize) {
    if (chooseFormat(message, messageSize) == 0) {
        return 0;
    }
    return format->readHeader(*this, *in, message, messageSize);
}

int32_t CImageFile::load(char* const message, const size_t messageSize) {
    return readFromFile(true, message, messageSize);
}

int32_t CImageFile::loadFrom(CInStream* const in, char* const message, const size_t messageSize) {
    if (chooseFormat(message, messageSize) == 0) {
        return 0;
    }
    // A depth of 0 means that no header has been read. After an earlier readHeader this step is
    // skipped while load has opened a new stream, so a pixel reader can't count on the position
    // the header reader left; formatScratch carries values between the two.
    if (bitsPerPixel == 0 && format->readHeader(*this, *in, message, messageSize) == 0) {
        return 0;
    }
    // Buffers put in by the caller are kept and filled instead of being replaced.
    if (pixels == nullptr && allocate() == 0) {
        return imageFailure(message, messageSize, "Out of memory");
    }
    return format->readPixels(*this, *in, message, messageSize);
}

int32_t CImageFile::save(char* const message, const size_t messageSize) {
    COutStreamFile out;
    // Mode "wb" empties an existing file before the format is known, so a failure from here on
    // ends in deleteFile rather than leaving a partial file behind.
    if (out.openPath(fileInfo.path, "wb") == 0) {
        return imageFailure(message, messageSize, "Can't create file");
    }
    int32_t result = chooseFormat(message, messageSize);
    if (result != 0) {
        result = format->write(*this, out, message, messageSize);
    }
    // Buffered data can fail to reach the disk as late as the close, so its result counts too. The
    // close runs even after a failed write, which then keeps its own message.
    if (out.close() == 0 && result != 0) {
        result = imageFailure(message, messageSize, "Error writing file");
    }
    if (result == 0) {
        deleteFile(fileInfo.path);
    }
    return result;
}

int32_t CImageFile::saveTo(COutStream* const out, char* const message, const size_t messageSize) {
    if (chooseFormat(message, messageSize) == 0) {
        return 0;
    }
    return format->write(*this, *out, message, messageSize);
}

int32_t CImageFile::allocate() {
    freeImage();
    if (width <= 0 || height <= 0) {
        // An empty image succeeds without buffers, so a result of 1 does not promise that pixels
        // is non-null.
        return 1;
    }
    // These limits also bound the row arithmetic below: the widest row is 8192 * 32 / 8 = 32768
    // bytes.
    if (width > kMaxDimension || height > kMaxDimension || bitsPerPixel <= 0 || bitsPerPixel > 32) {
        return 0;
    }
    // A pitch set beforehand stays, which allows padded rows; 0 asks for packed ones, so a width
    // of 100 at 32 bits gives 100 * 32 / 8 = 400 bytes. freeImage leaves both pitches alone, so a
    // caller that changes the width sets them to 0 to have them computed again.
    if (pitch == 0) {
        pitch = width * bitsPerPixel / 8;
    }
    const bool withOpacity = bitsPerPixel == 8 && alphaKind == kOpacityPlane;
    if (withOpacity && opacityPitch == 0) {
        opacityPitch = width;
    }
    // Rows narrower than the pixels would let the readers write past the buffer.
    if (pitch < width * bitsPerPixel / 8 || (withOpacity && opacityPitch < width)) {
        return 0;
    }
    pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(pitch) * static_cast<size_t>(height), 1));
    if (withOpacity) {
        opacity = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(opacityPitch) * static_cast<size_t>(height), 1));
    }
    // If just one of the two buffers was obtained it is released as well; free accepts null for
    // the other.
    if (pixels == nullptr || (withOpacity && opacity == nullptr)) {
        std::free(pixels);
        std::free(opacity);
        pixels = nullptr;
        opacity = nullptr;
        return 0;
    }
    ownsBuffers = 1;
    if (bitsPerPixel == 32) {
        alphaKind = kPixelAlpha;
    }
    return 1;
}

// Releases what allocate obtained, while buffers put in by a caller are merely forgotten. A second
// call does nothing. The size, depth and pitches stay, which is why allocate can start with this
// call.
void CImageFile::freeImage() {
    if (ownsBuffers != 0) {
        std::free(pixels);
        std::free(opacity);
    }
    pixels = nullptr;
    opacity = nullptr;
    ownsBuffers = 0;
}

uint32_t CImageFile::getPixel(const int32_t x, const int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || pixels == nullptr) {
        return 0;
    }
    if (bitsPerPixel == 8) {
        const uint8_t index = pixels[static_cast<size_t>(y) * pitch + x];
        uint32_t alpha = 255;
        if (alphaKind == kOpacityPlane) {
            alpha = opacity != nullptr ? opacity[static_cast<size_t>(y) * opacityPitch + x] : 255;
        } else if (alphaKind == kPaletteAlpha) {
            alpha = paletteAlpha[index];
        }
        // Palette entries are three bytes, red first. Index 2 reads bytes 6 to 8; if they hold 10,
        // 20 and 30 and alpha is 255, the result is 0xFF0A141E.
        const uint8_t* const rgb = &palette[index * 3];
        return alpha << 24 | static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
    }
    if (bitsPerPixel == 32) {
        // Joining single bytes, blue lowest, makes the result independent of the machine's byte
        // order: 0x1E, 0x14, 0x0A, 0xFF becomes 0xFF0A141E.
        const uint8_t* const p = &pixels[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4];
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    }
    return 0;
}

void CImageFile::clampCoords(int32_t& x, int32_t& y) const {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. An empty image yields 0, 0, and getPixel answers 0 for that.
    x = std::clamp(x, 0, std::max(width - 1, 0));
    y = std::clamp(y, 0, std::max(height - 1, 0));
}

uint32_t CImageFile::getPixelClamped(int32_t x, int32_t y) const {
    clampCoords(x, y);
    return getPixel(x, y);
}

uint32_t CImageFile::getPixelWrapped(int32_t x, int32_t y) const {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    // A C++ remainder takes the sign of the dividend, so a negative one is moved up by the size:
    // with size 4, -1 becomes 3, -4 becomes 0 and 5 becomes 1. The check above keeps a zero size
    // from being a divisor.
    const auto wrap = [](const int32_t c, const int32_t size) {
        const int64_t m = static_cast<int64_t>(c) % size;
        return static_cast<int32_t>(m < 0 ? m + size : m);
    };
    return getPixel(wrap(x, width), wrap(y, height));
}

void CImageFile::setPixel(const int32_t x, const int32_t y, const uint32_t value) {
    if (x < 0 || y < 0 || x >= width || y >= height || pixels == nullptr) {
        return;
    }
    // Palettised images hold indices, not colours, so they are left unchanged. At 24 bits the
    // alpha byte of the value is dropped.
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        return;
    }
    const size_t bytes = static_cast<size_t>(bitsPerPixel / 8);
    uint8_t* const p = &pixels[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytes];
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    if (bytes == 4) {
        p[3] = static_cast<uint8_t>(value >> 24);
    }
}

// Averages each channel, alpha included, with less weight for pixels the area's edges cut. On one
// full row from x0 = 0.5 to x1 = 2, columns 0 and 1 weigh 0.5 and 1, so channel values 100 and 200
// give 250 / 1.5 = 166.67, rounded to 167.
uint32_t CImageFile::sampleArea(const float x0, const float y0, const float x1, const float y1,
                                const bool clamp) const {
    // Floor and ceil take in partly covered pixels, and the end values are exclusive. Positions
    // may lie outside the image, since the clamped and wrapped getters handle them.
    const int32_t firstRow = static_cast<int32_t>(std::floor(y0));
    const int32_t endRow = static_cast<int32_t>(std::ceil(y1));
    const int32_t firstColumn = static_cast<int32_t>(std::floor(x0));
    const int32_t endColumn = static_cast<int32_t>(std::ceil(x1));
    double sums[4] = {};
    double weightSum = 0.0;
    for (int32_t y = firstRow; y < endRow; ++y) {
        const double rowWeight = std::min(1.0, static_cast<double>(y1) - y) * std::min(1.0, (y + 1.0) - y0);
        for (int32_t x = firstColumn; x < endColumn; ++x) {
            const double weight =
                rowWeight * std::min(1.0, static_cast<double>(x1) - x) * std::min(1.0, (x + 1.0) - x0);
            const uint32_t pixel = clamp ? getPixelClamped(x, y) : getPixelWrapped(x, y);
            for (int32_t channel = 0; channel < 4; ++channel) {
                sums[channel] += weight * ((pixel >> (channel * 8)) & 0xFF);
            }
            weightSum += weight;
        }
    }
    uint32_t result = 0;
    for (int32_t channel = 0; channel < 4; ++channel) {
        // An area without rows or columns has a weight of 0; its sums are 0 too, so the result is
        // 0 instead of a division by zero.
        const double value = weightSum > 0.0 ? sums[channel] / weightSum : sums[channel];
        const double rounded = std::clamp(std::floor(value + 0.5), 0.0, 255.0);
        result |= static_cast<uint32_t>(rounded) << (channel * 8);
    }
    return result;
}

// Looks for a pixel that is not fully opaque rather than for mere alpha storage, and stops at the
// first one. The scans run over the width and not the pitch, so padding bytes don't count.
bool CImageFile::hasAlpha() const {
    if (pixels == nullptr) {
        return false;
    }
    if (bitsPerPixel == 8 && opacity != nullptr) {
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* const row = &opacity[static_cast<size_t>(y) * opacityPitch];
            for (int32_t x = 0; x < width; ++x) {
                if (row[x] != 255) {
                    return true;
                }
            }
        }
        return false;
    }
    if (bitsPerPixel == 32) {
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* const row = &pixels[static_cast<size_t>(y) * pitch];
            for (int32_t x = 0; x < width; ++x) {
                if (row[x * 4 + 3] != 255) {
                    return true;
                }
            }
        }
    }
    return false;
}
