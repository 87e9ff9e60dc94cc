// RAW images: headerless pixels with their palette beside them.
#include "engine/CRawFileFormat.h"

#include "support/CInStreamFile.h"
#include "support/COutStreamFile.h"

#include <cstring>

namespace {

// Reads and writes pixel files that carry no header, working out the format from file sizes.
// readHeader settles depth, alpha kind and dimensions, and readPixels relies on these and on
// buffers set up in between. A palette file of the exact size marks the image as 8-bit, and an
// opacity file as large as the image adds an alpha plane. Rows are moved with the pitch of the
// buffers in memory, while the files hold them without gaps.
struct SRawSize {
    int64_t pixels;
    int32_t width;
    int32_t height;
};

// Each pixel count occurs once, so a match gives one size. The shape cannot be told from the
// count: 65536 pixels are taken as 256 by 256 even if they were meant as 512 by 128. A new row
// must keep the counts distinct, or the earlier row wins.
constexpr SRawSize kRawSizes[] = {
    {1024, 32, 32},         {4096, 64, 64},         {16384, 128, 128},     {65536, 256, 256},
    {262144, 512, 512},     {307200, 640, 480},     {480000, 800, 600},    {786432, 1024, 768},
    {1048576, 1024, 1024},  {4194304, 2048, 2048},  {16777216, 4096, 4096},
};

// Must equal the size of image.palette in bytes: write passes this count, while readPixels fills
// the array by its own length.
constexpr int32_t kPaletteFileSize = 768;

// The image's path with another extension.
void sideFileName(const CImageFile& image, const char* const extension, char (&out)[kMaxPath]) {
    // The out parameter is a reference to an array, so sizeof gives the full kMaxPath bytes and
    // not the size of a pointer.
    std::memcpy(out, image.fileInfo.path, sizeof(out));
    changeExtension(out, extension);
}

int64_t sideFileSize(const char* const path) {
    SFileInfo info{};
    std::snprintf(info.path, sizeof(info.path), "%s", path);
    // A missing file gives -1, which can never equal the palette size.
    return getFileInfo(&info) != 0 ? info.size : -1;
}

// The size of the RAW data: from the look-up when there was one, else from the stream.
int64_t rawFileSize(const CImageFile& image, CInStream& in) {
    // With a container path the recorded size is used and the stream is left alone.
    if (image.fileInfo.containerPath[0] != '\0') {
        return image.fileInfo.size;
    }
    const int32_t here = in.tell();
    if (here < 0 || in.seek(0, 2) == 0) {
        return -1;
    }
    const int32_t end = in.tell();
    // Puts the position back where it was, so that the pixel read which follows starts at the
    // right byte.
    in.seek(here, 0);
    return end;
}

// Reads rows into a buffer of the given pitch, at once when rows follow each other without gaps.
bool readRows(CInStream& in, uint8_t* const buffer, const int32_t rowBytes, const int32_t pitch, const int32_t rows) {
    if (rowBytes == pitch) {
        // The product is formed in 64 bits so that a large image cannot overflow it.
        return readExactly(in, buffer, static_cast<int64_t>(rowBytes) * rows);
    }
    for (int32_t y = 0; y < rows; ++y) {
        // Only rowBytes are filled in each row; padding up to the pitch keeps its old content.
        if (!readExactly(in, buffer + static_cast<size_t>(y) * pitch, rowBytes)) {
            return false;
        }
    }
    return true;
}

bool writeRows(COutStream& out, const uint8_t* const buffer, const int32_t rowBytes, const int32_t pitch,
               const int32_t rows) {
    // Goes row by row so that padding in memory stays out of the file.
    for (int32_t y = 0; y < rows; ++y) {
        if (out.write(buffer + static_cast<size_t>(y) * pitch, rowBytes) != rowBytes) {
            return false;
        }
    }
    return true;
}

}  // namespace

const char* CRawFileFormat::getExtension() const {
    return "raw";
}

int32_t CRawFileFormat::readHeader(CImageFile& image, CInStream& in, char* const message, const size_t messageSize) {
    const int64_t fileSize = rawFileSize(image, in);
    char actName[kMaxPath];
    sideFileName(image, ".act", actName);
    int64_t pixelCount = 0;
    // The palette file decides how the same data is read: 65536 bytes are 65536 pixels, 256 by
    // 256, with it, but 16384 pixels, 128 by 128, without it. A palette file of another size is
    // treated as absent.
    if (sideFileSize(actName) == kPaletteFileSize) {
        char opaName[kMaxPath];
        sideFileName(image, ".opa", opaName);
        image.bitsPerPixel = 8;
        // The plane has one byte per pixel, as the 8-bit image does, so its file must match the
        // image file in size.
        image.alphaKind = sideFileSize(opaName) == fileSize ? CImageFile::kOpacityPlane : CImageFile::kNoAlpha;
        pixelCount = fileSize;
    } else {
        // Also catches the -1 that rawFileSize returns when the stream cannot be measured.
        if (fileSize < 0 || fileSize % 4 != 0) {
            image.bitsPerPixel = 0;
            return imageFailure(message, messageSize, "No %s, and file size of %lld bytes not a multiple of 4.",
                                actName, static_cast<long long>(fileSize));
        }
        image.bitsPerPixel = 32;
        image.alphaKind = CImageFile::kPixelAlpha;
        pixelCount = fileSize / 4;
    }
    for (const SRawSize& size : kRawSizes) {
        if (size.pixels == pixelCount) {
            image.width = size.width;
            image.height = size.height;
            return 1;
        }
    }
    // The depth was set before the size was looked up, so it is cleared again on failure.
    image.bitsPerPixel = 0;
    return imageFailure(message, messageSize, "Can't determine image dimensions from pixel count of %lld",
                        static_cast<long long>(pixelCount));
}

int32_t CRawFileFormat::readPixels(CImageFile& image, CInStream& in, char* const message, const size_t messageSize) {
    // For a width of 640 this is 640 bytes at 8 bits and 2560 at 32 bits.
    const int32_t rowBytes = image.width * image.bitsPerPixel / 8;
    if (image.pixels == nullptr || !readRows(in, image.pixels, rowBytes, image.pitch, image.height)) {
        return imageFailure(message, messageSize, "Error accessing file, or file is corrupt");
    }
    if (image.bitsPerPixel != 8) {
        return 1;
    }
    char actName[kMaxPath];
    sideFileName(image, ".act", actName);
    CInStreamFile act(actName, 1);
    if (act.isOpen() == 0) {
        return imageFailure(message, messageSize, "Can't open '%s'", actName);
    }
    // Iterates by reference, so each byte read lands in the palette itself. A negative result
    // means no byte could be read, and a short palette file fails the image.
    for (uint8_t& value : image.palette) {
        const int32_t c = act.getChar();
        if (c < 0) {
            return imageFailure(message, messageSize, "Error reading '%s'", actName);
        }
        value = static_cast<uint8_t>(c);
    }
    // Without a buffer for the plane the image still loads, and the opacity file is not opened.
    if (image.alphaKind != CImageFile::kOpacityPlane || image.opacity == nullptr) {
        return 1;
    }
    char opaName[kMaxPath];
    sideFileName(image, ".opa", opaName);
    CInStreamFile opa(opaName, 1);
    if (opa.isOpen() == 0) {
        return imageFailure(message, messageSize, "Can't open '%s'", opaName);
    }
    if (!readRows(opa, image.opacity, image.width, image.opacityPitch, image.height)) {
        return imageFailure(message, messageSize, "Error reading '%s'", opaName);
    }
    return 1;
}

int32_t CRawFileFormat::write(CImageFile& image, COutStream& out, char* const message, const size_t messageSize) {
    const int32_t rowBytes = image.width * image.bitsPerPixel / 8;
    // The pixels go out first, so a later failure on a side file leaves them already written.
    if (image.pixels == nullptr || !writeRows(out, image.pixels, rowBytes, image.pitch, image.height)) {
        return imageFailure(message, messageSize, "Error writing file");
    }
    if (image.bitsPerPixel != 8) {
        return 1;
    }
    char actName[kMaxPath];
    sideFileName(image, ".act", actName);
    COutStreamFile act;
    if (act.openPath(actName, "wb") == 0) {
        return imageFailure(message, messageSize, "Can't create '%s'", actName);
    }
    // The result of close counts as well, so an error reported only at that point still fails the
    // write.
    if (act.write(image.palette, kPaletteFileSize) != kPaletteFileSize || act.close() == 0) {
        return imageFailure(message, messageSize, "Error writing '%s'", actName);
    }
    if (image.alphaKind != CImageFile::kOpacityPlane || image.opacity == nullptr) {
        return 1;
    }
    char opaName[kMaxPath];
    sideFileName(image, ".opa", opaName);
    COutStreamFile opa;
    if (opa.openPath(opaName, "wb") == 0) {
        return imageFailure(message, messageSize, "Can't create '%s'", opaName);
    }
    // The plane is one byte per pixel, so the width serves as the row length, with a pitch of its
    // own.
    if (!writeRows(opa, image.opacity, image.width, image.opacityPitch, image.height) || opa.close() == 0) {
        return imageFailure(message, messageSize, "Error writing '%s'", opaName);
    }
    return 1;
}
