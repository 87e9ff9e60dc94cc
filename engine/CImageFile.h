#pragma once
#include "support/dosio.h"

#include <cstddef>
#include <cstdint>

class CImageFileFormat;
class CInStream;
class COutStream;

// One image in memory together with the file it comes from or goes to: an 8-bit palettised image
// (with an opacity plane or an alpha per palette entry) or a 32-bit image whose pixels are the
// little-endian values 0xAARRGGBB. Files are read and written through the format chosen by the
// file's extension. Every operation that can fail writes its reason into the caller's message
// buffer and answers 0; success answers 1.
class CImageFile {
public:
    // Alpha kinds.
    static constexpr int32_t kNoAlpha = 0;
    static constexpr int32_t kOpacityPlane = 1;
    static constexpr int32_t kPaletteAlpha = 2;
    static constexpr int32_t kPixelAlpha = 3;
    // Largest width or height any format accepts.
    static constexpr int32_t kMaxDimension = 8192;

    CImageFile();
    ~CImageFile();
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;

    // Forgets the file and the image description; the palette and the format scratch stay.
    void reset();
    // Frees the image and names the file.
    void setFileName(const char* path);
    void setFileName(const char* directory, const char* name);
    // Names the file and forgets the format but keeps the image (before saving under a new name).
    void setFileNameKeepImage(const char* path);
    void setFileNameKeepImage(const char* directory, const char* name);
    // Frees the image and takes the other's file.
    void copyFileInfo(const CImageFile& other);
    int32_t checkFile(char* message, size_t messageSize);
    int32_t findFormat();

    int32_t readHeader(char* message, size_t messageSize);
    int32_t readHeaderFrom(CInStream* in, char* message, size_t messageSize);
    int32_t load(char* message, size_t messageSize);
    int32_t loadFrom(CInStream* in, char* message, size_t messageSize);
    int32_t save(char* message, size_t messageSize);
    int32_t saveTo(COutStream* out, char* message, size_t messageSize);

    // Buffers for the width, height and depth set before; 1, or 0 when memory is refused or the
    // size is beyond any format's.
    int32_t allocate();
    void freeImage();

    // 0xAARRGGBB; 0 outside the image or without pixels.
    uint32_t getPixel(int32_t x, int32_t y) const;
    uint32_t getPixelClamped(int32_t x, int32_t y) const;
    uint32_t getPixelWrapped(int32_t x, int32_t y) const;
    void clampCoords(int32_t& x, int32_t& y) const;
    // Nothing outside the image or without pixels; 24-bit images keep B, G, R, 32-bit ones B, G, R, A.
    void setPixel(int32_t x, int32_t y, uint32_t value);
    // The weighted mean colour of an area in pixel coordinates; clamped or wrapped at the edges.
    uint32_t sampleArea(float x0, float y0, float x1, float y1, bool clamp) const;
    bool hasAlpha() const;

    SFileInfo fileInfo;
    CImageFileFormat* format = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // 8 or 32 (24 only for an image built by a caller); 0 until the header is known.
    int32_t bitsPerPixel = 0;
    int32_t alphaKind = kNoAlpha;
    uint8_t* pixels = nullptr;
    uint8_t* opacity = nullptr;
    int32_t ownsBuffers = 0;
    int32_t pitch = 0;
    int32_t opacityPitch = 0;
    uint8_t palette[256 * 3] = {};
    uint8_t paletteAlpha[256] = {};
    // Values a format's header reader leaves for its pixel reader.
    int32_t formatScratch[6] = {};

private:
    void clearDescription();
    // Looks the file up when that has not been done yet.
    int32_t lookUp(char* message, size_t messageSize);
    int32_t chooseFormat(char* message, size_t messageSize);
    int32_t readFromFile(bool pixelsToo, char* message, size_t messageSize);
};

// An image file format. Each format registers itself in imageFormatList when constructed.
class CImageFileFormat {
public:
    CImageFileFormat();
    virtual ~CImageFileFormat() = default;
    CImageFileFormat(const CImageFileFormat&) = delete;
    CImageFileFormat& operator=(const CImageFileFormat&) = delete;

    virtual const char* getExtension() const = 0;
    // Ignores letter case and a leading dot.
    virtual bool isExtension(const char* extension) const;
    virtual int32_t readHeader(CImageFile& image, CInStream& in, char* message, size_t messageSize) = 0;
    virtual int32_t readPixels(CImageFile& image, CInStream& in, char* message, size_t messageSize) = 0;
    virtual int32_t write(CImageFile& image, COutStream& out, char* message, size_t messageSize);
};

constexpr int32_t kMaxImageFormats = 5;
struct SImageFormatList {
    CImageFileFormat* formats[kMaxImageFormats] = {};
    int32_t count = 0;
};
extern SImageFormatList imageFormatList;

// The first registered format that takes the extension, or null.
CImageFileFormat* findImageFormat(const char* extension);

// Writes a formatted message into a caller's buffer (ignored when the buffer is null) and
// answers 0, the failure result.
int32_t imageFailure(char* message, size_t messageSize, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Reads exactly n bytes; false on a short read.
bool readExactly(CInStream& in, void* buffer, int64_t n);
