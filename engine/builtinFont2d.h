#pragma once
#include <array>
#include <cstdint>

// The 2D layer's own font, compiled in: one glyph per character 32..255 (Windows-1252), 11 pixels
// high. Record k is character 32 + k: byte 0 the width w (1..12), then 11 rows of w palette bytes,
// top row first, 0 for background and kBuiltinFontInk for ink.

constexpr int32_t kBuiltinFontFirst = 32;
constexpr int32_t kBuiltinFontGlyphs = 224;
constexpr int32_t kBuiltinFontRows = 11;
constexpr int32_t kBuiltinFontMaxWidth = 13;
constexpr int32_t kBuiltinFontRecordBytes = 145;
constexpr uint8_t kBuiltinFontInk = 248;

using SBuiltinGlyph = std::array<uint8_t, kBuiltinFontRecordBytes>;

extern const std::array<SBuiltinGlyph, kBuiltinFontGlyphs> builtinFont2d;
