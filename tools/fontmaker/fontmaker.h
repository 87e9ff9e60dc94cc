#pragma once
#include <cstdint>
#include <string>

// Makes a bitmap font from a scalable face: the descriptor text and its TIFF glyph page (8-bit,
// white texels with the glyphs' coverage as the opacity plane, as the font loader and the
// texture cache read them).
struct SFontMakerOptions {
    // The face's file; when empty the face name goes through the system's font matching.
    std::string fontFile;
    std::string faceName = "DejaVu Sans";
    int32_t pixelHeight = 16;
    // Host paths of the two outputs.
    std::string descriptorPath;
    std::string pagePath;
    int32_t spacing = 1;
    int32_t lineGap = 2;
    int32_t shadowDx = 2;
    int32_t shadowDy = 1;
    // The codes described (Windows-1252); codes the face lacks get empty glyphs.
    int32_t first = 32;
    int32_t last = 255;
    // Smoothed coverage, or ink and no ink.
    bool smooth = true;
};

// True when both files were written; otherwise error says why.
bool makeBitmapFont(const SFontMakerOptions& options, std::string& error);
