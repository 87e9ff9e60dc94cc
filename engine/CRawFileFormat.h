#pragma once
#include "engine/CImageFile.h"

// Headerless pixels: 1 byte (palette index) or 4 bytes (B, G, R, A) per pixel, rows top first,
// the size told by the pixel count. An 8-bit file has its palette beside it in a ".act" file of
// 768 bytes and may have an opacity plane in a ".opa" file of the same size.
class CRawFileFormat : public CImageFileFormat {
public:
    const char* getExtension() const override;
    int32_t readHeader(CImageFile& image, CInStream& in, char* message, size_t messageSize) override;
    int32_t readPixels(CImageFile& image, CInStream& in, char* message, size_t messageSize) override;
    int32_t write(CImageFile& image, COutStream& out, char* message, size_t messageSize) override;
};
