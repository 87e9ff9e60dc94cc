#pragma once
#include "engine/CImageFile.h"

// Truevision TGA: uncompressed colour-mapped images with a 256-entry 24-bit colour map, and
// uncompressed true-colour images of 24 or 32 bits.
class CTgaFileFormat : public CImageFileFormat {
public:
    const char* getExtension() const override;
    int32_t readHeader(CImageFile& image, CInStream& in, char* message, size_t messageSize) override;
    int32_t readPixels(CImageFile& image, CInStream& in, char* message, size_t messageSize) override;
    int32_t write(CImageFile& image, COutStream& out, char* message, size_t messageSize) override;
};
