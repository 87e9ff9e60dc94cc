#pragma once
#include "engine/CImageFile.h"

// Baseline TIFF: uncompressed, single-plane images, 8-bit palettised (optionally with an alpha
// sample per pixel) or 8 bits per sample RGB or RGBA, in either byte order. Only the first
// directory is read. Files are written little-endian.
class CTiffFileFormat : public CImageFileFormat {
public:
    const char* getExtension() const override;
    // Both ".tif" and ".tiff".
    bool isExtension(const char* extension) const override;
    int32_t readHeader(CImageFile& image, CInStream& in, char* message, size_t messageSize) override;
    int32_t readPixels(CImageFile& image, CInStream& in, char* message, size_t messageSize) override;
    int32_t write(CImageFile& image, COutStream& out, char* message, size_t messageSize) override;
};
